// PathField: a text field with a "Browse" button that opens the host's file or folder picker.
//
// Props:
//   label, value, onChange(text), error, placeholder
//   wide:   the field spans every column of the item form
//   folder: a folder picker instead of a file picker
//   filter: the picker's one filter (programs: { name: "Programs", extensions: ["exe"] })
//
// A picked path replaces the value through onChange; a cancel or a failed picker call
// changes nothing and shows nothing. Needs ServicesContext (the picker goes through the host).
import type { PickFilter } from '../../model/host.ts';
import { FormField } from '../../widgets/FormField.tsx';
import { useServices } from '../../widgets/services.ts';

export const PROGRAMS_FILTER: PickFilter = { name: 'Programs', extensions: ['exe'] };

export interface PathFieldProps {
  label: string;
  value: string;
  onChange: (text: string) => void;
  error?: string;
  placeholder?: string;
  wide?: boolean;
  folder?: boolean;
  filter?: PickFilter;
}

export function PathField({
  label,
  value,
  onChange,
  error,
  placeholder,
  wide,
  folder = false,
  filter,
}: PathFieldProps) {
  const { client } = useServices();
  const browse = async () => {
    let answer: string | null;
    try {
      answer = await client.host.pick(filter ? { folder, filters: [filter] } : { folder });
    } catch {
      return;
    }
    if (typeof answer === 'string') onChange(answer);
  };
  return (
    <FormField
      label={label}
      error={error}
      className={wide ? 'wide' : undefined}
      control={(field) => (
        <div className="path-input">
          <input
            {...field}
            className="input"
            type="text"
            spellCheck={false}
            placeholder={placeholder}
            value={value}
            onChange={(e) => onChange(e.target.value)}
          />
          <button
            type="button"
            className="btn"
            aria-label={`Browse for ${label.toLowerCase()}`}
            onClick={() => void browse()}
          >
            Browse
          </button>
        </div>
      )}
    />
  );
}
