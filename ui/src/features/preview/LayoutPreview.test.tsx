import { fireEvent, render as rtlRender, screen } from '@testing-library/react';
import type { ReactElement, ReactNode } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { LEFT, RIGHT, twoMonitorItems } from '../../model/captureFixture.ts';
import type { Item } from '../../model/records.ts';
import { FakeHost } from '../../../fakehost/fakeHost.ts';
import { CommandClient } from '../../model/commandClient.ts';
import { IconCache } from '../../model/iconCache.ts';
import { ServicesContext } from '../../widgets/services.ts';
import { ITEM_TYPE_INFO, newItem } from '../../model/itemTypes.ts';
import { Icon } from '../../widgets/Icon.tsx';
import { LayoutPreview } from './LayoutPreview.tsx';

function withServices(host = new FakeHost()) {
  const client = new CommandClient(host);
  const services = { client, icons: new IconCache(client) };
  return ({ children }: { children: ReactNode }) => (
    <ServicesContext.Provider value={services}>{children}</ServicesContext.Provider>
  );
}
const render = (ui: ReactElement, host?: FakeHost) => rtlRender(ui, { wrapper: withServices(host) });

// Fixture positions: 0 app on RIGHT z0, 1 folder LEFT z1, 2 console RIGHT z2,
// 3 folder LEFT z1, 4 terminal LEFT z3 maximized, 5 url on an unlisted monitor z4.
const items = twoMonitorItems();
const monitors = [LEFT, RIGHT];

function windows(container: HTMLElement) {
  return [...container.querySelectorAll<SVGGElement>('g.window')];
}

