// CaptureButton: the accent button that starts a capture; "Capturing" with a spinner while
// one runs (every capture button of the page shows it). It keeps the focus meanwhile, so
// that the capture dialog gives the focus back to it when it closes.
import { Icon } from '../../widgets/Icon.tsx';
import { softDisabled } from '../../widgets/softDisabled.ts';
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
    <button type="button" className="btn btn-accent" {...softDisabled(capturing, onCapture)}>
      {capturing ? <Spinner /> : <Icon role="capture" />}
      <span>{capturing ? 'Capturing' : label}</span>
    </button>
  );
}
