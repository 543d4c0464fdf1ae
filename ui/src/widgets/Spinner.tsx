import { CircleNotch } from '@phosphor-icons/react';

/** A notched circle turning once every 0.8 s; hidden from assistive technology. */
export function Spinner({ size = 16 }: { size?: number }) {
  return <CircleNotch size={size} className="icon spinner" aria-hidden="true" focusable="false" />;
}
