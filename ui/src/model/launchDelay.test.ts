import { describe, expect, it } from 'vitest';
import { parseDelay } from './launchDelay';

describe('parseDelay', () => {
  const cases = [
    { name: 'whole seconds', text: '5', delay: 5 },
    { name: 'above the limit', text: '45', delay: 30 },
    { name: 'half rounds up', text: '2.5', delay: 3 },
    { name: 'below a half rounds down', text: '2.4', delay: 2 },
    { name: 'negative is held at 0', text: '-3', delay: 0 },
    { name: 'empty is 0', text: '', delay: 0 },
    { name: 'spaces only is 0', text: '  ', delay: 0 },
    { name: 'trailing point is the number', text: '2.', delay: 2 },
    { name: 'not a number keeps the stored value', text: 'abc', delay: null },
    { name: 'infinite keeps the stored value', text: 'Infinity', delay: null },
  ];
  for (const c of cases) it(c.name, () => expect(parseDelay(c.text)).toBe(c.delay));
});
