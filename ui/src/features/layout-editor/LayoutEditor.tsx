import { useEffect, useId, useRef, useState, type KeyboardEvent, type PointerEvent } from 'react';
import { LayoutPreview, type WindowPressKind } from '../preview/LayoutPreview.tsx';
import { monitorName } from '../../model/grouping.ts';
import {
  KEY_STEP,
  KEY_STEP_FINE,
  ZOOM_MAX,
  ZOOM_MIN,
  ZOOM_STEP,
  moveToMonitor,
  moveWindowBy,
  resizeWindowBy,
  setWindowRect,
  setWindowState,
  snapZoom,
  typedRect,
} from '../../model/layoutGeometry.ts';
import type { Item, Monitor, WindowState } from '../../model/records.ts';
import { Icon } from '../../widgets/Icon.tsx';
import { ItemIcon } from '../../widgets/ItemIcon.tsx';
import { softDisabled } from '../../widgets/softDisabled.ts';
import { useServices } from '../../widgets/services.ts';
import { useDisplayLabels } from '../../widgets/useIconCache.ts';
import { NumberField } from './NumberField.tsx';
import './layout-editor.css';

export interface LayoutEditorProps {
  monitors: readonly Monitor[];
  items: readonly Item[];
  currentMonitorIds?: readonly string[];
  onChange: (index: number, item: Item) => void;
  /** A key that stays with an item across edits and moves, so the selection follows its item
   * (a Save regroups the items by monitor); without it the selection is a position. */
  itemKey?: (item: Item) => number;
}

interface Drag {
  index: number;
  kind: WindowPressKind;
  start: { x: number; y: number };
  item: Item;
}
interface Pan {
  x: number;
  y: number;
  left: number;
  top: number;
}

const STATES: readonly { value: WindowState; label: string; hint: string }[] = [
  { value: 'normal', label: 'Window', hint: 'Opens at the position and size shown.' },
  { value: 'maximized', label: 'Maximized', hint: 'Fills its monitor.' },
  { value: 'minimized', label: 'Minimized', hint: 'Starts in the taskbar.' },
];
const RECT_FIELDS = ['X', 'Y', 'Width', 'Height'] as const;

/** The pointer in desktop pixels: the inverse of the drawing's screen transformation. */
function desktopPoint(e: { clientX: number; clientY: number; target: EventTarget | null }): { x: number; y: number } | null {
  const drawing = e.target instanceof Element ? e.target.closest('.preview') : null;
  if (!(drawing instanceof SVGSVGElement)) return null;
  const ctm = drawing.getScreenCTM();
  if (!ctm) return null;
  const p = new DOMPoint(e.clientX, e.clientY).matrixTransform(ctm.inverse());
  return { x: p.x, y: p.y };
}

/**
 * The Layout tab: a zoomable picture of the monitors on which windows are dragged, resized
 * and nudged, and a side panel with the window list and the selected window's state,
 * numbers and monitor. Every change goes to onChange; nothing is saved here.
 */
