// The part of a geometry a view frames. A point cloud or mesh from a damaged
// file can hold points at absurd distances (1e14 where the rest spans two
// units): framed on its whole box, the rest is smaller than a pixel. Such a
// geometry is framed on its bulk: the points near the densest half of them.
// Every other geometry keeps its whole box.
import * as THREE from 'three';

// Points read per axis to find the densest half.
const SAMPLE = 20000;
// A whole box at most this many times the size of the densest half's box is
// framed whole: past it, the densest half would be drawn under a
// thousandth of a pixel. A part whose densest half of points is a millionth
// of its size (a 1 mm knurl holding most points on a 10 m frame is 1/14,000)
// is no real part.
const OUTLIER_RATIO = 1e6;
const FENCE = 5;

const found = new WeakMap();

// The shortest interval that holds half of the sorted values.
function densestHalf(sorted) {
  const half = Math.floor(sorted.length / 2);
  let low = sorted[0], high = sorted[sorted.length - 1];
  for (let i = 0; i + half < sorted.length; ++i) {
    if (sorted[i + half] - sorted[i] < high - low) { low = sorted[i]; high = sorted[i + half]; }
  }
  return [low, high];
}

// The box of the densest half of every axis, from at most SAMPLE points.
function coreBox(position) {
  const step = Math.ceil(position.count / SAMPLE);
  const taken = Math.ceil(position.count / step);
  const box = new THREE.Box3();
  for (let axis = 0; axis < 3; ++axis) {
    const values = new Float64Array(taken);
    for (let i = 0, k = 0; i < position.count; i += step, ++k) values[k] = position.getComponent(i, axis);
    values.sort();
    const [low, high] = densestHalf(values);
    box.min.setComponent(axis, low);
    box.max.setComponent(axis, high);
  }
  return box;
}

function findBulk(geometry) {
  const position = geometry.getAttribute('position');
  if (!position || position.count < 8) return null;
  if (!geometry.boundingBox) geometry.computeBoundingBox();
  const whole = geometry.boundingBox.getSize(new THREE.Vector3()).length();
  const core = coreBox(position);
  const coreSize = core.getSize(new THREE.Vector3()).length();
  if (!(coreSize > 0) || !(whole > OUTLIER_RATIO * coreSize)) return null;
  // The bulk reaches five core sizes beyond the core on every side: in a
  // scan whose every other point is far off, it holds the scanned object
  // whole, where one or two sizes cut it.
  const fence = core.clone().expandByScalar(FENCE * coreSize);
  const box = new THREE.Box3(), point = new THREE.Vector3();
  let outside = 0;
  for (let i = 0; i < position.count; ++i) {
    point.fromBufferAttribute(position, i);
    if (fence.containsPoint(point)) box.expandByPoint(point); else ++outside;
  }
  return { box, outside };
}

// The bulk of a geometry in its own coordinates and the number of points
// outside it, or null when the geometry is framed whole. Found once per
// geometry.
export function bulkOf(geometry) {
  if (!found.has(geometry)) found.set(geometry, findBulk(geometry));
  return found.get(geometry);
}
