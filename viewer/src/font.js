// The font every PMI text is drawn with: a subset of STIX General (Latin,
// the GD&T symbols, circled modifiers) that build.mjs embeds in the bundle,
// so that the page draws the same glyphs whatever fonts the reader has.
/* global __QELT_FONT__ */

export const FONT_FAMILY = 'QELT STIX';
// Height of the capitals in em, from the font's OS/2 table: a text's height
// in the model is the height of its capitals.
export const CAP_HEIGHT_EM = 0.662;
export const ASCENT_EM = 1.0;
export const DESCENT_EM = 0.3;

function fontBytes() {
  const binary = atob(__QELT_FONT__);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
  return bytes.buffer;
}

// Resolves once the embedded font can be used by a canvas.
export async function loadFont() {
  const face = new FontFace(FONT_FAMILY, fontBytes());
  document.fonts.add(face);
  await face.load();
  return face;
}

export function cssFont(px) {
  return `${px}px "${FONT_FAMILY}"`;
}
