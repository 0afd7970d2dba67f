// Where the page's .glb comes from: embedded in the page in base64, or, in a
// page written with its model beside it, the file that the page data names.
// That file is fetched where the browser lets a page read it (a page served
// over http, or a browser that lets file:// pages read their folder); where
// it refuses, as Chromium does for every page opened from disk, the page
// asks for the file to be chosen or dropped on it and reads it from there.
// The file's name reaches the page as data: it goes into the URL
// percent-encoded (so "#", "?" or "%" in it stay part of the name) and onto
// the screen as text.

const GLB_MAGIC = 0x46546c67;

function decodeEmbedded(text) {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
  return bytes.buffer;
}

function isGlb(buffer) {
  return buffer.byteLength >= 12 && new DataView(buffer).getUint32(0, true) === GLB_MAGIC;
}

async function fetchBeside(name) {
  const response = await fetch(encodeURIComponent(name));
  if (!response.ok) throw new Error(`${response.status} ${response.statusText}`.trim());
  return response.arrayBuffer();
}

// Shows the box that asks for `name` and resolves with the bytes of the
// first .glb chosen or dropped; another file keeps the box up with a line
// that says why.
function askForFile(name, reason) {
  const box = document.getElementById('pick');
  const problem = document.getElementById('pick-problem');
  for (const slot of box.querySelectorAll('.pick-name')) slot.textContent = name;
  document.getElementById('pick-reason').textContent = reason;
  box.hidden = false;
  return new Promise((resolve) => {
    const take = async (file) => {
      if (!file) return;
      const buffer = await file.arrayBuffer();
      if (!isGlb(buffer)) {
        problem.textContent = `"${file.name}" is not a .glb file.`;
        return;
      }
      box.hidden = true;
      resolve(buffer);
    };
    document.getElementById('pick-input').addEventListener('change', (e) => take(e.target.files[0]));
    // Anywhere on the page: a file dropped beside the box would otherwise
    // replace the page.
    window.addEventListener('dragover', (e) => { e.preventDefault(); box.classList.add('over'); });
    window.addEventListener('dragleave', () => box.classList.remove('over'));
    window.addEventListener('drop', (e) => {
      e.preventDefault();
      box.classList.remove('over');
      take(e.dataTransfer?.files?.[0]);
    });
  });
}

// The model's bytes: the embedded ones, or the file beside the page.
export async function loadModel(data) {
  const embedded = document.getElementById('qelt-model').textContent.replace(/\s+/g, '');
  if (embedded) return decodeEmbedded(embedded);
  const name = typeof data.modelFile === 'string' ? data.modelFile : '';
  if (!name || name.includes('/') || name === '.' || name === '..') throw new Error('the page carries no model and names no model file beside it');
  try {
    const buffer = await fetchBeside(name);
    if (isGlb(buffer)) return buffer;
    return askForFile(name, `What the page read as ${name} is not a .glb file.`);
  } catch (e) {
    const reason = location.protocol === 'file:'
      ? 'This browser does not let a page opened from disk read the files beside it.'
      : `The page could not read it (${e.message}).`;
    return askForFile(name, reason);
  }
}
