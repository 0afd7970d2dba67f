// Point-to-point distance: in measure mode two clicks on the shown faces
// give two points (what a section cuts away is not picked), drawn as a line
// over everything, and their distance in the model's unit.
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
    return hit ? hit.point.clone() : null;
  }

  // Adds the point under (x, y); the third point starts a new measure.
  // Returns the distance once there are two points, else null.
  click(x, y) {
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
    this.points = [];
    this.line.geometry.setFromPoints([]);
  }
}
