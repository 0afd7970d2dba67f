// The offline viewer page: reads the .glb embedded in the page and shows the
// part shaded with its edges, the PMI wires and every PMI text in the WebGL
// scene (labels.js), the saved views (camera with its up vector, only their
// annotations, their section plane), the PMI as a list by group, a section
// tool and a PNG export. It publishes window.qeltViewer so that a test (or a
// user at the console) can read where things land on the screen.
import * as THREE from 'three';
import { GLTFLoader } from 'three/addons/loaders/GLTFLoader.js';
import { MeshoptDecoder } from 'three/addons/libs/meshopt_decoder.module.js';
import { OrbitControls } from 'three/addons/controls/OrbitControls.js';
import { loadFont } from './font.js';
import {
  DARK_INK, anchorWorld, createLabel, glyphCorners, isNearBlack, labelCorners, setLabelInk, updateLabel,
} from './labels.js';
import { AnchorOcclusion } from './occlusion.js';
import { buildPanel, markActiveView, refreshPmiList } from './panel.js';
import { readHash, writeHash } from './hash.js';
import { Measure } from './measure.js';
import { makeStandIns, setCoarse } from './lod.js';
import { loadModel } from './model.js';
import { applyParts, buildPartsPanel, collectParts, findPart } from './parts.js';
import { bulkOf } from './bulk.js';

const FIT_MARGIN = 1.04;
const DEFAULT_TEXT_HEIGHT_M = 0.0035;
const FLY_MS = 350;
const REST_MS = 120;
const HIGHLIGHT = new THREE.Color(0xff6a00);

const viewer = {
  ready: false,
  error: null,
  views: [],
  groups: new Map(),
  pmiNodes: [],
  byPid: new Map(),
  labels: [],
  activeView: null,
  showAll: false,
  hiddenPids: new Set(),
  selected: null,
  viewSection: null,
  toolSection: null,
  dark: false,
  parts: [],
  isolatedPart: null,
  standIns: [],
  edgeLines: [],
  coarse: false,
};
window.qeltViewer = publicInterface();

// What the page carries beside the model: the reader's and writer's
// notices and each annotation's face links.
function pageData() {
  try {
    const data = JSON.parse(document.getElementById('qelt-data')?.textContent || '{}');
    return data && typeof data === 'object' ? data : {};
  } catch {
    return {};
  }
}

function showNotices(notices) {
  const lines = Array.isArray(notices) ? notices.filter((n) => typeof n === 'string') : [];
  viewer.notices = lines;
  if (!lines.length) return;
  const box = document.getElementById('notice');
  document.getElementById('notice-title').textContent =
    `${lines.length} ${lines.length === 1 ? 'notice' : 'notices'} from reading and writing the model`;
  const list = document.getElementById('notice-list');
  for (const line of lines) list.append(Object.assign(document.createElement('li'), { textContent: line }));
  document.getElementById('notice-close').addEventListener('click', () => { box.hidden = true; });
  box.hidden = false;
}

// A line for each geometry that the page frames on its bulk, naming its node.
function outlierNotices(root) {
  const lines = [];
  root.traverse((object) => {
    const core = (object.isMesh || object.isLine || object.isPoints) && object.geometry ? bulkOf(object.geometry) : null;
    if (!core) return;
    const names = [];
    for (let node = object; node && node !== root && node.userData.qelt !== 'document'; node = node.parent) names.unshift(node.name);
    lines.push(`${names.join('/')}: ${core.outside} points lie far outside the rest and are left out of the framing; ` +
      'Fit all frames them too');
  });
  return lines;
}

function createStage() {
  const stage = document.getElementById('stage');
  const renderer = new THREE.WebGLRenderer({ antialias: true, alpha: true, preserveDrawingBuffer: true });
  renderer.setPixelRatio(window.devicePixelRatio);
  renderer.localClippingEnabled = false;
  stage.appendChild(renderer.domElement);

  const scene = new THREE.Scene();
  scene.add(new THREE.HemisphereLight(0xffffff, 0x8d8d96, 2.0));
  const camera = new THREE.OrthographicCamera(-1, 1, 1, -1, 0.001, 1000);
  const headLight = new THREE.DirectionalLight(0xffffff, 1.6);
  headLight.position.set(0.3, 0.5, 1);
  camera.add(headLight);
  scene.add(camera);
  Object.assign(viewer, { stage, renderer, scene, camera, halfHeight: 1, occlusion: new AnchorOcclusion(renderer) });
  makeControls(new THREE.Vector3(0, 1, 0));
  window.addEventListener('resize', resize);
  resize();
}

// Orbit controls keep the camera's up vector fixed: a view with another up
// gets controls of its own.
function makeControls(up) {
  const target = viewer.controls ? viewer.controls.target.clone() : new THREE.Vector3();
  viewer.controls?.dispose();
  viewer.camera.up.copy(up).normalize();
  const controls = new OrbitControls(viewer.camera, viewer.renderer.domElement);
  controls.enableDamping = false;
  controls.screenSpacePanning = true;
  controls.zoomToCursor = true;
  controls.target.copy(target);
  controls.addEventListener('change', () => { render(); scheduleRest(); writeHash(viewer); });
  // A large model is drawn coarse while the camera moves.
  controls.addEventListener('start', () => { setCoarse(viewer, true); });
  controls.addEventListener('end', () => { setCoarse(viewer, false); render(); scheduleRest(); });
  viewer.controls = controls;
}

