// The real program under Wine on a virtual display of its own, its page in Debian's
// Chromium, and a Windows-side view of the desktop (e2e_windows.exe) to check where the
// windows really went.
import { spawn, spawnSync, type ChildProcess, type SpawnSyncOptions } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { chromium, type Browser, type Page } from 'playwright-core';

export const root = resolve(import.meta.dirname, '../..');
const build = process.env.CORVELLA_BUILD ?? join(root, 'build');
export const windowsTree = process.env.CORVELLA_WINDOWS_TREE ?? join(build, 'windows');
export const corvellaExe = join(windowsTree, 'src/app/corvella.exe');
export const winapps = join(windowsTree, 'tests/winapps');

/** An error that ends a wait at once instead of being retried. */
export class Final extends Error {}

/** Waits until `check` answers something other than undefined/false; no fixed sleeps. */
export async function until<T>(what: string, check: () => T | Promise<T>, timeoutMs = 20000): Promise<NonNullable<T>> {
  const deadline = Date.now() + timeoutMs;
  let last: unknown;
  for (;;) {
    try {
      const v = await check();
      if (v !== undefined && v !== null && v !== false) return v as NonNullable<T>;
    } catch (e) {
      if (e instanceof Final) throw e;
      last = e;
    }
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}${last ? `: ${last}` : ''}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

/**
 * Runs a short helper program (Wine's, X's or ours) to its end, but never for long: a Wine
 * program that hangs must fail the step that waits on it, not freeze the whole run.
 */
function run(command: string, args: string[], options: SpawnSyncOptions = {}, timeoutMs = 10000) {
  return spawnSync(command, args, { timeout: timeoutMs, killSignal: 'SIGKILL', ...options });
}

function freeDisplay(from: number): number {
  let n = from;
  while (existsSync(`/tmp/.X${n}-lock`) || existsSync(`/tmp/.X11-unix/X${n}`)) n++;
  return n;
}

export interface WineDesktop {
  display: string;
  prefix: string;
  env: NodeJS.ProcessEnv;
  /** The Roaming application-data folder of the prefix's user, as a Linux path. */
  appData: string;
  workspacesFile: string;
  stop(): void;
}

/** An Xvfb display and a private Wine prefix (made once, kept between runs). */
// Whatever way a spec file's process ends (a failed hook, an interrupt), its Wine and its
// display end with it.
const cleanups = new Set<() => void>();
process.once('exit', () => cleanups.forEach((c) => c()));
for (const signal of ['SIGINT', 'SIGTERM'] as const) {
  process.once(signal, () => {
    cleanups.forEach((c) => c());
    process.exit(130);
  });
}

export async function startWineDesktop(name: string): Promise<WineDesktop> {
  const n = freeDisplay(120 + Math.floor(Math.random() * 60));
  const xvfb = spawn('Xvfb', [`:${n}`, '-nolisten', 'tcp', '-screen', '0', '1920x1080x24'], { stdio: 'ignore' });
  const display = `:${n}`;
  const prefixEarly = join(build, 'e2e-wine', name);
  const cleanup = () => {
    run('wineserver', ['-k'], { env: { ...process.env, WINEPREFIX: prefixEarly }, stdio: 'ignore' });
    xvfb.kill();
  };
  cleanups.add(cleanup);
  await until('Xvfb', () => run('xdpyinfo', ['-display', display], { stdio: 'ignore' }).status === 0);
  const prefix = join(build, 'e2e-wine', name);
  mkdirSync(join(build, 'e2e-wine'), { recursive: true });
  const env: NodeJS.ProcessEnv = {
    ...process.env,
    DISPLAY: display,
    WINEPREFIX: prefix,
    WINEDEBUG: '-all',
    WINEDLLOVERRIDES: 'mscoree,mshtml=',
  };
  if (!existsSync(join(prefix, 'system.reg'))) {
    run('wineboot', ['-i'], { env, stdio: 'ignore' }, 120000);
    run('wineserver', ['-w'], { env, stdio: 'ignore' }, 60000);
  }
  const user = process.env.USER ?? (process.getuid?.() === 0 ? 'root' : 'user');
  const appData = join(prefix, 'drive_c/users', user, 'AppData/Roaming');
  return {
    display,
    prefix,
    env,
    appData,
    workspacesFile: join(appData, 'Corvella', 'workspaces.json'),
    stop() {
      cleanup();
      cleanups.delete(cleanup);
    },
  };
}

export interface Corvella {
  process: ChildProcess;
  exited: Promise<number | null>;
  /** The page addresses the program asked to be shown, in order. */
  addresses(): string[];
  /**
   * Waits for the count-th address. `fromAnother`: it comes from an instance this one
   * started (the elevated restart), so this one's end does not end the wait.
   */
  waitForAddress(count?: number, timeoutMs?: number, fromAnother?: boolean): Promise<string>;
  stderr(): string;
}

/**
 * Starts corvella.exe; its page address arrives through the show-page program, never stdout.
 * The program has the desktop shell (Wine's explorer.exe) start show-page, so show-page has
 * the shell's environment, not the program's: each start gets a copy of its own that names
 * its files in its arguments.
 */
export function startCorvella(desktop: WineDesktop, args: string[] = []): Corvella {
  const base = join(tmpdir(), `corvella-e2e-${process.pid}-${Math.random().toString(36).slice(2)}`);
  const pageFile = `${base}.txt`;
  const launcher = `${base}.show-page`;
  writeFileSync(pageFile, '');
  writeFileSync(launcher, `#!/bin/sh\nexec '${join(root, 'tests/e2e/show-page')}' '${pageFile}' "$@"\n`, { mode: 0o755 });
  const child = spawn('wine', [corvellaExe, ...args], {
    env: { ...desktop.env, CORVELLA_SHOW_PAGE_WITH: launcher },
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  let err = '';
  child.stderr?.on('data', (d) => (err += d));
  const exited = new Promise<number | null>((r) => child.on('exit', (code) => r(code)));
  // A line is the address, then the window's size and place.
  const addresses = () => readFileSync(pageFile, 'utf8').split('\n').filter(Boolean).map((l) => l.split(' ')[0]);
  return {
    process: child,
    exited,
    addresses,
    waitForAddress: (count = 1, timeoutMs = 60000, fromAnother = false) =>
      until('the page address', () => {
        const a = addresses()[count - 1];
        if (!a && !fromAnother && child.exitCode !== null) throw new Final(`corvella.exe ended with code ${child.exitCode} before showing its page`);
        return a;
      }, timeoutMs),
    stderr: () => err,
  };
}

export async function launchChromium(): Promise<Browser> {
  const args = ['--disable-gpu', '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  return chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args });
}

const bridgeFrames = new WeakMap<Page, string[]>();

/** Every message the program sent to this page over the bridge, in order of arrival. */
export function framesOf(page: Page): string[] {
  return bridgeFrames.get(page) ?? [];
}

/** Waits for the first answer after frame `from` whose "ok" value passes `test`. */
export function answerAfter(page: Page, from: number, test: (ok: any) => boolean, timeoutMs = 60000): Promise<any> {
  return until('an answer of the program', () => {
    for (const f of framesOf(page).slice(from)) {
      const m = JSON.parse(f);
      if (m.ok !== undefined && test(m.ok)) return m.ok;
    }
    return undefined;
  }, timeoutMs);
}

function watchPage(page: Page): void {
  page.on('pageerror', (e) => console.error('page error:', e.message));
  const received: string[] = [];
  bridgeFrames.set(page, received);
  page.on('websocket', (ws) => ws.on('framereceived', (f) => received.push(String(f.payload))));
}

export async function openPage(browser: Browser, address: string): Promise<Page> {
  const context = await browser.newContext({ viewport: { width: 1536, height: 864 } });
  const page = await context.newPage();
  watchPage(page);
  await page.goto(address);
  return page;
}

/**
 * The page in a window of its own created at its address, as the browser opens the program's
 * app window: its only history entry is the page, so the page may close it (a page opened
 * with newPage and goto has a blank entry before it and may not).
 */
export async function openAppWindow(browser: Browser, address: string): Promise<Page> {
  const context = await browser.newContext({ viewport: { width: 1536, height: 864 } });
  const blank = await context.newPage();
  const own = await context.newCDPSession(blank);
  const { targetInfo } = await own.send('Target.getTargetInfo');
  await own.detach();
  const session = await browser.newBrowserCDPSession();
  // The page is watched before it has loaded its script, so no frame of its socket is missed.
  const opened = new Promise<Page>((resolve) =>
    context.on('page', (p) => {
      if (p === blank) return;
      watchPage(p);
      resolve(p);
    }),
  );
  await session.send('Target.createTarget', { url: address, browserContextId: targetInfo.browserContextId });
  const page = await opened;
  await session.detach();
  await blank.close();
  return page;
}

export interface WinWindow {
  hwnd: number;
  z: number;
  pid: number;
  title: string;
  class: string;
  state: 'normal' | 'maximized' | 'minimized';
  topmost: boolean;
  rect: [number, number, number, number];
  normal: [number, number, number, number];
}

/** The visible top-level windows as Windows sees them, topmost first. */
export function listWindows(desktop: WineDesktop): WinWindow[] {
  const r = run('wine', [join(winapps, 'e2e_windows.exe'), 'list'], { env: desktop.env, encoding: 'utf8' });
  return r.stdout.split('\n').filter((l) => l.startsWith('{')).map((l) => JSON.parse(l));
}

export function winCommand(desktop: WineDesktop, ...args: string[]): void {
  run('wine', [join(winapps, 'e2e_windows.exe'), ...args], { env: desktop.env, stdio: 'ignore' });
}

/** The foreground window's handle as Windows sees it. */
export function foregroundWindow(desktop: WineDesktop): number {
  const r = run('wine', [join(winapps, 'e2e_windows.exe'), 'foreground'], { env: desktop.env, encoding: 'utf8' });
  return Number(r.stdout.trim());
}

/** Whether an instance of Corvella runs on this desktop (its show event exists). */
export function instanceRuns(desktop: WineDesktop): boolean {
  const r = run('wine', [join(winapps, 'e2e_windows.exe'), 'instance'], { env: desktop.env, encoding: 'utf8' });
  return r.stdout.trim() === '1';
}

/** Starts a Windows program of the prefix (notepad, a test program) and leaves it running. */
export function startWindowsProgram(desktop: WineDesktop, program: string, args: string[] = []): ChildProcess {
  return spawn('wine', [program, ...args], { env: desktop.env, stdio: 'ignore' });
}

export function removeWorkspaces(desktop: WineDesktop): void {
  rmSync(join(desktop.appData, 'Corvella'), { recursive: true, force: true });
}

/** The workspaces file as the program left it, parsed; undefined while there is none. */
export function readWorkspacesFile(desktop: WineDesktop): any {
  if (!existsSync(desktop.workspacesFile)) return undefined;
  return JSON.parse(readFileSync(desktop.workspacesFile, 'utf8'));
}

export function writeWorkspacesFile(desktop: WineDesktop, content: string | Buffer): void {
  mkdirSync(join(desktop.appData, 'Corvella'), { recursive: true });
  writeFileSync(desktop.workspacesFile, content);
}

/** Waits until a window with each title is listed; answers them in the order asked. */
export function waitForWindows(desktop: WineDesktop, titles: string[], timeoutMs = 30000): Promise<WinWindow[]> {
  return until(`windows ${titles.join(', ')}`, () => {
    const all = listWindows(desktop);
    const found = titles.map((t) => all.find((w) => w.title === t));
    return found.every(Boolean) ? (found as WinWindow[]) : undefined;
  }, timeoutMs);
}

/** The notification-area icon windows of Wine on this display (its standalone tray). */
export function trayIcons(desktop: WineDesktop): string[] {
  const r = run('xdotool', ['search', '--name', '^Wine System Tray$'], { env: desktop.env, encoding: 'utf8' });
  return r.stdout.split('\n').filter(Boolean);
}

/** Opens the tray icon's menu with a left click on the icon, raised above any window first. */
export async function openTrayMenu(desktop: WineDesktop): Promise<void> {
  const tray = await until('the tray icon', () => trayIcons(desktop)[0], 30000);
  xdotool(desktop, 'mousemove', '--window', tray, '8', '8', 'click', '1');
  await until('the tray menu', () => listWindows(desktop).some((w) => w.class === '#32768'));
}

export function xdotool(desktop: WineDesktop, ...args: string[]): string {
  return run('xdotool', args, { env: desktop.env, encoding: 'utf8' }).stdout;
}
