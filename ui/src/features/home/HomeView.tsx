// HomeView: the page's start view — the workspaces as cards, or the empty state once the
// list has loaded empty.
//
// Props (HomeViewProps in app/viewProps.ts): workspaces, loading, capturing,
// currentMonitorIds, onCapture, onOpen(id), onLaunch(id) (launchFromHome; settles when the
// launch has ended), onToggleFavourite(id), onUpdateFromScreen(id), onDelete(id).
//
// Launches are tracked per workspace: a card stays "Launching" until its own launch ends,
// whatever other cards do, and cannot be launched a second time meanwhile.
import { useRef, useState } from 'react';
import markUrl from '../../assets/corvella-mark.png';
import type { HomeViewProps } from '../../app/viewProps.ts';
import { sortWorkspaces } from '../../model/grouping.ts';
import { useFocusLater } from '../../widgets/useFocusLater.ts';
import { CaptureButton } from './CaptureButton.tsx';
import { WorkspaceCard } from './WorkspaceCard.tsx';
import './home.css';

export function HomeView(p: HomeViewProps) {
  const [launching, setLaunching] = useState<ReadonlySet<string>>(new Set());
  // Read and set at once, so a double click in one tick cannot start two launches.
  const running = useRef(new Set<string>());

  const launch = async (id: string) => {
    if (running.current.has(id)) return;
    running.current.add(id);
    setLaunching(new Set(running.current));
    try {
      await p.onLaunch(id);
    } finally {
      running.current.delete(id);
      setLaunching(new Set(running.current));
    }
  };

  // After a deletion, the focus goes to the card that followed the deleted one (else the one
  // before it, else the view's heading), since the menu that asked went with the card.
  const grid = useRef<HTMLDivElement>(null);
  const focusLater = useFocusLater();
  const remove = async (id: string) => {
    const order = sortWorkspaces(p.workspaces).map((w) => w.id);
    const at = order.indexOf(id);
    await p.onDelete(id);
    focusLater(() => {
      const cards = [...(grid.current?.children ?? [])] as HTMLElement[];
      const card = (key?: string) => cards.find((c) => c.dataset.id === key);
      if (card(id)) return null; // kept: the dialog gave the focus back
      return card(order[at + 1] ?? order[at - 1])?.querySelector<HTMLElement>('.card-open') ?? document.querySelector<HTMLElement>('main h1');
    });
  };

  if (!p.loading && p.workspaces.length === 0) {
    return (
      <div className="home-empty">
        <img src={markUrl} width={84} alt="" draggable={false} />
        <h1 tabIndex={-1}>Capture your first workspace</h1>
        <p>
          Arrange your apps, folders and consoles the way you like, then capture them. Corvella
          remembers where every window goes.
        </p>
        <CaptureButton label="Capture now" capturing={p.capturing} onCapture={p.onCapture} />
      </div>
    );
  }

  return (
    <div className="page-frame home">
      <div className="page-head home-head">
        <div>
          <h1 tabIndex={-1}>Varolin</h1>
          <p className="page-sub">Manage and launch your workspaces</p>
        </div>
        <CaptureButton label="Capture workspace" capturing={p.capturing} onCapture={p.onCapture} />
      </div>
      <div className="card-grid" ref={grid}>
        {sortWorkspaces(p.workspaces).map((w) => (
          <WorkspaceCard
            key={w.id}
            workspace={w}
            currentMonitorIds={p.currentMonitorIds}
            launching={launching.has(w.id)}
            onOpen={() => p.onOpen(w.id)}
            onLaunch={() => void launch(w.id)}
            onToggleFavourite={() => p.onToggleFavourite(w.id)}
            onUpdateFromScreen={() => void p.onUpdateFromScreen(w.id)}
            onDelete={() => void remove(w.id)}
          />
        ))}
      </div>
    </div>
  );
}
