// An in-memory stand-in for the program: the 18 commands with the native side's semantics
// (ids from the name's slug, replace in place or append, settings, the one-time start-up
// capture, scripted capture / launch / refresh answers), plus what tests need to steer it:
// failures, latency, calls held until released, a log of calls and events on demand.
// Failures are plain texts, as the native side answers them. Never part of the built page.
import type { Host, PickOptions } from '../src/model/host.ts';
import type {
  AppInfo,
  CaptureResult,
  Item,
  LaunchSummary,
  Monitor,
  MonitorRect,
  Placement,
  ScreenRect,
  Settings,
  Workspace,
} from '../src/model/records.ts';
import { checkWorkspace } from '../src/model/checks.ts';

export interface FakeHostOptions {
  workspaces?: Workspace[];
  monitors?: Monitor[];
  settings?: Settings;
  autostart?: boolean;
  appInfo?: AppInfo;
  startupCapture?: boolean;
  /** false: the workspaces file could not be read nor backed up; store commands refuse. */
  savesAllowed?: boolean;
  capture?: CaptureResult | (() => CaptureResult);
  launch?: (workspace: Workspace) => LaunchSummary;
  /** The re-read of the screen; by default the workspace comes back with the monitors now. */
  updateFromScreen?: (workspace: Workspace, monitors: Monitor[]) => Workspace;
  programIcons?: Record<string, string>;
  storeIcons?: Record<string, string>;
  programNames?: Record<string, string>;
  /** What the picker answers: a path, null (cancelled), or a function of the options. */
  pick?: string | null | ((options: PickOptions) => string | null);
  /** Milliseconds before every answer (0: the next turn of the event loop). */
  latency?: number;
}

export interface Call {
  command: string;
  args: Record<string, unknown>;
}

export const REFUSAL =
  'workspaces.json could not be read and was not backed up; fix or remove the file, then restart Corvella.';

const COMMAND_NAMES = new Set([
  'list_workspaces',
  'list_monitors',
  'save_workspace',
  'delete_workspace',
  'capture',
  'launch',
  'update_from_screen',
  'app_info',
  'take_startup_capture',
  'restart_as_admin',
  'open_display_settings',
  'get_settings',
  'set_settings',
  'get_autostart',
  'set_autostart',
  'program_icon',
  'store_icon',
  'program_name',
]);

const clone = <T>(v: T): T => structuredClone(v);

/** The id slug of a workspace name: letters and digits lower-cased, every run of others one "-". */
export function slugify(name: string): string {
  let out = '';
  for (const ch of name) {
    if (/[\p{Alphabetic}\p{N}]/u.test(ch)) out += ch.toLowerCase();
    else if (out !== '' && !out.endsWith('-')) out += '-';
  }
  return out.replace(/-+$/, '');
}

export function uniqueWorkspaceId(name: string, workspaces: readonly { id: string }[]): string {
  const base = slugify(name) || 'workspace';
  let candidate = base;
  for (let counter = 2; workspaces.some((w) => w.id === candidate); counter++) {
    candidate = `${base}-${counter}`;
  }
  return candidate;
}

