// The page's side of the program's bridge: one WebSocket to /bridge on the page's own
// origin. The first message carries the token from the address fragment; then calls go out
// as {"id","invoke","args"} or {"id","pick"} and come back as {"id","ok"} or {"id","err"},
// in any order. Events arrive as {"event","payload"}.
import type { Host, PickOptions } from './host.ts';

export const CONNECTION_CLOSED = 'The connection to Corvella was closed';
export const CONNECTION_REFUSED = 'Corvella refused the connection of this page';

interface Pending {
  resolve(value: unknown): void;
  reject(reason: unknown): void;
}

type SocketFactory = (url: string) => WebSocket;

export function defaultBridgeUrl(): string {
  return `ws://${window.location.host}/bridge`;
}

export function connectBridge(
  token: string,
  url: string = defaultBridgeUrl(),
  makeSocket: SocketFactory = (u) => new WebSocket(u),
): Host {
  let socket: WebSocket | null = null;
  let open = false;
  let nextId = 1;
  const outbox: string[] = [];
  const pending = new Map<number, Pending>();
  const listeners = new Map<string, Set<(payload: unknown) => void>>();

  function ensureSocket(): void {
    if (socket) return;
    const ws = makeSocket(url);
    socket = ws;
    open = false;
    ws.onopen = () => {
      if (socket !== ws) return;
      open = true;
      ws.send(JSON.stringify({ token }));
      for (const m of outbox.splice(0)) ws.send(m);
    };
    ws.onmessage = (ev: MessageEvent) => {
      if (typeof ev.data !== 'string') return;
      let msg: unknown;
      try {
        msg = JSON.parse(ev.data);
      } catch {
        return;
      }
      if (typeof msg !== 'object' || msg === null) return;
      const m = msg as Record<string, unknown>;
      if (typeof m.event === 'string') {
        for (const h of [...(listeners.get(m.event) ?? [])]) h(m.payload);
        return;
      }
      if (typeof m.id !== 'number') return;
      const p = pending.get(m.id);
      if (!p) return;
      pending.delete(m.id);
      if ('ok' in m) p.resolve(m.ok);
      else p.reject('err' in m ? m.err : 'Corvella sent an answer the page cannot read');
    };
    // A refused or broken connection reports an error, then closes; the close settles all.
    ws.onerror = () => {};
    ws.onclose = (ev: CloseEvent) => {
      if (socket !== ws) return;
      socket = null;
      open = false;
      outbox.length = 0;
      // Calls in flight are lost with the socket; their callers get a plain failure. The
      // next call opens a new socket, which is how the page survives a restarted bridge.
      const reason = ev.code === 4401 ? CONNECTION_REFUSED : CONNECTION_CLOSED;
      for (const p of pending.values()) p.reject(reason);
      pending.clear();
    };
  }

  function send(body: Record<string, unknown>): Promise<unknown> {
    ensureSocket();
    const id = nextId++;
    const text = JSON.stringify({ id, ...body });
    return new Promise((resolve, reject) => {
      pending.set(id, { resolve, reject });
      if (open) socket!.send(text);
      else outbox.push(text);
    });
  }

  return {
    invoke(command, args) {
      return send({ invoke: command, args });
    },
    async listen(event, handler) {
      ensureSocket();
      let set = listeners.get(event);
      if (!set) listeners.set(event, (set = new Set()));
      // A wrapper per registration, so that the same handler registered twice is removed
      // once per unlisten.
      const entry = (payload: unknown) => handler(payload);
      set.add(entry);
      return () => {
        listeners.get(event)?.delete(entry);
      };
    },
    async pick(options: PickOptions) {
      const answer = await send({ pick: options });
      if (answer !== null && typeof answer !== 'string') {
        throw 'Corvella sent an answer the page cannot read: pick';
      }
      return answer;
    },
  };
}
