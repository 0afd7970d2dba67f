// The offline viewer page: reads the .glb embedded in the page, shows the
// part shaded with its edges, the PMI wires and every PMI text as DOM text
// placed in its own plane, a list of the saved views and a list of the PMI
// groups. It publishes window.qeltViewer so that a test (or a user at the
// console) can read where things land on the screen.
import * as THREE from 'three';
import { GLTFLoader } from 'three/addons/loaders/GLTFLoader.js';
import { OrbitControls } from 'three/addons/controls/OrbitControls.js';
import { CSS3DRenderer, CSS3DObject } from 'three/addons/renderers/CSS3DRenderer.js';

// Labels are laid out at this font size and scaled down to their model
// height, so that the browser rasterises them sharply at any zoom.
const LABEL_FONT_PX = 24;
const FIT_MARGIN = 1.08;
const DEFAULT_TEXT_HEIGHT_M = 0.0035;

const viewer = {
  ready: false,
  error: null,
  views: [],
  groups: new Map(),
  pmiNodes: [],
  labels: [],
};
window.qeltViewer = publicInterface();

function decodeModel() {
  const text = document.getElementById('qelt-model').textContent.replace(/\s+/g, '');
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
  return bytes.buffer;
}

function createStage() {
  const stage = document.getElementById('stage');
  const renderer = new THREE.WebGLRenderer({ antialias: true, alpha: true, preserveDrawingBuffer: true });
  renderer.setPixelRatio(window.devicePixelRatio);
  stage.appendChild(renderer.domElement);
  const labelRenderer = new CSS3DRenderer();
  labelRenderer.domElement.id = 'labels';
  stage.appendChild(labelRenderer.domElement);

  const scene = new THREE.Scene();
  scene.add(new THREE.HemisphereLight(0xffffff, 0x8d8d96, 2.0));
  const camera = new THREE.OrthographicCamera(-1, 1, 1, -1, 0.001, 1000);
  const headLight = new THREE.DirectionalLight(0xffffff, 1.6);
  headLight.position.set(0.3, 0.5, 1);
  camera.add(headLight);
  scene.add(camera);

  const controls = new OrbitControls(camera, renderer.domElement);
  controls.enableDamping = false;
  controls.screenSpacePanning = true;
  Object.assign(viewer, { stage, renderer, labelRenderer, scene, camera, controls, halfHeight: 1 });
  controls.addEventListener('change', render);
  window.addEventListener('resize', resize);
  resize();
}

function resize() {
  const { stage, renderer, labelRenderer } = viewer;
  const width = stage.clientWidth, height = stage.clientHeight;
  renderer.setSize(width, height);
  labelRenderer.setSize(width, height);
  updateFrustum();
  render();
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

function render() {
  if (!viewer.renderer) return;
  viewer.renderer.render(viewer.scene, viewer.camera);
  viewer.labelRenderer.render(viewer.scene, viewer.camera);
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
  });
}

function isPmiNode(object) {
  return object.userData.qelt === 'pmi';
}

function isPmiGroup(object) {
  return object.userData.qelt === 'pmiGroup';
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

// A frame whose x axis is the reading direction and whose z axis is the
// normal of the text plane; the y axis follows from the two.
function textBasis(direction, normal) {
  const x = new THREE.Vector3().fromArray(direction).normalize();
  const z = new THREE.Vector3().fromArray(normal);
  z.addScaledVector(x, -z.dot(x)).normalize();
  const y = new THREE.Vector3().crossVectors(z, x);
  return new THREE.Matrix4().makeBasis(x, y, z);
}

function validText(entry) {
  const ok3 = (v) => Array.isArray(v) && v.length === 3 && v.every(Number.isFinite);
  return entry && typeof entry.text === 'string' && ok3(entry.anchor) && ok3(entry.direction) && ok3(entry.normal) &&
    (entry.height === undefined || (Number.isFinite(entry.height) && entry.height > 0)) && new THREE.Vector3().fromArray(entry.direction).lengthSq() > 0;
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
    const height = entry.height ?? viewer.defaultTextHeight;
    const wrapper = document.createElement('div');
    const span = document.createElement('span');
    span.className = 'qelt-label';
    span.textContent = entry.text;
    span.style.fontSize = LABEL_FONT_PX + 'px';
    span.style.color = textColour(entry, colour);
    wrapper.appendChild(span);
    const object = new CSS3DObject(wrapper);
    wrapper.style.pointerEvents = 'none';
    const placement = textBasis(entry.direction, entry.normal);
    placement.setPosition(new THREE.Vector3().fromArray(entry.anchor));
    placement.scale(new THREE.Vector3().setScalar(height / LABEL_FONT_PX));
    object.matrixAutoUpdate = false;
    object.matrix.copy(placement);
    node.add(object);
    const label = { node, entry, height, object, span };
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
      viewer.pmiNodes.push({ node: object, labels: addLabels(object) });
    }
    for (let i = object.children.length - 1; i >= 0; --i) stack.push({ object: object.children[i], depth: childDepth });
  }
}

