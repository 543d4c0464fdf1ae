// npm test: the end-to-end suite against the real program under Wine. With CORVELLA_TALLY
// set, appends "e2e <passed> <failed>" to that file. Exits non-zero on any failure, also
// when the suite could not run.
import { spawnSync } from 'node:child_process';
import { appendFileSync, existsSync, mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const here = new URL('.', import.meta.url).pathname;
const out = join(mkdtempSync(join(tmpdir(), 'corvella-e2e-')), 'report.json');
const r = spawnSync('npx', ['vitest', 'run', '--reporter=default', '--reporter=json', `--outputFile.json=${out}`], {
  cwd: here,
  stdio: 'inherit',
});
let passed = 0;
let failed = 0;
if (existsSync(out)) {
  const report = JSON.parse(readFileSync(out, 'utf8'));
  passed = report.numPassedTests ?? 0;
  failed = report.numFailedTests ?? 0;
  failed += (report.testResults ?? []).filter((f) => f.status === 'failed' && !f.assertionResults?.length).length;
}
if (r.status !== 0 && failed === 0) failed = 1;
console.log(`e2e: ${passed} passed, ${failed} failed`);
if (process.env.CORVELLA_TALLY) appendFileSync(process.env.CORVELLA_TALLY, `e2e ${passed} ${failed}\n`);
process.exit(r.status === 0 && failed === 0 ? 0 : 1);
