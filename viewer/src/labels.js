// PMI texts as part of the WebGL scene: each text is a quad in its own plane
// with its glyphs drawn into a canvas texture, so that the part hides it like
// it hides the leaders, and a saved image holds it. The baseline runs through
// the anchor along the reading direction and the capitals are as high as the
// text's height. A text whose plane faces away from the camera is turned
// about its middle to face it, so no text reads mirrored. The texture is
// redrawn at a finer level when the text grows on the screen.
import * as THREE from 'three';
import { ASCENT_EM, CAP_HEIGHT_EM, DESCENT_EM, cssFont } from './font.js';

const MIN_LEVEL_PX = 16;
const MAX_LEVEL_PX = 512;
const MAX_CANVAS_PX = 4096;
const PAD_EM = 0.05;

// Pixels per em of the texture, a power of two at least as fine as the
// text on the screen.
function levelFor(emPixels) {
  let level = MIN_LEVEL_PX;
  while (level < emPixels * 1.25 && level < MAX_LEVEL_PX) level *= 2;
  return level;
}

const measure = document.createElement('canvas').getContext('2d');

// Width of a string in em.
function widthEm(text) {
  measure.font = cssFont(100);
  return measure.measureText(text).width / 100;
}

function newTexture(canvas) {
  const texture = new THREE.CanvasTexture(canvas);
  texture.colorSpace = THREE.SRGBColorSpace;
  texture.generateMipmaps = false;
  texture.minFilter = THREE.LinearFilter;
  return texture;
}

// Draws the glyphs at `level` pixels per em. WebGL keeps a texture's size,
// so a canvas of another size gets a texture of its own.
function drawTexture(label, level) {
  const canvas = document.createElement('canvas');
  const em = Math.min(level, Math.floor(MAX_CANVAS_PX / Math.max(label.widthEm + 2 * PAD_EM, 1e-3)));
  canvas.width = Math.max(1, Math.ceil((label.widthEm + 2 * PAD_EM) * em));
  canvas.height = Math.max(1, Math.ceil((ASCENT_EM + DESCENT_EM) * em));
  const context = canvas.getContext('2d');
  context.clearRect(0, 0, canvas.width, canvas.height);
  context.font = cssFont(em);
  context.fillStyle = label.ink ?? label.colour;
  context.textBaseline = 'alphabetic';
  context.fillText(label.drawn, PAD_EM * em, ASCENT_EM * em);
  label.level = level;
  label.texture?.dispose();
  label.texture = newTexture(canvas);
  if (label.quad) label.quad.material.map = label.texture;
}

// A frame whose x axis is the reading direction and whose z axis is the
// normal of the text plane; the y axis follows from the two.
export function textBasis(direction, normal) {
  const x = new THREE.Vector3().fromArray(direction).normalize();
  const z = new THREE.Vector3().fromArray(normal);
  z.addScaledVector(x, -z.dot(x)).normalize();
  const y = new THREE.Vector3().crossVectors(z, x);
  return new THREE.Matrix4().makeBasis(x, y, z);
}

// A label for `entry` below `node`: its glyph quad in the text's plane, in
// the node's units. `height` is the capitals' height.
export function createLabel(node, entry, height, colour) {
  const drawn = typeof entry.drawn === 'string' ? entry.drawn : entry.text;
  const offset = Number.isFinite(entry.drawnOffset) ? entry.drawnOffset : 0;
  const emModel = height / CAP_HEIGHT_EM;
  const label = {
    node, entry, height, colour, drawn, offset, emModel,
    widthEm: widthEm(drawn), level: 0, flipped: false, texture: null, quad: null,
  };
  drawTexture(label, MIN_LEVEL_PX);
  const material = new THREE.MeshBasicMaterial({
    map: label.texture, transparent: true, depthWrite: false, side: THREE.DoubleSide,
    polygonOffset: true, polygonOffsetFactor: -2, polygonOffsetUnits: -4,
  });
  // The quad from the reading start to its end, baseline at y = 0.
  const left = offset - PAD_EM * emModel;
  const width = (label.widthEm + 2 * PAD_EM) * emModel;
  const geometry = new THREE.PlaneGeometry(width, (ASCENT_EM + DESCENT_EM) * emModel);
  geometry.translate(left + width / 2, (ASCENT_EM - DESCENT_EM) / 2 * emModel, 0);
  label.middle = left + width / 2;
  label.box = { left, right: left + width, bottom: -DESCENT_EM * emModel, top: ASCENT_EM * emModel };
  const quad = new THREE.Mesh(geometry, material);
  quad.matrixAutoUpdate = false;
  quad.renderOrder = 2;
  quad.userData.qeltLabel = true;
  const placement = new THREE.Group();
  placement.matrixAutoUpdate = false;
  placement.matrix.copy(textBasis(entry.direction, entry.normal)).setPosition(new THREE.Vector3().fromArray(entry.anchor));
  placement.add(quad);
  placement.userData.qeltLabel = true;
  node.add(placement);
  Object.assign(label, { quad, placement, hiddenByPart: false });
  if (drawn.trim() === '') quad.visible = false;
  return label;
}

