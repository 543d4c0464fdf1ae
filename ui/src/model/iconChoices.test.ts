import { describe, expect, it } from 'vitest';
import {
  ICON_CHOICES,
  PICKER_OPTIONS,
  currentPickerIndex,
  iconChoice,
  pickerMove,
} from './iconChoices';

describe('icon choices', () => {
  it('has 40 distinct keys, with "Layout preview" first in the picker', () => {
    expect(new Set(ICON_CHOICES.map((c) => c.key)).size).toBe(40);
    expect(PICKER_OPTIONS).toHaveLength(41);
    expect(PICKER_OPTIONS[0]).toEqual({ key: null, label: 'Layout preview' });
  });

  it('labels differ from keys where the table says so', () => {
    expect(iconChoice('flask')?.label).toBe('Lab');
    expect(iconChoice('briefcase')?.label).toBe('Work');
    expect(iconChoice('moon')?.label).toBe('Night');
  });

  const current = [
    { name: 'no icon', icon: null, index: 0 },
    { name: 'unknown key', icon: 'unicorn', index: 0 },
    { name: 'key lookup is exact', icon: 'Code', index: 0 },
    { name: 'first choice', icon: 'code', index: 1 },
    { name: 'last choice', icon: 'moon', index: 40 },
  ];
  for (const c of current) {
    it(`current option: ${c.name}`, () => expect(currentPickerIndex(c.icon)).toBe(c.index));
  }
});

describe('pickerMove', () => {
  const cases = [
    { name: 'right moves one', from: 3, key: 'ArrowRight', to: 4 },
    { name: 'left moves one', from: 3, key: 'ArrowLeft', to: 2 },
    { name: 'down moves a row', from: 3, key: 'ArrowDown', to: 10 },
    { name: 'up moves a row', from: 10, key: 'ArrowUp', to: 3 },
    { name: 'left on the first stays', from: 0, key: 'ArrowLeft', to: 0 },
    { name: 'right on the last stays (no wrap)', from: 40, key: 'ArrowRight', to: 40 },
    { name: 'up in the first row goes to the first', from: 6, key: 'ArrowUp', to: 0 },
    { name: 'down from the 34th goes to the last', from: 33, key: 'ArrowDown', to: 40 },
    { name: 'down from the 35th goes to the last', from: 34, key: 'ArrowDown', to: 40 },
    { name: 'down from the 33rd still moves a row', from: 32, key: 'ArrowDown', to: 39 },
    { name: 'other keys do not move', from: 5, key: 'Home', to: null },
  ];
  for (const c of cases) {
    it(c.name, () => expect(pickerMove(c.from, c.key)).toBe(c.to));
  }
});
