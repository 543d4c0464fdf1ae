// Serves the built page from dist/ and speaks the program's bridge protocol over the fake
// host: a token in the address fragment, the exact Host and Origin, the token as the first
// WebSocket message (else close 4401), then {"id","invoke","args"} / {"id","pick"} answered
// with {"id","ok"} / {"id","err"}, and events as {"event","payload"}. The page is tested
// unchanged against it. Run by hand: `npm run fakehost` (prints the page address).
import { randomBytes, timingSafeEqual } from 'node:crypto';
import { readFile } from 'node:fs/promises';
import { createServer, type IncomingMessage, type ServerResponse } from 'node:http';
import type { AddressInfo } from 'node:net';
import { extname, join, normalize, sep } from 'node:path';
import { fileURLToPath } from 'node:url';
import { WebSocketServer, type WebSocket } from 'ws';
import { FakeHost } from './fakeHost.ts';

const CONTENT_TYPES: Record<string, string> = {
  '.html': 'text/html',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.png': 'image/png',
};
const MAX_MESSAGE = 16 * 1024 * 1024;
const MAX_SOCKETS = 8;

export interface FakeServer {
  /** The page address with its token: http://127.0.0.1:{port}/#{token} */
  url: string;
  origin: string;
  port: number;
  token: string;
  /** The host that answers the page; replace it between tests with setHost. */
  host: FakeHost;
  setHost(host: FakeHost): void;
  /** Sockets that passed the token check and are still open. */
  openSockets(): number;
  /** Sockets that ever passed the token check. */
  socketsAccepted(): number;
  /** Ends on purpose, as the program does: the event "quit", then close 1001 (going away). */
  quit(): void;
  /** Breaks every socket without a close frame, as a program that was killed does. */
  dropSockets(): void;
  /** While true, no new socket is accepted (the program is gone). */
  refuseSockets(refuse: boolean): void;
  close(): Promise<void>;
}

export interface FakeServerOptions {
  host?: FakeHost;
  distDir?: string;
  port?: number;
}

