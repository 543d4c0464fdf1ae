// The workspaces file under faults, on the real program: a file that cannot be read, a
// backup that cannot be made, and a program killed in the middle of its saves.
import { existsSync, mkdirSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Browser, Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import {
  launchChromium,
  openPage,
  readWorkspacesFile,
  removeWorkspaces,
  startCorvella,
  startWineDesktop,
  until,
  writeWorkspacesFile,
  type Corvella,
  type WineDesktop,
} from '../harness.ts';

let desktop: WineDesktop;
let browser: Browser;
let running: Corvella | undefined;

beforeAll(async () => {
  desktop = await startWineDesktop('faults');
  browser = await launchChromium();
});

afterEach(async () => {
  for (const c of browser.contexts()) await c.close();
  if (running && running.process.exitCode === null) {
    running.process.kill('SIGKILL');
    await running.exited;
  }
  running = undefined;
});

afterAll(async () => {
  await browser?.close();
  desktop?.stop();
});

const MONITOR = { id: 'm1', name: 'Screen', primary: true, bounds: [0, 0, 1920, 1080], workArea: [0, 0, 1920, 1040], scale: 1 };

function workspace(id: string, name: string, items = 1, description = '') {
  return {
    id,
    name,
    ...(description ? { description } : {}),
    monitors: [MONITOR],
    items: Array.from({ length: items }, (_, i) => ({
      type: 'app',
      exe: `C:\\Tools\\tool${i}.exe`,
      args: `--window ${i} --title "Window number ${i} of a long workspace"`,
      titleMatch: `Window number ${i}`,
      placement: { monitor: 'm1', rect: [i, i, 800, 600], state: 'normal', z: i, topmost: false, focused: false, admin: false },
    })),
  };
}

// A readable start of a file that once held a workspace, and then a stray comma.
const BROKEN = JSON.stringify({ version: 1, workspaces: [workspace('old', 'Old')] }, null, 2).replace(/\]\s*\}$/, '],\n}');
const backupPath = () => `${desktop.workspacesFile}.bak`;
const refusal = 'workspaces.json could not be read and was not backed up; fix or remove the file, then restart Corvella.';

// Every start replaces: the instance killed after the step before is gone from Wine's
// books a moment after its process, and a plain start could still hand over to it.
async function start(): Promise<Page> {
  running = startCorvella(desktop, ['--replace']);
  const page = await openPage(browser, await running.waitForAddress());
  await page.getByRole('heading', { name: 'Varolin', level: 1 }).waitFor();
  return page;
}

async function chooseCloseAction(page: Page, label: 'Quit Corvella' | 'Keep running in the tray') {
  await page.getByRole('navigation', { name: 'Pages' }).getByRole('button', { name: 'Settings' }).click();
  // A click, not a check: a refused change puts the radio back at once.
  await page.getByRole('radio', { name: label }).click();
}

