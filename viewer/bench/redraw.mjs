// Redraw time of a 3-million-triangle mesh in the viewer page, at rest and
// while dragging (drawn coarse), against a plain three.js page that shows the
// same .glb, in one run of Debian's Chromium (headless, software GL).
//
//   node bench/redraw.mjs QELTVIZ [TRIANGLES]
//
// Writes a wavy grid as binary PLY, has `qeltviz view` make our page and
// `qeltviz convert` the .glb for the plain page (GLTFLoader and
// OrbitControls, bundled with esbuild), then times redraws on each: the mean
// of five renderer.render calls, each followed by a one-pixel readPixels so
// the GPU work is counted.
import { build } from 'esbuild';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { launch } from '../test/browser.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));

// A side x side grid of points on a wavy surface, two triangles per square.
function wavyGridPly(triangles) {
  const side = Math.ceil(Math.sqrt(triangles / 2)) + 1;
  const points = side * side, faces = 2 * (side - 1) * (side - 1);
  const header = Buffer.from(`ply\nformat binary_little_endian 1.0\nelement vertex ${points}\nproperty float x\n` +
    `property float y\nproperty float z\nelement face ${faces}\nproperty list uchar int vertex_indices\nend_header\n`);
  const body = Buffer.alloc(points * 12 + faces * 13);
  let at = 0;
  for (let j = 0; j < side; ++j) {
    for (let i = 0; i < side; ++i) {
      const x = i / (side - 1) * 100, y = j / (side - 1) * 100;
      body.writeFloatLE(x, at); body.writeFloatLE(y, at + 4);
      body.writeFloatLE(3 * Math.sin(x / 7) * Math.cos(y / 9), at + 8);
      at += 12;
    }
  }
  for (let j = 0; j + 1 < side; ++j) {
    for (let i = 0; i + 1 < side; ++i) {
      const a = j * side + i, b = a + 1, c = a + side, d = c + 1;
      for (const [p, q, r] of [[a, b, d], [a, d, c]]) {
        body.writeUInt8(3, at); body.writeInt32LE(p, at + 1); body.writeInt32LE(q, at + 5); body.writeInt32LE(r, at + 9);
        at += 13;
      }
    }
  }
  return { file: Buffer.concat([header, body]), faces };
}

const PLAIN_SCRIPT = `
import * as THREE from 'three';
import { GLTFLoader } from 'three/addons/loaders/GLTFLoader.js';
import { OrbitControls } from 'three/addons/controls/OrbitControls.js';
const renderer = new THREE.WebGLRenderer({ antialias: true });
renderer.setSize(innerWidth, innerHeight);
document.body.appendChild(renderer.domElement);
const scene = new THREE.Scene();
scene.add(new THREE.HemisphereLight(0xffffff, 0x888888, 2));
const camera = new THREE.PerspectiveCamera(45, innerWidth / innerHeight, 0.001, 100);
const controls = new OrbitControls(camera, renderer.domElement);
const bytes = Uint8Array.from(atob(document.getElementById('model').textContent), (c) => c.charCodeAt(0));
new GLTFLoader().parse(bytes.buffer, '', (gltf) => {
  scene.add(gltf.scene);
  const box = new THREE.Box3().setFromObject(gltf.scene);
  const centre = box.getCenter(new THREE.Vector3()), size = box.getSize(new THREE.Vector3()).length();
  camera.position.copy(centre).add(new THREE.Vector3(size, size, size).multiplyScalar(0.6));
  camera.near = size / 1000;
  camera.far = size * 10;
  camera.updateProjectionMatrix();
  controls.target.copy(centre);
  controls.update();
  renderer.render(scene, camera);
  const gl = renderer.getContext(), pixel = new Uint8Array(4);
  window.timeRedraw = (times = 5) => {
    const began = performance.now();
    for (let i = 0; i < times; ++i) {
      renderer.render(scene, camera);
      gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
    }
    return (performance.now() - began) / times;
  };
  window.ready = true;
});
`;

async function plainPage(glb) {
  const result = await build({
    stdin: { contents: PLAIN_SCRIPT, resolveDir: here, loader: 'js' }, bundle: true, minify: true, format: 'iife',
    write: false, logLevel: 'warning',
  });
  return `<!DOCTYPE html><html><body style="margin:0"><script id="model" type="application/octet-stream">${
    glb.toString('base64')}</script><script>${result.outputFiles[0].text}</script></body></html>`;
}

async function main([qeltviz, triangles = '3000000']) {
  if (!qeltviz) throw new Error('usage: node bench/redraw.mjs QELTVIZ [TRIANGLES]');
  const dir = mkdtempSync(path.join(tmpdir(), 'qelt-redraw-'));
  try {
    const grid = wavyGridPly(Number(triangles));
    const ply = path.join(dir, 'grid.ply');
    writeFileSync(ply, grid.file);
    const ours = path.join(dir, 'ours.html'), glb = path.join(dir, 'grid.glb'), plain = path.join(dir, 'plain.html');
    execFileSync(qeltviz, ['view', ply, ours, '--quiet']);
    execFileSync(qeltviz, ['convert', ply, glb, '--quiet']);
    writeFileSync(plain, await plainPage(readFileSync(glb)));
    const browser = await launch();
    const rows = [];
    try {
      const open = async (file, ready) => {
        const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
        const began = Date.now();
        await page.goto(pathToFileURL(file).href);
        await page.waitForFunction(ready, null, { timeout: 300000 });
        return { page, loadMs: Date.now() - began };
      };
      const mine = await open(ours, () => window.qeltViewer && window.qeltViewer.ready);
      const standIns = await mine.page.evaluate(() => window.qeltViewer.standIns());
      rows.push(['viewer page, at rest', await mine.page.evaluate(() => window.qeltViewer.timeRedraw(false)), mine.loadMs]);
      rows.push(['viewer page, dragging', await mine.page.evaluate(() => window.qeltViewer.timeRedraw(true)), mine.loadMs]);
      await mine.page.close();
      const theirs = await open(plain, () => window.ready);
      rows.push(['plain three.js page', await theirs.page.evaluate(() => window.timeRedraw()), theirs.loadMs]);
      const full = standIns.reduce((s, x) => s + x.full, 0), coarse = standIns.reduce((s, x) => s + x.coarse, 0);
      console.log(`${grid.faces.toLocaleString('en')} triangles; while dragging ${coarse.toLocaleString('en')} of ` +
        `${full.toLocaleString('en')} drawn; page ${(readFileSync(ours).length / 1e6).toFixed(1)} MB`);
      console.log('| page | redraw ms | load ms |\n|---|---|---|');
      for (const [name, ms, load] of rows) console.log(`| ${name} | ${ms.toFixed(0)} | ${load} |`);
    } finally {
      await browser.close();
    }
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

main(process.argv.slice(2)).catch((e) => {
  console.error(`redraw.mjs: ${e.message}`);
  process.exit(1);
});