function resize() {
  const { stage, renderer } = viewer;
  renderer.setSize(stage.clientWidth, stage.clientHeight);
  updateFrustum();
  render();
  scheduleRest();
}

function updateFrustum() {
  const { stage, camera, halfHeight } = viewer;
  const aspect = stage.clientWidth / Math.max(1, stage.clientHeight);
  camera.left = -halfHeight * aspect;
  camera.right = halfHeight * aspect;
  camera.top = halfHeight;
  camera.bottom = -halfHeight;
  camera.updateProjectionMatrix();
}

function pixelsPerUnit() {
  const { camera, stage } = viewer;
  return stage.clientHeight * camera.zoom / (camera.top - camera.bottom);
}

function render() {
  if (!viewer.renderer || !viewer.model) return;
  const ppu = pixelsPerUnit();
  for (const label of viewer.labels) {
    updateLabel(label, viewer.camera, ppu);
    label.quad.visible = label.drawn.trim() !== '' && !label.hiddenByPart;
  }
  viewer.renderer.render(viewer.scene, viewer.camera);
}

let restTimer = null;
function scheduleRest() {
  clearTimeout(restTimer);
  restTimer = setTimeout(settle, REST_MS);
}

// At rest: which anchors the part covers, then a redraw without those labels.
function settle() {
  clearTimeout(restTimer);
  if (!viewer.model) return;
  viewer.scene.updateMatrixWorld(true);
  const shown = viewer.labels.filter((l) => shownOnScreen(l.placement));
  viewer.occlusion.update(viewer.scene, viewer.camera, shown, viewer.stage.clientWidth, viewer.stage.clientHeight,
    (label) => label.height * worldScale(label) * 0.5);
  render();
}

function worldScale(label) {
  return new THREE.Vector3().setFromMatrixColumn(label.placement.matrixWorld, 0).length();
}

// Every mesh draws slightly behind its edges, which share its vertices.
function prepareMeshes(root) {
  root.traverse((object) => {
    if (!object.isMesh) return;
    const materials = Array.isArray(object.material) ? object.material : [object.material];
    for (const material of materials) {
      material.polygonOffset = true;
      material.polygonOffsetFactor = 1;
      material.polygonOffsetUnits = 1;
      material.side = THREE.DoubleSide;
    }
    object.userData.qeltMaterial = object.material;
  });
}

// The texts as lines (`qeltviz convert --text-geometry`) are there for
// viewers that do not read the texts; the page draws the texts itself and
// leaves the lines out.
function removeTextGeometry(root) {
  const found = [];
  root.traverse((object) => { if (object.userData.qelt === 'pmiText') found.push(object); });
  for (const object of found) {
    object.traverse((o) => o.geometry?.dispose());
    object.removeFromParent();
  }
  return found.length;
}

const isPmiNode = (object) => object.userData.qelt === 'pmi';
const isPmiGroup = (object) => object.userData.qelt === 'pmiGroup';

function pmiAncestor(object) {
  for (let node = object; node; node = node.parent) if (isPmiNode(node) || isPmiGroup(node)) return node;
  return null;
}

function nearestGroup(object) {
  for (let node = object.parent; node; node = node.parent) {
    if (isPmiGroup(node)) return node;
  }
  return null;
}

function lineColourOf(object) {
  let colour = null;
  object.traverse((child) => {
    if (!colour && (child.isLineSegments || child.isLine) && child.material && child.material.color) {
      colour = '#' + child.material.color.getHexString(THREE.SRGBColorSpace);
    }
  });
  return colour || '#1a1a1a';
}

function validText(entry) {
  const ok3 = (v) => Array.isArray(v) && v.length === 3 && v.every(Number.isFinite);
  return entry && typeof entry.text === 'string' && ok3(entry.anchor) && ok3(entry.direction) && ok3(entry.normal) &&
    (entry.height === undefined || (Number.isFinite(entry.height) && entry.height > 0)) &&
    new THREE.Vector3().fromArray(entry.direction).lengthSq() > 0;
}

function textColour(entry, fallback) {
  const c = entry.color;
  if (Array.isArray(c) && c.length === 3 && c.every((v) => Number.isFinite(v) && v >= 0 && v <= 255)) {
    return `rgb(${c[0]}, ${c[1]}, ${c[2]})`;
  }
  return fallback;
}

function addLabels(node) {
  const colour = lineColourOf(node);
  const labels = [];
  for (const entry of node.userData.texts || []) {
    if (!validText(entry)) continue;
    const label = createLabel(node, entry, entry.height ?? viewer.defaultTextHeight, textColour(entry, colour));
    labels.push(label);
    viewer.labels.push(label);
  }
  return labels;
}

// The PMI groups in tree order, each with its depth below the outermost
// group, and every PMI node with its labels.
function collectPmi(root) {
  const stack = [{ object: root, depth: -1 }];
  while (stack.length) {
    const { object, depth } = stack.pop();
    let childDepth = depth;
    if (object.userData.hidden === true) object.visible = false;
    if (isPmiGroup(object)) {
      childDepth = depth + 1;
      viewer.groups.set(object.id, { id: object.id, name: object.name || 'PMI', depth: childDepth, node: object, count: 0 });
    }
    if (isPmiNode(object)) {
      for (let group = nearestGroup(object); group; group = nearestGroup(group)) viewer.groups.get(group.id).count++;
      const entry = { node: object, pid: object.userData.pid ?? null, labels: [], startsHidden: !object.visible };
      viewer.pmiNodes.push(entry);
      if (entry.pid) viewer.byPid.set(entry.pid, entry);
    }
    for (let i = object.children.length - 1; i >= 0; --i) stack.push({ object: object.children[i], depth: childDepth });
  }
  // Labels are added after the walk so that it does not visit them.
  for (const entry of viewer.pmiNodes) entry.labels = addLabels(entry.node);
}

