// How visible a focus indicator is, measured on the screen: the same box is taken with the
// control focused and not focused, and the pixels the focus changed are compared.
import type { Locator, Page } from 'playwright-core';

export interface Box {
  x: number;
  y: number;
  width: number;
  height: number;
}

/** The control's box, widened by the room an outline may take around it. */
export async function around(control: Locator, margin = 4): Promise<Box> {
  const b = await control.boundingBox();
  if (!b) throw new Error('the control is not drawn');
  return { x: Math.floor(b.x - margin), y: Math.floor(b.y - margin), width: Math.ceil(b.width + 2 * margin), height: Math.ceil(b.height + 2 * margin) };
}

/**
 * The number of pixels of `clip` whose colour differs between the two pictures by a
 * contrast ratio of at least `ratio` (the pictures decoded by the page itself).
 */
export async function pixelsChanged(page: Page, before: Buffer, after: Buffer, ratio = 3): Promise<number> {
  return page.evaluate(
    async ({ a, b, ratio }) => {
      const decode = async (data: string) => {
        const img = new Image();
        img.src = `data:image/png;base64,${data}`;
        await img.decode();
        const canvas = document.createElement('canvas');
        canvas.width = img.width;
        canvas.height = img.height;
        const ctx = canvas.getContext('2d')!;
        ctx.drawImage(img, 0, 0);
        return ctx.getImageData(0, 0, img.width, img.height).data;
      };
      const [p, q] = await Promise.all([decode(a), decode(b)]);
      const channel = (v: number) => {
        const c = v / 255;
        return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
      };
      const luminance = (d: Uint8ClampedArray, i: number) =>
        0.2126 * channel(d[i]) + 0.7152 * channel(d[i + 1]) + 0.0722 * channel(d[i + 2]);
      let count = 0;
      for (let i = 0; i < Math.min(p.length, q.length); i += 4) {
        const l1 = luminance(p, i);
        const l2 = luminance(q, i);
        if ((Math.max(l1, l2) + 0.05) / (Math.min(l1, l2) + 0.05) >= ratio) count++;
      }
      return count;
    },
    { a: before.toString('base64'), b: after.toString('base64'), ratio },
  );
}

/**
 * How many pixels around `control` the focus changes by at least 3:1: `focus` and `blur`
 * put the focus on it and take it away (by keys, so that the browser shows its focus).
 */
export async function focusPixels(page: Page, control: Locator, focus: () => Promise<void>, blur: () => Promise<void>): Promise<{ changed: number; perimeter: number }> {
  await page.mouse.move(0, 0);
  await blur();
  const clip = await around(control);
  const unfocused = await page.screenshot({ clip, animations: 'disabled' });
  await focus();
  const focused = await page.screenshot({ clip, animations: 'disabled' });
  const box = (await control.boundingBox())!;
  return { changed: await pixelsChanged(page, unfocused, focused), perimeter: Math.round(2 * (box.width + box.height)) };
}
