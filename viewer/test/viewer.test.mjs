// The viewer page in a real headless Chromium: on a small fixture that has a
// frame in each kind of placement, and on CTC-01 as `qeltviz view` writes it.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { pageParts, composePage } from '../build.mjs';
import { launch, openPage, waitReady } from './browser.mjs';
import { decodePng } from './png.mjs';
import { cellAround, area, insideQuad } from './cells.mjs';
import { bulkOf } from '../src/bulk.js';
import * as THREE from 'three';
import {
  fixtureGlb, largeSheetGlb, PART_COLOUR, SAVED_VIEW, CUT_VIEW, UNDER_PID, TOP_FACE_ENTITY, HOLE, FIXTURE_FRAMES, FIXTURE_HIDDEN_PID, CLOUD, cloudGlb,
} from './fixture.mjs';

const SLACK_PX = 1.5;
const NOTICES = ['Root/Geometry/Block: 2 triangles with non-finite coordinates skipped', '</script><b>not markup</b>'];
// A model file name that would change what the page does if it went into
// markup or into a URL as it is.
const HOSTILE_STEM = 'part "<img src=x onerror=window.qeltInjected=1>" #1?v=2%41';
// The request a file:// page makes for `file` and Chromium's lines when it
// refuses it.
function fetchRefused(file) {
  const names = (url) => { try { return decodeURIComponent(new URL(url).pathname) === file; } catch { return false; } };
  return (line) => {
    const request = /^request: (\S+)$/.exec(line), refused = /^console: Access to fetch at '([^']+)' from origin 'null'/.exec(line);
    return (request && names(request[1])) || (refused && names(refused[1])) || /^console: Failed to load resource/.test(line);
  };
}

