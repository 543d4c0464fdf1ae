// Answers from the native side are checked where they arrive: a TypeScript type says what
// we expect, these functions make sure of it. A failed check throws a plain message, which
// reaches the user through the caller's error toast like any failed command.
import type {
  AppInfo,
  CaptureResult,
  Item,
  LaunchSummary,
  Monitor,
  Placement,
  Settings,
  Workspace,
} from './records.ts';
import { ITEM_TYPES, SHELL_KINDS, WINDOW_STATES } from './records.ts';

export class AnswerError extends Error {}

function fail(what: string): never {
  throw new AnswerError(`Corvella sent an answer the page cannot read: ${what}`);
}
const isObject = (v: unknown): v is Record<string, unknown> =>
  typeof v === 'object' && v !== null && !Array.isArray(v);
const isString = (v: unknown): v is string => typeof v === 'string';
const isBool = (v: unknown): v is boolean => typeof v === 'boolean';
const isCount = (v: unknown): v is number => Number.isInteger(v) && (v as number) >= 0;

function rect(v: unknown, where: string): void {
  if (!Array.isArray(v) || v.length !== 4 || !v.every((n) => Number.isInteger(n))) {
    fail(`${where} is not a rectangle`);
  }
}
function strings(v: unknown, where: string): string[] {
  if (!Array.isArray(v) || !v.every(isString)) fail(`${where} is not a list of texts`);
  return v;
}
function optionalText(v: unknown, where: string): void {
  if (v !== undefined && v !== null && !isString(v)) fail(`${where} is not a text`);
}

export function checkPlacement(v: unknown, where = 'placement'): Placement {
  if (!isObject(v)) fail(`${where} is not an object`);
  if (!isString(v.monitor)) fail(`${where}.monitor is not a text`);
  rect(v.rect, `${where}.rect`);
  if (!WINDOW_STATES.includes(v.state as never)) fail(`${where}.state is unknown`);
  if (!isCount(v.z)) fail(`${where}.z is not a count`);
  if (!isBool(v.topmost) || !isBool(v.focused)) fail(`${where} flags are not booleans`);
  if (v.admin !== undefined && !isBool(v.admin)) fail(`${where}.admin is not a boolean`);
  if (v.disabled !== undefined && !isBool(v.disabled)) fail(`${where}.disabled is not a boolean`);
  return v as unknown as Placement;
}

export function checkItem(v: unknown, where = 'item'): Item {
  if (!isObject(v)) fail(`${where} is not an object`);
  if (!ITEM_TYPES.includes(v.type as never)) fail(`${where}.type is unknown`);
  const text = (key: string) => {
    if (!isString(v[key])) fail(`${where}.${key} is not a text`);
  };
  switch (v.type) {
    case 'app':
      text('exe');
      text('args');
      optionalText(v.titleMatch, `${where}.titleMatch`);
      break;
    case 'file':
      text('path');
      optionalText(v.titleMatch, `${where}.titleMatch`);
      break;
    case 'url':
      text('url');
      break;
    case 'folder':
      text('path');
      break;
    case 'console':
      if (!SHELL_KINDS.includes(v.shell as never)) fail(`${where}.shell is unknown`);
      text('cwd');
      text('command');
      break;
    case 'terminal':
      if (!Array.isArray(v.tabs)) fail(`${where}.tabs is not a list`);
      v.tabs.forEach((t, i) => {
        if (!isObject(t) || !SHELL_KINDS.includes(t.shell as never) || !isString(t.cwd) || !isString(t.command)) {
          fail(`${where}.tabs[${i}] is not a tab`);
        }
      });
      break;
    case 'store':
      text('appId');
      text('name');
      optionalText(v.titleMatch, `${where}.titleMatch`);
      break;
  }
  checkPlacement(v.placement, `${where}.placement`);
  return v as unknown as Item;
}

export function checkMonitor(v: unknown, where = 'monitor'): Monitor {
  if (!isObject(v)) fail(`${where} is not an object`);
  if (!isString(v.id) || !isString(v.name)) fail(`${where} id or name is not a text`);
  if (!isBool(v.primary)) fail(`${where}.primary is not a boolean`);
  rect(v.bounds, `${where}.bounds`);
  rect(v.workArea, `${where}.workArea`);
  return v as unknown as Monitor;
}

export function checkWorkspace(v: unknown, where = 'workspace'): Workspace {
  if (!isObject(v)) fail(`${where} is not an object`);
  if (!isString(v.id) || !isString(v.name)) fail(`${where} id or name is not a text`);
  if (v.description !== undefined && !isString(v.description)) fail(`${where}.description is not a text`);
  if (v.favorite !== undefined && !isBool(v.favorite)) fail(`${where}.favorite is not a boolean`);
  optionalText(v.icon, `${where}.icon`);
  if (v.launch !== undefined) {
    const l = v.launch;
    if (!isObject(l) || (l.order !== 'together' && l.order !== 'oneByOne') || !isCount(l.delaySeconds) || !isBool(l.cleanLaunch)) {
      fail(`${where}.launch is not launch settings`);
    }
  }
  if (!Array.isArray(v.monitors)) fail(`${where}.monitors is not a list`);
  v.monitors.forEach((m, i) => checkMonitor(m, `${where}.monitors[${i}]`));
  if (!Array.isArray(v.items)) fail(`${where}.items is not a list`);
  v.items.forEach((it, i) => checkItem(it, `${where}.items[${i}]`));
  return v as unknown as Workspace;
}

export function checkList<T>(v: unknown, each: (x: unknown, where: string) => T, where: string): T[] {
  if (!Array.isArray(v)) fail(`${where} is not a list`);
  return v.map((x, i) => each(x, `${where}[${i}]`));
}

export function checkSettings(v: unknown): Settings {
  if (!isObject(v) || (v.closeAction !== 'tray' && v.closeAction !== 'quit')) fail('settings');
  return v as unknown as Settings;
}

export function checkCaptureResult(v: unknown): CaptureResult {
  if (!isObject(v)) fail('capture is not an object');
  checkList(v.monitors, checkMonitor, 'capture.monitors');
  checkList(v.items, checkItem, 'capture.items');
  strings(v.skipped, 'capture.skipped');
  if (!isBool(v.needsAdmin)) fail('capture.needsAdmin is not a boolean');
  strings(v.storeSkipped, 'capture.storeSkipped');
  return v as unknown as CaptureResult;
}

export function checkLaunchSummary(v: unknown): LaunchSummary {
  if (!isObject(v)) fail('launch summary is not an object');
  if (!isCount(v.placed) || !isCount(v.launched)) fail('launch summary counts');
  strings(v.skipped, 'launch.skipped');
  strings(v.failed, 'launch.failed');
  strings(v.monitorNotes, 'launch.monitorNotes');
  return v as unknown as LaunchSummary;
}

export function checkAppInfo(v: unknown): AppInfo {
  if (!isObject(v) || !isString(v.version) || !isString(v.commit) || !isBool(v.admin)) fail('app info');
  return v as unknown as AppInfo;
}

export function checkBoolean(v: unknown, what: string): boolean {
  if (!isBool(v)) fail(`${what} is not a boolean`);
  return v;
}
export function checkNull(v: unknown, what: string): null {
  if (v !== null) fail(`${what} should be null`);
  return null;
}
export function checkTextOrNull(v: unknown, what: string): string | null {
  if (v !== null && !isString(v)) fail(`${what} is not a text`);
  return v;
}
