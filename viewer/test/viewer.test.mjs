// The viewer page in a real headless Chromium: on a small fixture that has a
// frame in each kind of placement, and on CTC-01 as `qeltviz view` writes it.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { pageParts, composePage } from '../build.mjs';
import { launch, openPage } from './browser.mjs';
import { decodePng } from './png.mjs';
import { cellAround, area, insideQuad } from './cells.mjs';
import { fixtureGlb, PART_COLOUR, SAVED_VIEW, FIXTURE_FRAMES, FIXTURE_HIDDEN_PID } from './fixture.mjs';

const SLACK_PX = 1.5;

function hue([r, g, b]) {
  const max = Math.max(r, g, b), min = Math.min(r, g, b);
  if (max === min) return { hue: 0, saturation: 0 };
  const c = max - min;
  let h = max === r ? ((g - b) / c) % 6 : max === g ? (b - r) / c + 2 : (r - g) / c + 4;
  return { hue: (h * 60 + 360) % 360, saturation: c / max };
}

// Share of the pixels in the middle fifth of the drawing area that have the
// part's hue.
async function partColourShare(page, colour) {
  const canvas = await page.evaluate(() => window.qeltViewer.canvasBox());
  const png = decodePng(await page.screenshot());
  const want = hue(colour);
  let matching = 0, total = 0;
  for (let y = Math.round(canvas.top + canvas.height * 0.4); y < canvas.top + canvas.height * 0.6; y += 2) {
    for (let x = Math.round(canvas.left + canvas.width * 0.4); x < canvas.left + canvas.width * 0.6; x += 2) {
      const got = hue(png.pixel(x, y));
      const difference = Math.abs(((got.hue - want.hue + 540) % 360) - 180);
      if (got.saturation > 0.12 && difference < 20) ++matching;
      ++total;
    }
  }
  return matching / total;
}

// Every text that sits in a closed cell of its body's lines, grouped by body,
// with the cell and the label's box projected to the screen.
async function framedLabels(page) {
  const bodies = await page.evaluate(() => window.qeltViewer.pmi());
  const frames = [];
  for (const body of bodies.filter((b) => b.visible)) {
    const cells = [];
    for (const text of body.texts) {
      const cell = cellAround(text, body.segments);
      if (!cell) continue;
      const [quad, corners] = await page.evaluate(([c, k]) => [window.qeltViewer.project(c), window.qeltViewer.project(k)],
        [cell, text.corners]);
      cells.push({ text, quad, corners });
    }
    if (cells.length >= 2 && cells.length === body.texts.length) frames.push({ pid: body.pid, cells });
  }
  return frames;
}

// Checks that each label of each frame lies inside its cell on the screen,
// where the cell is not seen edge-on; returns the frames it could check.
function assertLabelsInCells(frames, where) {
  const checked = new Set();
  for (const frame of frames) {
    for (const { text, quad, corners } of frame.cells) {
      const xs = corners.map((c) => c[0]), ys = corners.map((c) => c[1]);
      // The box the browser laid out agrees with the projected corners.
      const box = text.box;
      assert.ok(Math.abs(Math.min(...xs) - box.left) < 2 && Math.abs(Math.max(...xs) - box.right) < 2 &&
        Math.abs(Math.min(...ys) - box.top) < 2 && Math.abs(Math.max(...ys) - box.bottom) < 2,
      `${where}: "${text.text}" of ${frame.pid} is drawn at ${JSON.stringify(box)}, placed at ${JSON.stringify(corners)}`);
      if (Math.abs(area(quad)) < 50) continue;
      for (const corner of corners) {
        assert.ok(insideQuad(corner, quad, SLACK_PX),
          `${where}: "${text.text}" of ${frame.pid} reaches ${corner} outside its cell ${JSON.stringify(quad)}`);
      }
      checked.add(frame.pid);
    }
  }
  return checked;
}

function assertDirection(got, want, what) {
  const length = Math.hypot(...want);
  const difference = Math.hypot(...got.map((g, i) => g - want[i] / length));
  assert.ok(difference < 0.01, `${what}: camera looks along ${got}, expected ${want}`);
}

function assertClean(problems) {
  assert.deepEqual(problems, [], 'the page reported errors or fetched something');
}

let browser = null;
let workDir = null;

before(async () => {
  browser = await launch();
  workDir = mkdtempSync(path.join(tmpdir(), 'qelt-viewer-'));
});

