// Runs the browser tests, or exits with 77 (skipped) and says why when
// playwright-core or a chromium is missing.
import { spawnSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import path from 'node:path';
import { findChromium } from './browser.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));

function skip(reason) {
  console.log(`skipped: ${reason}`);
  process.exit(77);
}

try {
  await import('playwright-core');
  await import('esbuild');
} catch {
  skip('the npm packages of viewer/ are not installed (npm ci --prefix viewer)');
}
if (!findChromium()) skip('no chromium on PATH (Debian package chromium) and QELT_CHROMIUM not set');

const result = spawnSync(process.execPath, ['--test', '--test-reporter=tap', path.join(here, 'viewer.test.mjs')],
  { stdio: 'inherit' });
process.exit(result.status ?? 1);