describe('LayoutPreview', () => {
  it('draws windows bottom of the stack first and leaves out unmatched monitors', () => {
    const { container } = render(<LayoutPreview monitors={monitors} items={items} />);
    expect(windows(container).map((w) => w.dataset.window)).toEqual(['4', '2', '1', '3', '0']);
    expect(screen.getByRole('img', { name: 'Layout preview' })).toBeTruthy();
    expect(container.querySelectorAll('g.monitor')).toHaveLength(2);
  });

  it('puts the hovered window last and fades only its monitor', () => {
    const { container } = render(<LayoutPreview monitors={monitors} items={items} hoveredIndex={1} />);
    const ws = windows(container);
    expect(ws.at(-1)!.dataset.window).toBe('1');
    const classOf = (i: string) => ws.find((w) => w.dataset.window === i)!.getAttribute('class');
    expect(classOf('1')).toBe('window hovered');
    expect(classOf('3')).toBe('window faded');
    expect(classOf('0')).toBe('window'); // other monitor
  });

  it('gives an excluded item no hue, and every other its position hue', () => {
    const list: Item[] = items.map((it, i) =>
      i === 2 ? { ...it, placement: { ...it.placement, disabled: true } } : it,
    );
    const { container } = render(<LayoutPreview monitors={monitors} items={list} />);
    const byIndex = (i: string) => windows(container).find((w) => w.dataset.window === i)!;
    expect(byIndex('2').getAttribute('class')).toBe('window off');
    expect(byIndex('2').style.getPropertyValue('--hue')).toBe('');
    expect(byIndex('0').style.getPropertyValue('--hue')).toBe('215');
    expect(byIndex('1').style.getPropertyValue('--hue')).toBe('353');
  });

  it('marks recorded monitors that are not connected, once the ids are known', () => {
    const { container, rerender } = render(<LayoutPreview monitors={monitors} items={[]} />);
    expect(container.querySelectorAll('.monitor.disconnected')).toHaveLength(0);
    rerender(<LayoutPreview monitors={monitors} items={[]} currentMonitorIds={[LEFT.id]} />);
    const off = container.querySelector('.monitor.disconnected')!;
    expect(off.getAttribute('data-monitor')).toBe(RIGHT.id);
    expect(off.textContent).toBe('LG UltraFine (not connected)');
  });

  it('keeps clip ids page-unique and safe', () => {
    const { container } = render(
      <>
        <LayoutPreview monitors={monitors} items={items} />
        <LayoutPreview monitors={monitors} items={items} />
      </>,
    );
    const ids = [...container.querySelectorAll('clipPath')].map((c) => c.id);
    expect(new Set(ids).size).toBe(ids.length);
    for (const id of ids) expect(id).toMatch(/^[A-Za-z0-9_-]+-clip-\d+$/);
  });

  it('tells a press on the handle from a press on the window', () => {
    const onSelect = vi.fn();
    const onDown = vi.fn();
    const { container } = render(
      <LayoutPreview monitors={monitors} items={items} onSelect={onSelect} onWindowPointerDown={onDown} />,
    );
    // Handles only on normal windows: the maximized terminal has none.
    expect(container.querySelectorAll('.handle')).toHaveLength(4);
    const app = windows(container).find((w) => w.dataset.window === '0')!;
    fireEvent.pointerDown(app.querySelector('.handle')!);
    fireEvent.pointerDown(app.querySelector('.frame')!);
    fireEvent.click(app.querySelector('.frame')!);
    expect(onDown.mock.calls.map((c) => [c[0], c[1]])).toEqual([
      [0, 'resize'],
      [0, 'move'],
    ]);
    expect(onSelect).toHaveBeenCalledWith(0);
  });

  it('compact: no text, no interaction, hover ignored, hidden from assistive technology', () => {
    const onSelect = vi.fn();
    const { container } = render(
      <LayoutPreview compact monitors={monitors} items={items} hoveredIndex={1} onSelect={onSelect} />,
    );
    const svg = container.querySelector('svg')!;
    expect(svg.getAttribute('class')).toBe('preview compact');
    expect(svg.getAttribute('aria-hidden')).toBe('true');
    expect(container.querySelectorAll('text')).toHaveLength(0);
    expect(container.querySelectorAll('.hovered, .faded')).toHaveLength(0);
    fireEvent.click(windows(container)[0].querySelector('.frame')!);
    expect(onSelect).not.toHaveBeenCalled();
  });

  it('renders the empty forms without monitors', () => {
    const { container, rerender } = render(<LayoutPreview monitors={[]} items={items} />);
    expect(screen.getByText('No monitors recorded for this workspace.')).toBeTruthy();
    rerender(<LayoutPreview compact monitors={[]} items={items} />);
    const block = container.querySelector('div.preview.compact')!;
    expect(block.getAttribute('aria-hidden')).toBe('true');
    expect(block.textContent).toBe('');
  });

  it('lets the caller replace root attributes', () => {
    const { container } = render(
      <LayoutPreview
        monitors={monitors}
        items={items}
        svgProps={{ role: 'application', 'aria-label': 'Layout canvas', className: 'preview canvas' }}
      />,
    );
    const svg = container.querySelector('svg')!;
    expect(svg.getAttribute('role')).toBe('application');
    expect(svg.getAttribute('aria-label')).toBe('Layout canvas');
    expect(svg.getAttribute('class')).toBe('preview canvas');
  });

  it('shows program names and icons in the full variant only, once the cache answers', async () => {
    const exe = 'C:\\Program Files\\Editor\\editor.exe';
    const icon = 'data:image/png;base64,iVBORw0KGgo=';
    const host = new FakeHost({ programNames: { [exe]: 'Editor' }, programIcons: { [exe]: icon } });
    const { container } = render(<LayoutPreview monitors={monitors} items={items.slice(0, 1)} />, host);
    await screen.findByText('Editor');
    await vi.waitFor(() => expect(container.querySelector('image')?.getAttribute('href')).toBe(icon));

    const compactHost = new FakeHost({ programNames: { [exe]: 'Editor' } });
    render(<LayoutPreview compact monitors={monitors} items={items.slice(0, 1)} />, compactHost);
    expect(compactHost.calls).toEqual([]);
  });

  it("draws each type's glyph of the type table, as its tile does, in bold", () => {
    for (const info of ITEM_TYPE_INFO) {
      const { container, unmount } = render(<LayoutPreview monitors={monitors} items={[newItem(info.type, { monitors, items: [] })]} />);
      const tile = render(<Icon role={info.icon} weight="bold" />);
      expect(container.querySelector('g.window svg.icon')?.innerHTML, info.type).toBe(tile.container.querySelector('svg')?.innerHTML);
      tile.unmount();
      unmount();
    }
  });
});
