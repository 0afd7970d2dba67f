// Point-to-point distance: in measure mode two clicks on the shown faces
// give two points (what a section cuts away is not picked), drawn as a line
// over everything, and their distance in the model's unit. A click on a
// circular edge gives its diameter instead.
import * as THREE from 'three';

const MARK = new THREE.Color(0xd0157a);

export class Measure {
  constructor(viewer) {
    this.viewer = viewer;
    this.points = [];
    this.active = false;
    this.line = new THREE.LineSegments(new THREE.BufferGeometry(),
      new THREE.LineBasicMaterial({ color: MARK, depthTest: false, transparent: true }));
    this.line.renderOrder = 5;
    this.line.frustumCulled = false;
    this.line.userData.qeltMeasure = true;
    viewer.scene.add(this.line);
    this.raycaster = new THREE.Raycaster();
  }

  // The nearest shown face point under the screen point (x, y), or null.
  pick(x, y) {
    return this.pickFace(x, y)?.point ?? null;
  }

  // The nearest shown face point under (x, y) and the face's normal there,
  // both in world coordinates, or null.
  pickFace(x, y) {
    const { renderer, camera, model } = this.viewer;
    const canvas = renderer.domElement.getBoundingClientRect();
    const ndc = new THREE.Vector2((x - canvas.left) / canvas.width * 2 - 1, 1 - (y - canvas.top) / canvas.height * 2);
    this.raycaster.setFromCamera(ndc, camera);
    const faces = [];
    model.traverse((o) => {
      if (!o.isMesh || o.userData.qeltLabel || o.userData.qeltOverlay) return;
      for (let n = o; n; n = n.parent) if (!n.visible) return;
      faces.push(o);
    });
    const planes = renderer.clippingPlanes;
    const hit = this.raycaster.intersectObjects(faces, false)
      .find((h) => planes.every((p) => p.distanceToPoint(h.point) >= 0));
    if (!hit) return null;
    const normal = hit.face ? hit.face.normal.clone().transformDirection(hit.object.matrixWorld) : null;
    return { point: hit.point.clone(), normal };
  }

  // The edge chain through the segment of `line` that starts at index
  // position `at`: the points joined to it end to end, in world coordinates.
  chain(line, at) {
    const index = line.geometry.getIndex(), position = line.geometry.getAttribute('position');
    const vertex = (i) => (index ? index.getX(i) : i);
    const count = index ? index.count : position.count;
    const next = new Map();
    const join = (a, b) => { if (!next.has(a)) next.set(a, []); next.get(a).push(b); };
    for (let i = 0; i + 1 < count; i += 2) { join(vertex(i), vertex(i + 1)); join(vertex(i + 1), vertex(i)); }
    // Both ways from the picked segment, each up to where edges branch.
    const first = vertex(at - (at % 2)), second = vertex(at - (at % 2) + 1);
    const seen = new Set([first, second]);
    const walk = (from) => {
      const out = [];
      for (let current = from; (next.get(current) ?? []).length === 2;) {
        const ahead = next.get(current).find((v) => !seen.has(v));
        if (ahead === undefined) break;
        seen.add(ahead);
        out.push(ahead);
        current = ahead;
      }
      return out;
    };
    const forward = walk(second), backward = walk(first);
    const order = [...backward.reverse(), first, second, ...forward];
    return order.map((v) => new THREE.Vector3().fromBufferAttribute(position, v).applyMatrix4(line.matrixWorld));
  }

  // The diameter (model units) of the circular edge under (x, y), or null
  // when no edge is within four pixels or the edge is not a circle.
  pickDiameter(x, y) {
    const { renderer, camera, stage } = this.viewer;
    const canvas = renderer.domElement.getBoundingClientRect();
    const ndc = new THREE.Vector2((x - canvas.left) / canvas.width * 2 - 1, 1 - (y - canvas.top) / canvas.height * 2);
    this.raycaster.setFromCamera(ndc, camera);
    this.raycaster.params.Line.threshold = 4 * (camera.top - camera.bottom) / camera.zoom / stage.clientHeight;
    const lines = this.viewer.edgeLines.filter((l) => { for (let n = l; n; n = n.parent) if (!n.visible) return false; return true; });
    const hit = this.raycaster.intersectObjects(lines, false)[0];
    if (!hit || hit.index === undefined) return null;
    const points = this.chain(hit.object, hit.index);
    if (points.length < 8) return null;
    // The circle through the chain's first, middle and last points (an arc
    // of a circle split into several edges will do); every point on it.
    const a = points[0], b = points[Math.floor(points.length / 3)], c = points[Math.floor(2 * points.length / 3)];
    const ab = b.clone().sub(a), ac = c.clone().sub(a), n = new THREE.Vector3().crossVectors(ab, ac);
    if (n.lengthSq() === 0) return null;
    const centre = a.clone()
      .add(new THREE.Vector3().crossVectors(n, ab).multiplyScalar(ac.lengthSq())
        .add(new THREE.Vector3().crossVectors(ac, n).multiplyScalar(ab.lengthSq())).divideScalar(2 * n.lengthSq()));
    const radius = a.distanceTo(centre);
    const flat = (p) => Math.abs(p.clone().sub(centre).dot(n.clone().normalize()));
    if (!(radius > 0) || points.some((p) => Math.abs(p.distanceTo(centre) - radius) > 0.02 * radius || flat(p) > 0.02 * radius)) {
      return null;
    }
    return 2 * radius / (this.viewer.metresPerUnit || 1);
  }

  // Adds the point under (x, y); the third point starts a new measure.
  // Returns the distance once there are two points, else null.
  click(x, y) {
    const diameter = this.pickDiameter(x, y);
    if (diameter !== null) {
      this.clear();
      this.diameter = diameter;
      return null;
    }
    this.diameter = null;
    const point = this.pick(x, y);
    if (!point) return null;
    if (this.points.length === 2) this.points = [];
    this.points.push(point);
    this.line.geometry.setFromPoints(this.points.length === 2 ? this.points : [point, point]);
    return this.distance();
  }

  // The distance in the model's unit (the document node scales units to metres).
  distance() {
    if (this.points.length !== 2) return null;
    return this.points[0].distanceTo(this.points[1]) / (this.viewer.metresPerUnit || 1);
  }

  clear() {
    this.diameter = null;
    this.points = [];
    this.line.geometry.setFromPoints([]);
  }
}
