import type { CommandClient } from '../model/commandClient.ts';
import markUrl from '../assets/corvella-mark.png';

export function UiRoot({ client: _client }: { client: CommandClient }) {
  return (
    <div className="app">
      <img src={markUrl} width={56} alt="" />
    </div>
  );
}
