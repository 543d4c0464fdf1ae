// The figures users judge the program by, measured in one run on this machine against the
// real corvella.exe under Wine, each next to the floor or reference it is compared with.
// Run by scripts/bench-figures; prints a table, asserts nothing about speed.
import { spawnSync } from 'node:child_process';
import { createHash, randomBytes } from 'node:crypto';
import { readFileSync, writeFileSync } from 'node:fs';
import { createServer as createHttpServer } from 'node:http';
import { connect, createServer, type AddressInfo, type Socket } from 'node:net';
import { join } from 'node:path';
import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, it } from 'vitest';
import {
  launchChromium,
  listWindows,
  openPage,
  removeWorkspaces,
  startCorvella,
  startWindowsProgram,
  startWineDesktop,
  until,
  winapps,
  winCommand,
  writeWorkspacesFile,
  type Corvella,
  type WineDesktop,
} from '../harness.ts';

const ROUNDS = Number(process.env.CORVELLA_FIGURE_ROUNDS ?? 5);
let desktop: WineDesktop;
let browser: Browser;
let corvella: Corvella;
let page: Page;
let address: string;
const rows: [string, string, string][] = [];

beforeAll(async () => {
  desktop = await startWineDesktop('figures');
  removeWorkspaces(desktop);
  browser = await launchChromium();
});

afterAll(async () => {
  await browser?.close();
  desktop?.stop();
  const w = [0, 1].map((c) => Math.max(...rows.map((r) => r[c].length)));
  console.log('\n' + rows.map((r) => `${r[0].padEnd(w[0])}  ${r[1].padStart(w[1])}  ${r[2]}`).join('\n'));
});

const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const ms = (x: number) => `${x.toFixed(1)} ms`;

/**
 * Opens a bridge socket of the page's own origin for timed calls. A call's time ends when
 * its answer has arrived, before the page parses it: the figure is the bridge's, the parse
 * is the page's own work. The last answer's text stays in `lastAnswer`.
 */
