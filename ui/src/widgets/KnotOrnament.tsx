import type { ReactNode } from 'react';

// The sidebar's decoration: six interlaced rings, each drawn as a band with two edges (a wide
// stroke in the border colour under a narrower one in the sidebar colour), with a quarter
// arc per ring laid over the rest so the bands seem to pass over and under.
const CENTRES: readonly [number, number][] = [
  [10, 120],
  [10, 200],
  [90, 200],
  [10, 280],
  [90, 280],
  [170, 280],
];
const R = 54;

export function KnotOrnament() {
  const band = (key: string, draw: (stroke: string, width: number) => ReactNode) => (
    <g key={key}>
      {draw('var(--border)', 26)}
      {draw('var(--sidebar)', 18)}
    </g>
  );
  return (
    <svg className="knot-ornament" viewBox="0 0 220 220" width={260} height={260} aria-hidden="true" focusable="false">
      {CENTRES.map(([x, y], i) =>
        band(`ring${i}`, (stroke, width) => <circle cx={x} cy={y} r={R} fill="none" stroke={stroke} strokeWidth={width} />),
      )}
      {CENTRES.map(([x, y], i) =>
        band(`arc${i}`, (stroke, width) => (
          <path d={`M${x} ${y - R}A${R} ${R} 0 0 1 ${x + R} ${y}`} fill="none" stroke={stroke} strokeWidth={width} />
        )),
      )}
    </svg>
  );
}