function collectViews(gltf) {
  for (const [index, camera] of gltf.cameras.entries()) {
    camera.updateWorldMatrix(true, false);
    const position = new THREE.Vector3(), quaternion = new THREE.Quaternion(), scale = new THREE.Vector3();
    camera.matrixWorld.decompose(position, quaternion, scale);
    const direction = new THREE.Vector3(0, 0, -1).applyQuaternion(quaternion).normalize();
    const up = new THREE.Vector3(0, 1, 0).applyQuaternion(quaternion).normalize();
    viewer.views.push({
      name: camera.name || `View ${index + 1}`,
      position, direction, up,
      orthographic: !!camera.isOrthographicCamera,
      halfHeight: camera.isOrthographicCamera ? Math.abs(camera.top - camera.bottom) / 2 : null,
      fov: camera.isPerspectiveCamera ? camera.fov : null,
    });
  }
}

// The box of everything shown: faces, edges, PMI wires and points.
function modelBounds() {
  const box = new THREE.Box3();
  viewer.model.traverse((object) => {
    if ((object.isMesh || object.isLine || object.isPoints) && shownOnScreen(object)) box.expandByObject(object);
  });
  if (box.isEmpty()) box.set(new THREE.Vector3(-0.5, -0.5, -0.5), new THREE.Vector3(0.5, 0.5, 0.5));
  return box;
}

