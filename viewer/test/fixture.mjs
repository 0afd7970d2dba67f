// A small .glb laid out as the glTF writer lays out its files: a document
// node (millimetres, Z-up turned Y-up), a shaded block with its edges, PMI
// groups holding feature control frames in three different planes and
// reading directions, one hidden frame, and an orthographic camera at the
// scene root looking straight down on the block, a note on the block's
// underside that the block hides from above, and a second camera looking at
// the front with a list of annotations and a section plane through the middle.
export const PART_COLOUR = [192, 169, 249];
export const PEG_COLOUR = [90, 200, 120];
export const SAVED_VIEW = { name: 'Top', direction: [0, -1, 0], up: [0, 0, -1] };
export const CUT_VIEW = { name: 'Cut', direction: [0, 0, -1], up: [0, 1, 0], annotations: ['FCF-FRONT', 'NOTE-1'] };
export const UNDER_PID = 'NOTE-UNDER';
export const TOP_FACE_ENTITY = 7;
export const HOLE = { centre: [10, 2, 10], diameter: 8 };

// A frame of cells: its corner, its reading direction d, the normal n of its
// plane, the cell widths and the height, each cell's text anchored 1 mm in
// from its lower left corner.
function frame(pid, name, corner, d, n, widths, height, texts, extra = {}) {
  const up = [n[1] * d[2] - n[2] * d[1], n[2] * d[0] - n[0] * d[2], n[0] * d[1] - n[1] * d[0]];
  const at = (u, v) => corner.map((c, i) => c + u * d[i] + v * up[i]);
  const total = widths.reduce((a, b) => a + b, 0);
  const points = [at(0, 0), at(total, 0), at(0, height), at(total, height)];
  const lines = [0, 1, 2, 3];
  let u = 0;
  const entries = [];
  for (let i = 0; i <= widths.length; ++i) {
    points.push(at(u, 0), at(u, height));
    lines.push(points.length - 2, points.length - 1);
    if (i < widths.length) {
      entries.push({ text: texts[i], anchor: at(u + 1, 1), direction: d, normal: n, height: height * 0.5 });
      u += widths[i];
    }
  }
  return { name, pid, points, lines, texts: entries, ...extra };
}

const FRAMES = [
  frame('FCF-TOP', 'Position on top', [-19, -12, 10.5], [1, 0, 0], [0, 0, 1], [8, 20, 6, 6], 6,
    ['\u2316', '\u2300 0.75 \u24c2', 'A', 'B']),
  frame('FCF-SIDEWAYS', 'Flatness read along y', [19, -5, 10.5], [0, 1, 0], [0, 0, 1], [8, 12], 6,
    ['\u23e5', '0.2']),
  frame('FCF-FRONT', 'Profile on the front face', [-20, -15.5, -6], [1, 0, 0], [0, -1, 0], [8, 12, 6], 6,
    ['\u2313', '1.25', 'A']),
];
const HIDDEN_FRAME = frame('FCF-HIDDEN', 'Hidden', [-10, 0, 10.5], [1, 0, 0], [0, 0, 1], [8, 8], 6,
  ['\u27c2', '0.5'], { hidden: true });

function block(size) {
  const [x, y, z] = size.map((s) => s / 2);
  const corners = [];
  for (const cz of [-z, z]) for (const cy of [-y, y]) for (const cx of [-x, x]) corners.push([cx, cy, cz]);
  // Each face gets its own four points so that its normal is flat.
  const faces = [[0, 2, 3, 1, [0, 0, -1]], [4, 5, 7, 6, [0, 0, 1]], [0, 1, 5, 4, [0, -1, 0]],
    [2, 6, 7, 3, [0, 1, 0]], [0, 4, 6, 2, [-1, 0, 0]], [1, 3, 7, 5, [1, 0, 0]]];
  const positions = [], normals = [], triangles = [];
  for (const [a, b, c, d, normal] of faces) {
    const base = positions.length;
    for (const k of [a, b, c, d]) { positions.push(corners[k]); normals.push(normal); }
    triangles.push(base, base + 1, base + 2, base, base + 2, base + 3);
  }
  const edges = [0, 1, 1, 3, 3, 2, 2, 0, 4, 5, 5, 7, 7, 6, 6, 4, 0, 4, 1, 5, 2, 6, 3, 7];
  return { positions, normals, triangles, corners, edges };
}