function collectViews(gltf) {
  for (const [index, camera] of gltf.cameras.entries()) {
    camera.updateWorldMatrix(true, false);
    const position = new THREE.Vector3(), quaternion = new THREE.Quaternion(), scale = new THREE.Vector3();
    camera.matrixWorld.decompose(position, quaternion, scale);
    const extras = camera.userData.qelt ? camera.userData : (camera.parent?.userData ?? {});
    const list = Array.isArray(extras.annotationPIDs) ? extras.annotationPIDs.filter((p) => typeof p === 'string') : null;
    viewer.views.push({
      name: camera.name || `View ${index + 1}`,
      position,
      direction: new THREE.Vector3(0, 0, -1).applyQuaternion(quaternion).normalize(),
      up: new THREE.Vector3(0, 1, 0).applyQuaternion(quaternion).normalize(),
      active: extras.active === true,
      annotations: list && list.length ? new Set(list) : null,
      section: readSection(extras.section),
    });
  }
}

function readSection(section) {
  const ok3 = (v) => Array.isArray(v) && v.length === 3 && v.every(Number.isFinite);
  if (!section || !ok3(section.point) || !ok3(section.normal)) return null;
  const normal = new THREE.Vector3().fromArray(section.normal);
  if (normal.lengthSq() === 0) return null;
  return { point: new THREE.Vector3().fromArray(section.point), normal: normal.normalize() };
}

function shownOnScreen(object) {
  for (let node = object; node; node = node.parent) {
    if (!node.visible) return false;
  }
  return true;
}

// Points that outline what is shown: the corners of every shown face, edge
// and wire box, and the corners of every shown label. With `bulk`, a
// geometry with far outliers gives the box of its bulk (bulk.js) instead.
function contentPoints(filter = () => true, { bulk = false } = {}) {
  const points = [];
  const box = new THREE.Box3();
  viewer.model.traverse((object) => {
    if (!(object.isMesh || object.isLine || object.isPoints) || object.userData.qeltLabel) return;
    if (!shownOnScreen(object) || !filter(object)) return;
    const core = bulk && !object.userData.qeltOverlay ? bulkOf(object.geometry) : null;
    if (core) box.copy(core.box).applyMatrix4(object.matrixWorld);
    else if (object.userData.qeltOverlay) overlayBox(object, box); else box.setFromObject(object);
    if (!box.isEmpty()) points.push(...boxCorners(box));
  });
  for (const label of viewer.labels) {
    if (shownOnScreen(label.placement) && filter(label.node)) {
      points.push(...labelCorners(label).map((c) => new THREE.Vector3().fromArray(c)));
    }
  }
  return points;
}

// The world box of the triangles an overlay draws.
function overlayBox(overlay, box) {
  box.makeEmpty();
  const { start, count } = overlay.geometry.drawRange;
  const index = overlay.geometry.getIndex(), position = overlay.geometry.getAttribute('position');
  const point = new THREE.Vector3();
  for (let i = start; i < Math.min(start + count, index ? index.count : position.count); ++i) {
    box.expandByPoint(point.fromBufferAttribute(position, index ? index.getX(i) : i).applyMatrix4(overlay.matrixWorld));
  }
}

function boxCorners(box) {
  const corners = [];
  for (const x of [box.min.x, box.max.x]) {
    for (const y of [box.min.y, box.max.y]) {
      for (const z of [box.min.z, box.max.z]) corners.push(new THREE.Vector3(x, y, z));
    }
  }
  return corners;
}

// The camera placement that frames `points` looking along `direction` with
// `up`, the window fitted to the canvas's aspect.
function framing(points, direction, up) {
  if (!points.length) points = boxCorners(new THREE.Box3(new THREE.Vector3(-0.5, -0.5, -0.5), new THREE.Vector3(0.5, 0.5, 0.5)));
  const back = direction.clone().normalize().negate();
  const right = new THREE.Vector3().crossVectors(up, back).normalize();
  const trueUp = new THREE.Vector3().crossVectors(back, right);
  const across = new THREE.Box2();
  const sphere = new THREE.Sphere().setFromPoints(points);
  for (const p of points) {
    const offset = p.clone().sub(sphere.center);
    across.expandByPoint(new THREE.Vector2(offset.dot(right), offset.dot(trueUp)));
  }
  const middle = across.getCenter(new THREE.Vector2());
  const size = across.getSize(new THREE.Vector2());
  const target = sphere.center.clone().addScaledVector(right, middle.x).addScaledVector(trueUp, middle.y);
  const aspect = viewer.stage.clientWidth / Math.max(1, viewer.stage.clientHeight);
  const halfHeight = Math.max(size.y / 2, size.x / 2 / aspect) * FIT_MARGIN || 1;
  const distance = 2 * sphere.radius + 1e-6;
  return { position: target.clone().addScaledVector(back, distance), target, up: trueUp, halfHeight, reach: 3 * sphere.radius + 1e-6 };
}

