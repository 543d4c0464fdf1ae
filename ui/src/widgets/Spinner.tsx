import { Glyph } from './Glyph.tsx';

/** A notched circle turning once every 0.8 s; hidden from assistive technology. */
export function Spinner({ size = 16 }: { size?: number }) {
  return <Glyph name="CircleNotch" weight="regular" size={size} className="icon spinner" aria-hidden="true" focusable="false" />;
}