after(async () => {
  await browser?.close();
  if (workDir) rmSync(workDir, { recursive: true, force: true });
});

describe('viewer page on a fixture of frames in three placements', () => {
  let page, problems;
  before(async () => {
    const file = path.join(workDir, 'fixture.html');
    writeFileSync(file, composePage(await pageParts(), fixtureGlb()));
    ({ page, problems } = await openPage(browser, file));
  });

  it('loads from file:// without an error and without fetching anything', async () => {
    assert.equal(await page.evaluate(() => window.qeltViewer.error), null);
    assertClean(problems);
    assert.deepEqual(await page.evaluate(() => window.qeltViewer.views().map((v) => v.name)), [SAVED_VIEW.name]);
  });

  it('shows the part in its colour in the middle of the drawing area', async () => {
    const share = await partColourShare(page, PART_COLOUR);
    assert.ok(share > 0.5, `only ${(share * 100).toFixed(0)}% of the middle has the part's hue`);
  });

  it('puts every cell label inside its cell, in the fitted and in the saved view', async () => {
    const fitted = assertLabelsInCells(await framedLabels(page), 'fitted view');
    await page.click(`#views button[data-view="${SAVED_VIEW.name}"]`);
    const saved = assertLabelsInCells(await framedLabels(page), 'saved view');
    const frames = await framedLabels(page);
    assert.deepEqual(frames.map((f) => [f.pid, f.cells.length]).sort(),
      FIXTURE_FRAMES.map((f) => [f.pid, f.cells]).sort(), 'frames found by their cells');
    assert.deepEqual([...new Set([...fitted, ...saved])].sort(), FIXTURE_FRAMES.map((f) => f.pid).sort());
    await page.click('#views button[data-view="fit"]');
  });

  it('moves the camera to the saved view when its button is clicked', async () => {
    await page.click(`#views button[data-view="${SAVED_VIEW.name}"]`);
    assertDirection(await page.evaluate(() => window.qeltViewer.cameraDirection()), SAVED_VIEW.direction, 'after the click');
    await page.click('#views button[data-view="fit"]');
    const fitted = await page.evaluate(() => window.qeltViewer.cameraDirection());
    assert.ok(Math.abs(fitted[1] + 1) > 0.1, 'fitting looks from another side');
  });

  it('starts hidden nodes hidden and shows and hides a PMI group from its box', async () => {
    const shownPids = async () => (await page.evaluate(() => window.qeltViewer.pmi()))
      .filter((b) => b.visible && b.texts.every((t) => t.shown)).map((b) => b.pid).sort();
    const everyPid = [...FIXTURE_FRAMES.map((f) => f.pid), 'NOTE-1'].sort();
    assert.deepEqual(await shownPids(), everyPid, `${FIXTURE_HIDDEN_PID} starts hidden`);
    const groups = await page.evaluate(() => window.qeltViewer.groups());
    assert.deepEqual(groups.map((g) => [g.name, g.depth, g.count]), [['PMI', 0, 5], ['GeomTols', 1, 4], ['Notes', 1, 1]]);
    const tolerances = groups.find((g) => g.name === 'GeomTols');
    await page.uncheck(`input[data-group="${tolerances.id}"]`);
    assert.deepEqual(await shownPids(), ['NOTE-1']);
    const hiddenLabels = await page.evaluate(() => [...document.querySelectorAll('.qelt-label')]
      .filter((l) => l.getBoundingClientRect().width > 0).map((l) => l.textContent));
    assert.deepEqual(hiddenLabels, ['ALL EDGES 0.5 x 45\u00b0']);
    await page.check(`input[data-group="${tolerances.id}"]`);
    assert.deepEqual(await shownPids(), everyPid);
  });

  it('orbits, pans and zooms with the mouse', async () => {
    await page.click('#views button[data-view="fit"]');
    const canvas = await page.evaluate(() => window.qeltViewer.canvasBox());
    const middle = [canvas.left + canvas.width / 2, canvas.top + canvas.height / 2];
    const state = () => page.evaluate(() => ({ ...window.qeltViewer.cameraState(), direction: window.qeltViewer.cameraDirection() }));
    const drag = async (button) => {
      await page.mouse.move(...middle);
      await page.mouse.down({ button });
      await page.mouse.move(middle[0] + 120, middle[1] + 40, { steps: 5 });
      await page.mouse.up({ button });
    };
    const start = await state();
    await drag('left');
    const orbited = await state();
    assert.ok(Math.hypot(...orbited.direction.map((v, i) => v - start.direction[i])) > 0.1, 'left drag turns the camera');
    await drag('right');
    const panned = await state();
    assert.ok(Math.hypot(...panned.target.map((v, i) => v - orbited.target[i])) > 0, 'right drag moves the target');
    assertDirection(panned.direction, orbited.direction, 'panning keeps the direction');
    await page.mouse.move(...middle);
    await page.mouse.wheel(0, -300);
    await page.waitForFunction((z) => window.qeltViewer.cameraState().zoom > z, panned.zoom);
  });
});