let flight = null;
function placeCamera(goal, animate = false) {
  const { camera } = viewer;
  if (camera.up.distanceTo(goal.up) > 1e-6) makeControls(goal.up);
  cancelAnimationFrame(flight);
  viewer.flying = false;
  const start = { position: camera.position.clone(), target: viewer.controls.target.clone(), halfHeight: viewer.halfHeight / camera.zoom };
  const finish = () => {
    camera.position.copy(goal.position);
    viewer.controls.target.copy(goal.target);
    viewer.halfHeight = goal.halfHeight;
    camera.zoom = 1;
    camera.near = -goal.reach;
    camera.far = 2 * goal.reach + 1;
    updateFrustum();
    viewer.controls.update();
    render();
    settle();
  };
  if (!animate) { finish(); return; }
  viewer.flying = true;
  const began = performance.now();
  const step = (now) => {
    const t = Math.min(1, (now - began) / FLY_MS);
    const s = t * t * (3 - 2 * t);
    camera.position.lerpVectors(start.position, goal.position, s);
    viewer.controls.target.lerpVectors(start.target, goal.target, s);
    viewer.halfHeight = start.halfHeight + (goal.halfHeight - start.halfHeight) * s;
    camera.zoom = 1;
    camera.near = -goal.reach;
    camera.far = 2 * goal.reach + 1;
    updateFrustum();
    camera.lookAt(viewer.controls.target);
    render();
    if (t < 1) flight = requestAnimationFrame(step); else { viewer.flying = false; finish(); }
  };
  flight = requestAnimationFrame(step);
}

// Looks at everything shown (or with `bulk` at the bulk of it, as the page
// opens) from the front, right and above, keeping the current up vector.
function fitView(direction = null, bulk = false) {
  const up = viewer.camera.up.clone();
  let look = direction;
  if (!look) {
    look = new THREE.Vector3(-1, -1, -1).normalize();
    if (Math.abs(look.dot(up)) > 0.99) look = new THREE.Vector3(-1, 0, -1).normalize();
  }
  placeCamera(framing(contentPoints(undefined, { bulk }), look, up));
  viewer.activeView = null;
  markActiveView(viewer);
  writeHash(viewer);
}

function applySections() {
  const planes = [];
  for (const section of [viewer.activeView?.section && !viewer.showAll ? viewer.activeView.section : null, viewer.toolSection]) {
    if (!section) continue;
    planes.push(new THREE.Plane().setFromNormalAndCoplanarPoint(section.normal, section.point));
  }
  viewer.renderer.clippingPlanes = planes;
}

// Which annotations show: their group's box, their own box in the list, and
// the active view's list unless every annotation is asked for.
function applyAnnotationVisibility() {
  const list = viewer.showAll ? null : viewer.activeView?.annotations ?? null;
  for (const entry of viewer.pmiNodes) {
    const inView = !list || (entry.pid !== null && list.has(entry.pid));
    entry.node.visible = !entry.startsHidden && inView && !viewer.hiddenPids.has(entry.pid);
  }
  applySections();
  refreshPmiList(viewer);
}

// The view's section plane cuts away what lies between the plane and the
// eye: its normal is turned to point away from the eye.
function orientSection(view) {
  if (!view.section) return;
  const toEye = view.position.clone().sub(view.section.point);
  if (toEye.dot(view.section.normal) > 0) view.section.normal.negate();
}

function selectView(name, animate = false) {
  const view = viewer.views.find((v) => v.name === name);
  if (!view) throw new Error(`no saved view named "${name}"`);
  viewer.activeView = view;
  orientSection(view);
  applyAnnotationVisibility();
  viewer.scene.updateMatrixWorld(true);
  placeCamera(framing(contentPoints(undefined, { bulk: true }), view.direction, view.up), animate);
  markActiveView(viewer);
  writeHash(viewer);
}

function nextView(step = 1) {
  if (!viewer.views.length) return;
  const at = viewer.views.indexOf(viewer.activeView);
  selectView(viewer.views[(at + step + viewer.views.length) % viewer.views.length].name, true);
}

function firstView() {
  return viewer.views.find((v) => v.active) ?? viewer.views[0] ?? null;
}

function setShowAll(all) {
  viewer.showAll = !!all;
  applyAnnotationVisibility();
  render();
  scheduleRest();
  writeHash(viewer);
}

function setGroupVisible(id, visible) {
  const group = viewer.groups.get(id);
  if (!group) throw new Error(`no PMI group ${id}`);
  group.node.visible = visible;
  const box = document.querySelector(`input[data-group="${id}"]`);
  if (box) box.checked = visible;
  refreshPmiList(viewer);
  render();
  scheduleRest();
}

function setPmiVisible(pid, visible) {
  if (!viewer.byPid.has(pid)) throw new Error(`no annotation ${pid}`);
  if (visible) viewer.hiddenPids.delete(pid); else viewer.hiddenPids.add(pid);
  applyAnnotationVisibility();
  render();
  scheduleRest();
}

// The source entity numbers an annotation applies to: its face links
// ("ADVANCED_FACE #12" or "#12" or 12).
function linkedEntities(entry) {
  const links = entry.node.userData.appliesTo;
  const numbers = new Set();
  for (const link of Array.isArray(links) ? links : []) {
    const match = /#?(\d+)\s*$/.exec(String(link));
    if (match) numbers.add(Number(match[1]));
  }
  return numbers;
}

const faceMaterial = new THREE.MeshBasicMaterial({
  color: HIGHLIGHT, side: THREE.DoubleSide, polygonOffset: true, polygonOffsetFactor: 0, polygonOffsetUnits: -1,
});

