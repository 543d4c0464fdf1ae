// The toast that a launch from a workspace card ends with. Monitor notes stay out of it:
// they are advice for the workspace view's banner, not problems of this launch.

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

function count(n: number, noun: string): string {
  return `${n} ${noun}${n === 1 ? '' : 's'}`;
}

export function launchToast(name: string, summary: LaunchSummaryLike): LaunchToast {
  const problems = [...summary.failed, ...summary.skipped];
  if (problems.length > 0) {
    return { kind: 'error', text: `${name}: ${count(problems.length, 'problem')}. ${problems[0]}` };
  }
  if (summary.placed === 0 && summary.launched === 0) {
    return { kind: 'success', text: `Nothing to launch in ${name}` };
  }
  return {
    kind: 'success',
    text: `Launched ${name}: ${summary.placed} placed, ${summary.launched} launched`,
  };
}