// The stored (compact) form: defaults left out, unknown keys dropped, delay cut at 30.
function storedPlacement(p: Placement): Placement {
  const out: Placement = {
    monitor: p.monitor,
    rect: [...p.rect] as MonitorRect,
    state: p.state,
    z: p.z,
    topmost: p.topmost,
    focused: p.focused,
  };
  if (p.admin === true) out.admin = true;
  if (p.disabled === true) out.disabled = true;
  return out;
}
function storedItem(it: Item): Item {
  const placement = storedPlacement(it.placement);
  switch (it.type) {
    case 'app':
      return { type: 'app', exe: it.exe, args: it.args, titleMatch: it.titleMatch ?? null, placement };
    case 'file':
      return { type: 'file', path: it.path, titleMatch: it.titleMatch ?? null, placement };
    case 'url':
      return { type: 'url', url: it.url, placement };
    case 'folder':
      return { type: 'folder', path: it.path, placement };
    case 'console':
      return { type: 'console', shell: it.shell, cwd: it.cwd, command: it.command, placement };
    case 'terminal':
      return {
        type: 'terminal',
        tabs: it.tabs.map((t) => ({ shell: t.shell, cwd: t.cwd, command: t.command })),
        placement,
      };
    case 'store':
      return { type: 'store', appId: it.appId, name: it.name, titleMatch: it.titleMatch ?? null, placement };
  }
}
export function storedWorkspace(w: Workspace): Workspace {
  const out: Workspace = { id: w.id, name: w.name, monitors: [], items: [] };
  if (w.description) out.description = w.description;
  if (w.favorite === true) out.favorite = true;
  if (typeof w.icon === 'string') out.icon = w.icon;
  if (w.launch) {
    const l = { ...w.launch, delaySeconds: Math.min(w.launch.delaySeconds, 30) };
    if (l.order !== 'together' || l.delaySeconds !== 0 || l.cleanLaunch) {
      out.launch = { order: l.order, delaySeconds: l.delaySeconds, cleanLaunch: l.cleanLaunch };
    }
  }
  out.monitors = w.monitors.map((m) => ({
    id: m.id,
    name: m.name,
    primary: m.primary,
    bounds: [...m.bounds] as ScreenRect,
    workArea: [...m.workArea] as ScreenRect,
    scale: m.scale,
  }));
  out.items = w.items.map(storedItem);
  return out;
}

function found(v: unknown): string {
  if (v === null) return 'null';
  if (typeof v === 'boolean') return `boolean \`${v}\``;
  if (typeof v === 'number') {
    return Number.isInteger(v) ? `integer \`${v}\`` : `floating point \`${v}\``;
  }
  if (typeof v === 'string') return `string ${JSON.stringify(v)}`;
  return Array.isArray(v) ? 'sequence' : 'map';
}

type Gate = { promise: Promise<void>; release: () => void };

export class FakeHost implements Host {
  workspaces: Workspace[];
  monitors: Monitor[];
  settings: Settings;
  autostart: boolean;
  appInfo: AppInfo;
  startupCapture: boolean;
  savesAllowed: boolean;
  latency: number;
  captureAnswer: CaptureResult | (() => CaptureResult);
  launchAnswer: (workspace: Workspace) => LaunchSummary;
  updateAnswer: (workspace: Workspace, monitors: Monitor[]) => Workspace;
  programIcons: Record<string, string>;
  storeIcons: Record<string, string>;
  programNames: Record<string, string>;
  pickAnswer: string | null | ((options: PickOptions) => string | null);
  /** Every call in arrival order, arguments as received. */
  readonly calls: Call[] = [];
  /** Every pick request in arrival order. */
  readonly picks: PickOptions[] = [];
  /** How many times restart_as_admin / open_display_settings succeeded. */
  restarts = 0;
  displaySettingsOpened = 0;

  private failures = new Map<string, { message: string; times: number }>();
  private delays = new Map<string, number>();
  private gates = new Map<string, Gate>();
  private listeners = new Map<string, Set<(payload: unknown) => void>>();
  private subscribers = new Set<(event: string, payload: unknown) => void>();

  constructor(options: FakeHostOptions = {}) {
    this.workspaces = clone(options.workspaces ?? []).map(storedWorkspace);
    this.monitors = clone(options.monitors ?? []);
    this.settings = clone(options.settings ?? { closeAction: 'tray' });
    this.autostart = options.autostart ?? false;
    this.appInfo = clone(options.appInfo ?? { version: '0.1.0', commit: 'abc1234', admin: false });
    this.startupCapture = options.startupCapture ?? false;
    this.savesAllowed = options.savesAllowed ?? true;
    this.latency = options.latency ?? 0;
    this.captureAnswer =
      options.capture ?? (() => ({ monitors: clone(this.monitors), items: [], skipped: [], needsAdmin: false, storeSkipped: [] }));
    this.launchAnswer =
      options.launch ??
      ((w) => ({
        placed: w.items.filter((i) => i.placement.disabled !== true).length,
        launched: 0,
        skipped: [],
        failed: [],
        monitorNotes: [],
      }));
    this.updateAnswer = options.updateFromScreen ?? ((w, monitors) => ({ ...w, monitors: clone(monitors) }));
    this.programIcons = { ...options.programIcons };
    this.storeIcons = { ...options.storeIcons };
    this.programNames = { ...options.programNames };
    this.pickAnswer = options.pick ?? null;
  }

