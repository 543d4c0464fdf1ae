// npm test: build the page, run the unit and component tests, then the end-to-end tests of
// the built page served by the fake host in Debian's Chromium. With CORVELLA_TALLY set, one
// line "<suite> <passed> <failed>" per suite is appended to that file. Exits non-zero when
// anything fails, also when a suite could not run at all.
import { spawnSync } from 'node:child_process';
import { appendFileSync, mkdtempSync, readFileSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const ui = new URL('..', import.meta.url).pathname;
const tally = process.env.CORVELLA_TALLY;
const work = mkdtempSync(join(tmpdir(), 'corvella-page-'));
let failed = false;

function run(cmd, args) {
  const r = spawnSync(cmd, args, { cwd: ui, stdio: 'inherit', env: process.env });
  return r.status === 0;
}
function record(name, passed, failures) {
  console.log(`${name}: ${passed} passed, ${failures} failed`);
  if (tally) appendFileSync(tally, `${name} ${passed} ${failures}\n`);
}
function vitest(name, extra) {
  const out = join(work, `${name}.json`);
  const ok = run('npx', ['vitest', 'run', ...extra, '--reporter=default', '--reporter=json', `--outputFile.json=${out}`]);
  let passed = 0;
  let failures = 0;
  if (existsSync(out)) {
    const report = JSON.parse(readFileSync(out, 'utf8'));
    passed = report.numPassedTests ?? 0;
    failures = (report.numFailedTests ?? 0) + (report.numFailedTestSuites ?? 0 ? 0 : 0);
    // A file that fails to load has no tests; count it so the failure is not silent.
    const brokenFiles = (report.testResults ?? []).filter((f) => f.status === 'failed' && f.assertionResults?.length === 0).length;
    failures += brokenFiles;
  }
  if (!ok && failures === 0) failures = 1;
  record(name, passed, failures);
  if (!ok || failures > 0) failed = true;
}

// Lint: one count per file, failed when it has an error (warnings are shown, not counted).
{
  const out = join(work, 'lint.json');
  run('npx', ['eslint', '.', '--format', 'json', '--output-file', out]);
  let files;
  try {
    files = JSON.parse(readFileSync(out, 'utf8'));
  } catch {
    files = [{ errorCount: 1, filePath: 'eslint did not run', messages: [] }];
  }
  const bad = files.filter((f) => f.errorCount > 0);
  for (const f of files) {
    for (const m of f.messages) console.log(`${f.filePath}:${m.line}:${m.column} ${m.severity === 2 ? 'error' : 'warning'} ${m.message} (${m.ruleId})`);
  }
  record('page-lint', files.length - bad.length, bad.length);
  if (bad.length > 0) failed = true;
}

// The build checks the page's own types; this checks the tests, fake host and tools too.
const typed = run('npx', ['tsc', '-p', 'tsconfig.json', '--noEmit']);
record('page-typecheck', typed ? 1 : 0, typed ? 0 : 1);
if (!typed) failed = true;

const built = run('npm', ['run', '--silent', 'build']);
record('page-build', built ? 1 : 0, built ? 0 : 1);
if (!built) failed = true;
vitest('page-unit', []);
if (built) vitest('page-e2e', ['-c', 'vitest.e2e.config.ts']);
else record('page-e2e', 0, 1);
process.exit(failed ? 1 : 0);