async function openBridge(on: Page = page) {
  await on.evaluate(async (address) => {
    const url = new URL(address);
    const ws = new WebSocket(`ws://${url.host}/bridge`);
    const pending = new Map<number, (text: string, at: number) => void>();
    ws.onmessage = (e) => {
      const at = performance.now();
      const id = Number(/^\{"id":(\d+)/.exec(e.data)?.[1]);
      pending.get(id)?.(e.data, at);
      pending.delete(id);
    };
    await new Promise((r) => (ws.onopen = r));
    ws.send(JSON.stringify({ token: url.hash.slice(1) }));
    let next = 1;
    (window as any).timedCall = (invoke: string, args: unknown) =>
      new Promise((resolve) => {
        const id = 100000 + next++;
        const t0 = performance.now();
        pending.set(id, (text, at) => {
          (window as any).lastAnswer = text;
          resolve({ ms: at - t0, failed: text.startsWith(`{"id":${id},"err"`) });
        });
        ws.send(JSON.stringify({ id, invoke, args }));
      });
  }, address);
}

async function call(invoke: string, args: unknown = {}): Promise<{ ms: number; answer: any }> {
  const r: any = await page.evaluate(async ([i, a]) => {
    const { ms } = await (window as any).timedCall(i, a);
    return { ms, text: (window as any).lastAnswer };
  }, [invoke, args] as const);
  const m = JSON.parse(r.text);
  if (m.err !== undefined) throw new Error(`${invoke}: ${m.err}`);
  return { ms: r.ms, answer: m.ok };
}

async function timed(invoke: string, args: unknown = {}, rounds = ROUNDS) {
  const times: number[] = [];
  let answer: any;
  for (let i = 0; i < rounds; i++) ({ ms: times[times.length], answer } = await call(invoke, args));
  return { ms: median(times), answer };
}

/**
 * Median time of `rounds` calls on `on`'s bridge socket; the answers stay in the page (a
 * large one is not carried to this process each round). `args` may name a global of the
 * page instead, so that a large argument is not carried there each round either.
 */
async function timedInPage(on: Page, invoke: string, args: unknown, rounds = ROUNDS): Promise<number> {
  const times: number[] = [];
  for (let i = 0; i < rounds; i++) {
    const r: any = await on.evaluate(([c, a]) => {
      const w = window as any;
      return w.timedCall(c, typeof a === 'string' ? w[a] : a);
    }, [invoke, args] as const);
    if (r.failed) throw new Error(`${invoke}: ${await on.evaluate(() => (window as any).lastAnswer)}`);
    times.push(r.ms);
  }
  return median(times);
}

/**
 * The floor of an answer: median time for a bare Wine program (bytes_floor.exe) to send the
 * same bytes once over a loopback socket to a reader in this process, asked by one byte as
 * the page asks by one message. The program's own start is not part of it.
 */
async function loopbackFloor(bytes: Buffer, rounds = ROUNDS): Promise<number> {
  writeFileSync(join(desktop.prefix, 'drive_c', 'figures-floor.bin'), bytes);
  const server = createServer();
  await new Promise<void>((r) => server.listen(0, '127.0.0.1', r));
  const port = (server.address() as AddressInfo).port;
  const sender = startWindowsProgram(desktop, join(winapps, 'bytes_floor.exe'), ['send', String(port), 'C:\\figures-floor.bin']);
  try {
    const socket = await new Promise<Socket>((resolve, reject) => {
      server.once('connection', resolve);
      sender.once('exit', (code) => reject(new Error(`bytes_floor.exe ended with ${code} before it connected`)));
    });
    socket.setNoDelay(true);
    const times: number[] = [];
    for (let i = 0; i < rounds; i++) {
      const t0 = performance.now();
      await new Promise<void>((resolve) => {
        let got = 0;
        const onData = (d: Buffer) => {
          got += d.length;
          if (got < bytes.length) return;
          socket.off('data', onData);
          resolve();
        };
        socket.on('data', onData);
        socket.write('g');
      });
      times.push(performance.now() - t0);
    }
    socket.end();
    return median(times);
  } finally {
    server.close();
    sender.kill();
  }
}

/** WebSocket frames as they arrive on a socket, joined into messages (fragments included). */
class Frames {
  private chunks: Buffer[] = [];
  private length = 0;
  private parts: Buffer[] = [];
  /** `at` is when the message's last bytes arrived, before any of it was decoded. */
  constructor(private onMessage: (text: string, at: number) => void) {}

  push(data: Buffer) {
    const at = performance.now();
    this.chunks.push(data);
    this.length += data.length;
    for (;;) {
      const head = this.peek(Math.min(this.length, 10));
      if (head.length < 2) return;
      const short = head[1] & 0x7f;
      const headSize = short === 126 ? 4 : short === 127 ? 10 : 2;
      if (head.length < headSize) return;
      const size = short === 126 ? head.readUInt16BE(2) : short === 127 ? Number(head.readBigUInt64BE(2)) : short;
      if (this.length < headSize + size) return;
      this.parts.push(this.take(headSize + size).subarray(headSize));
      if (head[0] & 0x80) {
        const text = Buffer.concat(this.parts).toString('utf8');
        this.parts = [];
        this.onMessage(text, at);
      }
    }
  }

  private peek(n: number): Buffer {
    if (this.chunks[0].length < n) this.chunks = [Buffer.concat(this.chunks, this.length)];
    return this.chunks[0].subarray(0, n);
  }

  private take(n: number): Buffer {
    const all = this.chunks.length === 1 ? this.chunks[0] : Buffer.concat(this.chunks, this.length);
    this.chunks = [all.subarray(n)];
    this.length -= n;
    return all.subarray(0, n);
  }
}

/** A client's text frame, masked as a client's must be. */
function clientFrame(text: string): Buffer {
  const payload = Buffer.from(text);
  if (payload.length > 0xffff) throw new Error('the figures send no call this large');
  const mask = randomBytes(4);
  const head = payload.length < 126
    ? Buffer.from([0x81, 0x80 | payload.length])
    : Buffer.from([0x81, 0x80 | 126, payload.length >> 8, payload.length & 0xff]);
  for (let i = 0; i < payload.length; i++) payload[i] ^= mask[i & 3];
  return Buffer.concat([head, mask, payload]);
}

/**
 * A bare WebSocket client of the bridge in this process, with no browser: what the program
 * takes to answer, timed as the floor is, without the page's own receiving.
 */
async function bareReader(address: string) {
  const url = new URL(address);
  const socket = connect(Number(url.port), '127.0.0.1');
  await new Promise((r) => socket.once('connect', r));
  socket.setNoDelay(true);
  let waiting: ((text: string, at: number) => void) | undefined;
  const frames = new Frames((text, at) => waiting?.(text, at));
  await new Promise<void>((resolve, reject) => {
    let head = '';
    const onHead = (d: Buffer) => {
      head += d.toString('latin1');
      const end = head.indexOf('\r\n\r\n');
      if (end < 0) return;
      socket.off('data', onHead);
      if (!head.startsWith('HTTP/1.1 101')) return reject(new Error(head.split('\r\n')[0]));
      socket.on('data', (more: Buffer) => frames.push(more));
      const rest = Buffer.from(head.slice(end + 4), 'latin1');
      if (rest.length) frames.push(rest);
      resolve();
    };
    socket.on('data', onHead);
    const key = randomBytes(16).toString('base64');
    socket.write(`GET /bridge HTTP/1.1\r\nHost: ${url.host}\r\nOrigin: ${url.origin}\r\nUpgrade: websocket\r\n` +
      `Connection: Upgrade\r\nSec-WebSocket-Key: ${key}\r\nSec-WebSocket-Version: 13\r\n\r\n`);
  });
  socket.write(clientFrame(JSON.stringify({ token: url.hash.slice(1) })));
  let next = 1;
  return {
    /** Median time of `rounds` calls, from the call's write to the last byte of its answer. */
    async timed(invoke: string, args: unknown, rounds = ROUNDS): Promise<number> {
      const times: number[] = [];
      for (let i = 0; i < rounds; i++) {
        const id = next++;
        const frame = clientFrame(JSON.stringify({ id, invoke, args }));
        const t0 = performance.now();
        const [text, at] = await new Promise<[string, number]>((resolve) => {
          waiting = (text, at) => resolve([text, at]);
          socket.write(frame);
        });
        times.push(at - t0);
        if (!text.startsWith(`{"id":${id},"ok"`)) throw new Error(`${invoke}: ${text.slice(0, 200)}`);
      }
      return median(times);
    },
    close: () => socket.destroy(),
  };
}

/**
 * The page's own floor: median time for the same browser to receive the same message from
 * a bare WebSocket server in this process, with no Wine and no program.
 */
async function pageFloor(message: Buffer, rounds = ROUNDS): Promise<number> {
  const head = Buffer.alloc(10);
  head[0] = 0x81;
  head[1] = 127;
  head.writeBigUInt64BE(BigInt(message.length), 2);
  const frame = Buffer.concat([head, message]);
  const server = createHttpServer();
  server.on('upgrade', (request, socket: Socket) => {
    const key = `${request.headers['sec-websocket-key']}258EAFA5-E914-47DA-95CA-C5AB0DC85B11`;
    const accept = createHash('sha1').update(key).digest('base64');
    socket.setNoDelay(true);
    socket.write(`HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: ${accept}\r\n\r\n`);
    socket.on('data', () => socket.write(frame));
  });
  await new Promise<void>((r) => server.listen(0, '127.0.0.1', r));
  const context = await browser.newContext();
  try {
    const blank = await context.newPage();
    const times: number[] = await blank.evaluate(async ([port, rounds]) => {
      const ws = new WebSocket(`ws://127.0.0.1:${port}/`);
      await new Promise((r) => (ws.onopen = r));
      const out: number[] = [];
      for (let i = 0; i < rounds; i++) {
        const t0 = performance.now();
        await new Promise((r) => {
          ws.onmessage = r;
          ws.send('g');
        });
        out.push(performance.now() - t0);
      }
      ws.close();
      return out;
    }, [(server.address() as AddressInfo).port, rounds] as const);
    return median(times);
  } finally {
    await context.close();
    server.closeAllConnections();
    server.close();
  }
}

/** Median time for a bare Wine program to write, flush and rename `bytes` as a save does. */
function fileFloor(bytes: Buffer): number {
  writeFileSync(join(desktop.prefix, 'drive_c', 'figures-floor.bin'), bytes);
  const r = spawnSync('wine', [join(winapps, 'bytes_floor.exe'), 'write', 'C:\\figures-floor.bin', 'C:\\figures-floor.json', String(ROUNDS)],
    { env: desktop.env, encoding: 'utf8', timeout: 60000 });
  const ms = Number(r.stdout.trim());
  if (!Number.isFinite(ms)) throw new Error(`bytes_floor.exe write: ${r.stdout}${r.stderr}`);
  return ms;
}

/** `count` workspaces of 30 app items each, as a workspaces file. */
function seededWorkspaces(count: number): string {
  const monitor = { id: 'm1', name: 'Screen', primary: true, bounds: [0, 0, 1920, 1080], workArea: [0, 0, 1920, 1040], scale: 1 };
  const workspaces = Array.from({ length: count }, (_, w) => ({
    id: `seeded-${w}`,
    name: `Seeded workspace ${w}`,
    monitors: [monitor],
    items: Array.from({ length: 30 }, (_, i) => ({
      type: 'app',
      exe: `C:\\Tools\\tool${i}.exe`,
      args: `--window ${i}`,
      titleMatch: `Window number ${i}`,
      placement: { monitor: 'm1', rect: [i, i, 800, 600], state: 'normal', z: i, topmost: false, focused: false, admin: false },
    })),
  }));
  return JSON.stringify({ version: 1, workspaces }, null, 2);
}

const sizeText = (bytes: number) => (bytes >= 1e6 ? `${(bytes / 1e6).toFixed(2)} MB` : `${(bytes / 1e3).toFixed(1)} kB`);

/** Opens `count` test windows in one process, titled by `prefix`; waits until all are listed. */
async function openTestWindows(prefix: string, count: number) {
  const args: string[] = [];
  for (let i = 0; i < count; i++) {
    args.push('--window', '--title', `${prefix} ${i}`, '--rect', `${20 + (i % 10) * 60},${20 + Math.floor(i / 10) * 60},400,300`);
  }
  const p = startWindowsProgram(desktop, join(winapps, 'testwin.exe'), args);
  await until(`${count} test windows`, () => listWindows(desktop).filter((w) => w.title.startsWith(`${prefix} `)).length === count, 60000);
  return p;
}

/** The resident memory of a process, in MiB, as its status file tells it. */
function memory(pid: number) {
  const status = readFileSync(`/proc/${pid}/status`, 'utf8');
  const field = (name: string) => Number(new RegExp(`${name}:\\s+(\\d+)`).exec(status)?.[1]);
  return { rss: field('VmRSS') / 1024, anon: field('RssAnon') / 1024, file: field('RssFile') / 1024, threads: field('Threads') };
}
const mib = (x: number) => `${x.toFixed(1)} MiB`;

it('measures', async () => {
  // Program start to its page address, then the page's own load and its first list.
  const workspaces = Array.from({ length: 20 }, (_, i) => ({
    id: `w${i}`, name: `Workspace ${i}`, monitors: [], items: [],
  }));
  writeWorkspacesFile(desktop, JSON.stringify({ version: 1, workspaces }, null, 2));
  const t0 = Date.now();
  corvella = startCorvella(desktop);
  address = await corvella.waitForAddress();
  const startMs = Date.now() - t0;
  const context = await browser.newContext({ viewport: { width: 1536, height: 864 } });
  page = await context.newPage();
  const g0 = Date.now();
  await page.goto(address, { waitUntil: 'domcontentloaded' });
  const loadedMs = Date.now() - g0;
  await page.getByRole('article', { name: 'Workspace 19' }).waitFor();
  const listMs = Date.now() - g0;
  const w0 = Date.now();
  winCommand(desktop, 'foreground');
  const wineStart = Date.now() - w0;
  rows.push(['program start to page address (20 workspaces)', ms(startMs), `reference: a small Wine program's start to exit ${ms(wineStart)}`]);
  rows.push(['page start to first list shown', ms(listMs), `floor: the page's own load ${ms(loadedMs)}`]);

  await openBridge();
  const floor = await timed('list_workspaces');
  rows.push(['bridge round trip (list_workspaces)', ms(floor.ms), 'floor of every figure below']);

  // Capture of 10 and 50 windows (the Wine system tray is one more).
  const ten = await openTestWindows('Ten', 10);
  const c10 = await timed('capture');
  rows.push([`capture, 10 test windows (${c10.answer.items.length} items)`, ms(c10.ms), `floor: bridge ${ms(floor.ms)}`]);
  const forty = await openTestWindows('Forty', 40);
  const c50 = await timed('capture');
  rows.push([`capture, 50 test windows (${c50.answer.items.length} items)`, ms(c50.ms), `per window over 10: ${ms((c50.ms - c10.ms) / 40)}`]);
  forty.kill();
  ten.kill();
  await until('test windows gone', () => !listWindows(desktop).some((w) => /^(Ten|Forty) /.test(w.title)), 30000);

  // A 20-window workspace, all open: placement only.
  const twenty = await openTestWindows('Twenty', 20);
  const captured = (await call('capture')).answer;
  const items = captured.items.filter((i: any) => i.type === 'app' && /^Twenty /.test(i.titleMatch ?? ''));
  const saved = (await call('save_workspace', { workspace: { id: '', name: 'Twenty', monitors: captured.monitors, items } })).answer;
  const open = await timed('launch', { id: saved.id });
  rows.push([`launch, 20 windows all open (${open.answer.placed} placed)`, ms(open.ms), `floor: bridge ${ms(floor.ms)}`]);
  twenty.kill();
  await until('twenty gone', () => !listWindows(desktop).some((w) => /^Twenty /.test(w.title)), 30000);

  // Half to start: 10 test windows stay open, 10 notepads are started by the launch.
  const stay = await openTestWindows('Half', 10);
  const notepads = () => listWindows(desktop).filter((w) => w.class === 'Notepad');
  const n0 = Date.now();
  for (let i = 0; i < 10; i++) startWindowsProgram(desktop, 'notepad.exe');
  await until('10 notepads', () => notepads().length === 10, 60000);
  const byHand = Date.now() - n0;
  const cap = (await call('capture')).answer;
  const halfItems = cap.items.filter((i: any) => i.type === 'app' && (/^Half /.test(i.titleMatch ?? '') || /notepad\.exe$/i.test(i.exe)));
  const half = (await call('save_workspace', { workspace: { id: '', name: 'Half', monitors: cap.monitors, items: halfItems } })).answer;
  const startTimes: number[] = [];
  let placed = 0;
  let launched = 0;
  for (let r = 0; r < Math.min(ROUNDS, 3); r++) {
    for (const w of notepads()) winCommand(desktop, 'close', String(w.hwnd));
    await until('notepads closed', () => notepads().length === 0, 30000);
    const l = await call('launch', { id: half.id });
    startTimes.push(l.ms);
    ({ placed, launched } = l.answer);
  }
  rows.push([`launch, 20 windows, half to start (${placed} placed, ${launched} started)`, ms(median(startTimes)),
    `reference: 10 notepads started by hand until listed ${ms(byHand)}`]);
  stay.kill();

  // Idle resident memory, with the page open and nothing running. A benchmark, not a test:
  // idle means the runtime's threads of the work above have ended (each thread costs Wine
  // about 1 MiB), or 30 s without a call when they never do.
  const pid = corvella.process.pid!;
  let threads = memory(pid).threads;
  let steady = Date.now();
  const since = Date.now();
  await until('idle', () => {
    const now = memory(pid).threads;
    if (now !== threads) [threads, steady] = [now, Date.now()];
    return (now <= 3 && Date.now() - steady > 1000) || Date.now() - since > 30000;
  }, 60000);
  const np = startWindowsProgram(desktop, 'notepad.exe');
  await until('a notepad', () => notepads().length > 0, 30000);
  const tw = startWindowsProgram(desktop, join(winapps, 'testwin.exe'), ['--window', '--title', 'Idle reference']);
  await until('the idle test window', () => listWindows(desktop).some((w) => w.title === 'Idle reference'), 30000);
  await new Promise((r) => setTimeout(r, 1000));
  const mine = memory(pid);
  const notepad = memory(np.pid!);
  const testwin = memory(tw.pid!);
  rows.push(['idle resident memory of corvella.exe', mib(mine.rss),
    `${mib(mine.anon)} anonymous, ${mib(mine.file)} of files, ${mine.threads} threads; ` +
    `reference: idle notepad.exe under Wine ${mib(notepad.rss)} (${mib(notepad.anon)} anonymous), ` +
    `testwin.exe with one window ${mib(testwin.rss)} (${mib(testwin.anon)} anonymous)`]);
  tw.kill();
  await context.close();
  corvella.process.kill('SIGKILL');
  await corvella.exited;

  // Large answers: list_workspaces and one save with a seeded file of 20, 200 and 1000
  // workspaces of 30 app items, each beside what a bare Wine program takes to move the same
  // bytes; the list also to a bare reader, and beside what the page itself takes to receive
  // the same message. The page's calls come from a blank page of the program's origin, so
  // that its rendering of a thousand cards does not share the timings.
  for (const count of [20, 200, 1000]) {
    const file = seededWorkspaces(count);
    writeWorkspacesFile(desktop, file);
    // Each start as the first one above, on a Wine of its own: a start after a killed
    // instance waits on what Wine keeps of that one, some 1.3 s.
    for (const w of ['-k', '-w']) spawnSync('wineserver', [w], { env: desktop.env, timeout: 30000 });
    const s0 = Date.now();
    const seeded = startCorvella(desktop);
    address = await seeded.waitForAddress();
    const startMs = Date.now() - s0;
    const blankContext = await browser.newContext();
    const blank = await blankContext.newPage();
    await blank.goto(new URL('/figures', address).href);
    await openBridge(blank);
    const list = await timedInPage(blank, 'list_workspaces', {});
    const listBytes = Buffer.from(await blank.evaluate(() => (window as any).lastAnswer as string));
    const reader = await bareReader(address);
    const listBare = await reader.timed('list_workspaces', {});
    reader.close();
    await blank.evaluate((n) => {
      const w = window as any;
      w.saveArgs = { workspace: JSON.parse(w.lastAnswer).ok[Math.floor(n / 2)] };
    }, count);
    const save = await timedInPage(blank, 'save_workspace', 'saveArgs');
    const saveBytes = Buffer.from(await blank.evaluate(() => (window as any).lastAnswer as string));
    await blankContext.close();
    const listFloor = await loopbackFloor(listBytes);
    const listPageFloor = await pageFloor(listBytes);
    const saveFloor = await loopbackFloor(saveBytes);
    const written = readFileSync(desktop.workspacesFile);
    const writeFloor = fileFloor(written);
    rows.push([`program start to page address (${count} workspaces, ${sizeText(Buffer.byteLength(file))})`, ms(startMs), '']);
    rows.push([`list_workspaces, ${count} workspaces (${sizeText(listBytes.length)} answer), to a bare reader`, ms(listBare),
      `floor: the same bytes sent once by a bare Wine program ${ms(listFloor)} (${(listBare / listFloor).toFixed(1)}x)`]);
    rows.push([`list_workspaces, ${count} workspaces, to the page`, ms(list),
      `floor: the same message from a bare WebSocket server to the page ${ms(listPageFloor)} (${(list / listPageFloor).toFixed(1)}x)`]);
    rows.push([`one save, ${count} workspaces`, ms(save),
      `floor: its answer's bytes ${ms(saveFloor)}; the file's ${sizeText(written.length)} written, flushed and renamed by a bare Wine program ${ms(writeFloor)}`]);
    seeded.process.kill('SIGKILL');
    await seeded.exited;
  }
});