  /** Makes the command fail with message: `times` calls (default every call until cleared). */
  fail(command: string, message: string, times = Infinity): void {
    this.failures.set(command, { message, times });
  }
  clearFailure(command: string): void {
    this.failures.delete(command);
  }
  /** Answers of this command wait ms milliseconds (in place of the host's latency). */
  delay(command: string, ms: number): void {
    this.delays.set(command, ms);
  }
  /** Calls of this command wait (after their work is done) until the answer is released. */
  hold(command: string): () => void {
    let release!: () => void;
    const promise = new Promise<void>((r) => (release = r));
    const gate = { promise, release: () => {
      if (this.gates.get(command) === gate) this.gates.delete(command);
      release();
    } };
    this.gates.set(command, gate);
    return gate.release;
  }
  callsOf(command: string): Call[] {
    return this.calls.filter((c) => c.command === command);
  }
  /** Sends an event to every listener, as the program does for "open-capture". */
  emit(event: string, payload: unknown = null): void {
    for (const h of [...(this.listeners.get(event) ?? [])]) h(payload);
    for (const s of [...this.subscribers]) s(event, payload);
  }
  /** Every event, for the bridge server that forwards them to its sockets. */
  subscribe(handler: (event: string, payload: unknown) => void): () => void {
    this.subscribers.add(handler);
    return () => this.subscribers.delete(handler);
  }

  async listen(event: string, handler: (payload: unknown) => void): Promise<() => void> {
    let set = this.listeners.get(event);
    if (!set) this.listeners.set(event, (set = new Set()));
    const entry = (p: unknown) => handler(p);
    set.add(entry);
    return () => {
      this.listeners.get(event)?.delete(entry);
    };
  }

  async pick(options: PickOptions): Promise<string | null> {
    this.picks.push(clone(options));
    await this.wait('pick');
    return typeof this.pickAnswer === 'function' ? this.pickAnswer(options) : this.pickAnswer;
  }

  async invoke(command: string, args: Record<string, unknown>): Promise<unknown> {
    this.calls.push({ command, args: clone(args ?? {}) });
    // The work happens when the call arrives, like the quick commands on the main thread;
    // only the answer is delayed or held.
    let result: { ok: unknown } | { err: string };
    try {
      result = { ok: this.run(command, args ?? {}) };
    } catch (e) {
      result = { err: typeof e === 'string' ? e : String(e) };
    }
    await this.wait(command);
    if ('err' in result) throw result.err;
    return result.ok;
  }

  private async wait(command: string): Promise<void> {
    const ms = this.delays.get(command) ?? this.latency;
    await new Promise((r) => setTimeout(r, ms));
    const gate = this.gates.get(command);
    if (gate) await gate.promise;
  }

  private text(command: string, args: Record<string, unknown>, key: string): string {
    if (!(key in args)) {
      throw `invalid args \`${key}\` for command \`${command}\`: command ${command} missing required key ${key}`;
    }
    const v = args[key];
    if (typeof v !== 'string') {
      throw `invalid args \`${key}\` for command \`${command}\`: invalid type: ${found(v)}, expected a string`;
    }
    return v;
  }

