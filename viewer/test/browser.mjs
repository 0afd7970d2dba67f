// Starting Debian's (or the user's) Chromium headless through playwright-core,
// and opening a page from a file.
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { pathToFileURL } from 'node:url';

// QELT_CHROMIUM names the browser; otherwise the first chromium on PATH.
export function findChromium() {
  const named = process.env.QELT_CHROMIUM;
  if (named) return existsSync(named) ? named : null;
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      const found = execFileSync('sh', ['-c', 'command -v "$0"', name], { encoding: 'utf8' }).trim();
      if (found) return found;
    } catch {
      // not on PATH under this name
    }
  }
  return null;
}

export async function launch() {
  const { chromium } = await import('playwright-core');
  const executablePath = findChromium();
  if (!executablePath) throw new Error('no chromium found (PATH or QELT_CHROMIUM)');
  return chromium.launch({
    executablePath,
    headless: true,
    // Chromium's sandbox cannot start as root; every other user keeps it.
    chromiumSandbox: process.getuid?.() !== 0,
    args: [
      '--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
    ],
  });
}

// Opens a page (1200 x 800 unless told) from a file or a URL and records
// every console error, page error and request that leaves the page's own
// address, except those `expected` (a function of the text) lets through.
// Waits until the page is ready or failed, or, with `until`, for that
// selector to show.
export async function openPage(browser, file, viewport = { width: 1200, height: 800 },
  { expected = () => false, until = null } = {}) {
  const page = await browser.newPage({ viewport });
  const url = /^[a-z]+:/.test(file) ? file : pathToFileURL(file).href;
  const problems = [];
  const note = (line) => { if (!expected(line)) problems.push(line); };
  page.on('console', (m) => { if (m.type() === 'error') note(`console: ${m.text()}`); });
  page.on('pageerror', (e) => note(`page error: ${e.message}`));
  page.on('request', (r) => {
    if (r.url() !== url && !r.url().startsWith('data:') && !r.url().startsWith('blob:')) note(`request: ${r.url()}`);
  });
  await page.goto(url);
  if (until) await page.waitForSelector(until, { state: 'visible', timeout: 60000 });
  else await waitReady(page);
  return { page, problems };
}

export async function waitReady(page) {
  await page.waitForFunction(() => window.qeltViewer && (window.qeltViewer.ready || window.qeltViewer.error), null, { timeout: 60000 });
}