export function LayoutEditor({ monitors, items, currentMonitorIds, onChange, itemKey }: LayoutEditorProps) {
  const { client } = useServices();
  const ids = useId();
  const labels = useDisplayLabels(items);
  const [selectedKey, setSelectedKey] = useState<number | null>(null);
  const keyAt = (i: number) => (itemKey ? itemKey(items[i]) : i);
  const found = selectedKey === null ? -1 : items.findIndex((_, i) => keyAt(i) === selectedKey);
  const selected = found < 0 ? null : found;
  const setSelected = (i: number | null) => setSelectedKey(i === null ? null : keyAt(i));
  const [zoom, setZoom] = useState(1);
  const [dragKind, setDragKind] = useState<WindowPressKind | null>(null);
  const drag = useRef<Drag | null>(null);
  const pan = useRef<Pan | null>(null);
  const scrollBox = useRef<HTMLDivElement>(null);
  const item = selected !== null ? items[selected] : undefined;

  // Ctrl+wheel zooms; React's wheel listeners are passive, so this one is added by hand.
  useEffect(() => {
    const box = scrollBox.current;
    if (!box) return;
    const onWheel = (e: WheelEvent) => {
      if (!e.ctrlKey) return;
      e.preventDefault();
      setZoom((z) => snapZoom(e.deltaY < 0 ? z + ZOOM_STEP : z - ZOOM_STEP));
    };
    box.addEventListener('wheel', onWheel, { passive: false });
    return () => box.removeEventListener('wheel', onWheel);
  }, []);

  const endDrag = () => {
    drag.current = null;
    pan.current = null;
    setDragKind(null);
  };

  const onWindowPointerDown = (index: number, kind: WindowPressKind, e: PointerEvent<SVGElement>) => {
    setSelected(index);
    const pressed = items[index];
    const point = desktopPoint(e);
    if (!pressed || pressed.placement.state !== 'normal' || !point) return;
    const drawing = (e.target as Element).closest('.preview');
    if (drawing instanceof SVGSVGElement) drawing.setPointerCapture?.(e.pointerId);
    drag.current = { index, kind, start: point, item: pressed };
    setDragKind(kind);
  };

  const onDrawingPointerDown = (e: PointerEvent<SVGSVGElement>) => {
    if (e.target instanceof Element && e.target.closest('[data-window]')) return;
    setSelected(null);
    if (zoom > 1 && scrollBox.current) {
      pan.current = { x: e.clientX, y: e.clientY, left: scrollBox.current.scrollLeft, top: scrollBox.current.scrollTop };
      e.currentTarget.setPointerCapture?.(e.pointerId);
    }
  };

  const onPointerMove = (e: PointerEvent<SVGSVGElement>) => {
    const p = pan.current;
    if (p && scrollBox.current) {
      scrollBox.current.scrollLeft = p.left - (e.clientX - p.x);
      scrollBox.current.scrollTop = p.top - (e.clientY - p.y);
      return;
    }
    const d = drag.current;
    const point = d ? desktopPoint(e) : null;
    if (!d || !point) return;
    // Always from the item at press with the whole delta: rounding never adds up.
    const dx = Math.round(point.x - d.start.x);
    const dy = Math.round(point.y - d.start.y);
    onChange(d.index, d.kind === 'move' ? moveWindowBy(d.item, monitors, dx, dy) : resizeWindowBy(d.item, dx, dy));
  };

  const onKeyDown = (e: KeyboardEvent<SVGSVGElement>) => {
    if (e.key === 'Escape') {
      setSelected(null);
      return;
    }
    const step = e.shiftKey ? KEY_STEP_FINE : KEY_STEP;
    const delta: Record<string, [number, number]> = {
      ArrowLeft: [-step, 0],
      ArrowRight: [step, 0],
      ArrowUp: [0, -step],
      ArrowDown: [0, step],
    };
    const d = delta[e.key];
    if (!d || selected === null || !item || item.placement.state !== 'normal') return;
    e.preventDefault();
    onChange(selected, moveWindowBy(item, monitors, d[0], d[1]));
  };

  const commitField = (field: 0 | 1 | 2 | 3, text: string) => {
    if (selected === null || !item) return;
    const rect = typedRect(item.placement.rect, field, text);
    if (rect) onChange(selected, setWindowRect(item, rect));
  };

  const drawingClass = ['preview', 'editing', dragKind ? `dragging-${dragKind}` : ''].filter(Boolean).join(' ');

  return (
    <div className="layout-editor">
      <section className="panel layout-canvas-panel">
        <div className="layout-toolbar">
          <div className="zoom-group" role="group" aria-label="Zoom">
            <button
              type="button"
              className="icon-btn icon-btn-sm"
              aria-label="Zoom out"
              title="Zoom out"
              {...softDisabled(zoom <= ZOOM_MIN, () => setZoom((z) => snapZoom(z - ZOOM_STEP)))}
            >
              <Icon role="zoom-out" size={16} />
            </button>
            <span className="zoom-level" role="status" aria-label="Zoom">
              {Math.round(zoom * 100)}%
            </span>
            <button
              type="button"
              className="icon-btn icon-btn-sm"
              aria-label="Zoom in"
              title="Zoom in"
              {...softDisabled(zoom >= ZOOM_MAX, () => setZoom((z) => snapZoom(z + ZOOM_STEP)))}
            >
              <Icon role="zoom-in" size={16} />
            </button>
            <button type="button" className="btn btn-ghost btn-sm" onClick={() => setZoom(1)}>
              <Icon role="fit" size={14} />
              <span>Fit</span>
            </button>
          </div>
          <button
            type="button"
            className="btn-link"
            onClick={() => {
              client.openDisplaySettings().catch(() => {});
            }}
          >
            <Icon role="monitor" size={16} />
            <span>Open display settings</span>
          </button>
        </div>
        <div ref={scrollBox} className={zoom > 1 ? 'layout-scroll zoomed' : 'layout-scroll'}>
          <div className="layout-zoom" style={{ width: `${zoom * 100}%`, height: zoom > 1 ? 'auto' : '100%' }}>
            <LayoutPreview
              monitors={monitors}
              items={items}
              currentMonitorIds={currentMonitorIds}
              selectedIndex={selected}
              hoveredIndex={selected}
              labels={labels}
              onWindowPointerDown={onWindowPointerDown}
              svgProps={{
                role: 'application',
                'aria-label': 'Layout editor',
                tabIndex: 0,
                className: drawingClass,
                onPointerDown: onDrawingPointerDown,
                onPointerMove,
                onPointerUp: endDrag,
                onPointerCancel: endDrag,
                onKeyDown,
              }}
            />
          </div>
        </div>
        <p className="layout-hint">
          Drag a window to move it, or its corner to resize it. Arrow keys move the selected window; Escape or a
          click on empty space deselects it. Ctrl + mouse wheel zooms.
        </p>
      </section>
      <aside className="layout-side">
        <section className="panel layout-side-panel">
          <div className="window-list" role="group" aria-label="Windows">
            {items.map((it, i) => (
              <button
                key={i}
                type="button"
                className={i === selected ? 'window-entry current' : 'window-entry'}
                aria-pressed={i === selected}
                aria-label={labels[i]}
                onClick={() => setSelected(i)}
              >
                <ItemIcon
                  type={it.type}
                  size={14}
                  index={i}
                  program={it.type === 'app' ? it.exe : ''}
                  store={it.type === 'store' ? it.appId : ''}
                  className="item-icon-26"
                  decorative
                />
                <span className="window-entry-label">{labels[i]}</span>
              </button>
            ))}
          </div>
          {item && selected !== null ? (
            <div className="window-props">
              <fieldset className="state-field">
                <legend className="field-label">Window state</legend>
                <div className="segmented">
                  {STATES.map((s) => (
                    <label key={s.value} className={item.placement.state === s.value ? 'segment chosen' : 'segment'}>
                      <input
                        type="radio"
                        name="window-state"
                        value={s.value}
                        checked={item.placement.state === s.value}
                        onChange={() => onChange(selected, setWindowState(item, s.value))}
                      />
                      <span>{s.label}</span>
                    </label>
                  ))}
                </div>
                <p className="field-message field-hint">{STATES.find((s) => s.value === item.placement.state)?.hint}</p>
              </fieldset>
              <div className="rect-card" key={selected}>
                <div className="rect-card-title">Position &amp; size</div>
                <div className="rect-grid">
                  {RECT_FIELDS.map((label, k) => (
                    <NumberField
                      key={label}
                      label={label}
                      value={item.placement.rect[k]}
                      disabled={item.placement.state !== 'normal'}
                      onCommit={(text) => commitField(k as 0 | 1 | 2 | 3, text)}
                    />
                  ))}
                </div>
                {item.placement.state !== 'normal' ? (
                  <p className="field-message field-hint">Choose Window to set a position and size.</p>
                ) : null}
              </div>
              <div className="field">
                <label className="field-label" htmlFor={`${ids}-monitor`}>
                  Monitor
                </label>
                <select
                  id={`${ids}-monitor`}
                  className="select"
                  value={item.placement.monitor}
                  onChange={(e) => onChange(selected, moveToMonitor(item, monitors, e.target.value))}
                >
                  {monitors.map((m) => (
                    <option key={m.id} value={m.id}>
                      {m.primary ? `${monitorName(m, monitors)} (primary)` : monitorName(m, monitors)}
                    </option>
                  ))}
                </select>
              </div>
            </div>
          ) : (
            <p className="layout-hint">Select a window to change its state, position and monitor.</p>
          )}
        </section>
      </aside>
    </div>
  );
}