describe('a workspaces file that cannot be read', () => {
  it('is backed up, shows no workspaces, and is replaced by the first save', async () => {
    removeWorkspaces(desktop);
    writeWorkspacesFile(desktop, BROKEN);
    writeFileSync(backupPath(), 'an older backup');
    const page = await start();
    await page.getByRole('heading', { name: 'Capture your first workspace' }).waitFor();
    expect(readFileSync(backupPath(), 'utf8')).toBe(BROKEN);
    expect(readFileSync(desktop.workspacesFile, 'utf8')).toBe(BROKEN);

    await chooseCloseAction(page, 'Quit Corvella');
    await until('the file replaced', () => readWorkspacesFile(desktop)?.settings?.closeAction === 'quit');
    expect(readWorkspacesFile(desktop)).toEqual({ version: 1, settings: { closeAction: 'quit' }, workspaces: [] });
    expect(readFileSync(backupPath(), 'utf8')).toBe(BROKEN);
  });

  it('refuses every save when the backup cannot be made, and never touches the file', async () => {
    removeWorkspaces(desktop);
    writeWorkspacesFile(desktop, BROKEN);
    mkdirSync(backupPath()); // a folder where the backup copy would go
    const before = statSync(desktop.workspacesFile).mtimeMs;
    const page = await start();
    await page.getByRole('heading', { name: 'Capture your first workspace' }).waitFor();

    await chooseCloseAction(page, 'Quit Corvella');
    await expect.poll(() => page.locator('.toast-error').last().textContent()).toContain(refusal);
    await expect.poll(() => page.getByRole('radio', { name: 'Keep running in the tray' }).isChecked()).toBe(true);

    // A new workspace is refused the same way, and the dialog keeps what was typed.
    await page.getByRole('navigation', { name: 'Pages' }).getByRole('button', { name: 'Varolin' }).click();
    await page.getByRole('button', { name: 'Capture now' }).click();
    const dialog = page.getByRole('dialog', { name: 'Capture workspace' });
    await dialog.getByRole('textbox', { name: 'Name' }).fill('Kept');
    const errors = await page.locator('.toast-error').count();
    await dialog.getByRole('button', { name: 'Save workspace' }).click();
    await expect.poll(() => page.locator('.toast-error').count()).toBeGreaterThan(errors);
    expect(await page.locator('.toast-error').last().textContent()).toContain(refusal);
    expect(await dialog.getByRole('textbox', { name: 'Name' }).inputValue()).toBe('Kept');

    expect(readFileSync(desktop.workspacesFile, 'utf8')).toBe(BROKEN);
    expect(statSync(desktop.workspacesFile).mtimeMs).toBe(before);
    expect(readdirSync(join(desktop.appData, 'Corvella')).sort()).toEqual(['workspaces.json', 'workspaces.json.bak']);
    rmSync(backupPath(), { recursive: true });
  });
});

describe('a program killed in the middle of a burst of saves', () => {
  it('leaves the old file or a new one, never a torn one', async () => {
    const ROUNDS = 8;
    const ITEMS = 300;
    removeWorkspaces(desktop);
    writeWorkspacesFile(desktop, JSON.stringify({ version: 1, workspaces: [workspace('big', 'Big', ITEMS, 'saved 0')] }, null, 2));
    const seen = new Set<string>();
    let interrupted = 0;
    for (let round = 1; round <= ROUNDS; round++) {
      const previous = readWorkspacesFile(desktop).workspaces[0].description;
      const page = await start();
      const address = running!.addresses()[0];
      // Saves of growing descriptions, sent at once on a socket of their own.
      await page.evaluate(
        ([address, body, round]) => {
          const url = new URL(address);
          const ws = new WebSocket(`ws://${url.host}/bridge`);
          ws.onopen = () => {
            ws.send(JSON.stringify({ token: url.hash.slice(1) }));
            for (let i = 1; i <= 200; i++) {
              const w = { ...body, description: `saved ${round}.${i}` };
              ws.send(JSON.stringify({ id: 1000 + i, invoke: 'save_workspace', args: { workspace: w } }));
            }
          };
          (window as any).burst = ws;
        },
        [address, workspace('big', 'Big', ITEMS), round] as const,
      );
      // Once saves are landing, kill it after a different moment each round.
      await until('the first saves', () => existsSync(desktop.workspacesFile) && readWorkspacesFile(desktop).workspaces[0].description !== previous, 30000);
      await new Promise((r) => setTimeout(r, (round * 37) % 150));
      running!.process.kill('SIGKILL');
      await running!.exited;
      running = undefined;

      const text = readFileSync(desktop.workspacesFile, 'utf8');
      let file: any;
      expect(() => (file = JSON.parse(text)), `round ${round}: the file parses`).not.toThrow();
      const [w] = file.workspaces;
      expect(w.items, `round ${round}`).toHaveLength(ITEMS);
      expect(w.description, `round ${round}`).toMatch(new RegExp(`^saved (${round}\\.\\d+|${previous.slice(6).replace('.', '\\.')})$`));
      seen.add(w.description);
      if (Number(w.description.split('.')[1]) < 200) interrupted++;
    }
    expect(seen.size).toBe(ROUNDS);
    // Every start after a kill read the file as it was left: none needed a backup.
    expect(existsSync(backupPath())).toBe(false);
    // The kill must land inside the burst for the test to mean anything.
    expect(interrupted).toBeGreaterThan(ROUNDS / 2);
  });
});
