// The tree of parts: the nodes below the model's "Geometry" node that draw
// faces, each of which can be hidden, drawn see-through or isolated (every
// other part hidden). A face mesh is shown when no part above it is hidden
// and, while a part is isolated, when it lies below that part.

const MAX_ROWS = 400;
const SEE_THROUGH = 0.25;

function drawsFaces(node) {
  let faces = false;
  node.traverse((o) => { faces ||= o.isMesh && !o.userData.qeltLabel && !o.userData.qeltOverlay; });
  return faces;
}

// The part nodes in tree order with their depth below "Geometry": every
// glTF node there that draws faces (`associations` tells glTF nodes from the
// meshes the loader makes for a node's primitives).
export function collectParts(model, associations) {
  let geometry = null;
  model.traverse((o) => { if (!geometry && o.name === 'Geometry' && !o.isMesh) geometry = o; });
  const parts = [];
  if (!geometry) return parts;
  const stack = geometry.children.slice().reverse().map((node) => ({ node, depth: 0 }));
  while (stack.length && parts.length < MAX_ROWS) {
    const { node, depth } = stack.pop();
    if (associations.get(node)?.nodes === undefined || !drawsFaces(node)) continue;
    parts.push({ id: node.id, name: node.name || 'Part', depth, node, hidden: false, seeThrough: false });
    for (let i = node.children.length - 1; i >= 0; --i) stack.push({ node: node.children[i], depth: depth + 1 });
  }
  return parts;
}

function seeThroughMaterial(material) {
  const copy = material.clone();
  copy.transparent = true;
  copy.opacity = SEE_THROUGH;
  copy.depthWrite = false;
  return copy;
}

// Applies the parts' states to every face mesh below "Geometry".
export function applyParts(viewer) {
  const byNode = new Map(viewer.parts.map((p) => [p.node, p]));
  const isolated = viewer.isolatedPart ? byNode.get(viewer.isolatedPart) ?? null : null;
  for (const part of viewer.parts) {
    part.node.traverse((mesh) => {
      if (!mesh.isMesh || mesh.userData.qeltLabel || mesh.userData.qeltOverlay) return;
      let hidden = false, seeThrough = false, underIsolated = !isolated;
      for (let n = mesh; n; n = n.parent) {
        const p = byNode.get(n);
        if (!p) continue;
        hidden ||= p.hidden;
        seeThrough ||= p.seeThrough;
        underIsolated ||= p === isolated;
      }
      mesh.visible = !hidden && underIsolated;
      const base = mesh.userData.qeltMaterial ?? mesh.material;
      mesh.material = seeThrough ? (mesh.userData.qeltSeeThrough ??= Array.isArray(base)
        ? base.map(seeThroughMaterial) : seeThroughMaterial(base)) : base;
    });
  }
  for (const row of document.querySelectorAll('#parts .part')) {
    const part = viewer.parts.find((p) => String(p.id) === row.dataset.part);
    if (!part) continue;
    row.querySelector('input').checked = !part.hidden;
    row.classList.toggle('isolated', viewer.isolatedPart === part.node);
    row.querySelector('.see-through').classList.toggle('active', part.seeThrough);
  }
}

export function buildPartsPanel(viewer, actions) {
  const side = document.getElementById('parts');
  if (!viewer.parts.length) {
    side.append(Object.assign(document.createElement('div'), { className: 'empty', textContent: 'none' }));
    return;
  }
  const all = Object.assign(document.createElement('button'), { id: 'parts-all', textContent: 'Show every part' });
  all.addEventListener('click', () => actions.showAllParts());
  side.append(all);
  for (const part of viewer.parts) {
    const row = document.createElement('div');
    row.className = 'part';
    row.dataset.part = String(part.id);
    row.style.paddingLeft = `${part.depth * 14}px`;
    const box = Object.assign(document.createElement('input'), { type: 'checkbox', checked: true, title: 'Show or hide' });
    box.addEventListener('change', () => actions.setPartHidden(part.id, !box.checked));
    const name = Object.assign(document.createElement('button'), { className: 'part-name', textContent: part.name, title: 'Isolate' });
    name.addEventListener('click', () => actions.isolatePart(part.id));
    const through = Object.assign(document.createElement('button'), { className: 'see-through', textContent: '\u25d0', title: 'See through' });
    through.addEventListener('click', () => actions.setPartSeeThrough(part.id, !part.seeThrough));
    row.append(box, name, through);
    side.append(row);
  }
}

export function findPart(viewer, id) {
  const part = viewer.parts.find((p) => p.id === id || p.name === id);
  if (!part) throw new Error(`no part ${id}`);
  return part;
}
