// Finds the cell of a frame around a text from the frame's own lines, and
// tells whether a point lies inside a convex quadrilateral on the screen.
const dot = (a, b) => a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
const sub = (a, b) => [a[0] - b[0], a[1] - b[1], a[2] - b[2]];
const cross = (a, b) => [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]];
const unit = (a) => { const l = Math.hypot(...a); return a.map((v) => v / l); };

// The text plane's axes: u along the reading direction, v across it.
function planeAxes(text) {
  const d = unit(text.direction);
  const n = unit(sub(text.normal, d.map((x) => x * dot(text.normal, d))));
  return { d, up: cross(n, d), n };
}

// The cell around a text: the nearest borders across the reading direction
// left and right of the anchor at half the text's height, and the nearest
// lines along it below and above. Returns its four corners in world
// coordinates, or null when the text has no closed cell around it.
export function cellAround(text, segments) {
  const { d, up, n } = planeAxes(text);
  const inPlane = text.height * 0.2;
  const middle = text.height / 2;
  const eps = text.height * 1e-3;
  let left = -Infinity, right = Infinity, bottom = -Infinity, top = Infinity;
  for (const s of segments) {
    const a = sub(s.slice(0, 3), text.anchor), b = sub(s.slice(3, 6), text.anchor);
    if (Math.abs(dot(a, n)) > inPlane || Math.abs(dot(b, n)) > inPlane) continue;
    const [ua, va, ub, vb] = [dot(a, d), dot(a, up), dot(b, d), dot(b, up)];
    const length = Math.hypot(ub - ua, vb - va);
    const spans = (low, high, at) => Math.min(low, high) - eps <= at && at <= Math.max(low, high) + eps;
    if (Math.abs(ub - ua) <= 0.02 * length && spans(va, vb, middle)) {
      const u = (ua + ub) / 2;
      if (u <= eps) left = Math.max(left, u); else right = Math.min(right, u);
    } else if (Math.abs(vb - va) <= 0.02 * length && spans(ua, ub, eps)) {
      const v = (va + vb) / 2;
      if (v <= eps) bottom = Math.max(bottom, v); else top = Math.min(top, v);
    }
  }
  if (![left, right, bottom, top].every(Number.isFinite)) return null;
  const at = (u, v) => text.anchor.map((c, i) => c + u * d[i] + v * up[i]);
  return [at(left, bottom), at(right, bottom), at(right, top), at(left, top)];
}

// Signed area of a screen polygon (y down).
export function area(quad) {
  let sum = 0;
  for (let i = 0; i < quad.length; ++i) {
    const [x1, y1] = quad[i], [x2, y2] = quad[(i + 1) % quad.length];
    sum += x1 * y2 - x2 * y1;
  }
  return sum / 2;
}

// Whether a point lies inside a convex quadrilateral, allowing `slack` pixels.
export function insideQuad(point, quad, slack) {
  const sign = Math.sign(area(quad));
  for (let i = 0; i < 4; ++i) {
    const [x1, y1] = quad[i], [x2, y2] = quad[(i + 1) % 4];
    const edge = Math.hypot(x2 - x1, y2 - y1);
    const side = ((x2 - x1) * (point[1] - y1) - (y2 - y1) * (point[0] - x1)) / edge;
    if (side * sign < -slack) return false;
  }
  return true;
}
