// The launch from a workspace card and the toast it ends with. Monitor notes stay out of
// the toast: they are advice for the workspace view's banner, not problems of this launch.
import type { GuardedCall } from './captureFlow.ts';
import type { CommandClient } from './commandClient.ts';
import { countText } from './labels.ts';
import type { Workspace } from './records.ts';

export interface LaunchSummaryLike {
  placed: number;
  launched: number;
  skipped: readonly string[];
  failed: readonly string[];
}

export interface LaunchToast {
  kind: 'success' | 'error';
  text: string;
}

export function launchToast(name: string, summary: LaunchSummaryLike): LaunchToast {
  const problems = [...summary.failed, ...summary.skipped];
  if (problems.length > 0) {
    return { kind: 'error', text: `${name}: ${countText(problems.length, 'problem')}. ${problems[0]}` };
  }
  if (summary.placed === 0 && summary.launched === 0) {
    return { kind: 'success', text: `Nothing to launch in ${name}` };
  }
  return {
    kind: 'success',
    text: `Launched ${name}: ${summary.placed} placed, ${summary.launched} launched`,
  };
}

export interface LaunchFromHomeDeps {
  client: Pick<CommandClient, 'launch'>;
  guardedCall: GuardedCall;
  workspaces(): readonly Workspace[];
  toast(kind: 'success' | 'error', text: string): void;
}

/** Launches a workspace from its card; a failed call has shown its own error toast. */
export async function launchFromHome(deps: LaunchFromHomeDeps, id: string): Promise<void> {
  const workspace = deps.workspaces().find((w) => w.id === id);
  if (!workspace) return;
  const summary = await deps.guardedCall(() => deps.client.launch(id));
  if (!summary) return;
  const t = launchToast(workspace.name, summary);
  deps.toast(t.kind, t.text);
}