function placeCamera(position, target, halfHeight) {
  const { camera, controls } = viewer;
  const sphere = modelBounds().getBoundingSphere(new THREE.Sphere());
  const reach = sphere.radius + position.distanceTo(sphere.center);
  camera.position.copy(position);
  camera.near = -reach;
  camera.far = 2 * reach + 1;
  camera.zoom = 1;
  viewer.halfHeight = halfHeight;
  controls.target.copy(target);
  updateFrustum();
  controls.update();
  render();
  setActiveButton(null);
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

// Looks at the whole model from the front, right and above (Y is up),
// framing the box of what is shown as it lands on the screen.
function fitView(direction = new THREE.Vector3(-1, -1, -1).normalize()) {
  const box = modelBounds();
  const center = box.getCenter(new THREE.Vector3());
  const distance = 3 * box.getBoundingSphere(new THREE.Sphere()).radius + 1e-6;
  const axes = new THREE.Matrix4().lookAt(center.clone().addScaledVector(direction, -distance), center, viewer.camera.up);
  const right = new THREE.Vector3().setFromMatrixColumn(axes, 0);
  const up = new THREE.Vector3().setFromMatrixColumn(axes, 1);
  const across = new THREE.Box2();
  for (const corner of boxCorners(box)) {
    const offset = corner.sub(center);
    across.expandByPoint(new THREE.Vector2(offset.dot(right), offset.dot(up)));
  }
  const middle = across.getCenter(new THREE.Vector2());
  const size = across.getSize(new THREE.Vector2());
  const target = center.clone().addScaledVector(right, middle.x).addScaledVector(up, middle.y);
  const aspect = viewer.stage.clientWidth / Math.max(1, viewer.stage.clientHeight);
  const halfHeight = Math.max(size.y / 2, size.x / 2 / aspect) * FIT_MARGIN || 1;
  placeCamera(target.clone().addScaledVector(direction, -distance), target, halfHeight);
  setActiveButton('fit');
}

function selectView(name) {
  const view = viewer.views.find((v) => v.name === name);
  if (!view) throw new Error(`no saved view named "${name}"`);
  const center = modelBounds().getCenter(new THREE.Vector3());
  const along = center.clone().sub(view.position).dot(view.direction);
  const target = view.position.clone().addScaledVector(view.direction, along);
  let halfHeight = view.halfHeight;
  if (!view.orthographic) halfHeight = Math.abs(along) * Math.tan(THREE.MathUtils.degToRad(view.fov) / 2);
  if (!(halfHeight > 0)) halfHeight = modelBounds().getBoundingSphere(new THREE.Sphere()).radius * FIT_MARGIN;
  placeCamera(view.position, target, halfHeight);
  setActiveButton(name);
}

function setGroupVisible(id, visible) {
  const group = viewer.groups.get(id);
  if (!group) throw new Error(`no PMI group ${id}`);
  group.node.visible = visible;
  const box = document.querySelector(`input[data-group="${id}"]`);
  if (box) box.checked = visible;
  render();
}

function shownOnScreen(object) {
  for (let node = object; node; node = node.parent) {
    if (!node.visible) return false;
  }
  return true;
}

function setActiveButton(name) {
  for (const button of document.querySelectorAll('#views button')) {
    button.classList.toggle('active', button.dataset.view === name);
  }
}

function buildPanel(title) {
  document.title = title;
  document.getElementById('title').textContent = title;
  const views = document.getElementById('views');
  const fit = document.createElement('button');
  fit.textContent = 'Fit all';
  fit.dataset.view = 'fit';
  fit.addEventListener('click', () => fitView());
  views.appendChild(fit);
  for (const view of viewer.views) {
    const button = document.createElement('button');
    button.textContent = view.name;
    button.dataset.view = view.name;
    button.addEventListener('click', () => selectView(view.name));
    views.appendChild(button);
  }
  const groups = document.getElementById('groups');
  if (viewer.groups.size === 0) groups.innerHTML = '<div class="empty">none</div>';
  for (const group of viewer.groups.values()) {
    const label = document.createElement('label');
    label.style.paddingLeft = `${group.depth * 14}px`;
    const box = document.createElement('input');
    box.type = 'checkbox';
    box.checked = group.node.visible;
    box.dataset.group = String(group.id);
    box.addEventListener('change', () => setGroupVisible(group.id, box.checked));
    label.append(box, ` ${group.name} (${group.count})`);
    groups.appendChild(label);
  }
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

// A label as it lands: its placement in world coordinates, the corners of
// its laid-out box in world coordinates, and the box the browser gives it.
function describeLabel(label) {
  const matrix = label.node.matrixWorld;
  const { entry, object, span } = label;
  const direction = new THREE.Vector3().fromArray(entry.direction).transformDirection(matrix);
  const scale = new THREE.Vector3().fromArray(entry.direction).normalize()
    .applyMatrix3(new THREE.Matrix3().setFromMatrix4(matrix)).length();
  const width = span.offsetWidth, height = span.offsetHeight;
  const corners = [[0, 0], [width, 0], [width, height], [0, height]]
    .map(([x, y]) => new THREE.Vector3(x, y, 0).applyMatrix4(object.matrixWorld).toArray());
  const rect = span.getBoundingClientRect();
  return {
    text: entry.text,
    anchor: new THREE.Vector3().fromArray(entry.anchor).applyMatrix4(matrix).toArray(),
    direction: direction.toArray(),
    normal: new THREE.Vector3().fromArray(entry.normal).transformDirection(matrix).toArray(),
    height: label.height * scale,
    shown: object.element.style.display !== 'none' && shownOnScreen(object),
    corners,
    box: { left: rect.left, top: rect.top, right: rect.right, bottom: rect.bottom },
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
    views: () => viewer.views.map((v) => ({ name: v.name, direction: v.direction.toArray(), up: v.up.toArray() })),
    selectView,
    fitView: () => fitView(),
    cameraDirection: () => viewer.camera.getWorldDirection(new THREE.Vector3()).toArray(),
    cameraState: () => ({
      position: viewer.camera.position.toArray(), target: viewer.controls.target.toArray(), zoom: viewer.camera.zoom,
    }),
    groups: () => [...viewer.groups.values()].map((g) => ({
      id: g.id, name: g.name, depth: g.depth, visible: g.node.visible, count: g.count,
    })),
    setGroupVisible,
    pmi: () => viewer.pmiNodes.map(({ node, labels }) => ({
      pid: node.userData.pid ?? null,
      name: node.userData.name ?? node.name,
      group: nearestGroup(node)?.id ?? null,
      visible: shownOnScreen(node),
      segments: worldSegments(node),
      texts: labels.map(describeLabel),
    })),
    project,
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

function start() {
  createStage();
  let buffer;
  try {
    buffer = decodeModel();
  } catch (e) {
    fail('The model embedded in this page cannot be decoded: ' + e.message);
    return;
  }
  new GLTFLoader().parse(buffer, '', (gltf) => {
    viewer.model = gltf.scene;
    viewer.scene.add(gltf.scene);
    gltf.scene.updateMatrixWorld(true);
    prepareMeshes(gltf.scene);
    const metresPerUnit = gltf.scene.children.find((c) => c.userData.qelt === 'document')?.userData.metresPerUnit;
    viewer.defaultTextHeight = DEFAULT_TEXT_HEIGHT_M / (metresPerUnit > 0 ? metresPerUnit : 1);
    collectPmi(gltf.scene);
    collectViews(gltf);
    buildPanel(pageTitle());
    fitView();
    viewer.ready = true;
  }, (e) => fail('The embedded model cannot be shown: ' + (e.message || e)));
}

start();
