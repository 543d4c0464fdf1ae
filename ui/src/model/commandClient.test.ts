import { describe, expect, it } from 'vitest';
import type { Host } from './host.ts';
import { AnswerError } from './checks.ts';
import { COMMANDS, CommandClient } from './commandClient.ts';
import { errorText } from './errorText.ts';

// A host that answers with the program's own compact JSON text, parsed the way the bridge
// splices it into its message, and records what the page sent.
function wireHost(answerText: string) {
  const sent: { command: string; args: Record<string, unknown> }[] = [];
  const host: Host = {
    invoke: async (command, args) => {
      sent.push({ command, args: JSON.parse(JSON.stringify(args)) });
      return JSON.parse(answerText);
    },
    listen: async () => () => {},
    pick: async () => null,
  };
  return { host, sent };
}

// Records in the exact compact forms the program writes: optional workspace keys left out
// when default, `admin` and `disabled` only when true, `titleMatch` null, `scale` present.
const MONITOR =
  '{"id":"m1","name":"Screen","primary":true,"bounds":[0,0,1920,1080],"workArea":[0,0,1920,1040],"scale":1.25}';
const PLACEMENT = '"placement":{"monitor":"m1","rect":[-8,0,960,1048],"state":"normal","z":0,"topmost":false,"focused":true}';
const PLACEMENT_FLAGS =
  '"placement":{"monitor":"m1","rect":[0,0,800,600],"state":"maximized","z":3,"topmost":true,"focused":false,"admin":true,"disabled":true}';
const ITEMS = [
  `{"type":"app","exe":"C:\\\\a.exe","args":"","titleMatch":null,${PLACEMENT_FLAGS}}`,
  `{"type":"file","path":"C:\\\\n.md","titleMatch":"n",${PLACEMENT}}`,
  `{"type":"url","url":"https://example.com",${PLACEMENT}}`,
  `{"type":"folder","path":"C:\\\\Projects",${PLACEMENT}}`,
  `{"type":"console","shell":"pwsh","cwd":"C:\\\\","command":"",${PLACEMENT}}`,
  `{"type":"terminal","tabs":[{"shell":"wsl","cwd":"","command":"top"}],${PLACEMENT}}`,
  `{"type":"store","appId":"Calc!App","name":"","titleMatch":null,${PLACEMENT}}`,
].join(',');
const BARE_WORKSPACE = '{"id":"a","name":"A","monitors":[],"items":[]}';
const FULL_WORKSPACE =
  '{"id":"dev","name":"Dev","description":"d","favorite":true,"icon":"star",' +
  `"launch":{"order":"oneByOne","delaySeconds":2,"cleanLaunch":false},"monitors":[${MONITOR}],"items":[${ITEMS}]}`;
const CAPTURE = `{"monitors":[${MONITOR}],"items":[${ITEMS}],"skipped":["a \\"b\\""],"needsAdmin":true,"storeSkipped":["Photos"]}`;
const EMPTY_CAPTURE = '{"monitors":[],"items":[],"skipped":[],"needsAdmin":false,"storeSkipped":[]}';
const SUMMARY = '{"placed":3,"launched":1,"skipped":[],"failed":["x failed"],"monitorNotes":["gone"]}';
const PNG = 'data:image/png;base64,iVBORw0KGgo=';

interface Case {
  name: string;
  call: (c: CommandClient) => Promise<unknown>;
  command: string;
  args: Record<string, unknown>;
  answer: string;
}

