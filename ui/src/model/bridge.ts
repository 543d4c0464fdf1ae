// The page's side of the program's bridge: one WebSocket to /bridge on the page's own
// origin. The first message carries the token; then calls go out as {"id","invoke","args"}
// or {"id","pick"} and come back as {"id","ok"} or {"id","err"}, in any order. Events arrive
// as {"event","payload"}.
//
// The page keeps its socket open for as long as it lives, since the program counts the
// page's window as open while a socket is: it connects at once and connects again when the
// socket drops while the program runs (so that tray events are not missed until the next
// call). The program ends on purpose by sending the event "quit" and closing with 1001; a
// socket that drops and cannot be opened again means the program is gone.
import type { ConnectionState, Host, PickOptions } from './host.ts';

export const CONNECTION_CLOSED = 'The connection to Corvella was closed';
export const CONNECTION_REFUSED = 'Corvella refused the connection of this page';
export const NOT_RUNNING = 'Corvella is not running';
export const QUIT_EVENT = 'quit';
/** The close code of a program that is ending (WebSocket "going away"). */
export const GOING_AWAY = 1001;
export const TOKEN_REFUSED = 4401;
/** Tries after a lost connection, in case the program was only out of reach for a moment. */
export const RETRY_DELAYS_MS = [1000, 2000, 4000, 8000];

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
  retryDelaysMs: readonly number[] = RETRY_DELAYS_MS,
): Host {
  let socket: WebSocket | null = null;
  let open = false;
  let state: ConnectionState = 'connecting';
  // Sockets in a row that closed before the program said anything on them.
  let failures = 0;
  let retry: ReturnType<typeof setTimeout> | undefined;
  let nextId = 1;
  // Calls not sent yet, in order: they wait for the socket to open.
  const outbox: { id: number; text: string }[] = [];
  const pending = new Map<number, Pending>();
  const listeners = new Map<string, Set<(payload: unknown) => void>>();
  const watchers = new Set<(state: ConnectionState) => void>();

  function setState(next: ConnectionState): void {
    if (state === next) return;
    state = next;
    for (const w of [...watchers]) w(next);
  }

  // Fails the calls sent on a socket that is gone, and with `includingUnsent` the waiting
  // ones too.
  function failAll(reason: string, includingUnsent: boolean): void {
    const waiting = new Set(outbox.map((m) => m.id));
    for (const [id, p] of pending) {
      if (includingUnsent || !waiting.has(id)) {
        pending.delete(id);
        p.reject(reason);
      }
    }
    if (includingUnsent) outbox.length = 0;
  }

  function end(): void {
    clearTimeout(retry);
    failAll(NOT_RUNNING, true);
    const ws = socket;
    socket = null;
    open = false;
    ws?.close();
    setState('ended');
  }

  function connect(): void {
    if (socket || state === 'ended' || state === 'refused') return;
    const ws = makeSocket(url);
    socket = ws;
    open = false;
    ws.onopen = () => {
      if (socket !== ws) return;
      open = true;
      ws.send(JSON.stringify({ token }));
      // Only calls that were never sent are sent again: one in flight on a socket that
      // dropped may have run already.
      for (const m of outbox.splice(0)) ws.send(m.text);
      setState('open');
    };
    ws.onmessage = (ev: MessageEvent) => {
      if (socket !== ws || typeof ev.data !== 'string') return;
      failures = 0;
      let msg: unknown;
      try {
        msg = JSON.parse(ev.data);
      } catch {
        return;
      }
      if (typeof msg !== 'object' || msg === null) return;
      const m = msg as Record<string, unknown>;
      if (typeof m.event === 'string') {
        if (m.event === QUIT_EVENT) return end();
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
      if (ev.code === GOING_AWAY) return end();
      if (ev.code === TOKEN_REFUSED) {
        failAll(CONNECTION_REFUSED, true);
        return setState('refused');
      }
      failAll(CONNECTION_CLOSED, false);
      failures += 1;
      if (failures === 1) {
        // A socket that was working dropped: the program may well still be there.
        setState('reconnecting');
        return connect();
      }
      failAll(NOT_RUNNING, true);
      setState('lost');
      const delay = retryDelaysMs[failures - 2];
      if (delay !== undefined) retry = setTimeout(connect, delay);
    };
  }

  function send(body: Record<string, unknown>): Promise<unknown> {
    if (state === 'lost' || state === 'ended') return Promise.reject(NOT_RUNNING);
    if (state === 'refused') return Promise.reject(CONNECTION_REFUSED);
    connect();
    const id = nextId++;
    const text = JSON.stringify({ id, ...body });
    return new Promise((resolve, reject) => {
      pending.set(id, { resolve, reject });
      if (open) socket!.send(text);
      else outbox.push({ id, text });
    });
  }

  connect();

  return {
    invoke(command, args) {
      return send({ invoke: command, args });
    },
    async listen(event, handler) {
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
    watchConnection(handler) {
      watchers.add(handler);
      handler(state);
      return () => {
        watchers.delete(handler);
      };
    },
    reconnect() {
      if (state !== 'lost') return;
      clearTimeout(retry);
      failures = 1;
      setState('reconnecting');
      connect();
    },
  };
}
