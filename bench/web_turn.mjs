// SPDX-License-Identifier: MIT
// The demo's whole turn in the browser build under Node, as BM_DemoTurn
// runs it natively: the same 3600 turns, five times, over a plain
// background. Prints the median microseconds per turn.
//
//   node --no-experimental-fetch bench/web_turn.mjs [SITE]   (scripts/bench-web)
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { loadModule, copyFolder, exportsOf } from '../tests/web/page_module.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const site = process.argv[2] ?? path.join(root, 'build/web');
const kTurns = 3600;
const kRepetitions = 5;

const qf = await loadModule(site);
const page = exportsOf(qf);
const folder = copyFolder(qf, path.join(root, 'assets'));
page.backgroundNone();
page.open(`${folder}/circumvent.qfa`, 'circumvent.qfa', 0, 0, '', 1, 2, 1);
page.run(360);  // warmed up, as the native loop is by its first repetition's start
const times = [];
for (let i = 0; i < kRepetitions; ++i) {
  const start = process.hrtime.bigint();
  page.run(kTurns);
  times.push(Number(process.hrtime.bigint() - start) / 1000 / kTurns);
}
times.sort((a, b) => a - b);
console.log(times[Math.floor(kRepetitions / 2)].toFixed(2));
