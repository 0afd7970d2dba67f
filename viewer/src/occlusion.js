// Which text anchors the part covers: the faces alone are drawn once into an
// offscreen target with their window depth packed into the colour, then the
// depth under each anchor is compared with the anchor's own. Done when the
// camera comes to rest, not on every frame.
import * as THREE from 'three';

const depthMaterial = new THREE.ShaderMaterial({
  clipping: true,
  side: THREE.DoubleSide,
  vertexShader: `
    #include <common>
    #include <clipping_planes_pars_vertex>
    void main() {
      #include <begin_vertex>
      #include <project_vertex>
      #include <clipping_planes_vertex>
    }`,
  fragmentShader: `
    #include <clipping_planes_pars_fragment>
    void main() {
      #include <clipping_planes_fragment>
      vec3 packed = fract(gl_FragCoord.z * vec3(1.0, 255.0, 65025.0));
      packed -= packed.yzz * vec3(1.0 / 255.0, 1.0 / 255.0, 0.0);
      gl_FragColor = vec4(packed, 1.0);
    }`,
});

function unpack(pixels, offset) {
  return pixels[offset] / 255 + pixels[offset + 1] / 255 / 255 + pixels[offset + 2] / 255 / 65025;
}

export class AnchorOcclusion {
  constructor(renderer) {
    this.renderer = renderer;
    this.target = new THREE.WebGLRenderTarget(1, 1, { depthBuffer: true });
    this.pixels = new Uint8Array(4);
  }

  // Marks label.hiddenByPart for every label: true when a shown face lies in
  // front of its anchor by more than `slack(label)` world units.
  update(scene, camera, labels, width, height, slack) {
    const w = Math.max(1, Math.floor(width)), h = Math.max(1, Math.floor(height));
    if (this.target.width !== w || this.target.height !== h) {
      this.target.setSize(w, h);
      this.pixels = new Uint8Array(w * h * 4);
    }
    const hidden = [];
    scene.traverse((object) => {
      if (object.visible && !object.isMesh && (object.isLine || object.isPoints || object.userData.qeltLabel)) {
        object.visible = false;
        hidden.push(object);
      } else if (object.visible && object.isMesh && (object.userData.qeltLabel || object.material?.opacity < 1)) {
        object.visible = false;
        hidden.push(object);
      }
    });
    const background = scene.background;
    scene.background = null;
    scene.overrideMaterial = depthMaterial;
    const clearColour = this.renderer.getClearColor(new THREE.Color());
    const clearAlpha = this.renderer.getClearAlpha();
    this.renderer.setClearColor(0xffffff, 1);
    this.renderer.setRenderTarget(this.target);
    this.renderer.clear();
    this.renderer.render(scene, camera);
    this.renderer.readRenderTargetPixels(this.target, 0, 0, w, h, this.pixels);
    this.renderer.setRenderTarget(null);
    this.renderer.setClearColor(clearColour, clearAlpha);
    scene.overrideMaterial = null;
    scene.background = background;
    for (const object of hidden) object.visible = true;

    const range = camera.far - camera.near;
    const point = new THREE.Vector3();
    for (const label of labels) {
      label.placement.updateWorldMatrix(true, false);
      point.setFromMatrixPosition(label.placement.matrixWorld).project(camera);
      const x = Math.floor((point.x + 1) / 2 * w), y = Math.floor((point.y + 1) / 2 * h);
      if (x < 0 || y < 0 || x >= w || y >= h || point.z < -1 || point.z > 1) {
        label.hiddenByPart = false;
        continue;
      }
      const face = unpack(this.pixels, (y * w + x) * 4);
      const anchor = (point.z + 1) / 2;
      label.hiddenByPart = face < 0.999 && (anchor - face) * range > slack(label);
    }
  }
}