// The faces of one primitive as [entity, first triangle, triangles], from a
// mesh's extras.faces: [primitive, runs, entity step, triangles, ...,
// primitive, ...], the runs over the primitive's triangles in order, each
// run's entity the previous one's plus its step.
function faceRanges(list, primitive) {
  const ranges = [];
  for (let at = 0; at + 1 < list.length;) {
    const runs = list[at + 1], own = list[at] === primitive;
    at += 2;
    let entity = 0, first = 0;
    for (let r = 0; r < runs && at + 1 < list.length; ++r, at += 2) {
      entity += list[at];
      if (own) ranges.push([entity, first, list[at + 1]]);
      first += list[at + 1];
    }
  }
  return ranges;
}

// Overlays in the highlight colour on the triangles of the faces an
// annotation applies to, from each mesh's face ranges.
function highlightFaces(entry) {
  const wanted = linkedEntities(entry);
  const overlays = [];
  if (!wanted.size) return overlays;
  viewer.model.traverse((object) => {
    if (!object.isMesh || object.userData.qelt !== 'faces' || !Array.isArray(object.userData.faces)) return;
    const primitive = viewer.associations?.get(object)?.primitives ?? 0;
    for (const [entity, first, count] of faceRanges(object.userData.faces, primitive)) {
      if (!wanted.has(entity)) continue;
      const geometry = new THREE.BufferGeometry();
      geometry.setAttribute('position', object.geometry.getAttribute('position'));
      geometry.setIndex(object.geometry.getIndex());
      geometry.setDrawRange(3 * first, 3 * count);
      const overlay = new THREE.Mesh(geometry, faceMaterial);
      overlay.userData.qeltOverlay = true;
      overlay.userData.entity = entity;
      object.add(overlay);
      overlays.push(overlay);
    }
  });
  return overlays;
}

function clearSelection() {
  const selected = viewer.selected;
  if (!selected) return;
  for (const overlay of selected.faces) overlay.removeFromParent();
  for (const line of selected.lines) line.material = line.userData.qeltMaterial;
  viewer.selected = null;
  refreshPmiList(viewer);
}

function highlightMaterial(material) {
  const copy = material.clone();
  if (copy.color) copy.color.copy(HIGHLIGHT);
  if (copy.emissive) copy.emissive.copy(HIGHLIGHT).multiplyScalar(0.35);
  return copy;
}

// Flies to an annotation, frames it, draws it and the faces it applies to in
// the highlight colour.
function selectPmi(pid) {
  const entry = viewer.byPid.get(pid);
  if (!entry) throw new Error(`no annotation ${pid}`);
  clearSelection();
  if (!shownOnScreen(entry.node)) {
    viewer.hiddenPids.delete(pid);
    if (viewer.activeView?.annotations && !viewer.activeView.annotations.has(pid)) viewer.showAll = true;
    for (let n = entry.node.parent; n; n = n.parent) if (isPmiGroup(n)) setGroupVisible(n.id, true);
    applyAnnotationVisibility();
  }
  const lines = [];
  entry.node.traverse((o) => {
    if ((o.isLine || o.isLineSegments) && !o.userData.qeltLabel) {
      o.userData.qeltMaterial ??= o.material;
      o.material = highlightMaterial(o.userData.qeltMaterial);
      lines.push(o);
    }
  });
  const faces = highlightFaces(entry);
  viewer.selected = { pid, faces, lines };
  viewer.scene.updateMatrixWorld(true);
  const points = contentPoints((object) => {
    for (let n = object; n; n = n.parent) if (n === entry.node) return true;
    return faces.includes(object);
  });
  const goal = framing(points, viewer.camera.getWorldDirection(new THREE.Vector3()), viewer.camera.up.clone());
  goal.halfHeight *= 1.6;
  goal.reach = Math.max(goal.reach, framing(contentPoints(), viewer.camera.getWorldDirection(new THREE.Vector3()), viewer.camera.up.clone()).reach);
  placeCamera(goal, true);
  refreshPmiList(viewer);
  writeHash(viewer);
}

// The section tool: a plane square to an axis ('x', 'y', 'z') or free
// ('free': square to viewer.freeNormal, set from the view direction or a
// picked face), at `at` (0..1) of the model's extent along its normal,
// keeping the side beyond it (with `flip` the side before it); a null axis
// removes it.
function setSection(axis, at = 0.5, flip = false) {
  if (!axis) {
    viewer.toolSection = null;
  } else {
    const across = axis === 'free' ? viewer.freeNormal?.clone()
      : new THREE.Vector3().setComponent({ x: 0, y: 1, z: 2 }[axis], 1);
    if (!across) throw new Error('no free plane: set it from the view or a picked face first');
    const [low, high] = extentAlong(across);
    const where = Math.min(1, Math.max(0, at));
    const point = across.clone().multiplyScalar(low + (high - low) * where);
    viewer.toolSection = { axis, at: where, flip, normal: flip ? across.negate() : across, point };
  }
  applySections();
  render();
  scheduleRest();
}

// The lowest and highest offsets of the model's box corners along `normal`.
function extentAlong(normal) {
  const box = new THREE.Box3().setFromObject(viewer.model);
  const offsets = boxCorners(box).map((c) => c.dot(normal));
  return [Math.min(...offsets), Math.max(...offsets)];
}

// A free plane through `point` square to `normal` (world coordinates),
// turned so that what lies between it and the eye is cut away; the plane's
// place becomes the slider's.
function setFreeSection(normal, point, flip = false) {
  const across = new THREE.Vector3().fromArray(normal).normalize();
  if (across.dot(viewer.camera.getWorldDirection(new THREE.Vector3())) < 0) across.negate();
  viewer.freeNormal = across;
  const [low, high] = extentAlong(across);
  const at = high > low ? (new THREE.Vector3().fromArray(point).dot(across) - low) / (high - low) : 0.5;
  setSection('free', at, flip);
  return viewer.toolSection.at;
}

