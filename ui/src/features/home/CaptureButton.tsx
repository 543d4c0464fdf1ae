// CaptureButton: the accent button that starts a capture; "Capturing" with a spinner while
// one runs (every capture button of the page shows it).
import { Icon } from '../../widgets/Icon.tsx';
import { Spinner } from '../../widgets/Spinner.tsx';

export function CaptureButton({
  label,
  capturing,
  onCapture,
}: {
  label: string;
  capturing: boolean;
  onCapture: () => void;
}) {
  return (
    <button type="button" className="btn btn-accent" disabled={capturing} onClick={onCapture}>
      {capturing ? <Spinner /> : <Icon role="capture" />}
      <span>{capturing ? 'Capturing' : label}</span>
    </button>
  );
}
