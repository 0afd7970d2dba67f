// Lower detail while the camera moves: a model past LARGE_TRIANGLES gets,
// per face mesh, a coarse stand-in made by clustering its points on a grid
// of cubes (each point moves to its cell's first point; triangles that
// collapse are dropped). While dragging the stand-ins are drawn instead of
// the faces and the edges are left out; at rest everything is drawn in full.
import * as THREE from 'three';

export const LARGE_TRIANGLES = 500000;
const CELLS = 96;

function triangleCount(mesh) {
  const index = mesh.geometry.getIndex();
  return (index ? index.count : mesh.geometry.getAttribute('position').count) / 3;
}

// A coarse copy of a mesh's triangles on a grid of cubes over `box`, CELLS
// along its longest side: cubes, so that a thin or flat part is not cut
// finer across its thickness than along it.
export function clusterMesh(mesh, box) {
  const position = mesh.geometry.getAttribute('position');
  const index = mesh.geometry.getIndex();
  const size = box.getSize(new THREE.Vector3());
  const longest = Math.max(size.x, size.y, size.z);
  const scale = [0, 1, 2].map(() => (longest > 0 ? (CELLS - 1) / longest : 0));
  const cellOf = new Int32Array(position.count);
  const cells = new Map();
  const kept = [];
  for (let i = 0; i < position.count; ++i) {
    const x = Math.floor((position.getX(i) - box.min.x) * scale[0]);
    const y = Math.floor((position.getY(i) - box.min.y) * scale[1]);
    const z = Math.floor((position.getZ(i) - box.min.z) * scale[2]);
    const key = (x * CELLS + y) * CELLS + z;
    let cell = cells.get(key);
    if (cell === undefined) {
      cell = kept.length / 3;
      cells.set(key, cell);
      kept.push(position.getX(i), position.getY(i), position.getZ(i));
    }
    cellOf[i] = cell;
  }
  const triangles = [];
  const count = index ? index.count : position.count;
  for (let t = 0; t + 2 < count; t += 3) {
    const a = cellOf[index ? index.getX(t) : t], b = cellOf[index ? index.getX(t + 1) : t + 1];
    const c = cellOf[index ? index.getX(t + 2) : t + 2];
    if (a !== b && b !== c && a !== c) triangles.push(a, b, c);
  }
  const geometry = new THREE.BufferGeometry();
  geometry.setAttribute('position', new THREE.Float32BufferAttribute(kept, 3));
  geometry.setIndex(kept.length / 3 > 65535 ? new THREE.Uint32BufferAttribute(triangles, 1) : new THREE.Uint16BufferAttribute(triangles, 1));
  geometry.computeVertexNormals();
  const standIn = new THREE.Mesh(geometry, mesh.material);
  standIn.visible = false;
  standIn.userData.qeltStandIn = true;
  return standIn;
}

// Stand-ins for every face mesh of a large model, each added beside its
// mesh; returns them with their meshes, or none for a small model.
export function makeStandIns(model) {
  const meshes = [];
  let total = 0;
  model.traverse((o) => {
    if (o.isMesh && !o.userData.qeltLabel && !o.userData.qeltOverlay) {
      meshes.push(o);
      total += triangleCount(o);
    }
  });
  if (total < LARGE_TRIANGLES) return [];
  const pairs = [];
  for (const mesh of meshes) {
    if (triangleCount(mesh) < 2000) continue;
    mesh.geometry.computeBoundingBox();
    const standIn = clusterMesh(mesh, mesh.geometry.boundingBox);
    mesh.parent.add(standIn);
    standIn.matrix.copy(mesh.matrix);
    standIn.matrixAutoUpdate = mesh.matrixAutoUpdate;
    standIn.position.copy(mesh.position);
    standIn.quaternion.copy(mesh.quaternion);
    standIn.scale.copy(mesh.scale);
    pairs.push({ mesh, standIn });
  }
  return pairs;
}

// Draws the stand-ins and leaves out the edges (dragging), or the reverse.
export function setCoarse(viewer, coarse) {
  if (!viewer.standIns.length || viewer.coarse === coarse) return;
  viewer.coarse = coarse;
  for (const { mesh, standIn } of viewer.standIns) {
    const shown = coarse ? mesh.visible : standIn.visible;
    standIn.visible = coarse && shown;
    mesh.visible = coarse ? false : shown;
  }
  for (const line of viewer.edgeLines) line.visible = !coarse;
}
