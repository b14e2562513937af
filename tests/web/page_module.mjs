// SPDX-License-Identifier: MIT
// Loads the page's module (qf_web.js and qf_web.wasm from the page's folder)
// under Node, and puts folders of the disk into its file system, as the page
// puts the files it fetches there.
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';

export async function loadModule(site) {
  const require = createRequire(import.meta.url);
  const createQuillFen = require(path.resolve(site, 'qf_web.js'));
  // The wasm is handed over as bytes, so the loader never needs fetch.
  const wasmBinary = fs.readFileSync(path.resolve(site, 'qf_web.wasm'));
  return createQuillFen({ wasmBinary, print: () => {}, printErr: () => {} });
}

let folders = 0;

// Copies the regular files of `from` into a new folder of the module's file
// system and returns that folder.
export function copyFolder(qf, from) {
  const to = `/scenes/${++folders}`;
  qf.FS.mkdirTree(to);
  for (const name of fs.readdirSync(from)) {
    const file = path.join(from, name);
    if (fs.statSync(file).isFile()) qf.FS.writeFile(`${to}/${name}`, fs.readFileSync(file));
  }
  return to;
}

// The page's exports, as functions.
export function exportsOf(qf) {
  return {
    open: qf.cwrap('qf_open', 'number', ['string', 'string', 'number', 'number', 'string', 'number', 'number', 'number']),
    run: qf.cwrap('qf_run', null, ['number']),
    turn: qf.cwrap('qf_turn', null, []),
    surface: qf.cwrap('qf_surface', 'number', []),
    canvas: qf.cwrap('qf_canvas', 'number', []),
    messages: qf.cwrap('qf_messages', 'string', []),
    texelNames: qf.cwrap('qf_texel_names', 'string', ['string']),
    backgroundNone: qf.cwrap('qf_background_none', null, []),
    width: qf._qf_width(),
    height: qf._qf_height(),
    surfaceWidth: () => qf._qf_surface_width(),
    surfaceHeight: () => qf._qf_surface_height(),
  };
}