  private run(command: string, args: Record<string, unknown>): unknown {
    if (!COMMAND_NAMES.has(command)) throw `Command ${command} not found`;
    const failure = this.failures.get(command);
    if (failure) {
      if (--failure.times <= 0) this.failures.delete(command);
      throw failure.message;
    }
    switch (command) {
      case 'list_workspaces':
        return clone(this.workspaces);
      case 'list_monitors':
        return clone(this.monitors);
      case 'save_workspace': {
        if (!('workspace' in args)) {
          throw 'invalid args `workspace` for command `save_workspace`: command save_workspace missing required key workspace';
        }
        let incoming: Workspace;
        try {
          incoming = storedWorkspace(checkWorkspace(clone(args.workspace)));
        } catch (e) {
          throw `invalid args \`workspace\` for command \`save_workspace\`: ${e instanceof Error ? e.message : String(e)}`;
        }
        if (!this.savesAllowed) throw REFUSAL;
        const list = clone(this.workspaces);
        if (incoming.id === '') incoming.id = uniqueWorkspaceId(incoming.name, list);
        const at = list.findIndex((w) => w.id === incoming.id);
        if (at >= 0) list[at] = incoming;
        else list.push(incoming);
        this.workspaces = list;
        return clone(incoming);
      }
      case 'delete_workspace': {
        const id = this.text(command, args, 'id');
        if (!this.savesAllowed) throw REFUSAL;
        this.workspaces = this.workspaces.filter((w) => w.id !== id);
        return null;
      }
      case 'get_settings':
        return clone(this.settings);
      case 'set_settings': {
        if (!('settings' in args)) {
          throw 'invalid args `settings` for command `set_settings`: command set_settings missing required key settings';
        }
        const s = args.settings as Record<string, unknown> | null;
        const action = s && typeof s === 'object' && !Array.isArray(s) ? (s.closeAction ?? 'tray') : undefined;
        if (action !== 'tray' && action !== 'quit') {
          throw `invalid args \`settings\` for command \`set_settings\`: unknown variant \`${String(action)}\`, expected \`tray\` or \`quit\``;
        }
        if (!this.savesAllowed) throw REFUSAL;
        this.settings = { closeAction: action };
        return clone(this.settings);
      }
      case 'update_from_screen': {
        const id = this.text(command, args, 'id');
        const stored = this.workspaces.find((w) => w.id === id);
        if (!stored) throw `Workspace '${id}' not found`;
        const refreshed = storedWorkspace(this.updateAnswer(clone(stored), clone(this.monitors)));
        if (!this.savesAllowed) throw REFUSAL;
        // A workspace deleted while the re-read ran stays deleted; the answer is the re-read.
        const at = this.workspaces.findIndex((w) => w.id === refreshed.id);
        if (at >= 0) {
          const list = clone(this.workspaces);
          list[at] = refreshed;
          this.workspaces = list;
        }
        return clone(refreshed);
      }
      case 'capture':
        return clone(typeof this.captureAnswer === 'function' ? this.captureAnswer() : this.captureAnswer);
      case 'launch': {
        const id = this.text(command, args, 'id');
        const stored = this.workspaces.find((w) => w.id === id);
        if (!stored) throw `Workspace '${id}' not found`;
        return clone(this.launchAnswer(clone(stored)));
      }
      case 'app_info':
        return clone(this.appInfo);
      case 'take_startup_capture': {
        const was = this.startupCapture;
        this.startupCapture = false;
        return was;
      }
      case 'restart_as_admin':
        this.restarts++;
        return null;
      case 'open_display_settings':
        this.displaySettingsOpened++;
        return null;
      case 'get_autostart':
        return this.autostart;
      case 'set_autostart': {
        if (!('enabled' in args)) {
          throw 'invalid args `enabled` for command `set_autostart`: command set_autostart missing required key enabled';
        }
        if (typeof args.enabled !== 'boolean') {
          throw `invalid args \`enabled\` for command \`set_autostart\`: invalid type: ${found(args.enabled)}, expected a boolean`;
        }
        this.autostart = args.enabled;
        return null;
      }
      case 'program_icon':
        return this.programIcons[this.text(command, args, 'path')] ?? null;
      case 'store_icon':
        return this.storeIcons[this.text(command, args, 'appId')] ?? null;
      case 'program_name':
        return this.programNames[this.text(command, args, 'path')] ?? null;
    }
    throw `Command ${command} not found`;
  }
}
