// Stand-in page until the real one is built: proves the bridge path end to end.
const token = decodeURIComponent(location.hash.replace(/^#/, ''));
history.replaceState(null, '', location.pathname);
const root = document.getElementById('root');
root.innerHTML = '<img alt="" src="/assets/corvella-mark-Pl4ceh01.png"><h1>Corvella</h1><p id="status">Connecting…</p>';
const status = document.getElementById('status');
const ws = new WebSocket(`ws://${location.host}/bridge`);
ws.onopen = () => {
  ws.send(JSON.stringify({ token }));
  ws.send(JSON.stringify({ id: 1, invoke: 'app_info', args: {} }));
};
ws.onmessage = (m) => {
  const msg = JSON.parse(m.data);
  if (msg.id === 1) status.textContent = 'ok' in msg ? `Connected: ${JSON.stringify(msg.ok)}` : `Connected: ${msg.err}`;
  if (msg.event) status.textContent = `Event ${msg.event}`;
};
ws.onclose = (e) => { status.textContent = `Disconnected (${e.code})`; };
