// @vitest-environment node
// The page's bridge client against the fake bridge server: the same wire protocol the
// program speaks, so both ends are held to it.
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { WebSocket } from 'ws';
import { CONNECTION_CLOSED, CONNECTION_REFUSED, NOT_RUNNING, connectBridge } from '../src/model/bridge.ts';
import { CommandClient } from '../src/model/commandClient.ts';
import type { ConnectionState } from '../src/model/host.ts';
import { FakeHost } from './fakeHost.ts';
import { workspace } from './fixtures.ts';
import { startFakeServer, type FakeServer } from './server.ts';

let server: FakeServer;
beforeAll(async () => {
  server = await startFakeServer();
});
afterAll(async () => {
  await server.close();
});
// Every test's bridges end with it: they would otherwise stay connected, and reconnect.
afterEach(() => server.quit());

const socketFactory = (origin: string) => (url: string) => new WebSocket(url, { origin }) as unknown as globalThis.WebSocket;
const bridge = (token = server.token, origin = server.origin, retryDelaysMs = [50, 50]) =>
  connectBridge(token, `ws://127.0.0.1:${server.port}/bridge`, socketFactory(origin), retryDelaysMs);

/** The client and every state its connection went through. */
function watched(token = server.token) {
  const client = new CommandClient(bridge(token));
  const states: ConnectionState[] = [];
  client.watchConnection((s) => states.push(s));
  return { client, states, now: () => states[states.length - 1] };
}

describe('bridge', () => {
  it('answers calls that overlap, in whatever order they finish', async () => {
    const host = new FakeHost({ workspaces: [workspace('a', 'A')] });
    host.delay('list_workspaces', 60);
    server.setHost(host);
    const client = new CommandClient(bridge());
    const order: string[] = [];
    await Promise.all([
      client.listWorkspaces().then(() => order.push('list')),
      client.getAutostart().then(() => order.push('autostart')),
    ]);
    expect(order).toEqual(['autostart', 'list']);
  });

  it('carries a failing command as its text, and a pick as a path or null', async () => {
    const host = new FakeHost({ pick: 'C:\\Tools\\x.exe' });
    server.setHost(host);
    const client = new CommandClient(bridge());
    await expect(client.launch('nope')).rejects.toBe("Workspace 'nope' not found");
    await expect(client.invoke('no_such' as never)).rejects.toBe('Command no_such not found');
    expect(await client.pick('program')).toBe('C:\\Tools\\x.exe');
    expect(host.picks).toEqual([{ folder: false, filters: [{ name: 'Programs', extensions: ['exe'] }] }]);
    host.pickAnswer = null;
    expect(await client.pick('folder')).toBeNull();
  });

  it('delivers open-capture to listeners until they stop', async () => {
    const host = new FakeHost();
    server.setHost(host);
    const client = new CommandClient(bridge());
    let seen = 0;
    const stop = await client.onOpenCapture(() => seen++);
    await client.getAutostart(); // the socket is open and past the token
    host.emit('open-capture');
    await expect.poll(() => seen).toBe(1);
    stop();
    host.emit('open-capture');
    await client.getAutostart();
    expect(seen).toBe(1);
  });

  it('is closed with 4401 on a wrong token, and runs nothing', async () => {
    const host = new FakeHost();
    server.setHost(host);
    const client = new CommandClient(bridge('f'.repeat(64)));
    await expect(client.getAutostart()).rejects.toBe(CONNECTION_REFUSED);
    expect(host.calls).toHaveLength(0);
  });

  it('refuses a foreign origin and a foreign Host, and sends no CORS headers', async () => {
    const client = new CommandClient(bridge(server.token, 'http://evil.example'));
    await expect(client.getAutostart()).rejects.toBeTypeOf('string');
    const page = await fetch(`${server.origin}/`);
    expect(page.status).toBe(200);
    expect(page.headers.get('content-type')).toBe('text/html');
    expect(page.headers.get('access-control-allow-origin')).toBeNull();
    expect(page.headers.get('content-security-policy')).toContain("default-src 'self'");
    const foreign = await fetch(`${server.origin}/`, { headers: { origin: 'http://evil.example' } });
    expect(foreign.status).toBe(403);
  });

  it('says it was refused, and stays so', async () => {
    server.setHost(new FakeHost());
    const { client, now } = watched('f'.repeat(64));
    await expect.poll(now).toBe('refused');
    await expect(client.getAutostart()).rejects.toBe(CONNECTION_REFUSED);
  });
});

describe('bridge connection', () => {
  afterEach(() => server.refuseSockets(false));

  it('connects at once, and again when its socket drops, so events reach it without a call', async () => {
    const host = new FakeHost();
    server.setHost(host);
    const { client, states, now } = watched();
    let seen = 0;
    await client.onOpenCapture(() => seen++);
    await expect.poll(now).toBe('open');
    await expect.poll(() => server.openSockets()).toBe(1);
    server.dropSockets();
    await expect.poll(() => states.includes('reconnecting')).toBe(true);
    await expect.poll(now).toBe('open');
    await expect.poll(() => server.openSockets()).toBe(1);
    host.emit('open-capture');
    await expect.poll(() => seen).toBe(1);
    expect(await client.getAutostart()).toBe(false);
  });

  it('fails the calls in flight when the socket drops and sends those made meanwhile on the new one', async () => {
    const host = new FakeHost();
    host.delay('list_workspaces', 300);
    server.setHost(host);
    const { client, now } = watched();
    await expect.poll(now).toBe('open');
    const inFlight = client.listWorkspaces();
    await expect.poll(() => host.callsOf('list_workspaces').length).toBe(1);
    server.dropSockets();
    await expect(inFlight).rejects.toBe(CONNECTION_CLOSED);
    expect(await client.getAutostart()).toBe(false);
    expect(host.callsOf('list_workspaces')).toHaveLength(1);
  });

  it('is lost when the program is gone, fails calls at once, and comes back if it answers again', async () => {
    server.setHost(new FakeHost());
    const { client, now } = watched();
    await expect.poll(now).toBe('open');
    server.refuseSockets(true);
    server.dropSockets();
    await expect.poll(now).toBe('lost');
    await expect(client.getAutostart()).rejects.toBe(NOT_RUNNING);
    server.refuseSockets(false);
    client.reconnect();
    await expect.poll(now).toBe('open');
    expect(await client.getAutostart()).toBe(false);
  });

  it('ends when the program quits: no reconnection, and calls fail', async () => {
    server.setHost(new FakeHost());
    const { client, now } = watched();
    await expect.poll(now).toBe('open');
    server.quit();
    await expect.poll(now).toBe('ended');
    await expect(client.getAutostart()).rejects.toBe(NOT_RUNNING);
    await new Promise((r) => setTimeout(r, 200));
    expect(server.openSockets()).toBe(0);
    expect(now()).toBe('ended');
  });
});