// The free plane square to the view direction, through the middle of the model.
function sectionFromView(flip = false) {
  const centre = new THREE.Box3().setFromObject(viewer.model).getCenter(new THREE.Vector3());
  return setFreeSection(viewer.camera.getWorldDirection(new THREE.Vector3()).toArray(), centre.toArray(), flip);
}

// The free plane through the face point under (x, y), square to the face;
// null when no face is there. It goes a hundred-thousandth of the model's size
// beyond the face, which a plane on the face itself would cut in speckles.
function sectionAtFace(x, y, flip = false) {
  const hit = viewer.measure.pickFace(x, y);
  if (!hit || !hit.normal) return null;
  const away = hit.normal.clone().normalize();
  if (away.dot(viewer.camera.getWorldDirection(new THREE.Vector3())) < 0) away.negate();
  const size = new THREE.Box3().setFromObject(viewer.model).getSize(new THREE.Vector3()).length();
  return setFreeSection(away.toArray(), hit.point.addScaledVector(away, 1e-5 * size).toArray(), flip);
}

// The next click on a face places the free plane; `done` gets its place.
function pickSection(flip, done) {
  viewer.pickingSection = done ? { flip, done } : null;
}

function updateParts(change) {
  change();
  applyParts(viewer);
  render();
  scheduleRest();
}

const partActions = {
  setPartHidden: (id, hidden) => updateParts(() => { findPart(viewer, id).hidden = !!hidden; }),
  setPartSeeThrough: (id, see) => updateParts(() => { findPart(viewer, id).seeThrough = !!see; }),
  isolatePart: (id) => updateParts(() => {
    const part = findPart(viewer, id);
    viewer.isolatedPart = viewer.isolatedPart === part.node ? null : part.node;
  }),
  showAllParts: () => updateParts(() => {
    viewer.isolatedPart = null;
    for (const part of viewer.parts) part.hidden = false;
  }),
};

function setMeasuring(on) {
  viewer.measure.active = !!on;
  if (!on) viewer.measure.clear();
  document.getElementById('measure')?.classList.toggle('active', viewer.measure.active);
  showMeasure();
  render();
}

function showMeasure() {
  const out = document.getElementById('measure-result');
  if (!out) return;
  const { measure } = viewer;
  const d = measure.distance();
  const number = (v) => v.toPrecision(6).replace(/\.?0+$/, '');
  out.textContent = !measure.active ? '' : measure.diameter != null ? `Diameter ${number(measure.diameter)} ${viewer.unitName}`
    : d === null
    ? (measure.points.length ? 'Pick the second point' : 'Pick two points on the faces')
    : `Distance ${number(d)} ${viewer.unitName}`;
}

function measureAt(x, y) {
  const distance = viewer.measure.click(x, y);
  showMeasure();
  render();
  return distance;
}

// A click (a press and release without a drag) on the drawing area picks a
// measure point in measure mode.
function listenForClicks() {
  const canvas = viewer.renderer.domElement;
  let down = null;
  canvas.addEventListener('pointerdown', (e) => { down = e.button === 0 ? [e.clientX, e.clientY] : null; });
  canvas.addEventListener('pointerup', (e) => {
    const clicked = down && Math.hypot(e.clientX - down[0], e.clientY - down[1]) < 4;
    down = null;
    if (!clicked) return;
    if (viewer.pickingSection) {
      const at = sectionAtFace(e.clientX, e.clientY, viewer.pickingSection.flip);
      if (at !== null) { viewer.pickingSection.done(at); viewer.pickingSection = null; }
    } else if (viewer.measure.active) {
      measureAt(e.clientX, e.clientY);
    }
  });
}

// A dark background; the PMI's near-black lines and texts turn light on it.
function setDark(dark) {
  viewer.dark = !!dark;
  document.body.classList.toggle('dark', viewer.dark);
  for (const label of viewer.labels) setLabelInk(label, viewer.dark);
  for (const { node } of viewer.pmiNodes) {
    node.traverse((line) => {
      if (!(line.isLine || line.isLineSegments) || !line.material?.color) return;
      line.userData.qeltInk ??= line.material.color.clone();
      line.material.color.copy(viewer.dark && isNearBlack(line.userData.qeltInk) ? new THREE.Color(DARK_INK) : line.userData.qeltInk);
    });
  }
  render();
}

// The drawing area as a PNG, texts included, on the page's background.
function exportPng() {
  const { renderer, scene } = viewer;
  const background = scene.background;
  scene.background = new THREE.Color(viewer.dark ? 0x20242c : 0xffffff);
  render();
  const url = renderer.domElement.toDataURL('image/png');
  scene.background = background;
  render();
  return url;
}

function savePng() {
  const link = document.createElement('a');
  link.href = exportPng();
  link.download = `${document.title || 'model'}.png`;
  document.body.appendChild(link);
  link.click();
  link.remove();
}

// Straight pieces of every line object below a node, in world coordinates.
function worldSegments(node) {
  const segments = [];
  node.traverse((object) => {
    if (!object.isLineSegments || !object.geometry) return;
    const position = object.geometry.getAttribute('position');
    const index = object.geometry.getIndex();
    const count = index ? index.count : position.count;
    const at = (i) => new THREE.Vector3().fromBufferAttribute(position, index ? index.getX(i) : i)
      .applyMatrix4(object.matrixWorld);
    for (let i = 0; i + 1 < count; i += 2) segments.push([...at(i).toArray(), ...at(i + 1).toArray()]);
  });
  return segments;
}

