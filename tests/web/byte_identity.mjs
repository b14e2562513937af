// SPDX-License-Identifier: MIT
// The same bytes in the browser build: the demo, the reference's fixture
// scenes and generated scenes, ordinary and hostile, each rendered by the
// page's module under Node and by the native `qf render --surface` (run in
// the scene's folder, where it finds the texel files), turn counts apart,
// placed as the demo is (--scene) and fitted to the view (SCENE), and with
// another spin. The 8-bit surfaces must be equal byte for byte.
//
//   node tests/web/byte_identity.mjs (scripts/test-web runs it)
// with QF (the native qf), QF_WEB_SITE (the page's folder, build/web) and
// QF_SCENES (a folder of gen_scenes.py's seed_N folders) in the environment.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { loadModule, copyFolder, exportsOf } from './page_module.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const qfPath = process.env.QF;
const site = process.env.QF_WEB_SITE ?? path.join(root, 'build/web');
const generated = process.env.QF_SCENES;

// The surface of `qf render` after `turns` turns: the PGM's pixel bytes.
function nativeSurface(folder, scene, mode, turns) {
  const out = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'qf-surface-')), 'surface.pgm');
  execFileSync(qfPath, ['render', ...mode.native(scene), '--turns', String(turns), '--surface', out],
               { cwd: folder, stdio: ['ignore', 'ignore', 'ignore'] });
  const pgm = fs.readFileSync(out);
  fs.rmSync(path.dirname(out), { recursive: true });
  // "P5\n480 360\n255\n"
  let at = 0;
  for (let lines = 0; lines < 3; ++at) if (pgm[at] === 0x0a) ++lines;
  return pgm.subarray(at);
}

function firstDifference(a, b, width) {
  for (let i = 0; i < a.length; ++i) {
    if (a[i] !== b[i]) return `(${i % width}, ${Math.floor(i / width)}): page ${a[i]}, native ${b[i]}`;
  }
  return '';
}

// How the scene is placed and turned: the page's qf_open arguments and the
// same for qf render.
const modes = [
  { name: 'as the demo', page: [0, 0, '', 1, 2, 1], native: (scene) => ['--scene', scene] },
  { name: 'fitted', page: [1, 1, '', 1, 2, 1], native: (scene) => [scene] },
  { name: 'fitted, spin 3,-5,7', page: [1, 1, '', 3, -5, 7], native: (scene) => [scene, '--spin', '3,-5,7'] },
  { name: 'unfitted, "Still0" turning', page: [0, 1, 'Still0', 1, 2, 1],
    native: (scene) => ['--scene', scene, '--turn', 'Still0'] },
];

const scenes = [
  { name: 'demo', folder: path.join(root, 'assets'), scene: 'circumvent.qfa', turns: [1, 45, 90, 180] },
];
for (const name of fs.readdirSync(path.join(root, 'tests/reference/cases')).sort()) {
  scenes.push({ name: `case ${name}`, folder: path.join(root, 'tests/reference/cases', name),
                scene: 'scene.qfa', turns: [1, 2, 37] });
}
if (generated) {
  const seeds = fs.readdirSync(generated).filter((n) => n.startsWith('seed_'));
  seeds.sort((a, b) => Number(a.slice(5)) - Number(b.slice(5)));
  for (const seed of seeds) {
    scenes.push({ name: seed, folder: path.join(generated, seed), scene: 'scene.qfa', turns: [1, 2, 37] });
  }
}

test('the page module and qf render give the same surfaces', async (t) => {
  assert.ok(qfPath, 'QF names the native qf');
  const qf = await loadModule(site);
  const page = exportsOf(qf);
  page.backgroundNone();
  for (const s of scenes) {
    await t.test(s.name, () => {
      const folder = copyFolder(qf, s.folder);
      for (const mode of modes) {
        page.open(`${folder}/${s.scene}`, s.scene, ...mode.page);
        let done = 0;
        for (const turns of s.turns) {
          page.run(turns - done);
          done = turns;
          const size = page.surfaceWidth() * page.surfaceHeight();
          const mine = qf.HEAPU8.subarray(page.surface(), page.surface() + size);
          const theirs = nativeSurface(s.folder, s.scene, mode, turns);
          assert.equal(theirs.length, size);
          assert.equal(firstDifference(mine, theirs, page.surfaceWidth()), '',
                       `${s.name}, ${mode.name}, after ${turns} turns`);
        }
      }
    });
  }
});