class GlbBuilder {
  constructor() {
    this.chunks = [];
    this.length = 0;
    this.json = {
      asset: { version: '2.0', generator: 'viewer test fixture' },
      extensionsUsed: ['KHR_materials_unlit'],
      scene: 0, scenes: [{ nodes: [] }], nodes: [], meshes: [], materials: [], accessors: [], bufferViews: [],
      buffers: [{ byteLength: 0 }], cameras: [],
    };
  }

  view(typed, target) {
    const bytes = Buffer.from(typed.buffer, typed.byteOffset, typed.byteLength);
    const padded = Buffer.concat([bytes, Buffer.alloc((4 - (bytes.length % 4)) % 4)]);
    this.json.bufferViews.push({ buffer: 0, byteOffset: this.length, byteLength: bytes.length, target });
    this.chunks.push(padded);
    this.length += padded.length;
    return this.json.bufferViews.length - 1;
  }

  vec3(points) {
    const flat = new Float32Array(points.flat());
    const min = [0, 1, 2].map((i) => Math.min(...points.map((p) => Math.fround(p[i]))));
    const max = [0, 1, 2].map((i) => Math.max(...points.map((p) => Math.fround(p[i]))));
    this.json.accessors.push({ bufferView: this.view(flat, 34962), componentType: 5126, count: points.length, type: 'VEC3', min, max });
    return this.json.accessors.length - 1;
  }

  indices(list) {
    this.json.accessors.push({ bufferView: this.view(new Uint16Array(list), 34963), componentType: 5123, count: list.length, type: 'SCALAR' });
    return this.json.accessors.length - 1;
  }

  // Typed arrays as they are: float points with their box, 32-bit indices.
  points(flat) {
    const min = [Infinity, Infinity, Infinity], max = [-Infinity, -Infinity, -Infinity];
    for (let i = 0; i < flat.length; ++i) {
      min[i % 3] = Math.min(min[i % 3], flat[i]);
      max[i % 3] = Math.max(max[i % 3], flat[i]);
    }
    this.json.accessors.push({ bufferView: this.view(flat, 34962), componentType: 5126, count: flat.length / 3, type: 'VEC3', min, max });
    return this.json.accessors.length - 1;
  }

  indices32(indices) {
    this.json.accessors.push({ bufferView: this.view(indices, 34963), componentType: 5125, count: indices.length, type: 'SCALAR' });
    return this.json.accessors.length - 1;
  }

  material(name, srgb, unlit) {
    const linear = srgb.map((c) => { const v = c / 255; return v <= 0.04045 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4; });
    const material = { name, pbrMetallicRoughness: { baseColorFactor: [...linear, 1], metallicFactor: 0, roughnessFactor: 0.6 } };
    if (unlit) material.extensions = { KHR_materials_unlit: {} };
    this.json.materials.push(material);
    return this.json.materials.length - 1;
  }

  node(node, parent) {
    this.json.nodes.push(node);
    const index = this.json.nodes.length - 1;
    if (parent === undefined) this.json.scenes[0].nodes.push(index);
    else (this.json.nodes[parent].children ||= []).push(index);
    return index;
  }

  mesh(mesh) {
    this.json.meshes.push(mesh);
    return this.json.meshes.length - 1;
  }

  toGlb() {
    const bin = Buffer.concat(this.chunks);
    this.json.buffers[0].byteLength = bin.length;
    let json = Buffer.from(JSON.stringify(this.json));
    json = Buffer.concat([json, Buffer.alloc((4 - (json.length % 4)) % 4, 0x20)]);
    const header = Buffer.alloc(12);
    header.writeUInt32LE(0x46546c67, 0);
    header.writeUInt32LE(2, 4);
    header.writeUInt32LE(12 + 8 + json.length + 8 + bin.length, 8);
    const chunk = (type, data) => {
      const h = Buffer.alloc(8);
      h.writeUInt32LE(data.length, 0);
      h.writeUInt32LE(type, 4);
      return Buffer.concat([h, data]);
    };
    return Buffer.concat([header, chunk(0x4e4f534a, json), chunk(0x004e4942, bin)]);
  }
}