// A label as it lands: its placement in world coordinates, its quad and
// glyph box in world coordinates, and whether it is drawn.
function describeLabel(label) {
  const matrix = label.node.matrixWorld;
  const { entry } = label;
  const direction = new THREE.Vector3().fromArray(entry.direction).transformDirection(matrix);
  return {
    text: entry.text,
    drawn: label.drawn,
    anchor: anchorWorld(label).toArray(),
    direction: direction.toArray(),
    normal: new THREE.Vector3().fromArray(entry.normal).transformDirection(matrix).toArray(),
    height: label.height * worldScale(label),
    shown: shownOnScreen(label.placement) && label.quad.visible,
    hiddenByPart: label.hiddenByPart,
    flipped: label.flipped,
    corners: labelCorners(label),
    glyphs: glyphCorners(label),
  };
}

function project(points) {
  const canvas = viewer.renderer.domElement.getBoundingClientRect();
  return points.map((p) => {
    const v = new THREE.Vector3().fromArray(p).project(viewer.camera);
    return [canvas.left + (v.x + 1) / 2 * canvas.width, canvas.top + (1 - v.y) / 2 * canvas.height];
  });
}

function publicInterface() {
  return {
    get ready() { return viewer.ready; },
    get error() { return viewer.error; },
    views: () => viewer.views.map((v) => ({
      name: v.name, direction: v.direction.toArray(), up: v.up.toArray(), active: v.active,
      annotations: v.annotations ? [...v.annotations] : null, section: !!v.section,
    })),
    activeView: () => viewer.activeView?.name ?? null,
    selectView: (name) => selectView(name),
    nextView: () => nextView(1),
    fitView: (direction, bulk = false) => fitView(direction ? new THREE.Vector3().fromArray(direction).normalize() : null, bulk),
    get flying() { return viewer.flying; },
    setShowAll,
    cameraDirection: () => viewer.camera.getWorldDirection(new THREE.Vector3()).toArray(),
    cameraState: () => ({
      position: viewer.camera.position.toArray(), target: viewer.controls.target.toArray(), zoom: viewer.camera.zoom,
      up: viewer.camera.up.toArray(), halfHeight: viewer.halfHeight,
    }),
    groups: () => [...viewer.groups.values()].map((g) => ({
      id: g.id, name: g.name, depth: g.depth, visible: g.node.visible, count: g.count,
    })),
    setGroupVisible,
    setPmiVisible,
    selectPmi,
    clearSelection: () => { clearSelection(); render(); },
    selection: () => viewer.selected && { pid: viewer.selected.pid, faces: viewer.selected.faces.map((f) => f.userData.entity) },
    pmi: () => viewer.pmiNodes.map(({ node, pid, labels }) => ({
      pid,
      name: node.userData.name ?? node.name,
      group: nearestGroup(node)?.id ?? null,
      visible: shownOnScreen(node),
      segments: worldSegments(node),
      texts: labels.map(describeLabel),
    })),
    parts: () => viewer.parts.map((p) => {
      let shownMeshes = 0;
      p.node.traverse((m) => { if (m.isMesh && !m.userData.qeltOverlay && shownOnScreen(m)) ++shownMeshes; });
      return { id: p.id, name: p.name, depth: p.depth, hidden: p.hidden, seeThrough: p.seeThrough,
        isolated: viewer.isolatedPart === p.node, shownMeshes };
    }),
    ...partActions,
    notices: () => viewer.notices ?? [],
    // The text-geometry nodes the model brought and how many of them are in the scene.
    textGeometry: () => {
      let inScene = 0;
      viewer.scene.traverse((o) => { if (o.userData.qelt === 'pmiText') ++inScene; });
      return { removed: viewer.textGeometryRemoved, inScene };
    },
    // Redraw time in milliseconds, GPU work included, drawn coarse (as while
    // dragging) or in full (at rest); the mean of `times` redraws.
    timeRedraw: (coarse, times = 5) => {
      setCoarse(viewer, !!coarse);
      const gl = viewer.renderer.getContext();
      const pixel = new Uint8Array(4);
      render();
      gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
      const began = performance.now();
      for (let i = 0; i < times; ++i) {
        viewer.renderer.render(viewer.scene, viewer.camera);
        gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
      }
      const ms = (performance.now() - began) / times;
      setCoarse(viewer, false);
      render();
      return ms;
    },
    standIns: () => viewer.standIns.map(({ mesh, standIn }) => ({
      full: mesh.geometry.getIndex().count / 3, coarse: standIn.geometry.getIndex().count / 3,
      fullShown: shownOnScreen(mesh), coarseShown: shownOnScreen(standIn),
    })),
    get coarse() { return viewer.coarse; },
    setMeasuring,
    measureAt,
    measureState: () => ({
      active: viewer.measure.active, points: viewer.measure.points.map((p) => p.toArray()),
      distance: viewer.measure.distance(), diameter: viewer.measure.diameter ?? null, unit: viewer.unitName,
    }),
    setSection,
    setFreeSection,
    // The nearest face point drawn under the screen point (x, y), or null.
    pickPoint: (x, y) => viewer.measure.pick(x, y)?.toArray() ?? null,
    sectionFromView,
    sectionAtFace,
    sectionState: () => viewer.toolSection && {
      axis: viewer.toolSection.axis, at: viewer.toolSection.at, flip: viewer.toolSection.flip,
      normal: viewer.toolSection.normal.toArray(), point: viewer.toolSection.point.toArray(),
    },
    sections: () => viewer.renderer.clippingPlanes.map((p) => ({ normal: p.normal.toArray(), constant: p.constant })),
    setDark,
    exportPng,
    settle: () => { viewer.scene.updateMatrixWorld(true); settle(); },
    project,
    // The world point on the plane through the orbit target that lands on
    // the screen point (x, y).
    unproject: (x, y) => {
      const canvas = viewer.renderer.domElement.getBoundingClientRect();
      const ndc = new THREE.Vector3((x - canvas.left) / canvas.width * 2 - 1, 1 - (y - canvas.top) / canvas.height * 2, 0);
      const depth = viewer.controls.target.clone().project(viewer.camera).z;
      return ndc.setZ(depth).unproject(viewer.camera).toArray();
    },
    canvasBox: () => {
      const r = viewer.renderer.domElement.getBoundingClientRect();
      return { left: r.left, top: r.top, width: r.width, height: r.height };
    },
  };
}