const workspace = JSON.parse(BARE_WORKSPACE);
const CASES: Case[] = [
  { name: 'list_workspaces', call: (c) => c.listWorkspaces(), command: 'list_workspaces', args: {}, answer: `[${BARE_WORKSPACE},${FULL_WORKSPACE}]` },
  { name: 'list_workspaces empty', call: (c) => c.listWorkspaces(), command: 'list_workspaces', args: {}, answer: '[]' },
  { name: 'list_monitors', call: (c) => c.listMonitors(), command: 'list_monitors', args: {}, answer: `[${MONITOR}]` },
  { name: 'save_workspace', call: (c) => c.saveWorkspace(workspace), command: 'save_workspace', args: { workspace }, answer: FULL_WORKSPACE },
  { name: 'delete_workspace', call: (c) => c.deleteWorkspace('a'), command: 'delete_workspace', args: { id: 'a' }, answer: 'null' },
  { name: 'capture', call: (c) => c.capture(), command: 'capture', args: {}, answer: CAPTURE },
  { name: 'capture with nothing found', call: (c) => c.capture(), command: 'capture', args: {}, answer: EMPTY_CAPTURE },
  { name: 'launch', call: (c) => c.launch('dev'), command: 'launch', args: { id: 'dev' }, answer: SUMMARY },
  { name: 'update_from_screen', call: (c) => c.updateFromScreen('dev'), command: 'update_from_screen', args: { id: 'dev' }, answer: FULL_WORKSPACE },
  { name: 'app_info', call: (c) => c.appInfo(), command: 'app_info', args: {}, answer: '{"version":"0.1.0","commit":"abc1234","admin":true}' },
  { name: 'take_startup_capture', call: (c) => c.takeStartupCapture(), command: 'take_startup_capture', args: {}, answer: 'true' },
  { name: 'restart_as_admin', call: (c) => c.restartAsAdmin(), command: 'restart_as_admin', args: {}, answer: 'null' },
  { name: 'open_display_settings', call: (c) => c.openDisplaySettings(), command: 'open_display_settings', args: {}, answer: 'null' },
  { name: 'get_settings', call: (c) => c.getSettings(), command: 'get_settings', args: {}, answer: '{"closeAction":"quit"}' },
  {
    name: 'set_settings',
    call: (c) => c.setSettings({ closeAction: 'tray' }),
    command: 'set_settings',
    args: { settings: { closeAction: 'tray' } },
    answer: '{"closeAction":"tray"}',
  },
  { name: 'get_autostart', call: (c) => c.getAutostart(), command: 'get_autostart', args: {}, answer: 'false' },
  { name: 'set_autostart', call: (c) => c.setAutostart(true), command: 'set_autostart', args: { enabled: true }, answer: 'null' },
  { name: 'program_icon', call: (c) => c.programIcon('C:\\a.exe'), command: 'program_icon', args: { path: 'C:\\a.exe' }, answer: JSON.stringify(PNG) },
  { name: 'program_icon none', call: (c) => c.programIcon('C:\\b.exe'), command: 'program_icon', args: { path: 'C:\\b.exe' }, answer: 'null' },
  { name: 'store_icon', call: (c) => c.storeIcon('Calc!App'), command: 'store_icon', args: { appId: 'Calc!App' }, answer: JSON.stringify(PNG) },
  { name: 'program_name', call: (c) => c.programName('C:\\a.exe'), command: 'program_name', args: { path: 'C:\\a.exe' }, answer: '"Alpha"' },
];

describe('CommandClient against the program\'s answer forms', () => {
  it.each(CASES)('$name: sends its arguments by their keys and takes the answer as it is', async (c) => {
    const { host, sent } = wireHost(c.answer);
    expect(await c.call(new CommandClient(host))).toEqual(JSON.parse(c.answer));
    expect(sent).toEqual([{ command: c.command, args: c.args }]);
  });

  it('reaches every command of the program', () => {
    expect(new Set(CASES.map((c) => c.command))).toEqual(new Set(COMMANDS));
  });

  const BAD: { name: string; call: (c: CommandClient) => Promise<unknown>; answer: string }[] = [
    { name: 'a workspace without items', call: (c) => c.listWorkspaces(), answer: '[{"id":"a","name":"A","monitors":[]}]' },
    { name: 'an item of an unknown type', call: (c) => c.updateFromScreen('a'), answer: `{"id":"a","name":"A","monitors":[],"items":[{"type":"x",${PLACEMENT}}]}` },
    { name: 'a rectangle of three numbers', call: (c) => c.listMonitors(), answer: '[{"id":"m","name":"","primary":false,"bounds":[0,0,1],"workArea":[0,0,1,1]}]' },
    { name: 'a capture without storeSkipped', call: (c) => c.capture(), answer: '{"monitors":[],"items":[],"skipped":[],"needsAdmin":false}' },
    { name: 'a negative launch count', call: (c) => c.launch('a'), answer: '{"placed":-1,"launched":0,"skipped":[],"failed":[],"monitorNotes":[]}' },
    { name: 'a close action the program never writes', call: (c) => c.getSettings(), answer: '{"closeAction":"hide"}' },
    { name: 'a text where a boolean belongs', call: (c) => c.getAutostart(), answer: '"true"' },
  ];
  it.each(BAD)('refuses $name with a readable message', async (c) => {
    const { host } = wireHost(c.answer);
    const failure = await c.call(new CommandClient(host)).catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(AnswerError);
    expect(errorText(failure)).toMatch(/^Corvella sent an answer the page cannot read: /);
  });

  it('fails with the program\'s error text unchanged', async () => {
    const text = 'invalid args `id` for command `launch`: command launch missing required key id';
    const host: Host = {
      invoke: () => Promise.reject(text),
      listen: async () => () => {},
      pick: async () => null,
    };
    const failure = await new CommandClient(host).launch('x').catch((e: unknown) => e);
    expect(errorText(failure)).toBe(text);
  });
});