export function fixtureGlb() {
  const g = new GlbBuilder();
  const s = 0.001;
  // Column-major: model (x, y, z) in mm to glTF (s x, s z, -s y).
  const documentNode = g.node({
    name: 'Document', matrix: [s, 0, 0, 0, 0, 0, -s, 0, 0, s, 0, 0, 0, 0, 0, 1],
    extras: { qelt: 'document', unit: 'mm', metresPerUnit: s },
  });
  const root = g.node({ name: 'Root' }, documentNode);
  const part = block([40, 30, 20]);
  const face = g.material('face', PART_COLOUR, false);
  const edge = g.material('edge', [26, 26, 26], true);
  // The top face (the block's triangles 2 and 3) came from entity #7:
  // primitive 0, two runs of (entity step, triangles), the first from no entity.
  // The block's edges and a circular edge of diameter HOLE.diameter on its top.
  const edgePoints = [...part.corners], edgeIndices = [...part.edges];
  for (let i = 0; i < 32; ++i) {
    const a = (2 * Math.PI * i) / 32, r = HOLE.diameter / 2;
    edgePoints.push([HOLE.centre[0] + r * Math.cos(a), HOLE.centre[1] + r * Math.sin(a), HOLE.centre[2]]);
    edgeIndices.push(8 + i, 8 + ((i + 1) % 32));
  }
  const partMesh = g.mesh({ name: 'Block', extras: { qelt: 'faces', faces: [0, 2, 0, 2, TOP_FACE_ENTITY, 2] }, primitives: [
    { attributes: { POSITION: g.vec3(part.positions), NORMAL: g.vec3(part.normals) }, indices: g.indices(part.triangles), material: face, mode: 4 },
    { attributes: { POSITION: g.vec3(edgePoints) }, indices: g.indices(edgeIndices), material: edge, mode: 1 },
  ] });
  const geometry = g.node({ name: 'Geometry' }, root);
  g.node({ name: 'Block', mesh: partMesh }, geometry);
  // A peg standing out of the block's back.
  const peg = block([10, 6, 10]);
  const pegMesh = g.mesh({ name: 'Peg', primitives: [
    { attributes: { POSITION: g.vec3(peg.positions), NORMAL: g.vec3(peg.normals) }, indices: g.indices(peg.triangles),
      material: g.material('peg', PEG_COLOUR, false), mode: 4 },
  ] });
  // Column-major translation to the model's (0, 18, 0): glTF (0, 0, -0.018)
  // below the document node, which scales by 1000 and turns Z up.
  g.node({ name: 'Peg', mesh: pegMesh, translation: [0, 18, 0] }, geometry);

  const pmiMaterial = g.material('pmi', [0, 0, 0], true);
  const pmi = g.node({ name: 'PMI', extras: { qelt: 'pmiGroup' } }, root);
  const tolerances = g.node({ name: 'GeomTols', extras: { qelt: 'pmiGroup' } }, pmi);
  for (const f of [...FRAMES, HIDDEN_FRAME]) {
    const mesh = g.mesh({ name: f.name, primitives: [
      { attributes: { POSITION: g.vec3(f.points) }, indices: g.indices(f.lines), material: pmiMaterial, mode: 1 },
    ] });
    const extras = { qelt: 'pmi', pid: f.pid, name: f.name, texts: f.texts };
    if (f.pid === 'FCF-TOP') extras.appliesTo = [`ADVANCED_FACE #${TOP_FACE_ENTITY}`];
    if (f.hidden) extras.hidden = true;
    g.node({ name: f.name, mesh, extras }, tolerances);
  }
  const notes = g.node({ name: 'Notes', extras: { qelt: 'pmiGroup' } }, pmi);
  g.node({ name: 'Note', extras: { qelt: 'pmi', pid: 'NOTE-1', name: 'Note', texts: [
    { text: 'ALL EDGES 0.5 x 45\u00b0', anchor: [-20, -25, 0], direction: [1, 0, 0], normal: [0, 0, 1], height: 3, color: [20, 60, 160] },
  ] } }, notes);
  g.node({ name: 'Under', extras: { qelt: 'pmi', pid: UNDER_PID, name: 'Under', texts: [
    { text: 'UNDERSIDE', anchor: [-12, -3, -10.2], direction: [1, 0, 0], normal: [0, 0, -1], height: 5 },
  ] } }, notes);

  // Looking down the model's -Z (glTF -Y) with the model's +Y (glTF -Z) up:
  // the camera's local axes x = (1,0,0), y = (0,0,-1), z = (0,1,0).
  g.json.cameras.push({ name: SAVED_VIEW.name, type: 'orthographic', orthographic: { xmag: 0.03, ymag: 0.03, znear: 0, zfar: 1 } });
  g.node({ name: SAVED_VIEW.name, camera: 0, matrix: [1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0.2, 0, 1],
    extras: { qelt: 'capture', pid: 'CAPTURE-TOP', active: true } });
  // Looking along glTF -Z (the model's +Y) from the front, Y up; the section
  // plane is the model's y = 0, glTF z = 0.
  g.json.cameras.push({ name: CUT_VIEW.name, type: 'orthographic', orthographic: { xmag: 0.03, ymag: 0.03, znear: 0, zfar: 1 } });
  g.node({ name: CUT_VIEW.name, camera: 1, translation: [0, 0, 0.2],
    extras: { qelt: 'capture', pid: 'CAPTURE-CUT', annotationPIDs: CUT_VIEW.annotations,
      section: { point: [0, 0, 0], normal: [0, 0, 1] } } });
  return g.toGlb();
}