// Named after the page's own file: the model's file name with .html.
function pageTitle() {
  const file = decodeURIComponent(location.pathname.split('/').pop() || '');
  return file.replace(/\.html?$/i, '') || 'Model';
}

function fail(message) {
  viewer.error = message;
  document.getElementById('status').textContent = message;
  console.error(message);
}

function onKey(event) {
  if (event.target instanceof HTMLInputElement || event.ctrlKey || event.metaKey || event.altKey) return;
  const actions = {
    f: () => fitView(),
    n: () => nextView(1),
    p: () => nextView(-1),
    r: () => { const v = firstView(); if (v) selectView(v.name, true); else fitView(null, true); },
    a: () => setShowAll(!viewer.showAll),
    d: () => setDark(!viewer.dark),
    m: () => setMeasuring(!viewer.measure.active),
    Escape: () => { clearSelection(); setMeasuring(false); },
  };
  const action = actions[event.key];
  if (action) { action(); event.preventDefault(); }
}

function openStartView() {
  const wanted = readHash();
  if (wanted.all) viewer.showAll = true;
  const named = wanted.view && viewer.views.find((v) => v.name === wanted.view);
  const view = named || (wanted.view === 'fit' ? null : firstView());
  if (view) selectView(view.name); else { applyAnnotationVisibility(); fitView(null, true); }
  if (wanted.pmi && viewer.byPid.has(wanted.pmi)) selectPmi(wanted.pmi);
}

async function start() {
  createStage();
  const data = pageData();
  let buffer;
  try {
    buffer = await loadModel(data);
  } catch (e) {
    fail('The model of this page cannot be read: ' + e.message);
    return;
  }
  const fontReady = loadFont().catch((e) => console.warn('the embedded font cannot be loaded: ' + e.message));
  // `qeltviz convert --compress` writes meshopt-compressed geometry.
  new GLTFLoader().setMeshoptDecoder(MeshoptDecoder).parse(buffer, '', async (gltf) => {
    await fontReady;
    viewer.model = gltf.scene;
    viewer.associations = gltf.parser.associations;
    viewer.scene.add(gltf.scene);
    gltf.scene.updateMatrixWorld(true);
    viewer.textGeometryRemoved = removeTextGeometry(gltf.scene);
    prepareMeshes(gltf.scene);
    const documentNode = gltf.scene.children.find((c) => c.userData.qelt === 'document');
    const metresPerUnit = documentNode?.userData.metresPerUnit;
    viewer.defaultTextHeight = DEFAULT_TEXT_HEIGHT_M / (metresPerUnit > 0 ? metresPerUnit : 1);
    viewer.metresPerUnit = metresPerUnit > 0 ? metresPerUnit : 1;
    viewer.unitName = typeof documentNode?.userData.unit === 'string' && documentNode.userData.unit !== 'none'
      ? documentNode.userData.unit : '';
    viewer.measure = new Measure(viewer);
    listenForClicks();
    collectPmi(gltf.scene);
    const links = data.appliesTo && typeof data.appliesTo === 'object' ? data.appliesTo : {};
    for (const entry of viewer.pmiNodes) {
      if (entry.pid && Array.isArray(links[entry.pid]) && !entry.node.userData.appliesTo) {
        entry.node.userData.appliesTo = links[entry.pid];
      }
    }
    showNotices([...(Array.isArray(data.notices) ? data.notices : []), ...outlierNotices(gltf.scene)]);
    collectViews(gltf);
    viewer.parts = collectParts(gltf.scene, gltf.parser.associations);
    viewer.standIns = makeStandIns(gltf.scene);
    gltf.scene.traverse((o) => { if ((o.isLine || o.isLineSegments) && !o.userData.qeltLabel && !pmiAncestor(o)) viewer.edgeLines.push(o); });
    gltf.scene.updateMatrixWorld(true);
    buildPanel(viewer, pageTitle(), {
      selectView: (name) => selectView(name, true), fitView: () => fitView(), setShowAll, setGroupVisible,
      setPmiVisible, selectPmi, setSection, sectionFromView, pickSection, setDark, savePng, setMeasuring: () => setMeasuring(!viewer.measure.active),
    });
    buildPartsPanel(viewer, partActions);
    openStartView();
    window.addEventListener('keydown', onKey);
    viewer.ready = true;
  }, (e) => fail('The model cannot be shown: ' + (e.message || e)));
}

start();
