// LayoutPreview: the picture of a workspace's recorded monitors with one rectangle per
// item's window, as SVG whose user units are desktop pixels.
//
// Props:
//   monitors:            the workspace's recorded monitors
//   items:               the items (positions in this list give hues and data-window)
//   currentMonitorIds:   ids connected now; absent until the first list_monitors answer
//                        (nothing is marked disconnected before that)
//   selectedIndex:       item position drawn as selected (default none)
//   hoveredIndex:        item position drawn hovered, on top, fading its monitor's others
//                        (full variant only)
//   onSelect(i):         full variant: a click on window i
//   compact:             the thumbnail without text, icons or interaction
//   onWindowPointerDown(i, kind, event): a press on window i ("move") or on its resize handle
//                        ("resize"; the press does not reach the window). Giving it turns the
//                        handles on.
//   svgProps:            extra attributes of the root <svg>, applied after the preview's own
//                        (the layout editor gives role, label, tabIndex, class and handlers)
//   labels:              optional labels per item position; by default displayLabels of
//                        the items (program names once all are in)
//
// Needs ServicesContext (icons and program names come from the page's cache, full variant only).
//
// Root: `svg.preview` (`svg.preview.compact`); monitors are `g.monitor[data-monitor]`,
// windows `g.window[data-window]`. The full variant's root has role img and the name
// "Layout preview"; the compact one is hidden from assistive technology.
import { useId, type CSSProperties, type PointerEvent, type SVGProps } from 'react';
import { windowHue } from '../../model/grouping.ts';
import { itemTypeInfo } from '../../model/itemTypes.ts';
import {
  clipId,
  clipIdBase,
  drawOrder,
  monitorShape,
  previewMetrics,
  windowClasses,
  windowContent,
  windowFrame,
  type PreviewMetrics,
} from '../../model/preview.ts';
import type { Item, Monitor } from '../../model/records.ts';
import { Glyph } from '../../widgets/Glyph.tsx';
import { ICON_GLYPHS } from '../../widgets/Icon.tsx';
import { useDisplayLabels } from '../../widgets/useIconCache.ts';
import { useItemPicture } from './useItemPicture.ts';
import './preview.css';

export type WindowPressKind = 'move' | 'resize';

export interface LayoutPreviewProps {
  monitors: readonly Monitor[];
  items: readonly Item[];
  currentMonitorIds?: readonly string[] | null;
  selectedIndex?: number | null;
  hoveredIndex?: number | null;
  onSelect?: (index: number) => void;
  compact?: boolean;
  onWindowPointerDown?: (index: number, kind: WindowPressKind, event: PointerEvent<SVGElement>) => void;
  svgProps?: SVGProps<SVGSVGElement>;
  labels?: readonly string[];
}

export function LayoutPreview(props: LayoutPreviewProps) {
  // Two components so that the compact thumbnail never asks the cache for names or icons.
  return props.compact ? <Drawing {...props} labels={[]} /> : <FullDrawing {...props} />;
}

function FullDrawing(props: LayoutPreviewProps) {
  const names = useDisplayLabels(props.items);
  return <Drawing {...props} labels={props.labels ?? names} />;
}