export const FIXTURE_FRAMES = FRAMES.map((f) => ({ pid: f.pid, cells: f.texts.length }));
export const FIXTURE_HIDDEN_PID = HIDDEN_FRAME.pid;

// A point cloud as a damaged scan gives it: CLOUD.points black points on a
// grid in a cube of side 2 about the origin, and CLOUD.far points scattered
// out to 1e12 on every axis, under the node CLOUD.node.
export const CLOUD = { points: 729, far: 200, node: 'Scan', reach: 1e12 };

export function cloudGlb() {
  const g = new GlbBuilder();
  const points = [];
  for (let i = 0; i < 9; ++i) for (let j = 0; j < 9; ++j) for (let k = 0; k < 9; ++k) points.push([i / 4 - 1, j / 4 - 1, k / 4 - 1]);
  for (let i = 0; i < CLOUD.far; ++i) {
    const size = CLOUD.reach * 10 ** (-(i % 8));
    const sign = i % 2 ? 1 : -1;
    points.push([sign * size, (i % 3 - 1) * size, (i % 5 - 2) / 2 * size]);
  }
  const mesh = g.mesh({ name: 'Scan', primitives: [
    { attributes: { POSITION: g.vec3(points) }, material: g.material('points', [0, 0, 0], true), mode: 0 },
  ] });
  const documentNode = g.node({ name: 'Document', extras: { qelt: 'document', unit: 'none', metresPerUnit: 1 } });
  const root = g.node({ name: 'Root' }, documentNode);
  g.node({ name: CLOUD.node, mesh }, root);
  return g.toGlb();
}

// One wavy square sheet of about `triangles` triangles (a side x side grid,
// two triangles per square), 100 mm across, in the part's colour: a model
// large enough for the page to draw a coarse stand-in while the camera moves.
export function largeSheetGlb(triangles) {
  const side = Math.ceil(Math.sqrt(triangles / 2)) + 1;
  const positions = new Float32Array(side * side * 3);
  for (let j = 0, at = 0; j < side; ++j) {
    for (let i = 0; i < side; ++i, at += 3) {
      const x = i / (side - 1) * 0.1, z = j / (side - 1) * 0.1;
      positions.set([x, 0.003 * Math.sin(x * 140) * Math.cos(z * 110), z], at);
    }
  }
  const indices = new Uint32Array(6 * (side - 1) * (side - 1));
  for (let j = 0, at = 0; j + 1 < side; ++j) {
    for (let i = 0; i + 1 < side; ++i, at += 6) {
      const a = j * side + i, b = a + 1, c = a + side, d = c + 1;
      indices.set([a, c, d, a, d, b], at);
    }
  }
  const g = new GlbBuilder();
  const mesh = g.mesh({ name: 'Sheet', primitives: [
    { attributes: { POSITION: g.points(positions) }, indices: g.indices32(indices), material: g.material('face', PART_COLOUR, false), mode: 4 },
  ] });
  g.node({ name: 'Sheet', mesh });
  return { glb: g.toGlb(), triangles: indices.length / 3 };
}
