// npm test: the end-to-end suite against the real program under Wine. With CORVELLA_TALLY
// set, appends "e2e <passed> <failed>" to that file. Exits non-zero on any failure, also
// when the suite could not run.
import { spawn } from 'node:child_process';
import { appendFileSync, existsSync, mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const here = new URL('.', import.meta.url).pathname;
const out = join(mkdtempSync(join(tmpdir(), 'corvella-e2e-')), 'report.json');
// A hung Wine or browser must fail the suite, never hold up the whole test run: after
// CORVELLA_E2E_LIMIT_S seconds (default 15 minutes; the suite takes about two) the run's
// process group is asked to end (the harness then stops its Wine and Xvfb), then killed.
const limitS = Number(process.env.CORVELLA_E2E_LIMIT_S ?? 900);
const child = spawn('npx', ['vitest', 'run', '--reporter=default', '--reporter=json', `--outputFile.json=${out}`], {
  cwd: here,
  stdio: 'inherit',
  detached: true,
});
let overran = false;
const timer = setTimeout(() => {
  overran = true;
  console.error(`e2e: still running after ${limitS} s; ending it`);
  process.kill(-child.pid, 'SIGTERM');
  setTimeout(() => process.kill(-child.pid, 'SIGKILL'), 10000).unref();
}, limitS * 1000);
const status = await new Promise((resolve) => child.on('exit', (code) => resolve(code ?? 1)));
clearTimeout(timer);

let passed = 0;
let failed = 0;
if (existsSync(out)) {
  const report = JSON.parse(readFileSync(out, 'utf8'));
  passed = report.numPassedTests ?? 0;
  failed = report.numFailedTests ?? 0;
  failed += (report.testResults ?? []).filter((f) => f.status === 'failed' && !f.assertionResults?.length).length;
}
if ((status !== 0 || overran) && failed === 0) failed = 1;
console.log(`e2e: ${passed} passed, ${failed} failed`);
if (process.env.CORVELLA_TALLY) appendFileSync(process.env.CORVELLA_TALLY, `e2e ${passed} ${failed}\n`);
process.exit(status === 0 && !overran && failed === 0 ? 0 : 1);
