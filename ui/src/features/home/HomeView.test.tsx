import { act, fireEvent, render, screen, within } from '@testing-library/react';
import type { ReactNode } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { FakeHost } from '../../../fakehost/fakeHost.ts';
import type { HomeViewProps } from '../../app/viewProps.ts';
import { LEFT, twoMonitorItems } from '../../model/captureFixture.ts';
import { CommandClient } from '../../model/commandClient.ts';
import { IconCache } from '../../model/iconCache.ts';
import type { Workspace } from '../../model/records.ts';
import { ServicesContext } from '../../widgets/services.ts';
import { HomeView } from './HomeView.tsx';

const ws = (id: string, name: string, extra: Partial<Workspace> = {}): Workspace => ({
  id,
  name,
  monitors: [LEFT],
  items: [],
  ...extra,
});

function home(props: Partial<HomeViewProps>) {
  const client = new CommandClient(new FakeHost());
  const wrapper = ({ children }: { children: ReactNode }) => (
    <ServicesContext.Provider value={{ client, icons: new IconCache(client) }}>{children}</ServicesContext.Provider>
  );
  const all: HomeViewProps = {
    workspaces: [],
    loading: false,
    capturing: false,
    currentMonitorIds: undefined,
    onCapture: vi.fn(),
    onOpen: vi.fn(),
    onLaunch: vi.fn(async () => {}),
    onToggleFavourite: vi.fn(),
    onUpdateFromScreen: vi.fn(async () => {}),
    onDelete: vi.fn(async () => {}),
    ...props,
  };
  render(<HomeView {...all} />, { wrapper });
  return all;
}

const card = (name: string) => screen.getByRole('article', { name });

describe('HomeView', () => {
  it('shows the empty state once loaded without workspaces', () => {
    const p = home({});
    expect(screen.getByRole('heading', { name: 'Capture your first workspace' })).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Capture now' }));
    expect(p.onCapture).toHaveBeenCalled();
  });

  it('shows the page without cards while still loading', () => {
    home({ loading: true });
    expect(screen.getByRole('heading', { name: 'Varolin' })).toBeTruthy();
    expect(screen.queryAllByRole('article')).toEqual([]);
  });

  it('shows "Capturing" on the capture button while a capture runs', () => {
    const p = home({ workspaces: [ws('a', 'A')], capturing: true });
    const button = screen.getByRole('button', { name: 'Capturing' });
    // Marked, not disabled: it keeps the focus, so the capture dialog can give it back.
    expect(button.getAttribute('aria-disabled')).toBe('true');
    fireEvent.click(button);
    expect(p.onCapture).not.toHaveBeenCalled();
  });

  it('orders favourites first, then by name', () => {
    home({
      workspaces: [ws('b', 'beta'), ws('z', 'Zulu', { favorite: true }), ws('a', 'Alpha')],
    });
    expect(screen.getAllByRole('article').map((a) => a.getAttribute('aria-label'))).toEqual([
      'Zulu',
      'Alpha',
      'beta',
    ]);
  });

  const subs = [
    { name: 'description', w: ws('a', 'A', { description: 'Morning setup' }), text: 'Morning setup' },
    { name: 'one item', w: ws('a', 'A', { items: twoMonitorItems().slice(0, 1) }), text: '1 item' },
    { name: 'three items', w: ws('a', 'A', { items: twoMonitorItems().slice(0, 3) }), text: '3 items' },
  ];
  for (const c of subs) {
    it(`card subtitle: ${c.name}`, () => {
      home({ workspaces: [c.w] });
      expect(within(card('A')).getByText(c.text)).toBeTruthy();
    });
  }

  it('shows four item icons and a "+2" box for six items', () => {
    home({ workspaces: [ws('a', 'A', { items: twoMonitorItems() })] });
    const c = card('A');
    expect(c.querySelectorAll('.card-icons .item-icon')).toHaveLength(4);
    expect(within(c).getByText('+2')).toBeTruthy();
  });

  it('opens from a click on the card or on its name, but not from the star or the actions row', () => {
    const p = home({ workspaces: [ws('a', 'A', { favorite: true })] });
    const star = within(card('A')).getByRole('button', { name: 'Favourite A' });
    expect(star.getAttribute('aria-pressed')).toBe('true');
    fireEvent.click(star);
    fireEvent.keyDown(star, { key: 'Enter' });
    fireEvent.click(within(card('A')).getByRole('button', { name: 'More actions for A' }));
    expect(p.onToggleFavourite).toHaveBeenCalledWith('a');
    expect(p.onOpen).not.toHaveBeenCalled();
    fireEvent.click(card('A'));
    // The name is the card's keyboard handle (Enter and Space press it); described by its subtitle.
    const name = within(card('A')).getByRole('button', { name: 'A' });
    expect(name.getAttribute('aria-describedby')).toBe(within(card('A')).getByText('0 items').id);
    fireEvent.click(name);
    expect(vi.mocked(p.onOpen).mock.calls).toEqual([['a'], ['a']]);
  });

  it('names every control of a card after its workspace', () => {
    home({ workspaces: [ws('a', 'Morning desk', { items: twoMonitorItems().slice(0, 2) })] });
    const c = card('Morning desk');
    expect(within(c).getAllByRole('button').map((b) => b.getAttribute('aria-label') ?? b.textContent)).toEqual([
      'Morning desk',
      'Favourite Morning desk',
      'Launch Morning desk',
      'More actions for Morning desk',
    ]);
    // Item tiles are named by the kind's label.
    expect(within(c).getAllByRole('img').map((i) => i.getAttribute('aria-label'))).toEqual(['App', 'Folder']);
  });

  it('offers Open, Update from screen and Delete workspace in the actions menu', () => {
    const p = home({ workspaces: [ws('a', 'A')] });
    fireEvent.click(within(card('A')).getByRole('button', { name: 'More actions for A' }));
    const menu = screen.getByRole('menu', { name: 'Workspace actions' });
    expect(within(menu).getAllByRole('menuitem').map((m) => m.textContent)).toEqual([
      'Open',
      'Update from screen',
      'Delete workspace',
    ]);
    fireEvent.click(within(menu).getByRole('menuitem', { name: 'Delete workspace' }));
    expect(p.onDelete).toHaveBeenCalledWith('a');
    expect(p.onOpen).not.toHaveBeenCalled();
  });

  it('keeps each card launching until its own launch ends, and launches it only once', async () => {
    const ends = new Map<string, () => void>();
    const onLaunch = vi.fn((id: string) => new Promise<void>((r) => ends.set(id, r)));
    home({ workspaces: [ws('a', 'A'), ws('b', 'B')], onLaunch });
    const launchOf = (name: string) => within(card(name)).getByRole('button', { name: /Launch/ });
    const inert = (b: HTMLElement) => b.getAttribute('aria-disabled') === 'true';

    fireEvent.click(launchOf('A'));
    fireEvent.click(launchOf('B'));
    expect(launchOf('A').textContent).toBe('Launching');
    expect(inert(launchOf('B'))).toBe(true);
    expect(launchOf('B').getAttribute('aria-label')).toBe('Launching B');

    await act(async () => ends.get('b')!());
    expect(launchOf('A').textContent).toBe('Launching'); // B's end does not clear A
    expect(launchOf('B').textContent).toBe('Launch');

    fireEvent.click(launchOf('A')); // marked disabled: nothing
    expect(onLaunch.mock.calls).toEqual([['a'], ['b']]);
    await act(async () => ends.get('a')!());
    expect(inert(launchOf('A'))).toBe(false);
  });
});
