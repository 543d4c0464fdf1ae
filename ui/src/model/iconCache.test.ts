import { describe, expect, it } from 'vitest';
import { FakeHost } from '../../fakehost/fakeHost.ts';
import { CommandClient } from './commandClient.ts';
import { IconCache } from './iconCache.ts';

const PNG = 'data:image/png;base64,iVBORw0KGgo=';

describe('IconCache', () => {
  it('shares one call per key, also while pending', async () => {
    const host = new FakeHost({ programIcons: { 'C:\\a.exe': PNG }, programNames: { 'C:\\a.exe': 'A' } });
    const cache = new IconCache(new CommandClient(host));
    const answers = await Promise.all([
      cache.get('program_icon', 'C:\\a.exe'),
      cache.get('program_icon', 'C:\\a.exe'),
      cache.get('program_name', 'C:\\a.exe'),
    ]);
    expect(answers).toEqual([PNG, PNG, 'A']);
    expect(await cache.get('program_icon', 'C:\\a.exe')).toBe(PNG);
    expect(host.calls.map((c) => c.command)).toEqual(['program_icon', 'program_name']);
    expect(cache.peek('program_icon', 'C:\\a.exe')).toBe(PNG);
  });

  it('settles a failure as null and never asks again', async () => {
    const host = new FakeHost();
    host.fail('store_icon', 'boom');
    const cache = new IconCache(new CommandClient(host));
    expect(await cache.get('store_icon', 'App!Id')).toBeNull();
    host.clearFailure('store_icon');
    expect(await cache.get('store_icon', 'App!Id')).toBeNull();
    expect(host.callsOf('store_icon')).toHaveLength(1);
  });

  it('calls nothing for an empty value', async () => {
    const host = new FakeHost();
    const cache = new IconCache(new CommandClient(host));
    expect(await cache.get('program_name', '')).toBeNull();
    expect(cache.peek('program_name', '')).toBeNull();
    expect(host.calls).toHaveLength(0);
  });

  it('keeps anything but a PNG data URL away from images', async () => {
    const host = new FakeHost({ programIcons: { evil: 'javascript:alert(1)', svg: 'data:image/svg+xml,<svg/>' } });
    const cache = new IconCache(new CommandClient(host));
    expect(await cache.get('program_icon', 'evil')).toBeNull();
    expect(await cache.get('program_icon', 'svg')).toBeNull();
  });
});
