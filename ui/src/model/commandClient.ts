// The page's 18 commands, the open-capture event and the picker, over one Host. Every
// method answers the command's checked result or fails with the command's error text; the
// client catches nothing, each caller decides what a failure does.
import type { ConnectionState, Host } from './host.ts';
import type {
  AppInfo,
  CaptureResult,
  LaunchSummary,
  Monitor,
  Settings,
  Workspace,
} from './records.ts';
import {
  checkAppInfo,
  checkBoolean,
  checkCaptureResult,
  checkLaunchSummary,
  checkList,
  checkMonitor,
  checkNull,
  checkSettings,
  checkTextOrNull,
  checkWorkspace,
} from './checks.ts';

export const COMMANDS = [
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
] as const;
export type CommandName = (typeof COMMANDS)[number];

export const OPEN_CAPTURE_EVENT = 'open-capture';

// The commands that change what the program stores: while one has not answered, closing the
// page could lose it.
const WRITES: ReadonlySet<CommandName> = new Set(['save_workspace', 'delete_workspace', 'set_settings', 'set_autostart']);

export class CommandClient {
  private writes = 0;

  constructor(readonly host: Host) {}

  /** The raw call: the command's JSON result, unchecked. */
  invoke(command: CommandName, args: Record<string, unknown> = {}): Promise<unknown> {
    if (!WRITES.has(command)) return this.host.invoke(command, args);
    this.writes += 1;
    return this.host.invoke(command, args).finally(() => {
      this.writes -= 1;
    });
  }

  /** Calls that change what is stored and have not answered yet. */
  get writesInFlight(): number {
    return this.writes;
  }

  /** The host's connection (always open for a host without one); see Host.watchConnection. */
  watchConnection(handler: (state: ConnectionState) => void): () => void {
    if (this.host.watchConnection) return this.host.watchConnection(handler);
    handler('open');
    return () => {};
  }
  reconnect(): void {
    this.host.reconnect?.();
  }

  async listWorkspaces(): Promise<Workspace[]> {
    return checkList(await this.invoke('list_workspaces'), checkWorkspace, 'workspaces');
  }
  async listMonitors(): Promise<Monitor[]> {
    return checkList(await this.invoke('list_monitors'), checkMonitor, 'monitors');
  }
  async saveWorkspace(workspace: Workspace): Promise<Workspace> {
    return checkWorkspace(await this.invoke('save_workspace', { workspace }));
  }
  async deleteWorkspace(id: string): Promise<null> {
    return checkNull(await this.invoke('delete_workspace', { id }), 'delete_workspace');
  }
  async capture(): Promise<CaptureResult> {
    return checkCaptureResult(await this.invoke('capture'));
  }
  async launch(id: string): Promise<LaunchSummary> {
    return checkLaunchSummary(await this.invoke('launch', { id }));
  }
  async updateFromScreen(id: string): Promise<Workspace> {
    return checkWorkspace(await this.invoke('update_from_screen', { id }));
  }
  async appInfo(): Promise<AppInfo> {
    return checkAppInfo(await this.invoke('app_info'));
  }
  async takeStartupCapture(): Promise<boolean> {
    return checkBoolean(await this.invoke('take_startup_capture'), 'take_startup_capture');
  }
  async restartAsAdmin(): Promise<null> {
    return checkNull(await this.invoke('restart_as_admin'), 'restart_as_admin');
  }
  async openDisplaySettings(): Promise<null> {
    return checkNull(await this.invoke('open_display_settings'), 'open_display_settings');
  }
  async getSettings(): Promise<Settings> {
    return checkSettings(await this.invoke('get_settings'));
  }
  async setSettings(settings: Settings): Promise<Settings> {
    return checkSettings(await this.invoke('set_settings', { settings }));
  }
  async getAutostart(): Promise<boolean> {
    return checkBoolean(await this.invoke('get_autostart'), 'get_autostart');
  }
  async setAutostart(enabled: boolean): Promise<null> {
    return checkNull(await this.invoke('set_autostart', { enabled }), 'set_autostart');
  }
  async programIcon(path: string): Promise<string | null> {
    return checkDataUrl(await this.invoke('program_icon', { path }), 'program_icon');
  }
  async storeIcon(appId: string): Promise<string | null> {
    return checkDataUrl(await this.invoke('store_icon', { appId }), 'store_icon');
  }
  async programName(path: string): Promise<string | null> {
    return checkTextOrNull(await this.invoke('program_name', { path }), 'program_name');
  }

  /** Calls handler on every "open-capture"; answers the function that stops listening. */
  onOpenCapture(handler: () => void): Promise<() => void> {
    return this.host.listen(OPEN_CAPTURE_EVENT, () => handler());
  }

  /** The host's picker for one folder, or one file (programs: the "Programs" filter). */
  pick(kind: 'folder' | 'file' | 'program'): Promise<string | null> {
    if (kind === 'folder') return this.host.pick({ folder: true });
    if (kind === 'program') {
      return this.host.pick({ folder: false, filters: [{ name: 'Programs', extensions: ['exe'] }] });
    }
    return this.host.pick({ folder: false });
  }
}

// Icons are only ever used as an image source; anything but a PNG data URL is dropped so
// that no other kind of address reaches an <img>.
function checkDataUrl(v: unknown, what: string): string | null {
  const s = checkTextOrNull(v, what);
  return s !== null && s.startsWith('data:image/png;base64,') ? s : null;
}