// Serves `dir` over http on a free local port, recording the paths asked for.
async function serve(dir) {
  const requests = [];
  const server = createServer((request, response) => {
    const wanted = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    if (wanted === '/favicon.ico') {
      response.writeHead(204).end();
      return;
    }
    requests.push(wanted);
    const file = path.join(dir, wanted);
    if (!file.startsWith(dir + path.sep) || !existsSync(file) || !statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'content-type': file.endsWith('.html') ? 'text/html' : 'application/octet-stream' });
    response.end(readFileSync(file));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { url: `http://127.0.0.1:${server.address().port}`, requests, close: () => new Promise((r) => server.close(r)) };
}

// Opens a page whose model lies beside it, from disk: the page asks for the
// file, names it as text, refuses a file dropped on it that is not a .glb,
// and shows the .glb chosen; then served over http: it reads the file by its
// exact name.
async function assertModelBeside(dir, pageName, glbName, whenShown) {
  const { page, problems } = await openPage(browser, path.join(dir, pageName), { width: 1280, height: 800 },
    { expected: fetchRefused(path.join(dir, glbName)), until: '#pick' });
  try {
    assert.deepEqual(await page.$$eval('#pick .pick-name', (s) => s.map((e) => e.textContent)), [glbName, glbName]);
    assert.match(await page.textContent('#pick-reason'), /opened from disk/);
    assert.equal(await page.$$eval('#pick img, #pick script', (e) => e.length), 0, 'no markup from the file name');
    // A file dropped on the page that is not a .glb is refused with its name.
    const dropped = await page.evaluateHandle(() => {
      const transfer = new DataTransfer();
      transfer.items.add(new File(['not a model'], 'notes.txt', { type: 'text/plain' }));
      return transfer;
    });
    await page.dispatchEvent('#side', 'drop', { dataTransfer: dropped });
    await page.waitForFunction(() => document.getElementById('pick-problem').textContent !== '');
    assert.match(await page.textContent('#pick-problem'), /"notes\.txt" is not a \.glb file/);
    await page.setInputFiles('#pick-input', path.join(dir, glbName));
    await waitReady(page);
    assert.equal(await page.evaluate(() => window.qeltViewer.error), null);
    assert.equal(await page.isVisible('#pick'), false);
    await whenShown(page, 'from disk');
    assert.equal(await page.evaluate(() => window.qeltInjected), undefined);
    assertClean(problems);
  } finally {
    await page.close();
  }
  const server = await serve(dir);
  try {
    const served = await openPage(browser, `${server.url}/${encodeURIComponent(pageName)}`, { width: 1280, height: 800 },
      { expected: (line) => line.startsWith('request: ' + server.url) });
    try {
      assert.equal(await served.page.evaluate(() => window.qeltViewer.error), null);
      assert.equal(await served.page.isVisible('#pick'), false, 'a served page reads its model itself');
      assert.deepEqual(server.requests, ['/' + pageName, '/' + glbName]);
      await whenShown(served.page, 'served');
      assertClean(served.problems);
    } finally {
      await served.page.close();
    }
  } finally {
    await server.close();
  }
}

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
// with the cell and the text's glyph box projected to the screen.
async function framedLabels(page) {
  const bodies = await page.evaluate(() => window.qeltViewer.pmi());
  const frames = [];
  for (const body of bodies.filter((b) => b.visible)) {
    const cells = [];
    for (const text of body.texts) {
      const cell = cellAround(text, body.segments);
      if (!cell) continue;
      const [quad, corners] = await page.evaluate(([c, k]) => [window.qeltViewer.project(c), window.qeltViewer.project(k)],
        [cell, text.glyphs]);
      cells.push({ text, quad, corners });
    }
    if (cells.length >= 2 && cells.length === body.texts.length) frames.push({ pid: body.pid, cells });
  }
  return frames;
}

// Checks that the glyphs of each drawn label of each frame lie inside its
// cell on the screen, where the cell is not seen edge-on; returns the frames
// it could check.
function assertLabelsInCells(frames, where) {
  const checked = new Set();
  for (const frame of frames) {
    for (const { text, quad, corners } of frame.cells) {
      if (Math.abs(area(quad)) < 50 || !text.drawn.trim()) continue;
      for (const corner of corners) {
        assert.ok(insideQuad(corner, quad, SLACK_PX),
          `${where}: "${text.drawn}" of ${frame.pid} reaches ${corner} outside its cell ${JSON.stringify(quad)}`);
      }
      checked.add(frame.pid);
    }
  }
  return checked;
}

// Every drawn text as it lands on the screen: its glyph box's corners (lower
// left, lower right, upper right, upper left in reading order), the height
// of its em and whether it reads mirrored or upside down.
async function screenTexts(page) {
  return page.evaluate(() => {
    const v = window.qeltViewer;
    const out = [];
    for (const body of v.pmi()) {
      for (const t of body.texts) {
        if (!t.shown || !t.drawn.trim()) continue;
        const [ll, lr, ur, ul] = v.project(t.glyphs);
        const cap = Math.hypot(ul[0] - ll[0], ul[1] - ll[1]);
        let signed = 0;
        const quad = [ll, lr, ur, ul];
        for (let i = 0; i < 4; ++i) signed += quad[i][0] * quad[(i + 1) % 4][1] - quad[(i + 1) % 4][0] * quad[i][1];
        out.push({ pid: body.pid, drawn: t.drawn, quad, em: cap / 0.662, area: signed / 2, up: [ul[0] - ll[0], ul[1] - ll[1]] });
      }
    }
    return out;
  });
}

// Texts seen face on (not edge-on) are not mirrored: a reading quad turns
// counter-clockwise on a y-down screen. In a saved view, with its up vector,
// they are not upside down either.
function assertReadable(texts, where, { upright = true } = {}) {
  for (const t of texts) {
    if (Math.abs(t.area) < 20) continue;
    assert.ok(t.area < 0, `${where}: "${t.drawn}" of ${t.pid} reads mirrored`);
    if (upright) assert.ok(t.up[1] <= 0.25 * Math.hypot(...t.up), `${where}: "${t.drawn}" of ${t.pid} reads upside down`);
  }
}

// The dark pixels of a PNG inside a screen box.
function darkPixels(png, box) {
  let dark = 0;
  for (let y = Math.max(0, Math.floor(box.top)); y < Math.min(png.height, box.bottom); ++y) {
    for (let x = Math.max(0, Math.floor(box.left)); x < Math.min(png.width, box.right); ++x) {
      const [r, g, b] = png.pixel(x, y);
      if (r + g + b < 200) ++dark;
    }
  }
  return dark;
}

function boxOf(quad) {
  const xs = quad.map((p) => p[0]), ys = quad.map((p) => p[1]);
  return { left: Math.min(...xs), right: Math.max(...xs), top: Math.min(...ys), bottom: Math.max(...ys) };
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
  const shownPids = async () => (await page.evaluate(() => window.qeltViewer.pmi()))
    .filter((b) => b.visible && b.texts.every((t) => t.shown)).map((b) => b.pid).sort();
  before(async () => {
    const file = path.join(workDir, 'fixture.html');
    writeFileSync(file, composePage(await pageParts(), fixtureGlb(), { notices: NOTICES }));
    ({ page, problems } = await openPage(browser, file));
  });

  it('lists the reader\'s notices as text', async () => {
    assert.equal(await page.isVisible('#notice'), true);
    assert.deepEqual(await page.$$eval('#notice-list li', (items) => items.map((i) => i.textContent)), NOTICES);
    assert.equal(await page.$$eval('#notice b, #notice script', (e) => e.length), 0, 'no markup from a notice');
    await page.click('#notice-close');
    assert.equal(await page.isVisible('#notice'), false);
  });

  it('loads from file:// without an error and without fetching anything, in its active view', async () => {
    assert.equal(await page.evaluate(() => window.qeltViewer.error), null);
    assertClean(problems);
    assert.deepEqual(await page.evaluate(() => window.qeltViewer.views().map((v) => v.name)), [SAVED_VIEW.name, CUT_VIEW.name]);
    assert.equal(await page.evaluate(() => window.qeltViewer.activeView()), SAVED_VIEW.name);
    assert.ok(await page.evaluate(() => document.fonts.check('12px "QELT STIX"', '\u2316\u2300\u24c2')),
      'the embedded font draws the symbols');
  });

  it('shows the part in its colour in the middle of the drawing area', async () => {
    await page.click('#views button[data-view="fit"]');
    const share = await partColourShare(page, PART_COLOUR);
    assert.ok(share > 0.5, `only ${(share * 100).toFixed(0)}% of the middle has the part's hue`);
  });

  it('puts every cell label inside its cell, in the fitted and in the saved view', async () => {
    await page.click('#views button[data-view="fit"]');
    const fitted = assertLabelsInCells(await framedLabels(page), 'fitted view');
    await page.click(`#views button[data-view="${SAVED_VIEW.name}"]`);
    await page.evaluate(() => window.qeltViewer.settle());
    const saved = assertLabelsInCells(await framedLabels(page), 'saved view');
    const frames = await framedLabels(page);
    assert.deepEqual(frames.map((f) => [f.pid, f.cells.length]).sort(),
      FIXTURE_FRAMES.map((f) => [f.pid, f.cells]).sort(), 'frames found by their cells');
    assert.deepEqual([...new Set([...fitted, ...saved])].sort(), FIXTURE_FRAMES.map((f) => f.pid).sort());
  });

  it('moves the camera to the saved view with its up vector, and keeps texts readable from either side', async () => {
    await page.click('#views button[data-view="fit"]');
    await page.click(`#views button[data-view="${SAVED_VIEW.name}"]`);
    await page.waitForFunction(() => !window.qeltViewer.flying);
    const state = await page.evaluate(() => window.qeltViewer.cameraState());
    assertDirection(await page.evaluate(() => window.qeltViewer.cameraDirection()), SAVED_VIEW.direction, 'after the click');
    assertDirection(state.up, SAVED_VIEW.up, 'the camera\'s up');
    assertReadable(await screenTexts(page), 'saved view');
    const fromBelow = [-0.3, 1, 0.2];
    await page.evaluate((d) => window.qeltViewer.fitView(d), fromBelow);
    const below = await screenTexts(page);
    assert.ok(below.length > 0, 'texts are seen from below');
    assertReadable(below, 'from below, the frames\' planes facing away', { upright: false });
    const flipped = await page.evaluate(() => window.qeltViewer.pmi().flatMap((b) => b.texts).filter((t) => t.flipped).length);
    assert.ok(flipped > 0, 'texts facing away are turned');
  });

  it('hides a label whose anchor the part covers, and draws it when the part does not', async () => {
    const under = async () => (await page.evaluate((pid) => window.qeltViewer.pmi().find((b) => b.pid === pid), UNDER_PID)).texts[0];
    await page.evaluate((name) => window.qeltViewer.selectView(name), SAVED_VIEW.name);
    const fromAbove = await under();
    assert.equal(fromAbove.hiddenByPart, true, 'from above the block covers the underside note');
    assert.equal(fromAbove.shown, false);
    await page.evaluate(() => window.qeltViewer.fitView([0.2, 1, 0.3]));
    const fromBelow = await under();
    assert.equal(fromBelow.hiddenByPart, false, 'from below the note is in view');
    assert.equal(fromBelow.shown, true);
    const [quad] = await page.evaluate((g) => [window.qeltViewer.project(g)], fromBelow.glyphs);
    assert.ok(darkPixels(decodePng(await page.screenshot()), boxOf(quad)) > 20, 'its glyphs are on the screen');
  });

  it('shows only a saved view\'s annotations unless every one is asked for, and applies its section plane', async () => {
    await page.click(`#views button[data-view="${CUT_VIEW.name}"]`);
    await page.waitForFunction(() => !window.qeltViewer.flying);
    const visible = async () => (await page.evaluate(() => window.qeltViewer.pmi())).filter((b) => b.visible).map((b) => b.pid).sort();
    assert.deepEqual(await visible(), [...CUT_VIEW.annotations].sort());
    const sections = await page.evaluate(() => window.qeltViewer.sections());
    assert.equal(sections.length, 1, 'the view\'s section plane is applied');
    // The front frame lies in front of the plane: its glyphs are cut away.
    const front = (await page.evaluate(() => window.qeltViewer.pmi())).find((b) => b.pid === 'FCF-FRONT');
    const quads = await page.evaluate((t) => t.map((x) => window.qeltViewer.project(x.glyphs)), front.texts.filter((t) => t.drawn.trim()));
    const png = decodePng(await page.screenshot());
    for (const quad of quads) assert.equal(darkPixels(png, boxOf(quad)), 0, 'no glyph of the frame in front of the plane');
    await page.check('#show-all');
    assert.deepEqual(await visible(), [...FIXTURE_FRAMES.map((f) => f.pid), 'NOTE-1', UNDER_PID].sort());
    assert.equal((await page.evaluate(() => window.qeltViewer.sections())).length, 0, 'every annotation, no cut');
    await page.uncheck('#show-all');
  });

  it('cuts the model with the section tool', async () => {
    await page.click('#views button[data-view="fit"]');
    await page.selectOption('#section-axis', 'x');
    const sections = await page.evaluate(() => window.qeltViewer.sections());
    assert.deepEqual(sections.map((p) => p.normal.map(Math.round)), [[1, 0, 0]]);
    await page.selectOption('#section-axis', '');
    assert.equal((await page.evaluate(() => window.qeltViewer.sections())).length, 0);
  });

  it('cuts away what lies in front of a free plane through a picked face or square to the view, moved by its slider', async () => {
    await page.evaluate((name) => window.qeltViewer.selectView(name), SAVED_VIEW.name);
    const top = (await page.evaluate(() => window.qeltViewer.pmi())).find((b) => b.pid === 'FCF-TOP');
    const quads = await page.evaluate((t) => t.map((x) => window.qeltViewer.project(x.glyphs)), top.texts.filter((t) => t.drawn.trim()));
    const glyphPixels = async () => {
      const png = decodePng(await page.screenshot());
      return quads.map((q) => darkPixels(png, boxOf(q)));
    };
    assert.ok((await glyphPixels()).every((n) => n > 5), 'the frame on top is drawn before the cut');
    // A click on the block's top (glTF y = 0.01, away from the labels) puts
    // the plane there, facing away from the eye: the frame above it is cut.
    await page.selectOption('#section-axis', 'face');
    assert.match(await page.textContent('#section-hint'), /Click a face/);
    assert.equal((await page.evaluate(() => window.qeltViewer.sections())).length, 0, 'no plane before the click');
    const [onTop] = await page.evaluate(() => window.qeltViewer.project([[-0.015, 0.01, -0.008]]));
    await page.mouse.click(...onTop);
    const [plane] = await page.evaluate(() => window.qeltViewer.sections());
    assertDirection(plane.normal, [0, -1, 0], 'the plane through the top face');
    assert.ok(Math.abs(plane.constant - 0.01) < 1e-4, `the plane through y = 0.01, constant ${plane.constant}`);
    assert.deepEqual(await glyphPixels(), quads.map(() => 0), 'no glyph of the frame in front of the plane');
    const pickedAt = Number(await page.inputValue('#section-at'));
    // The slider runs along the plane's normal, here from the top down.
    assert.ok(pickedAt < 100, `the slider shows where the plane is (${pickedAt})`);
    await page.fill('#section-at', '800');
    const [lower] = await page.evaluate(() => window.qeltViewer.sections());
    assertDirection(lower.normal, [0, -1, 0], 'after the slider');
    assert.ok(lower.constant < plane.constant - 0.01, `moved down to ${-lower.constant}`);
    await page.check('#section-flip');
    assert.deepEqual(await glyphPixels().then((p) => p.every((n) => n > 5)), true, 'keeping the other side shows the frame');
    await page.uncheck('#section-flip');
    await page.selectOption('#section-axis', '');
    // Square to the view, looking along glTF (-1, -1, -1): through the
    // middle. The part seen in the middle of the screen is then beyond it.
    await page.evaluate(() => window.qeltViewer.fitView([-1, -1, -1]));
    const canvas = await page.evaluate(() => window.qeltViewer.canvasBox());
    const middle = [canvas.left + canvas.width / 2, canvas.top + canvas.height / 2];
    const seen = () => page.evaluate(([x, y]) => window.qeltViewer.pickPoint(x, y), middle);
    const before = await seen();
    await page.selectOption('#section-axis', 'view');
    const state = await page.evaluate(() => window.qeltViewer.sectionState());
    assert.equal(state.axis, 'free');
    assertDirection(state.normal, [-1, -1, -1], 'the plane square to the view');
    const depth = (p) => p.reduce((sum, v, i) => sum + v * state.normal[i], 0);
    const cut = depth(state.point), after = await seen();
    assert.ok(depth(before) < cut - 1e-3, 'uncut, the part in the middle lies before the plane');
    assert.ok(after && depth(after) >= cut - 1e-6, 'cut, what is seen there lies beyond it');
    assert.ok(await partColourShare(page, PART_COLOUR) > 0.2, 'the half beyond the plane is drawn');
    await page.selectOption('#section-axis', '');
    assert.equal((await page.evaluate(() => window.qeltViewer.sections())).length, 0);
  });

  it('exports a PNG that holds the texts', async () => {
    await page.click(`#views button[data-view="${SAVED_VIEW.name}"]`);
    await page.waitForFunction(() => !window.qeltViewer.flying);
    const top = (await page.evaluate(() => window.qeltViewer.pmi())).find((b) => b.pid === 'FCF-TOP');
    const quads = await page.evaluate((t) => t.map((x) => window.qeltViewer.project(x.glyphs)), top.texts.filter((t) => t.drawn.trim()));
    const canvas = await page.evaluate(() => window.qeltViewer.canvasBox());
    const exported = async () => decodePng(Buffer.from((await page.evaluate(() => window.qeltViewer.exportPng())).split(',')[1], 'base64'));
    const inCanvas = (q) => boxOf(q.map(([x, y]) => [x - canvas.left, y - canvas.top]));
    const withTexts = await exported();
    const tolerances = (await page.evaluate(() => window.qeltViewer.groups())).find((g) => g.name === 'GeomTols');
    await page.evaluate((id) => window.qeltViewer.setGroupVisible(id, false), tolerances.id);
    const without = await exported();
    await page.evaluate((id) => window.qeltViewer.setGroupVisible(id, true), tolerances.id);
    for (const quad of quads) {
      assert.ok(darkPixels(withTexts, inCanvas(quad)) > darkPixels(without, inCanvas(quad)) + 5,
        'the exported image has the glyphs of the frame on top');
    }
  });

  it('starts hidden nodes hidden and shows and hides a PMI group from its box', async () => {
    await page.click('#views button[data-view="fit"]');
    await page.evaluate(() => window.qeltViewer.fitView([0.2, -1, -0.3]));
    const everyPid = [...FIXTURE_FRAMES.map((f) => f.pid), 'NOTE-1'].sort();
    assert.deepEqual(await shownPids(), everyPid, `${FIXTURE_HIDDEN_PID} starts hidden, ${UNDER_PID} is under the block`);
    const groups = await page.evaluate(() => window.qeltViewer.groups());
    assert.deepEqual(groups.map((g) => [g.name, g.depth, g.count]), [['PMI', 0, 6], ['GeomTols', 1, 4], ['Notes', 1, 2]]);
    const tolerances = groups.find((g) => g.name === 'GeomTols');
    await page.uncheck(`input[data-group="${tolerances.id}"]`);
    assert.deepEqual(await shownPids(), ['NOTE-1']);
    await page.check(`input[data-group="${tolerances.id}"]`);
    assert.deepEqual(await shownPids(), everyPid);
  });

  it('flies to an annotation picked in the list and finds it by search', async () => {
    await page.click('#views button[data-view="fit"]');
    await page.fill('#pmi-search', 'sideways');
    const rows = await page.evaluate(() => [...document.querySelectorAll('#groups .pmi')].filter((r) => !r.hidden).map((r) => r.dataset.pid));
    assert.deepEqual(rows, ['FCF-SIDEWAYS']);
    const before = await page.evaluate(() => window.qeltViewer.cameraState());
    await page.click('#groups .pmi[data-pid="FCF-SIDEWAYS"] .pmi-name');
    await page.waitForFunction(() => !window.qeltViewer.flying);
    const after = await page.evaluate(() => window.qeltViewer.cameraState());
    assert.equal((await page.evaluate(() => window.qeltViewer.selection())).pid, 'FCF-SIDEWAYS');
    assert.ok(after.halfHeight < before.halfHeight * 0.8, 'the camera frames the annotation');
    assert.match(await page.evaluate(() => location.hash), /pmi=FCF-SIDEWAYS/);
    await page.fill('#pmi-search', '');
    await page.evaluate(() => document.activeElement.blur());
    await page.keyboard.press('Escape');
    assert.equal(await page.evaluate(() => window.qeltViewer.selection()), null);
  });

  it('highlights the faces an annotation applies to when it is picked', async () => {
    await page.evaluate((name) => window.qeltViewer.selectView(name), SAVED_VIEW.name);
    const orange = () => page.screenshot().then((shot) => {
      const png = decodePng(shot);
      let count = 0;
      for (let y = 0; y < png.height; y += 3) {
        for (let x = 0; x < png.width; x += 3) {
          const [r, g, b] = png.pixel(x, y);
          if (r > 200 && g > 70 && g < 150 && b < 60) ++count;
        }
      }
      return count;
    });
    assert.ok(await orange() < 20, 'nothing is highlighted at first');
    await page.click('#groups .pmi[data-pid="FCF-TOP"] .pmi-name');
    await page.waitForFunction(() => !window.qeltViewer.flying);
    assert.deepEqual((await page.evaluate(() => window.qeltViewer.selection())).faces, [TOP_FACE_ENTITY]);
    assert.ok(await orange() > 500, 'the top face is drawn in the highlight colour');
    await page.evaluate(() => window.qeltViewer.clearSelection());
    assert.ok(await orange() < 20, 'clearing the selection removes the highlight');
  });

  it('hides, isolates and sees through the parts of its tree', async () => {
    await page.click('#views button[data-view="fit"]');
    const parts = async () => Object.fromEntries((await page.evaluate(() => window.qeltViewer.parts())).map((p) => [p.name, p]));
    assert.deepEqual(Object.keys(await parts()), ['Block', 'Peg']);
    const block = (await parts()).Block;
    await page.uncheck(`#parts .part[data-part="${block.id}"] input`);
    assert.equal((await parts()).Block.shownMeshes, 0);
    assert.ok(await partColourShare(page, PART_COLOUR) < 0.02, 'the hidden block is not drawn');
    await page.check(`#parts .part[data-part="${block.id}"] input`);
    const peg = (await parts()).Peg;
    await page.click(`#parts .part[data-part="${peg.id}"] .part-name`);
    assert.equal((await parts()).Block.shownMeshes, 0, 'isolating the peg hides the block');
    assert.ok((await parts()).Peg.shownMeshes > 0);
    await page.click('#parts-all');
    assert.ok((await parts()).Block.shownMeshes > 0);
    const opaque = await partColourShare(page, PART_COLOUR);
    await page.click(`#parts .part[data-part="${block.id}"] .see-through`);
    assert.equal((await parts()).Block.seeThrough, true);
    const through = await partColourShare(page, PART_COLOUR);
    assert.ok(through < opaque, `a see-through block shows less of its colour (${through} vs ${opaque})`);
    await page.click(`#parts .part[data-part="${block.id}"] .see-through`);
  });

  it('measures the distance between two points picked on the faces', async () => {
    await page.evaluate((name) => window.qeltViewer.selectView(name), SAVED_VIEW.name);
    await page.click('#measure');
    // Two points on the block's top, 30 mm apart along x, away from the labels.
    const [a, b] = await page.evaluate(() => window.qeltViewer.project([[-0.015, 0.01, -0.008], [0.015, 0.01, -0.008]]));
    await page.mouse.click(...a);
    assert.equal((await page.evaluate(() => window.qeltViewer.measureState())).distance, null);
    await page.mouse.click(...b);
    const state = await page.evaluate(() => window.qeltViewer.measureState());
    assert.ok(Math.abs(state.distance - 30) < 0.3, `measured ${state.distance} ${state.unit}`);
    assert.equal(state.unit, 'mm');
    assert.match(await page.textContent('#measure-result'), /^Distance 30(\.\d+)? mm$/);
    // A click on the circular edge gives its diameter. Model (x, y, z) mm is glTF (x, z, -y) / 1000.
    const [c, r] = [HOLE.centre, HOLE.diameter / 2];
    const [onEdge] = await page.evaluate((p) => window.qeltViewer.project([p]), [(c[0] + r) / 1000, c[2] / 1000, -c[1] / 1000]);
    await page.mouse.click(onEdge[0] + 1, onEdge[1]);
    const circle = await page.evaluate(() => window.qeltViewer.measureState());
    assert.ok(Math.abs(circle.diameter - HOLE.diameter) < 0.1, `diameter ${circle.diameter}`);
    assert.match(await page.textContent('#measure-result'), /^Diameter 8(\.\d+)? mm$/);
    await page.click('#measure');
    assert.equal((await page.evaluate(() => window.qeltViewer.measureState())).active, false);
  });

  it('orbits, pans and zooms about the cursor with the mouse', async () => {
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
    // The model point under the cursor stays under it while zooming.
    const cursor = [canvas.left + canvas.width * 0.3, canvas.top + canvas.height * 0.35];
    const pointUnder = () => page.evaluate(([x, y]) => window.qeltViewer.unproject(x, y), cursor);
    const before = await pointUnder();
    await page.mouse.move(...cursor);
    await page.mouse.wheel(0, -300);
    await page.waitForFunction((z) => window.qeltViewer.cameraState().zoom > z, panned.zoom);
    const [[x, y]] = await page.evaluate((p) => window.qeltViewer.project([p]), before);
    assert.ok(Math.hypot(x - cursor[0], y - cursor[1]) < 3, `the point under the cursor moved to ${x}, ${y}`);
  });

  it('turns the background dark with the PMI drawn light on it, and back', async () => {
    await page.evaluate((name) => window.qeltViewer.selectView(name), SAVED_VIEW.name);
    const top = (await page.evaluate(() => window.qeltViewer.pmi())).find((b) => b.pid === 'FCF-TOP');
    const [quad] = await page.evaluate((g) => [window.qeltViewer.project(g)], top.texts[1].glyphs);
    const light = (png) => {
      const box = boxOf(quad);
      let count = 0;
      for (let y = Math.floor(box.top); y < box.bottom; ++y) {
        for (let x = Math.floor(box.left); x < box.right; ++x) {
          const [r, g, b] = png.pixel(x, y);
          if (r + g + b > 660) ++count;  // lighter than the part (610)
        }
      }
      return count;
    };
    const before = darkPixels(decodePng(await page.screenshot()), boxOf(quad));
    await page.click('#dark');
    const shot = decodePng(await page.screenshot());
    assert.ok(light(shot) > 5 && darkPixels(shot, boxOf(quad)) < before, 'the glyphs are drawn light');
    await page.keyboard.press('d');
    assert.ok(darkPixels(decodePng(await page.screenshot()), boxOf(quad)) >= before - 2, 'and dark again');
  });

  it('answers its keys: fit, next view, first view', async () => {
    await page.click('#views button[data-view="fit"]');
    await page.keyboard.press('n');
    await page.waitForFunction(() => !window.qeltViewer.flying);
    const next = await page.evaluate(() => window.qeltViewer.activeView());
    assert.ok(next === SAVED_VIEW.name || next === CUT_VIEW.name);
    await page.keyboard.press('f');
    assert.equal(await page.evaluate(() => window.qeltViewer.activeView()), null);
    await page.keyboard.press('r');
    await page.waitForFunction(() => !window.qeltViewer.flying);
    assert.equal(await page.evaluate(() => window.qeltViewer.activeView()), SAVED_VIEW.name);
    assert.match(await page.evaluate(() => location.hash), new RegExp(`view=${SAVED_VIEW.name}`));
  });

  it('opens the view its URL names', async () => {
    const url = await page.evaluate(() => location.href.replace(/#.*$/, ''));
    await page.goto(`${url}#view=${CUT_VIEW.name}`);
    await page.reload();
    await page.waitForFunction(() => window.qeltViewer && window.qeltViewer.ready);
    assert.equal(await page.evaluate(() => window.qeltViewer.activeView()), CUT_VIEW.name);
    assertClean(problems);
  });
});

describe('viewer page with its model beside it', () => {
  it('asks for the .glb when opened from disk, reads it itself when served, whatever its name', async () => {
    const dir = path.join(workDir, 'beside');
    mkdirSync(dir);
    const glbName = `${HOSTILE_STEM}.glb`;
    writeFileSync(path.join(dir, glbName), fixtureGlb());
    const page = composePage(await pageParts(), new Uint8Array(0), { modelFile: glbName });
    assert.ok(page.length < 2e6, `a page of ${page.length} bytes without its model`);
    writeFileSync(path.join(dir, 'fixture.html'), page);
    await assertModelBeside(dir, 'fixture.html', glbName, async (p, where) => {
      assert.equal(await p.evaluate(() => window.qeltViewer.activeView()), SAVED_VIEW.name, where);
      await p.click('#views button[data-view="fit"]');
      assert.ok(await partColourShare(p, PART_COLOUR) > 0.5, `${where}: the part is drawn`);
    });
  });
});

// A geometry is framed on its bulk only when its far points dwarf it.
describe('the bulk a view frames', () => {
  const geometry = (points) => new THREE.BufferGeometry().setAttribute('position',
    new THREE.Float32BufferAttribute(points.flat(), 3));
  const grid = (n, size, at = [0, 0, 0]) => {
    const points = [];
    for (let i = 0; i < n; ++i) for (let j = 0; j < n; ++j) points.push([at[0] + size * i / n, at[1] + size * j / n, at[2]]);
    return points;
  };
  const far = (count, reach) => Array.from({ length: count }, (_, i) => [reach / (i + 1), -reach / (i + 2), reach]);
  const cases = [
    { name: 'a 1 mm grid and a third as many points out to 1e12', points: [...grid(30, 1), ...far(300, 1e12)],
      bulk: { max: 1, outside: 300 } },
    { name: 'ten points 1e7 away from a 1 mm grid', points: [...grid(30, 1), ...far(10, 1e7)], bulk: { max: 1, outside: 10 } },
    { name: 'a dense 1 mm feature holding most points on a 10 m plate',
      points: [...grid(40, 1), ...grid(2, 20000, [-10000, -10000, 0])] },
    { name: 'a plate of 1,000 mm with two corners far out at 1e6', points: [...grid(30, 1000), [1e6, 0, 0], [-1e6, 0, 0]] },
    { name: 'every point in one place', points: Array.from({ length: 50 }, () => [3, 3, 3]) },
    { name: 'fewer points than it takes to tell', points: [[0, 0, 0], [1, 0, 0], [1e15, 0, 0]] },
  ];
  for (const c of cases) {
    it(c.name, () => {
      const found = bulkOf(geometry(c.points));
      if (!c.bulk) { assert.equal(found, null, 'framed whole'); return; }
      assert.ok(found, 'framed on its bulk');
      assert.equal(found.outside, c.bulk.outside);
      assert.ok(found.box.max.x <= c.bulk.max && found.box.min.x >= 0, `bulk ${found.box.min.x}..${found.box.max.x}`);
    });
  }
});

describe('viewer page on a point cloud whose far points reach 1e12', () => {
  let page, problems;
  before(async () => {
    const file = path.join(workDir, 'cloud.html');
    writeFileSync(file, composePage(await pageParts(), cloudGlb()));
    ({ page, problems } = await openPage(browser, file, { width: 1280, height: 800 }));
  });
  after(async () => { await page.close(); });

  const cloudPixels = async () => {
    const canvas = await page.evaluate(() => window.qeltViewer.canvasBox());
    return darkPixels(decodePng(await page.screenshot()),
      { left: canvas.left, top: canvas.top, right: canvas.left + canvas.width, bottom: canvas.top + canvas.height });
  };

  it('opens framed on the cloud\'s bulk, drawn across the canvas, and says which node it left out', async () => {
    assertClean(problems);
    assert.ok((await page.evaluate(() => window.qeltViewer.cameraState())).halfHeight < 10, 'framed on the bulk');
    const pixels = await cloudPixels();
    assert.ok(pixels > 200, `${pixels} pixels of the cloud drawn`);
    const notices = await page.evaluate(() => window.qeltViewer.notices());
    assert.ok(notices.some((n) => n.startsWith(`Root/${CLOUD.node}: ${CLOUD.far} points lie far outside`)), notices.join('\n'));
  });

  it('frames every point on Fit all, and the bulk again on R', async () => {
    await page.click('#views button[data-view="fit"]');
    assert.ok((await page.evaluate(() => window.qeltViewer.cameraState())).halfHeight > CLOUD.reach / 2, 'framed whole');
    await page.keyboard.press('r');
    assert.ok((await page.evaluate(() => window.qeltViewer.cameraState())).halfHeight < 10, 'framed on the bulk');
  });
});

describe('viewer page of a model past half a million triangles', () => {
  it('draws its coarse stand-in while the camera moves and the full mesh at rest', async () => {
    const { glb, triangles } = largeSheetGlb(520000);
    const file = path.join(workDir, 'large.html');
    writeFileSync(file, composePage(await pageParts(), glb));
    const { page, problems } = await openPage(browser, file);
    try {
      assertClean(problems);
      const [pair] = await page.evaluate(() => window.qeltViewer.standIns());
      assert.equal(pair.full, triangles);
      assert.ok(pair.coarse > 1000 && pair.coarse < triangles / 10, `a stand-in of ${pair.coarse} triangles`);
      const drawn = async () => {
        const [p] = await page.evaluate(() => window.qeltViewer.standIns());
        return { coarse: await page.evaluate(() => window.qeltViewer.coarse), full: p.fullShown, standIn: p.coarseShown };
      };
      assert.deepEqual(await drawn(), { coarse: false, full: true, standIn: false }, 'at rest');
      const canvas = await page.evaluate(() => window.qeltViewer.canvasBox());
      const middle = [canvas.left + canvas.width / 2, canvas.top + canvas.height / 2];
      await page.mouse.move(...middle);
      await page.mouse.down();
      await page.mouse.move(middle[0] + 60, middle[1] + 20, { steps: 3 });
      assert.deepEqual(await drawn(), { coarse: true, full: false, standIn: true }, 'while dragging');
      assert.ok(await partColourShare(page, PART_COLOUR) > 0.3, 'the stand-in is on the screen while dragging');
      await page.mouse.up();
      assert.deepEqual(await drawn(), { coarse: false, full: true, standIn: false }, 'at rest again');
      assert.ok(await partColourShare(page, PART_COLOUR) > 0.3, 'the full mesh is on the screen at rest');
      const [still] = await page.evaluate(() => window.qeltViewer.standIns());
      assert.equal(still.coarseShown, false);
    } finally {
      await page.close();
    }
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
const STROKED_IN_CTC01 = /[\u2300\u2316\u2313\u23e5\u27c2]/;

// The page `qeltviz view` writes, and one composed around the compressed
// .glb of `qeltviz convert --compress` (quantized, meshopt-encoded geometry).
const CTC01_PAGES = [
  { name: 'viewer page of CTC-01', write: (file) => execFileSync(qeltviz, ['view', ctc01, file], { stdio: ['ignore', 'ignore', 'inherit'] }) },
  {
    name: 'viewer page of CTC-01 compressed',
    write: async (file) => {
      const glb = file.replace(/\.html$/, '.glb');
      execFileSync(qeltviz, ['convert', ctc01, glb, '--compress', '--quiet'], { stdio: ['ignore', 'ignore', 'inherit'] });
      writeFileSync(file, composePage(await pageParts(), readFileSync(glb)));
    },
  },
  {
    // With the texts also as lines for plain glTF viewers, which the page leaves out.
    name: 'viewer page of CTC-01 with its texts as lines',
    textGeometry: true,
    write: async (file) => {
      const glb = file.replace(/\.html$/, '.glb');
      execFileSync(qeltviz, ['convert', ctc01, glb, '--text-geometry', '--quiet'], { stdio: ['ignore', 'ignore', 'inherit'] });
      writeFileSync(file, composePage(await pageParts(), readFileSync(glb)));
    },
  },
];

for (const [number, variant] of CTC01_PAGES.entries()) describe(variant.name, { skip: ctcSkip }, () => {
  let page, problems;
  before(async () => {
    const file = path.join(workDir, `ctc01-${number}.html`);
    await variant.write(file);
    ({ page, problems } = await openPage(browser, file, { width: 1280, height: 800 }));
  });

  it('loads without an error and opens in its saved view', async () => {
    assert.equal(await page.evaluate(() => window.qeltViewer.error), null);
    assertClean(problems);
    assert.equal(await page.evaluate(() => window.qeltViewer.activeView()), CTC01_VIEW.name);
  });

  it('leaves out the texts drawn as lines for plain glTF viewers', async () => {
    const lines = await page.evaluate(() => window.qeltViewer.textGeometry());
    assert.equal(lines.inScene, 0);
    if (variant.textGeometry) assert.ok(lines.removed >= 15, `${lines.removed} nodes of text lines`);
    else assert.equal(lines.removed, 0);
  });

  it('draws every text at least 9 px high at 1280 x 800 in its saved view', async () => {
    const texts = await screenTexts(page);
    assert.ok(texts.length >= 25, `${texts.length} texts drawn`);
    const small = texts.filter((t) => t.em < 9).map((t) => `"${t.drawn}" ${t.em.toFixed(1)} px`);
    assert.deepEqual(small, [], 'texts under 9 px');
    assertReadable(texts, CTC01_VIEW.name);
    if (process.env.QELT_VIEWER_SCREENSHOT && number === 0) await page.screenshot({ path: process.env.QELT_VIEWER_SCREENSHOT });
  });

  it('shows only the view\'s annotations', async () => {
    const view = (await page.evaluate(() => window.qeltViewer.views()))[0];
    const visible = (await page.evaluate(() => window.qeltViewer.pmi())).filter((b) => b.visible).map((b) => b.pid);
    assert.deepEqual(visible.sort(), [...view.annotations].sort());
  });

  it('draws each symbol once: no text draws again a characteristic or diameter sign the file strokes', async () => {
    // CTC-01 strokes every characteristic and every diameter sign among its lines.
    const texts = (await page.evaluate(() => window.qeltViewer.pmi())).flatMap((b) => b.texts.map((t) => ({ pid: b.pid, ...t })));
    const symbolled = texts.filter((t) => STROKED_IN_CTC01.test(t.text));
    assert.ok(symbolled.length >= 13, `${symbolled.length} texts with a symbol`);
    assert.deepEqual(symbolled.filter((t) => STROKED_IN_CTC01.test(t.drawn)).map((t) => `${t.pid} "${t.drawn}"`), []);
    assert.ok(await page.evaluate(() => document.fonts.check('12px "QELT STIX"', '\u2316')), 'the embedded font is loaded');
  });

  it('highlights the faces an annotation applies to when its entry is clicked', async (t) => {
    const linked = await page.evaluate(() => window.qeltViewer.pmi().map((b) => b.pid));
    const withLinks = await page.evaluate((pids) => pids.filter((pid) => {
      const data = JSON.parse(document.getElementById('qelt-data').textContent);
      return (data.appliesTo?.[pid] ?? []).some((l) => /ADVANCED_FACE/.test(l));
    }), linked);
    if (!withLinks.length) return t.skip('the STEP reader gave no face links for CTC-01');
    const pid = withLinks.includes('PMI-Dimension-3') ? 'PMI-Dimension-3' : withLinks[0];
    await page.click(`#groups .pmi[data-pid="${pid}"] .pmi-name`);
    await page.waitForFunction(() => !window.qeltViewer.flying);
    const selection = await page.evaluate(() => window.qeltViewer.selection());
    assert.equal(selection.pid, pid);
    assert.ok(selection.faces.length > 0, `${pid} highlights its faces`);
    const png = decodePng(await page.screenshot());
    let orange = 0;
    for (let y = 0; y < png.height; y += 2) {
      for (let x = 0; x < png.width; x += 2) {
        const [r, g, b] = png.pixel(x, y);
        if (r > 200 && g > 70 && g < 150 && b < 60) ++orange;
      }
    }
    assert.ok(orange > 100, `${orange} highlighted pixels`);
    await page.evaluate(() => window.qeltViewer.clearSelection());
    await page.evaluate((n) => window.qeltViewer.selectView(n), CTC01_VIEW.name);
  });

  it('shows the part in its colour in the middle', async () => {
    await page.click('#views button[data-view="fit"]');
    const share = await partColourShare(page, CTC01_COLOUR);
    assert.ok(share > 0.25, `only ${(share * 100).toFixed(0)}% of the middle has the part's hue`);
  });

  it('puts each cell label of the six frames inside its cell', async () => {
    await page.check('#show-all');
    await page.click('#views button[data-view="fit"]');
    const frames = await framedLabels(page);
    assert.deepEqual(frames.map((f) => f.cells.length).sort(), [...CTC01_CELLS].sort(), 'frames found by their cells');
    const fitted = assertLabelsInCells(frames, 'fitted view');
    await page.click(`#views button[data-view="${CTC01_VIEW.name}"]`);
    await page.waitForFunction(() => !window.qeltViewer.flying);
    const saved = assertLabelsInCells(await framedLabels(page), 'saved view');
    assert.equal(new Set([...fitted, ...saved]).size, CTC01_CELLS.length, 'every frame was seen face on');
    await page.uncheck('#show-all');
  });

  it('moves the camera to the saved view when its button is clicked', async () => {
    await page.click('#views button[data-view="fit"]');
    await page.click(`#views button[data-view="${CTC01_VIEW.name}"]`);
    await page.waitForFunction(() => !window.qeltViewer.flying);
    assertDirection(await page.evaluate(() => window.qeltViewer.cameraDirection()), CTC01_VIEW.direction, 'after the click');
  });
});

describe('viewer page of CTC-01 with its model beside it', { skip: ctcSkip }, () => {
  it('writes the page and the .glb, which the page shows from disk and served', async () => {
    const dir = path.join(workDir, 'ctc01-beside');
    mkdirSync(dir);
    const pageName = `${HOSTILE_STEM}.html`;
    execFileSync(qeltviz, ['view', ctc01, path.join(dir, pageName), '--separate', '--quiet'],
      { stdio: ['ignore', 'ignore', 'inherit'] });
    assert.deepEqual(readdirSync(dir).sort(), [`${HOSTILE_STEM}.glb`, pageName].sort());
    const glb = readFileSync(path.join(dir, `${HOSTILE_STEM}.glb`));
    assert.equal(glb.readUInt32LE(0), 0x46546c67, 'a .glb');
    const page = readFileSync(path.join(dir, pageName), 'utf8');
    assert.ok(!page.includes(glb.subarray(12, 60).toString('base64').slice(0, 40)), 'the model is not inside the page');
    await assertModelBeside(dir, pageName, `${HOSTILE_STEM}.glb`, async (p, where) => {
      assert.equal(await p.evaluate(() => window.qeltViewer.activeView()), CTC01_VIEW.name, where);
      assert.ok((await screenTexts(p)).length >= 25, `${where}: the texts are drawn`);
    });
  });
});

// Every saved view of every sample file, as `qeltviz view` writes it.
const sampleDir = process.env.QELT_SAMPLE_DIR;
const samplesSkip = ctcSkip || (!sampleDir || !existsSync(sampleDir) ? 'the sample files are not found (QELT_SAMPLE_DIR)' : false);

describe('saved views of the sample files', { skip: samplesSkip }, () => {
  const files = samplesSkip ? [] : readdirSync(sampleDir).filter((f) => /\.stp$/i.test(f)).sort();
  for (const name of files) {
    it(`${name}: each view has its up vector and only its annotations, its texts upright`, async () => {
      const file = path.join(workDir, name.replace(/\.stp$/i, '.html'));
      execFileSync(qeltviz, ['view', path.join(sampleDir, name), file, '--quiet'], { stdio: ['ignore', 'ignore', 'inherit'] });
      const { page, problems } = await openPage(browser, file, { width: 1280, height: 800 });
      try {
        assertClean(problems);
        for (const view of await page.evaluate(() => window.qeltViewer.views())) {
          await page.evaluate((n) => window.qeltViewer.selectView(n), view.name);
          assertDirection((await page.evaluate(() => window.qeltViewer.cameraState())).up, view.up, `${view.name}'s up`);
          if (!view.annotations) continue;  // a camera without a list of its own shows every annotation
          const visible = (await page.evaluate(() => window.qeltViewer.pmi())).filter((b) => b.visible).map((b) => b.pid);
          assert.deepEqual(visible.sort(), [...view.annotations].sort(), `${view.name} shows its annotations`);
          assertReadable(await screenTexts(page), `${name} ${view.name}`);
        }
      } finally {
        await page.close();
      }
    });
  }
});