function Drawing(props: LayoutPreviewProps & { labels: readonly string[] }) {
  const { monitors, items, currentMonitorIds, compact = false, svgProps } = props;
  const base = `pv${clipIdBase(useId())}`;
  const metrics = previewMetrics(monitors, compact);

  if (!metrics) {
    return compact ? (
      <div className="preview compact" aria-hidden="true" />
    ) : (
      <p className="preview-empty">No monitors recorded for this workspace.</p>
    );
  }

  const hovered = compact ? null : (props.hoveredIndex ?? null);
  const selected = props.selectedIndex ?? null;
  const drawn = drawOrder(items, monitors, hovered);
  const drawnIndices = new Set(drawn.map((d) => d.index));
  const a11y = compact
    ? { 'aria-hidden': true as const }
    : { role: 'img', 'aria-label': 'Layout preview' };

  return (
    <svg
      className={compact ? 'preview compact' : 'preview'}
      viewBox={metrics.viewBox.join(' ')}
      preserveAspectRatio="xMidYMid meet"
      {...a11y}
      {...svgProps}
    >
      {monitors.map((m) => {
        const s = monitorShape(m, metrics, currentMonitorIds, monitors);
        return (
          <g
            key={m.id}
            className={s.disconnected ? 'monitor disconnected' : 'monitor'}
            data-monitor={m.id}
          >
            <rect x={s.x} y={s.y} width={s.width} height={s.height} rx={s.rx} />
            {!compact && (
              <text x={s.label.x} y={s.label.y} fontSize={s.label.fontSize}>
                {s.label.text}
              </text>
            )}
          </g>
        );
      })}
      {drawn.map(({ index, rect }) => {
        const item = items[index];
        const classes = windowClasses(items, index, drawnIndices, selected, hovered);
        const style =
          item.placement.disabled === true
            ? undefined
            : ({ '--hue': windowHue(index) } as CSSProperties);
        const frame = windowFrame(rect, metrics);
        if (compact) {
          return (
            <g key={index} className={classes} data-window={index} style={style}>
              <rect className="frame" x={frame.x} y={frame.y} width={frame.w} height={frame.h} rx={frame.rx} />
            </g>
          );
        }
        return (
          <FullWindow
            key={index}
            index={index}
            item={item}
            classes={classes}
            style={style}
            metrics={metrics}
            frame={frame}
            label={props.labels[index] ?? ''}
            hovered={index === hovered}
            clip={clipId(base, index)}
            onSelect={props.onSelect}
            onWindowPointerDown={props.onWindowPointerDown}
          />
        );
      })}
    </svg>
  );
}

interface FullWindowProps {
  index: number;
  item: Item;
  classes: string;
  style: CSSProperties | undefined;
  metrics: PreviewMetrics;
  frame: ReturnType<typeof windowFrame>;
  label: string;
  hovered: boolean;
  clip: string;
  onSelect?: (index: number) => void;
  onWindowPointerDown?: LayoutPreviewProps['onWindowPointerDown'];
}

function FullWindow(p: FullWindowProps) {
  const { frame, metrics, item, index } = p;
  const withHandle = p.onWindowPointerDown !== undefined && item.placement.state === 'normal';
  const c = windowContent(frame, metrics, p.label, p.hovered, withHandle);
  const picture = useItemPicture(item);
  return (
    <g
      className={p.classes}
      data-window={index}
      style={p.style}
      onClick={p.onSelect ? () => p.onSelect?.(index) : undefined}
      onPointerDown={
        p.onWindowPointerDown ? (e) => p.onWindowPointerDown?.(index, 'move', e) : undefined
      }
    >
      <clipPath id={p.clip}>
        <rect x={frame.x} y={frame.y} width={frame.w} height={frame.h} rx={frame.rx} />
      </clipPath>
      <rect className="frame" x={frame.x} y={frame.y} width={frame.w} height={frame.h} rx={frame.rx} />
      <g clipPath={`url(#${p.clip})`}>
        {c.chip && (
          <rect
            className="chip"
            x={c.chip.x}
            y={c.chip.y}
            width={c.chip.width}
            height={c.chip.height}
            rx={c.chip.rx}
          />
        )}
        {picture ? (
          <image
            className="icon"
            href={picture}
            x={c.icon.x}
            y={c.icon.y}
            width={c.icon.size}
            height={c.icon.size}
          />
        ) : (
          <Glyph
            name={ICON_GLYPHS[itemTypeInfo(item.type).icon]}
            weight="bold"
            className="icon"
            x={c.icon.x}
            y={c.icon.y}
            size={c.icon.size}
            aria-hidden="true"
          />
        )}
        <text className="label" x={c.label.x} y={c.label.y} fontSize={c.label.fontSize}>
          {p.label}
        </text>
      </g>
      {c.handle && (
        <rect
          className="handle"
          x={c.handle.x}
          y={c.handle.y}
          width={c.handle.size}
          height={c.handle.size}
          rx={c.handle.rx}
          onPointerDown={(e) => {
            e.stopPropagation();
            p.onWindowPointerDown?.(index, 'resize', e);
          }}
        />
      )}
    </g>
  );
}
