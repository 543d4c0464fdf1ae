// The accessibility rule set (axe-core, from the page's dev dependencies) injected into a
// page by Playwright and run on what the page shows now.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import type { AxeResults, NodeResult, Result } from 'axe-core';
import type { Page } from 'playwright-core';

const source = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

type AxeWindow = { axe?: typeof import('axe-core') };

/** Runs every rule axe enables by default on the whole document; answers the violations. */
export async function axeViolations(page: Page): Promise<Result[]> {
  // Evaluated by the browser's debugger protocol, so the page's content-security policy
  // (scripts from the page's own origin only) does not stand in the way.
  if (!(await page.evaluate(() => 'axe' in window))) await page.evaluate(source);
  const results = await page.evaluate(
    () => (window as unknown as AxeWindow).axe!.run(document, { resultTypes: ['violations'] }) as Promise<AxeResults>,
  );
  return results.violations;
}

export interface ContrastException {
  /** The element whose text is allowed to fall short, as a selector. */
  selector: string;
  /** Which of the page's own colour tokens make it fall short. */
  why: string;
}

/**
 * Splits the violations into those the list excuses and the rest. Only `color-contrast`
 * can be excused, and only on an element that matches one of the listed selectors; every
 * other rule, and text anywhere else, is a failure.
 */
export async function judge(
  page: Page,
  violations: Result[],
  exceptions: readonly ContrastException[],
): Promise<{ failures: string[]; used: Set<string> }> {
  const failures: string[] = [];
  const used = new Set<string>();
  for (const v of violations) {
    for (const node of v.nodes) {
      const excused = v.id === 'color-contrast' ? await matchingException(page, node, exceptions) : null;
      if (excused) used.add(excused);
      else failures.push(`${v.id}: ${node.target.join(' ')} — ${node.failureSummary?.split('\n').slice(1).join(' ').trim() ?? v.help}`);
    }
  }
  return { failures, used };
}

async function matchingException(page: Page, node: NodeResult, exceptions: readonly ContrastException[]): Promise<string | null> {
  const target = node.target[node.target.length - 1];
  if (typeof target !== 'string') return null;
  const selectors = exceptions.map((e) => e.selector);
  return page.evaluate(
    ({ target, selectors }) => {
      const el = document.querySelector(target);
      return el ? (selectors.find((s) => el.matches(s)) ?? null) : null;
    },
    { target, selectors },
  );
}
