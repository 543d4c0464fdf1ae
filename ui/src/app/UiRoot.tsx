import { useCallback, useEffect, useMemo, useRef, useState, type ComponentType, type ReactNode } from 'react';
import './shell.css';
import { AboutPage } from '../features/about/AboutPage.tsx';
import { SettingsPage } from '../features/settings/SettingsPage.tsx';
import type { CommandClient } from '../model/commandClient.ts';
import { errorText } from '../model/errorText.ts';
import { CaptureFlow, saveCapture } from '../model/captureFlow.ts';
import { IconCache } from '../model/iconCache.ts';
import type { AppInfo, CaptureResult, Item, LaunchSummary, Workspace } from '../model/records.ts';
import { SaveQueue } from '../model/saveQueue.ts';
import { sameView, type ViewState } from '../model/viewState.ts';
import { ConfirmDialog } from '../widgets/ConfirmDialog.tsx';
import { ServicesContext } from '../widgets/services.ts';
import { ToastContext, ToastStack, useToasts } from '../widgets/toasts.tsx';
import { useLatestCallback } from '../widgets/useLatestCallback.ts';
import { useStateNow } from '../widgets/useStateNow.ts';
import { Sidebar } from './Sidebar.tsx';
import { NotConnected } from './NotConnected.tsx';
import { useCloseWhenEnded, useConnection, useLeaveGuard } from './pageLifetime.ts';
import type { CaptureDialogProps, HomeViewProps, WorkspaceViewProps } from './viewProps.ts';
import { launchFromHome } from '../model/launchToast.ts';
import { CaptureDialog as PageCaptureDialog } from '../features/capture/CaptureDialog.tsx';
import { HomeView as PageHomeView } from '../features/home/HomeView.tsx';
import { WorkspaceView as PageWorkspaceView } from '../features/workspace/WorkspaceView.tsx';

export interface UiViews {
  HomeView: ComponentType<HomeViewProps>;
  CaptureDialog: ComponentType<CaptureDialogProps>;
  WorkspaceView: ComponentType<WorkspaceViewProps>;
}
const VIEWS: UiViews = {
  HomeView: PageHomeView,
  CaptureDialog: PageCaptureDialog,
  WorkspaceView: PageWorkspaceView,
};

export interface ConfirmRequest {
  title: string;
  body: string;
  confirmLabel: string;
  danger: boolean;
  resolve: (answer: boolean) => void;
}

/** A confirmation as shown: `opened` orders it among the dialogs (see `dialogs` below). */
interface ShownConfirm extends ConfirmRequest {
  opened: number;
}

const closeThisWindow = () => window.close();

/**
 * `views` replaces the drawn views (tests of the shell's flows); the page uses its own.
 * `closeWindow` closes the page's window (tests watch it instead).
 */