// CTC-01 through the STEP reader and the glTF writer, as a user gets it.
const qeltviz = process.env.QELTVIZ;
const ctc01 = process.env.QELT_CTC01;
const ctcSkip = !qeltviz || !existsSync(qeltviz) ? 'qeltviz is not built (QELTVIZ names it)'
  : process.env.QELT_STEP_READER !== 'ON' ? 'qeltviz is built without the STEP reader'
    : !ctc01 || !existsSync(ctc01) ? 'CTC-01 is not found (QELT_CTC01 names it)' : false;

// The part's colour in sRGB, and its one saved view "MBD_0" looking along
// (-0.588, 0.566, -0.577) in the model's Z-up axes, Y-up in the page.
const CTC01_COLOUR = [192, 169, 249];
const CTC01_VIEW = { name: 'MBD_0', direction: [-0.588, -0.577, -0.566] };
const CTC01_CELLS = [5, 5, 5, 3, 3, 2];

describe('viewer page of CTC-01', { skip: ctcSkip }, () => {
  let page, problems;
  before(async () => {
    const file = path.join(workDir, 'ctc01.html');
    execFileSync(qeltviz, ['view', ctc01, file], { stdio: ['ignore', 'ignore', 'inherit'] });
    ({ page, problems } = await openPage(browser, file));
  });

  it('loads without an error', async () => {
    assert.equal(await page.evaluate(() => window.qeltViewer.error), null);
    assertClean(problems);
  });

  it('shows the part in its colour in the middle', async () => {
    await page.click('#views button[data-view="fit"]');
    const share = await partColourShare(page, CTC01_COLOUR);
    assert.ok(share > 0.25, `only ${(share * 100).toFixed(0)}% of the middle has the part's hue`);
  });

  // Until the STEP reader reads PMI and views, these two report themselves
  // skipped rather than failing on a page that has none.
  const hasPmi = () => page.evaluate(() => window.qeltViewer.pmi().length > 0);
  const hasView = () => page.evaluate((name) => window.qeltViewer.views().some((v) => v.name === name), CTC01_VIEW.name);

  it('puts each cell label of the six frames inside its cell', async (t) => {
    if (!(await hasPmi())) return t.skip('the STEP reader gave no PMI for CTC-01');
    if (!(await hasView())) return t.skip(`the STEP reader gave no saved view ${CTC01_VIEW.name}`);
    await page.click('#views button[data-view="fit"]');
    const frames = await framedLabels(page);
    assert.deepEqual(frames.map((f) => f.cells.length).sort(), [...CTC01_CELLS].sort(), 'frames found by their cells');
    const fitted = assertLabelsInCells(frames, 'fitted view');
    await page.click(`#views button[data-view="${CTC01_VIEW.name}"]`);
    const saved = assertLabelsInCells(await framedLabels(page), 'saved view');
    assert.equal(new Set([...fitted, ...saved]).size, CTC01_CELLS.length, 'every frame was seen face on');
  });

  it('moves the camera to the saved view when its button is clicked', async (t) => {
    if (!(await hasView())) return t.skip(`the STEP reader gave no saved view ${CTC01_VIEW.name}`);
    await page.click('#views button[data-view="fit"]');
    await page.click(`#views button[data-view="${CTC01_VIEW.name}"]`);
    assertDirection(await page.evaluate(() => window.qeltViewer.cameraDirection()), CTC01_VIEW.direction, 'after the click');
    if (process.env.QELT_VIEWER_SCREENSHOT) await page.screenshot({ path: process.env.QELT_VIEWER_SCREENSHOT });
  });
});