const turned = new THREE.Matrix4();
const toCamera = new THREE.Vector3();
const normal = new THREE.Vector3();
const centre = new THREE.Vector3();

// Turns the label to face the camera and redraws its glyphs when it grew or
// shrank on the screen by a level; `pixelsPerUnit` is the screen pixels per
// world unit of the orthographic camera.
export function updateLabel(label, camera, pixelsPerUnit) {
  const { placement, quad } = label;
  placement.updateWorldMatrix(true, false);
  normal.setFromMatrixColumn(placement.matrixWorld, 2).normalize();
  camera.getWorldDirection(toCamera).negate();
  const facingAway = normal.dot(toCamera) < 0;
  if (facingAway !== label.flipped) {
    label.flipped = facingAway;
    if (facingAway) {
      quad.matrix.makeTranslation(label.middle, 0, 0).multiply(turned.makeRotationY(Math.PI))
        .multiply(new THREE.Matrix4().makeTranslation(-label.middle, 0, 0));
    } else {
      quad.matrix.identity();
    }
    quad.matrixWorldNeedsUpdate = true;
  }
  const scale = centre.setFromMatrixColumn(placement.matrixWorld, 0).length();
  const emPixels = label.emModel * scale * pixelsPerUnit * (window.devicePixelRatio || 1);
  const level = levelFor(emPixels);
  if (level !== label.level) drawTexture(label, level);
}

// The label's drawn quad in world coordinates (after any turn), corners
// counter-clockwise as seen from the side it faces: lower left, lower right,
// upper right, upper left in reading order.
export function labelCorners(label) {
  const { box, flipped } = label;
  const lowerLeft = flipped ? [2 * label.middle - box.left, box.bottom] : [box.left, box.bottom];
  const lowerRight = flipped ? [2 * label.middle - box.right, box.bottom] : [box.right, box.bottom];
  const corners = [lowerLeft, lowerRight, [lowerRight[0], box.top], [lowerLeft[0], box.top]];
  label.placement.updateWorldMatrix(true, false);
  return corners.map(([x, y]) => new THREE.Vector3(x, y, 0).applyMatrix4(label.placement.matrixWorld).toArray());
}

// The glyphs' own box (without padding), in world coordinates: the reading
// start and end on the baseline and at cap height.
export function glyphCorners(label) {
  const left = label.offset, right = label.offset + label.widthEm * label.emModel;
  const flip = (x) => (label.flipped ? 2 * label.middle - x : x);
  const corners = [[flip(left), 0], [flip(right), 0], [flip(right), label.height], [flip(left), label.height]];
  label.placement.updateWorldMatrix(true, false);
  return corners.map(([x, y]) => new THREE.Vector3(x, y, 0).applyMatrix4(label.placement.matrixWorld).toArray());
}

// Near-black ink turns light on a dark background, and back.
export function setLabelInk(label, dark) {
  const ink = dark && isNearBlack(new THREE.Color(label.colour)) ? DARK_INK : null;
  if (ink === (label.ink ?? null)) return;
  label.ink = ink;
  drawTexture(label, label.level);
}

export const DARK_INK = '#e8ebf0';
export const isNearBlack = (colour) => colour.r + colour.g + colour.b < 0.45;

export function anchorWorld(label) {
  label.placement.updateWorldMatrix(true, false);
  return new THREE.Vector3().setFromMatrixPosition(label.placement.matrixWorld);
}
