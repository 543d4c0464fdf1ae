import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import './widgets/styles.css';
import { UiRoot } from './app/UiRoot.tsx';
import { connectBridge } from './model/bridge.ts';
import { CommandClient } from './model/commandClient.ts';
import { takePageToken } from './model/pageToken.ts';

const client = new CommandClient(connectBridge(takePageToken()));

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <UiRoot client={client} />
  </StrictMode>,
);
