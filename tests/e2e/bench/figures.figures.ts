// The figures users judge the program by, measured in one run on this machine against the
// real corvella.exe under Wine, each next to the floor or reference it is compared with.
// Run by scripts/bench-figures; prints a table, asserts nothing about speed.
import { join } from 'node:path';
import { readFileSync } from 'node:fs';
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

/** Opens a bridge socket of the page's own origin for timed calls. */
async function openBridge() {
  await page.evaluate(async (address) => {
    const url = new URL(address);
    const ws = new WebSocket(`ws://${url.host}/bridge`);
    const pending = new Map<number, (m: any) => void>();
    ws.onmessage = (e) => {
      const m = JSON.parse(e.data);
      pending.get(m.id)?.(m);
      pending.delete(m.id);
    };
    await new Promise((r) => (ws.onopen = r));
    ws.send(JSON.stringify({ token: url.hash.slice(1) }));
    let next = 1;
    (window as any).timedCall = (invoke: string, args: unknown) =>
      new Promise((resolve) => {
        const id = 100000 + next++;
        const t0 = performance.now();
        pending.set(id, (m) => resolve({ ms: performance.now() - t0, answer: m }));
        ws.send(JSON.stringify({ id, invoke, args }));
      });
  }, address);
}

async function call(invoke: string, args: unknown = {}): Promise<{ ms: number; answer: any }> {
  const r: any = await page.evaluate(([i, a]) => (window as any).timedCall(i, a), [invoke, args] as const);
  if (r.answer.err !== undefined) throw new Error(`${invoke}: ${r.answer.err}`);
  return { ms: r.ms, answer: r.answer.ok };
}

async function timed(invoke: string, args: unknown = {}, rounds = ROUNDS) {
  const times: number[] = [];
  let answer: any;
  for (let i = 0; i < rounds; i++) ({ ms: times[times.length], answer } = await call(invoke, args));
  return { ms: median(times), answer };
}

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

function rssKiB(pid: number): number {
  const m = /VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'));
  return m ? Number(m[1]) : NaN;
}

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

  // Idle resident memory, with the page open and nothing running.
  // A benchmark, not a test: the settling time is part of what "idle" means.
  await new Promise((r) => setTimeout(r, 3000));
  const np = startWindowsProgram(desktop, 'notepad.exe');
  await until('a notepad', () => notepads().length > 0, 30000);
  await new Promise((r) => setTimeout(r, 1000));
  const mine = rssKiB(corvella.process.pid!);
  const ref = rssKiB(np.pid!);
  rows.push(['idle resident memory of corvella.exe', `${(mine / 1024).toFixed(1)} MiB`, `reference: idle notepad.exe under Wine ${(ref / 1024).toFixed(1)} MiB`]);
});