export function UiRoot({
  client,
  views = {},
  closeWindow = closeThisWindow,
}: {
  client: CommandClient;
  views?: Partial<UiViews>;
  closeWindow?: () => void;
}) {
  const { HomeView, CaptureDialog, WorkspaceView } = { ...VIEWS, ...views };
  const { toasts, push, dismiss } = useToasts();
  const [icons] = useState(() => new IconCache(client));
  const services = useMemo(() => ({ client, icons }), [client, icons]);

  // The flows below run across awaits; they read the state as it is now (`…Now()`), not as
  // it was when they started.
  const [workspaces, setWorkspaces, workspacesNow] = useStateNow<Workspace[]>([]);
  const [loading, setLoading] = useState(true);
  const [view, setViewState, viewNow] = useStateNow<ViewState>({ kind: 'home' });
  const [currentMonitorIds, setCurrentMonitorIds] = useState<string[] | undefined>(undefined);
  const [captureResult, setCaptureResult, captureResultNow] = useStateNow<CaptureResult | null>(null);
  const [captureCount, setCaptureCount] = useState(0);
  const [capturing, setCapturing] = useState(false);
  const [, setDirty, dirtyNow] = useStateNow(false);
  const [confirmRequest, setConfirmRequest, confirmRequestNow] = useStateNow<ShownConfirm | null>(null);
  const [captureOpened, setCaptureOpened] = useState(0);
  const dialogsOpened = useRef(0);
  const [appInfo, setAppInfo] = useState<AppInfo | null>(null);
  const saveShortcut = useRef<(() => void) | null>(null);

  const setView = useCallback(
    (next: ViewState) => {
      setViewState(next);
      setDirty(false);
    },
    [setViewState, setDirty],
  );

  const guardedCall = useCallback(
    async <T,>(action: () => Promise<T>): Promise<T | null> => {
      try {
        return await action();
      } catch (e) {
        push('error', errorText(e));
        return null;
      }
    },
    [push],
  );

  const confirm = useCallback(
    (request: Omit<ConfirmRequest, 'resolve'>) =>
      new Promise<boolean>((resolve) =>
        setConfirmRequest({ ...request, resolve, opened: ++dialogsOpened.current }),
      ),
    [setConfirmRequest],
  );

  const guardedNavigate = useCallback(
    async (next: ViewState) => {
      const current = viewNow();
      if (sameView(current, next)) return;
      if (current.kind === 'workspace' && dirtyNow()) {
        const name = workspacesNow().find((w) => w.id === current.id)?.name ?? 'this workspace';
        const discard = await confirm({
          title: 'Discard unsaved changes?',
          body: `Your edits to "${name}" will be lost.`,
          confirmLabel: 'Discard',
          danger: true,
        });
        if (!discard) return;
      }
      setView(next);
    },
    [confirm, dirtyNow, setView, viewNow, workspacesNow],
  );

  const replaceStored = useCallback(
    (stored: Workspace) => setWorkspaces(workspacesNow().map((w) => (w.id === stored.id ? stored : w))),
    [setWorkspaces, workspacesNow],
  );

  const [queue] = useState(
    () =>
      new SaveQueue({
        save: (w) => guardedCall(() => client.saveWorkspace(w)),
        refresh: (id) => guardedCall(() => client.updateFromScreen(id)),
        stored: replaceStored,
        success: (text) => push('success', text),
      }),
  );
  useEffect(() => queue.setLatest(workspaces), [queue, workspaces]);

  // The window lives and ends with the program; while it holds unsaved item edits or saves
  // that have not answered, closing or reloading it asks first. A program that has quit
  // takes its window with it, without asking: nothing could be saved any more.
  const connection = useConnection(client);
  const connected = connection === 'open' || connection === 'connecting' || connection === 'reconnecting';
  const holdsWork = useLatestCallback(
    () => connection !== 'ended' && (dirtyNow() || queue.pending > 0 || client.writesInFlight > 0),
  );
  useLeaveGuard(holdsWork);
  useCloseWhenEnded(connection, closeWindow);

  const [captureFlow] = useState(
    () =>
      new CaptureFlow({
        client,
        guardedCall,
        setCapturing,
        showResult: (result) => {
          setCaptureResult(result);
          setCaptureCount((c) => c + 1);
          setCaptureOpened(++dialogsOpened.current);
        },
      }),
  );
  const startCapture = useCallback(() => captureFlow.run(), [captureFlow]);

  const saveCaptured = useCallback(
    (name: string, items: Item[]): Promise<boolean> =>
      saveCapture(
        {
          client,
          guardedCall,
          captureResult: captureResultNow,
          closeDialog: () => setCaptureResult(null),
          putWorkspace: (stored) => {
            const list = [...workspacesNow().filter((w) => w.id !== stored.id), stored];
            setWorkspaces(list);
            queue.setLatest(list);
          },
          setMonitorIds: setCurrentMonitorIds,
          toast: push,
          openWorkspace: (id) => guardedNavigate({ kind: 'workspace', id }),
        },
        name,
        items,
      ),
    [captureResultNow, client, guardedCall, guardedNavigate, push, queue, setCaptureResult, setWorkspaces, workspacesNow],
  );

  const deleteWorkspace = useCallback(
    async (workspace: Workspace) => {
      const yes = await confirm({
        title: `Delete "${workspace.name}"?`,
        body: 'The workspace is removed from Corvella. Windows that are open now stay open.',
        confirmLabel: 'Delete',
        danger: true,
      });
      if (!yes) return;
      const done = await guardedCall(() => client.deleteWorkspace(workspace.id).then(() => true));
      if (!done) return;
      queue.forget(workspace.id);
      setWorkspaces(workspacesNow().filter((w) => w.id !== workspace.id));
      const current = viewNow();
      if (current.kind === 'workspace' && current.id === workspace.id) setView({ kind: 'home' });
      push('success', `Deleted "${workspace.name}"`);
    },
    [client, confirm, guardedCall, push, queue, setView, setWorkspaces, viewNow, workspacesNow],
  );

  const updateFromScreen = useCallback(
    async (id: string) => {
      const answer = await queue.updateFromScreen(id);
      if (answer) push('success', 'Positions and stacking updated from the screen');
    },
    [push, queue],
  );

  const launch = useCallback(
    (id: string): Promise<LaunchSummary | null> => guardedCall(() => client.launch(id)),
    [client, guardedCall],
  );

  const launchFromHomeView = useCallback(
    (id: string) => launchFromHome({ client, guardedCall, workspaces: workspacesNow, toast: push }, id),
    [client, guardedCall, push, workspacesNow],
  );

  const restartAsAdmin = useCallback(async () => {
    await guardedCall(() => client.restartAsAdmin());
  }, [client, guardedCall]);

  // Start-up, once per page (React's development checks run effects twice; the ref keeps
  // take_startup_capture to one call). The event listener stays for the life of the page.
  const started = useRef(false);
  useEffect(() => {
    if (started.current) return;
    started.current = true;
    client.appInfo().then(setAppInfo, () => {});
    void (async () => {
      const list = await guardedCall(() => client.listWorkspaces());
      if (list) {
        setWorkspaces(list);
        const monitors = await guardedCall(() => client.listMonitors());
        if (monitors) setCurrentMonitorIds(monitors.map((m) => m.id));
      }
      setLoading(false);
    })();
    client.takeStartupCapture().then(
      (yes) => {
        if (yes) void startCapture();
      },
      () => {},
    );
    client.onOpenCapture(() => void startCapture()).catch(() => {});
  }, [client, guardedCall, setWorkspaces, startCapture]);

  // Window keys. Ctrl+S never reaches the browser's own save, whatever the view; only the
  // workspace view acts on it.
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (!e.ctrlKey || e.shiftKey || e.altKey) return;
      const key = e.key.toLowerCase();
      if (key === 'n') {
        e.preventDefault();
        if (!captureResultNow() && !confirmRequestNow()) void startCapture();
      } else if (key === 's') {
        e.preventDefault();
        if (viewNow().kind === 'workspace') saveShortcut.current?.();
      }
    };
    // Capture phase: a control that keeps its keys from its surroundings (a card's star and
    // actions row) must not also keep Ctrl+S and Ctrl+N from the page and let the browser act.
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, [captureResultNow, confirmRequestNow, startCapture, viewNow]);

  const setSaveShortcut = useCallback((save: (() => void) | null) => {
    saveShortcut.current = save;
  }, []);

  const navigate = useCallback((next: ViewState) => void guardedNavigate(next), [guardedNavigate]);

  // A new view takes the focus to its heading (the control that changed the view may be gone
  // with the old one) and is announced by its name.
  const [announcement, setAnnouncement] = useState('');
  const viewKey = view.kind === 'workspace' ? `workspace:${view.id}` : view.kind;
  const shownView = useRef(viewKey);
  useEffect(() => {
    if (shownView.current === viewKey) return;
    shownView.current = viewKey;
    const heading = document.querySelector<HTMLElement>('main h1');
    heading?.focus();
    // The workspace view's heading is its name field.
    setAnnouncement(heading?.querySelector('input')?.value ?? heading?.textContent ?? '');
  }, [viewKey]);

  let content = null;
  if (view.kind === 'home') {
    content = (
      <HomeView
        workspaces={workspaces}
        loading={loading}
        capturing={capturing}
        currentMonitorIds={currentMonitorIds}
        onCapture={() => void startCapture()}
        onOpen={(id) => navigate({ kind: 'workspace', id })}
        onLaunch={launchFromHomeView}
        onToggleFavourite={(id) => void queue.toggleFavourite(id)}
        onUpdateFromScreen={updateFromScreen}
        onDelete={async (id) => {
          const w = workspacesNow().find((x) => x.id === id);
          if (w) await deleteWorkspace(w);
        }}
      />
    );
  } else if (view.kind === 'settings') {
    content = <SettingsPage />;
  } else if (view.kind === 'about') {
    content = <AboutPage appInfo={appInfo} onRestartAsAdmin={restartAsAdmin} />;
  } else {
    const workspace = workspaces.find((w) => w.id === view.id);
    if (workspace) {
      content = (
        <WorkspaceView
          key={workspace.id}
          workspace={workspace}
          otherNames={workspaces.filter((w) => w.id !== workspace.id).map((w) => w.name)}
          currentMonitorIds={currentMonitorIds}
          setDirty={setDirty}
          onHome={() => navigate({ kind: 'home' })}
          onSave={(w) => queue.saveItems(w)}
          onSaveFields={(fields) => queue.saveFields(workspace.id, fields)}
          onDelete={() => deleteWorkspace(workspace)}
          onLaunch={() => launch(workspace.id)}
          onUpdateFromScreen={() => updateFromScreen(workspace.id)}
          setSaveShortcut={setSaveShortcut}
        />
      );
    }
  }

  // The dialogs share one layer, so the later in the page is drawn on top, and the focus
  // trap of the one on top holds the keys. The one opened last goes on top: a capture from
  // the tray that arrives while a question is open covers the question until it is done.
  const shown: { opened: number; node: ReactNode }[] = [];
  if (captureResult) {
    shown.push({
      opened: captureOpened,
      node: (
        <CaptureDialog
          key={`capture-${captureCount}`}
          result={captureResult}
          workspaceNames={workspaces.map((w) => w.name)}
          onRestartAsAdmin={appInfo && !appInfo.admin ? restartAsAdmin : undefined}
          onCancel={() => setCaptureResult(null)}
          onSave={saveCaptured}
        />
      ),
    });
  }
  if (confirmRequest) {
    shown.push({
      opened: confirmRequest.opened,
      node: (
        <ConfirmDialog
          key="confirm"
          title={confirmRequest.title}
          body={confirmRequest.body}
          confirmLabel={confirmRequest.confirmLabel}
          danger={confirmRequest.danger}
          onAnswer={(answer) => {
            setConfirmRequest(null);
            confirmRequest.resolve(answer);
          }}
        />
      ),
    });
  }
  const dialogs = shown.sort((a, b) => a.opened - b.opened).map((d) => d.node);

  return (
    <ServicesContext.Provider value={services}>
      <ToastContext.Provider value={push}>
        <div className="app">
          <Sidebar
            view={view}
            appInfo={appInfo}
            capturing={capturing}
            onNavigate={navigate}
            onCapture={() => void startCapture()}
          />
          <main className="content">{content}</main>
          <div className="visually-hidden" role="status" aria-live="polite">
            {announcement}
          </div>
        </div>
        {dialogs}
        <ToastStack toasts={toasts} onDismiss={dismiss} />
        {connected ? null : <NotConnected state={connection} onRetry={() => client.reconnect()} onClose={closeWindow} />}
      </ToastContext.Provider>
    </ServicesContext.Provider>
  );
}
