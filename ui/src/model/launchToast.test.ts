import { describe, expect, it } from 'vitest';
import { launchToast } from './launchToast';

describe('launchToast', () => {
  const none = { placed: 0, launched: 0, skipped: [], failed: [] };
  const cases = [
    {
      name: 'one failure',
      summary: { ...none, placed: 2, failed: ['notepad.exe: The system cannot find the file'] },
      kind: 'error',
      text: 'Dev: 1 problem. notepad.exe: The system cannot find the file',
    },
    {
      name: 'failures come before skips',
      summary: { ...none, skipped: ['s1'], failed: ['f1', 'f2'] },
      kind: 'error',
      text: 'Dev: 3 problems. f1',
    },
    { name: 'only skips', summary: { ...none, skipped: ['s1'] }, kind: 'error', text: 'Dev: 1 problem. s1' },
    { name: 'nothing done', summary: none, kind: 'success', text: 'Nothing to launch in Dev' },
    {
      name: 'counts',
      summary: { ...none, placed: 3, launched: 1 },
      kind: 'success',
      text: 'Launched Dev: 3 placed, 1 launched',
    },
    {
      name: 'monitor notes are left out',
      summary: { ...none, placed: 1, monitorNotes: ['Monitor "Left" is missing'] },
      kind: 'success',
      text: 'Launched Dev: 1 placed, 0 launched',
    },
  ];
  for (const c of cases) {
    it(c.name, () => expect(launchToast('Dev', c.summary)).toEqual({ kind: c.kind, text: c.text }));
  }
});