export async function startFakeServer(options: FakeServerOptions = {}): Promise<FakeServer> {
  const distDir = options.distDir ?? fileURLToPath(new URL('../dist/', import.meta.url));
  const token = randomBytes(32).toString('hex');
  let host = options.host ?? new FakeHost();
  let port = 0;
  let refusing = false;
  let accepted = 0;
  const authed = new Set<WebSocket>();
  const broadcast = (event: string, payload: unknown) => {
    const text = JSON.stringify({ event, payload });
    for (const ws of authed) if (ws.readyState === ws.OPEN) ws.send(text);
  };
  let unsubscribe = host.subscribe(broadcast);

  const headers = () => ({
    'Content-Security-Policy': `default-src 'self'; connect-src ws://127.0.0.1:${port}; img-src 'self' data:`,
    'X-Content-Type-Options': 'nosniff',
    'Cache-Control': 'no-store',
  });
  // DNS rebinding: only the exact loopback address and port; a foreign page: no.
  const checkRequest = (req: IncomingMessage): number => {
    if (req.headers.host !== `127.0.0.1:${port}`) return 421;
    const origin = req.headers.origin;
    if (origin !== undefined && origin !== `http://127.0.0.1:${port}`) return 403;
    return 0;
  };

  const http = createServer(async (req: IncomingMessage, res: ServerResponse) => {
    const refused = checkRequest(req);
    if (refused) {
      res.writeHead(refused, headers()).end();
      return;
    }
    if (req.method !== 'GET' && req.method !== 'HEAD') {
      res.writeHead(405, headers()).end();
      return;
    }
    const path = decodeURIComponent(new URL(req.url ?? '/', 'http://x').pathname);
    const file = normalize(join(distDir, path === '/' ? 'index.html' : path));
    if (!file.startsWith(normalize(distDir + sep)) || !CONTENT_TYPES[extname(file)]) {
      res.writeHead(404, headers()).end();
      return;
    }
    try {
      const body = await readFile(file);
      res.writeHead(200, { ...headers(), 'Content-Type': CONTENT_TYPES[extname(file)] }).end(req.method === 'HEAD' ? undefined : body);
    } catch {
      res.writeHead(404, headers()).end();
    }
  });

  const wss = new WebSocketServer({ noServer: true, maxPayload: MAX_MESSAGE });
  http.on('upgrade', (req, socket, head) => {
    const path = new URL(req.url ?? '/', 'http://x').pathname;
    const refused = checkRequest(req) || (req.headers.origin !== `http://127.0.0.1:${port}` ? 403 : 0);
    if (refusing) {
      socket.destroy();
      return;
    }
    if (path !== '/bridge' || refused || wss.clients.size >= MAX_SOCKETS) {
      socket.end(`HTTP/1.1 ${path !== '/bridge' ? 404 : refused || 503} Refused\r\n\r\n`);
      return;
    }
    wss.handleUpgrade(req, socket, head, (ws) => serveSocket(ws));
  });

  function serveSocket(ws: WebSocket) {
    let ready = false;
    const send = (msg: unknown) => {
      if (ws.readyState === ws.OPEN) ws.send(JSON.stringify(msg));
    };
    ws.on('message', async (data, isBinary) => {
      let msg: Record<string, unknown> | null = null;
      try {
        const parsed = JSON.parse(isBinary ? '' : data.toString('utf8'));
        if (typeof parsed === 'object' && parsed !== null && !Array.isArray(parsed)) msg = parsed;
      } catch {
        msg = null;
      }
      if (!ready) {
        const given = typeof msg?.token === 'string' ? Buffer.from(msg.token) : Buffer.alloc(0);
        const want = Buffer.from(token);
        if (given.length !== want.length || !timingSafeEqual(given, want)) {
          ws.close(4401, 'token');
          return;
        }
        ready = true;
        authed.add(ws);
        accepted += 1;
        return;
      }
      const id = msg?.id;
      if (typeof id !== 'number') {
        send({ id: null, err: 'The message could not be read' });
        return;
      }
      const current = host;
      try {
        if (typeof msg!.invoke === 'string') {
          const args = msg!.args;
          const ok = await current.invoke(msg!.invoke, typeof args === 'object' && args !== null && !Array.isArray(args) ? (args as Record<string, unknown>) : {});
          send({ id, ok: ok ?? null });
        } else if (typeof msg!.pick === 'object' && msg!.pick !== null) {
          const ok = await current.pick(msg!.pick as { folder: boolean });
          send({ id, ok });
        } else {
          send({ id, err: 'The message could not be read' });
        }
      } catch (e) {
        send({ id, err: typeof e === 'string' ? e : String(e) });
      }
    });
    ws.on('close', () => authed.delete(ws));
  }

  await new Promise<void>((resolve) => http.listen(options.port ?? 0, '127.0.0.1', resolve));
  port = (http.address() as AddressInfo).port;
  const origin = `http://127.0.0.1:${port}`;

  return {
    url: `${origin}/#${token}`,
    origin,
    port,
    token,
    get host() {
      return host;
    },
    setHost(next: FakeHost) {
      unsubscribe();
      host = next;
      unsubscribe = host.subscribe(broadcast);
    },
    openSockets: () => authed.size,
    socketsAccepted: () => accepted,
    quit() {
      broadcast('quit', null);
      for (const ws of authed) ws.close(1001, 'Corvella quit');
    },
    dropSockets() {
      for (const ws of wss.clients) ws.terminate();
    },
    refuseSockets(refuse: boolean) {
      refusing = refuse;
    },
    async close() {
      unsubscribe();
      for (const ws of wss.clients) ws.terminate();
      wss.close();
      await new Promise<void>((resolve) => http.close(() => resolve()));
    },
  };
}

// By hand: the demo data on a fixed or free port.
if (process.argv[1] && fileURLToPath(import.meta.url) === process.argv[1]) {
  const { demoHost } = await import('./demo.ts');
  const portArg = process.argv.indexOf('--port');
  const server = await startFakeServer({ host: demoHost(), port: portArg > 0 ? Number(process.argv[portArg + 1]) : 0 });
  console.log(`Corvella page with the fake host: ${server.url}`);
}
