// LaunchSettingsPanel: the Launch tab of a workspace.
//
// Props:
//   value:    the stored launch settings (give DEFAULT_LAUNCH when the workspace has none)
//   onChange: called with the one field that changed. The caller merges it into the copy
//             that the save before it stored, when its turn comes, so changes made in quick
//             succession never undo each other. The panel keeps showing the stored value; the
//             new one appears once the caller's save has answered and `value` changes. It
//             answers a promise (the save): while it runs the delay field keeps showing the
//             committed text, and the order and clean launch act on what it will store.
import { useEffect, useId, useRef, useState } from 'react';
import type { LaunchSettings } from '../../model/records.ts';
import { usePending } from '../../widgets/usePending.ts';
import { parseDelay } from '../../model/launchDelay.ts';
import './editor.css';

export interface LaunchSettingsPanelProps {
  value: LaunchSettings;
  onChange: (change: Partial<LaunchSettings>) => void | Promise<unknown>;
}

const ORDERS = [
  {
    value: 'together',
    label: 'All at once',
    hint: 'Starts everything together, then places each window as it appears',
  },
  {
    value: 'oneByOne',
    label: 'One by one',
    hint: 'Starts items in list order, each after the previous window is placed',
  },
] as const;

export function LaunchSettingsPanel({ value, onChange }: LaunchSettingsPanelProps) {
  const id = useId();
  const order = usePending(value.order);
  const clean = usePending(value.cleanLaunch);
  const chooseOrder = (next: LaunchSettings['order']) => {
    if (order.current() !== next) order.send(next, (o) => onChange({ order: o }));
  };
  return (
    <div className="launch-panel">
      <div className="launch-row">
        <fieldset className="launch-order">
          <legend>Order</legend>
          {ORDERS.map((o) => (
            <label key={o.value} className="radio-row">
              <input
                type="radio"
                name="launch-order"
                value={o.value}
                checked={value.order === o.value}
                aria-labelledby={`${id}-${o.value}-label`}
                aria-describedby={`${id}-${o.value}`}
                // The stored choice stays checked until its save answers, so a click on it
                // (back to it) fires no change: take clicks too; the check keeps it to one send.
                onChange={() => chooseOrder(o.value)}
                onClick={() => chooseOrder(o.value)}
              />
              <span className="text">
                <span className="label" id={`${id}-${o.value}-label`}>
                  {o.label}
                </span>
                <span className="hint" id={`${id}-${o.value}`}>
                  {o.hint}
                </span>
              </span>
            </label>
          ))}
        </fieldset>
      </div>
      <div className="launch-row">
        <div className="text">
          <label className="label" htmlFor={`${id}-delay`}>
            Delay between apps
          </label>
          <div className="hint" id={`${id}-delay-hint`}>
            Seconds to wait before starting the next app, when launching one by one
          </div>
        </div>
        <DelayField
          id={`${id}-delay`}
          hintId={`${id}-delay-hint`}
          value={value.delaySeconds}
          disabled={value.order !== 'oneByOne'}
          onCommit={(delaySeconds) => onChange({ delaySeconds })}
        />
      </div>
      <div className="launch-row">
        <div className="text">
          <label className="label" htmlFor={`${id}-clean`}>
            Clean launch
          </label>
          <div className="hint" id={`${id}-clean-hint`}>
            Asks open windows of these apps to close first, then starts them fresh
          </div>
        </div>
        <input
          id={`${id}-clean`}
          type="checkbox"
          role="switch"
          className="switch"
          aria-describedby={`${id}-clean-hint`}
          checked={value.cleanLaunch}
          onChange={() => clean.send(!clean.current(), (next) => onChange({ cleanLaunch: next }))}
        />
      </div>
    </div>
  );
}

interface DelayFieldProps {
  id: string;
  hintId: string;
  value: number;
  disabled: boolean;
  onCommit: (delay: number) => void | Promise<unknown>;
}

// The text the user types is the field's own until it is committed (blur, Enter, a spinner
// step); only then is it rounded, held to 0..30 and saved.
function DelayField({ id, hintId, value, disabled, onCommit }: DelayFieldProps) {
  const [typed, setTyped] = useState<string | null>(null);
  // The delay sent last, shown until its save answers; a second commit of the same value
  // (Enter, then the blur that follows) sends nothing.
  const [sending, setSending] = useState<number | null>(null);
  const sendingRef = useRef<number | null>(null);
  const input = useRef<HTMLInputElement>(null);
  const stepping = useRef(false);
  const commitRef = useRef<(el: HTMLInputElement) => void>(() => {});

  commitRef.current = (el: HTMLInputElement) => {
    setTyped(null);
    // A text the browser cannot read as a number shows as "" with badInput set: that is
    // not an empty field, so the stored value stays.
    const delay = el.validity.badInput ? null : parseDelay(el.value);
    if (delay === null || delay === (sendingRef.current ?? value)) return;
    sendingRef.current = delay;
    setSending(delay);
    Promise.resolve(onCommit(delay)).finally(() => {
      if (sendingRef.current === delay) sendingRef.current = null;
      setSending((s) => (s === delay ? null : s));
    });
  };

  // The spinner's mouse steps fire "change" at once; typing fires it on blur or Enter.
  useEffect(() => {
    const el = input.current;
    if (!el) return;
    const onNativeChange = () => commitRef.current(el);
    el.addEventListener('change', onNativeChange);
    return () => el.removeEventListener('change', onNativeChange);
  }, []);

  return (
    <input
      ref={input}
      id={id}
      className="input launch-delay"
      type="number"
      min={0}
      max={30}
      step={1}
      aria-label="Delay between apps (seconds)"
      aria-describedby={hintId}
      disabled={disabled}
      value={typed ?? String(sending ?? value)}
      onChange={(e) => {
        setTyped(e.target.value);
        if (stepping.current) {
          stepping.current = false;
          commitRef.current(e.target);
        }
      }}
      onKeyDown={(e) => {
        if (e.key === 'Enter') commitRef.current(e.currentTarget);
        stepping.current = e.key === 'ArrowUp' || e.key === 'ArrowDown';
      }}
      onBlur={(e) => {
        if (typed !== null) commitRef.current(e.currentTarget);
      }}
    />
  );
}
