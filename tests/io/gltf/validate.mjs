// Runs the Khronos glTF validator over .glb and .gltf files and fails on any
// error or warning.
//
// Usage: node validate.mjs NODE_MODULES_DIR (FILE | DIR)...
// A folder stands for every .glb and .gltf file in it. Exits 0 when every file
// is clean, 1 when one is not (or none was found), 77 when the validator is
// not installed (npm ci in viewer/), so ctest reports the test as skipped.

import { readFile, readdir, stat } from 'node:fs/promises';
import { createRequire } from 'node:module';
import path from 'node:path';

const [modules, ...inputs] = process.argv.slice(2);
if (!modules || inputs.length === 0) {
  console.error('usage: node validate.mjs NODE_MODULES_DIR (FILE | DIR)...');
  process.exit(1);
}

let validator;
try {
  validator = createRequire(path.join(path.resolve(modules), 'noop.js'))('gltf-validator');
} catch {
  console.log(`SKIP: gltf-validator is not installed under ${modules} (run npm ci in viewer/)`);
  process.exit(77);
}

async function collect(input) {
  const info = await stat(input);
  if (!info.isDirectory()) return [input];
  const names = (await readdir(input)).filter((name) => /\.(glb|gltf)$/i.test(name)).sort();
  return names.map((name) => path.join(input, name));
}

const files = (await Promise.all(inputs.map(collect))).flat();
if (files.length === 0) {
  console.error(`no .glb or .gltf file in ${inputs.join(', ')}`);
  process.exit(1);
}

let failed = 0;
for (const file of files) {
  const report = await validator.validateBytes(new Uint8Array(await readFile(file)), {
    uri: path.basename(file),
    format: file.toLowerCase().endsWith('.glb') ? 'glb' : 'gltf',
    maxIssues: 0,
    externalResourceFunction: (uri) => readFile(path.join(path.dirname(file), decodeURIComponent(uri))),
  });
  const { numErrors, numWarnings, numInfos, messages } = report.issues;
  const clean = numErrors === 0 && numWarnings === 0;
  console.log(`${clean ? 'ok  ' : 'FAIL'} ${file}: ${numErrors} errors, ${numWarnings} warnings, ${numInfos} infos`);
  for (const message of messages) {
    if (message.severity <= 1 || !clean) {
      console.log(`     [${message.severity}] ${message.code} ${message.pointer ?? ''}: ${message.message}`);
    }
  }
  if (!clean) failed += 1;
}
console.log(`${files.length - failed} of ${files.length} files clean`);
process.exit(failed === 0 ? 0 : 1);
