import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import './widgets/styles.css';
import { UiRoot } from './app/UiRoot.tsx';
import { connectBridge } from './model/bridge.ts';
import { CommandClient } from './model/commandClient.ts';

// The page is served by the program with its token in the address fragment. The token is
// read once and removed from the address bar so that it is not left in view or history.
const token = decodeURIComponent(window.location.hash.replace(/^#/, ''));
if (window.location.hash) {
  window.history.replaceState(null, '', window.location.pathname + window.location.search);
}
const client = new CommandClient(connectBridge(token));

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <UiRoot client={client} />
  </StrictMode>,
);
