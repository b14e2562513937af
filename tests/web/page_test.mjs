// SPDX-License-Identifier: MIT
// The page in headless chromium, served from 127.0.0.1 as any static server
// would: the demo animates, Space pauses and resumes, ?scene= shows another
// scene with its texel files, a broken scene shows what its load kept out, and
// the canvas of a paused frame, of the demo, of another scene and of a
// folder that qf export-web wrote, is the native window's frame for the
// same turn, pixel for pixel; a value of the address that cannot be taken
// is said as qf render says it, and H, F1 and ? show the keys.
//
//   node tests/web/page_test.mjs (scripts/test-web runs it)
// with QF (the native qf) and QF_WEB_SITE (the page's folder, build/web) in
// the environment; CHROMIUM names the browser (default /usr/bin/chromium)
// and QF_WEB_SCREENSHOT, when set, a PNG to save the demo's page into.
// Exits 77 (skipped) when the browser or puppeteer-core (npm ci in web/) is
// not there.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const qfPath = process.env.QF;
const site = path.resolve(process.env.QF_WEB_SITE ?? path.join(root, 'build/web'));
const chromium = process.env.CHROMIUM ?? '/usr/bin/chromium';
const screenshot = process.env.QF_WEB_SCREENSHOT;

function skip(why) {
  console.log(`page test skipped: ${why}`);
  process.exit(77);
}

if (!fs.existsSync(chromium)) skip(`${chromium}: no such browser (scripts/bootstrap installs chromium)`);
let puppeteer;
try {
  puppeteer = (await import(path.join(root, 'web/node_modules/puppeteer-core/lib/esm/puppeteer/puppeteer-core.js')))
    .default;
} catch {
  skip('puppeteer-core is not installed (run npm ci in web/)');
}
if (!fs.existsSync(path.join(site, 'qf_web.wasm'))) skip(`${site}: the page is not built (scripts/web)`);

// The folder served: the page as built, and beside it the scenes below.
const served = fs.mkdtempSync(path.join(os.tmpdir(), 'qf-page-'));
fs.cpSync(site, served, { recursive: true });
const twoLattices = path.join(root, 'tests/app/data');
fs.cpSync(twoLattices, path.join(served, 'scenes/two'), { recursive: true });
const brokenScene = [
  'Lattice: Tazu', 'Mesh: Hull', 'Vertex: 1 -14 -14 -14', 'Vertex: 2 14 -14 -14', 'Vertex: 3 14 14 -14',
  'Vertex: two', 'Texture: 1', 'Mode: kTexture', 'Width: 4', 'Height: 4', 'Point: 0 0', 'Point: 0 3',
  'Point: 3 3', 'Prefix: gone.raw', 'End: Texture', 'Triangle: 1 1 2 3 1', 'Bogus: 3', 'End: Mesh',
  'End: Lattice', '',
].join('\n');
fs.cpSync(twoLattices, path.join(served, 'scenes/reload'), { recursive: true });
fs.mkdirSync(path.join(served, 'scenes/broken'), { recursive: true });
fs.writeFileSync(path.join(served, 'scenes/broken/broken.qfa'), brokenScene);
fs.writeFileSync(path.join(served, 'scenes/empty.qfa'), '');
// The two lattices published by qf export-web, with its own background.
execFileSync(qfPath, ['export-web', path.join(twoLattices, 'circumvent.qfa'), '-o', path.join(served, 'exported'),
                      '--site', site], { stdio: 'inherit' });

let server;
let browser;
let base;

before(async () => {
  server = spawn('python3', [path.join(root, 'scripts/serve-web'), served, '--port', '0'],
                 { stdio: ['ignore', 'pipe', 'inherit'] });
  base = await new Promise((resolve, reject) => {
    server.once('exit', (code) => reject(new Error(`serve-web exited with ${code}`)));
    readline.createInterface({ input: server.stdout }).once('line', resolve);
  });
  browser = await puppeteer.launch({ executablePath: chromium, headless: true,
                                     args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage', '--window-size=800,600'] });
});

after(async () => {
  await browser?.close();
  if (server?.pid) process.kill(server.pid);
  fs.rmSync(served, { recursive: true, force: true });
});

async function open(query) {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(`${base}${query}`, { waitUntil: 'load' });
  await page.waitForSelector('body[data-ready="1"]', { timeout: 20000 });
  assert.deepEqual(errors, []);
  return page;
}

const turns = (page) => page.evaluate(() => window.quillfen.turns());
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The native window after `turns` turns (qf render OPTIONS --png in the
// scene's folder), as base64 PNG.
function nativeWindow(folder, options, turnCount) {
  const out = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'qf-window-')), 'window.png');
  execFileSync(qfPath, ['render', ...options, '--turns', String(turnCount), '--png', out],
               { cwd: folder, stdio: ['ignore', 'ignore', 'pipe'] });
  const png = fs.readFileSync(out).toString('base64');
  fs.rmSync(path.dirname(out), { recursive: true });
  return png;
}

// The first pixel where the canvas and the PNG differ, over the canvas's
// size, or '' when they agree; decoded by the browser without colour
// conversion, so a PNG's bytes are its pixels.
function compareCanvas(page, pngBase64) {
  return page.evaluate(async (data) => {
    const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }),
                                           { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
    const canvas = document.getElementById('frame');
    const { width, height } = canvas;
    const scratch = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = scratch.getContext('2d', { willReadFrequently: true });
    context.drawImage(bitmap, 0, 0);
    const want = context.getImageData(0, 0, width, height).data;
    const got = canvas.getContext('2d').getImageData(0, 0, width, height).data;
    for (let i = 0; i < got.length; ++i) {
      if (got[i] !== want[i]) {
        const p = Math.floor(i / 4);
        const at = (a) => Array.from(a.subarray(p * 4, p * 4 + 3)).join(',');
        return `(${p % width}, ${Math.floor(p / width)}): page ${at(got)}, native ${at(want)}`;
      }
    }
    return '';
  }, pngBase64);
}

async function steps(page, count) {
  for (let i = 0; i < count; ++i) await page.keyboard.press('.');
}

test('the demo animates on opening, and Space pauses and resumes it', async () => {
  const page = await open('');
  await page.waitForFunction(() => window.quillfen.turns() >= 5, { timeout: 5000 });
  assert.equal(await page.evaluate(() => window.quillfen.messages()), '');
  if (screenshot) await page.screenshot({ path: screenshot });

  await page.keyboard.press(' ');
  assert.equal(await page.evaluate(() => window.quillfen.paused()), true);
  const held = await turns(page);
  await sleep(300);
  assert.equal(await turns(page), held, 'no turn while paused');

  await page.keyboard.press(' ');
  await page.waitForFunction((n) => window.quillfen.turns() >= n + 5, { timeout: 5000 }, held);
  await page.close();
});

// ?paused=1 pauses after two turns, as the desktop's --paused does; the
// steps go on from there.
test('a paused frame is the native window for the same turn', async (t) => {
  const demoBackground = ['--background', path.join(root, 'assets/OxbelKiosk.jpeg')];
  const cases = [
    { name: 'demo', query: '?paused=1', folder: path.join(root, 'assets'),
      native: ['--scene', 'circumvent.qfa', ...demoBackground], turns: [2, 3, 30] },
    { name: 'another scene with texels, fitted over the plain colour',
      query: '?paused=1&scene=scenes/two/circumvent.qfa', folder: twoLattices, native: ['circumvent.qfa'],
      turns: [2, 17] },
    { name: 'another scene unfitted, another spin, a background',
      query: '?paused=1&scene=scenes/two/circumvent.qfa&fit=0&spin=3,-5,7&background=../../OxbelKiosk.jpeg',
      folder: twoLattices, native: ['circumvent.qfa', '--no-fit', '--spin', '3,-5,7', ...demoBackground],
      turns: [2, 11] },
    { name: 'the demo over a plain colour of its own', query: '?paused=1&background-color=%23204060',
      folder: path.join(root, 'assets'), native: ['--scene', 'circumvent.qfa', '--background-color', '#204060'],
      turns: [2, 5] },
    { name: 'exported by qf export-web', query: 'exported/?paused=1', folder: twoLattices,
      native: ['circumvent.qfa'], turns: [2, 9] },
    { name: 'another size, a camera and a palette',
      query: '?paused=1&scene=scenes/two/circumvent.qfa&size=200x151&view=30,-10,5&zoom=1.5&palette=cga16',
      folder: twoLattices,
      native: ['circumvent.qfa', '--size', '200x151', '--view', '30,-10,5', '--zoom', '1.5', '--palette', 'cga16'],
      turns: [2, 7] },
    { name: 'a colour by its name, paused spelt yes', query: '?paused=yes&background-color=navy',
      folder: path.join(root, 'assets'), native: ['--scene', 'circumvent.qfa', '--background-color', 'navy'],
      turns: [2, 4] },
    { name: 'the demo fitted, spelt on', query: '?paused=true&fit=on', folder: path.join(root, 'assets'),
      native: ['--scene', 'circumvent.qfa', '--fit', ...demoBackground], turns: [2] },
    { name: 'another scene unfitted, spelt no', query: '?paused=on&scene=scenes/two/circumvent.qfa&fit=no',
      folder: twoLattices, native: ['circumvent.qfa', '--no-fit'], turns: [2] },
    { name: 'a palette given as its colours', query: '?paused=1&palette=%23000000,%23ffffff',
      folder: path.join(root, 'assets'),
      native: ['--scene', 'circumvent.qfa', '--palette', '#000000,#ffffff', ...demoBackground], turns: [2] },
    { name: 'the largest picture qf render takes', query: '?paused=1&size=8192x8192',
      folder: path.join(root, 'assets'), native: ['--scene', 'circumvent.qfa', '--size', '8192x8192', ...demoBackground],
      turns: [2] },
  ];
  for (const c of cases) {
    await t.test(c.name, async () => {
      const page = await open(c.query);
      await page.waitForFunction(() => window.quillfen.paused(), { timeout: 5000 });
      assert.equal(await page.evaluate(() => window.quillfen.messages()), '');
      let done = 2;
      for (const n of c.turns) {
        await steps(page, n - done);
        done = n;
        assert.equal(await turns(page), n);
        assert.equal(await compareCanvas(page, nativeWindow(c.folder, c.native, n)), '', `${c.name} after ${n} turns`);
      }
      await page.close();
    });
  }
});

// Rotating and zooming change the frame; 0 goes back to the start, so that
// the same steps give the native frame again.
test('the arrows and the zoom move the scene, and 0 takes it back to the start', async () => {
  const page = await open('?paused=1');
  await page.waitForFunction(() => window.quillfen.paused(), { timeout: 5000 });
  const native = nativeWindow(path.join(root, 'assets'), ['--scene', 'circumvent.qfa', '--background',
                                                            path.join(root, 'assets/OxbelKiosk.jpeg')], 5);
  await page.keyboard.press('ArrowUp');
  await page.keyboard.press('+');
  await steps(page, 3);
  assert.notEqual(await compareCanvas(page, native), '');
  await page.keyboard.press('0');
  assert.equal(await turns(page), 0);
  await steps(page, 5);
  assert.equal(await compareCanvas(page, native), '');
  await page.close();
});

// S downloads the frame as the desktop names its screenshots, pixel for
// pixel what the canvas shows.
test('S saves the frame as quillfen-TURN.png', async () => {
  const page = await open('?paused=1');
  await page.waitForFunction(() => window.quillfen.paused(), { timeout: 5000 });
  await page.evaluate(() => {
    HTMLAnchorElement.prototype.click = function click() {
      window.saved = { name: this.download, href: this.href };
    };
  });
  await page.keyboard.press('s');
  await page.waitForFunction(() => window.saved !== undefined, { timeout: 5000 });
  const saved = await page.evaluate(async () => {
    const blob = await (await fetch(window.saved.href)).blob();
    const bitmap = await createImageBitmap(blob, { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
    const scratch = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = scratch.getContext('2d', { willReadFrequently: true });
    context.drawImage(bitmap, 0, 0);
    const canvas = document.getElementById('frame');
    const want = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const got = context.getImageData(0, 0, canvas.width, canvas.height).data;
    const same = bitmap.width === canvas.width && bitmap.height === canvas.height &&
                 got.every((value, i) => value === want[i]);
    return { name: window.saved.name, type: blob.type, same };
  });
  assert.deepEqual(saved, { name: 'quillfen-2.png', type: 'image/png', same: true });
  await page.close();
});

// R fetches the scene again and places it where the view stood: at the
// angles of its 2 turns of the spin 1,2,1, drawn there and counting turns
// afresh, as qf render --view 4,2,2 --redraw draws it. A scene that cannot
// be shown leaves the last good one.
test('R reloads the scene where it was, and keeps the last good one', async () => {
  const sceneFile = path.join(served, 'scenes/reload/circumvent.qfa');
  const page = await open('?paused=1&scene=scenes/reload/circumvent.qfa');
  await page.waitForFunction(() => window.quillfen.paused(), { timeout: 5000 });
  await page.keyboard.press('r');
  await page.waitForFunction(() => /reloaded/.test(window.quillfen.messages()), { timeout: 5000 });
  assert.equal(await page.evaluate(() => window.quillfen.messages()), 'quillfen: circumvent.qfa: reloaded');
  await steps(page, 3);
  assert.equal(await turns(page), 3);
  const reloaded = ['circumvent.qfa', '--view', '4,2,2', '--redraw'];
  assert.equal(await compareCanvas(page, nativeWindow(twoLattices, reloaded, 3)), '');

  fs.writeFileSync(sceneFile, 'Lattice: Empty\n');
  await page.keyboard.press('r');
  await page.waitForFunction(() => /stays/.test(window.quillfen.messages()), { timeout: 5000 });
  assert.equal(await page.evaluate(() => window.quillfen.messages()),
               'quillfen: circumvent.qfa: holds no triangles; the last good scene stays');
  await steps(page, 1);
  assert.equal(await compareCanvas(page, nativeWindow(twoLattices, reloaded, 4)), '');
  await page.close();
});

// A dropped scene with its texel file is shown as ?scene= shows one.
test('a dropped scene is shown fitted, with its texels', async () => {
  const page = await open('?paused=1');
  await page.waitForFunction(() => window.quillfen.paused(), { timeout: 5000 });
  const before = await page.evaluate(() => window.quillfen.scene());
  const files = ['circumvent.qfa', 'checks.raw'].map(
    (name) => [name, fs.readFileSync(path.join(twoLattices, name)).toString('base64')]);
  await page.evaluate((dropped) => {
    const transfer = new DataTransfer();
    for (const [name, data] of dropped) {
      transfer.items.add(new File([Uint8Array.from(atob(data), (c) => c.charCodeAt(0))], name));
    }
    document.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, files);
  await page.waitForFunction((old) => window.quillfen.scene() !== old, { timeout: 5000 }, before);
  assert.equal(await turns(page), 0);
  await steps(page, 4);
  assert.equal(await compareCanvas(page, nativeWindow(twoLattices, ['circumvent.qfa'], 4)), '');
  assert.equal(await page.evaluate(() => window.quillfen.messages()), '');
  await page.close();
});

// What the load keeps out is said as qf render says it; the texel file the
// server has not is the page's own note.
test('a broken scene shows what the load kept out', async () => {
  const page = await open('?paused=1&scene=scenes/broken/broken.qfa');
  const shown = (await page.evaluate(() => window.quillfen.messages())).split('\n');
  const render = spawnSync(qfPath, ['render', 'broken.qfa', '--bounds'], { cwd: path.join(served, 'scenes/broken') });
  const notes = render.stderr.toString().split('\n').filter((line) => line.includes('warning:'));
  assert.equal(notes.length, 1, render.stderr.toString());
  for (const line of notes) {
    const mine = line.replace(/^qf render: /, 'quillfen: ');
    assert.ok(shown.includes(mine), `the page shows "${mine}":\n${shown.join('\n')}`);
  }
  assert.ok(shown.some((line) => /^quillfen: .*gone\.raw: cannot fetch the texel file: 404/.test(line)),
            shown.join('\n'));
  await page.close();
});

test('a scene that cannot be fetched says so and shows the background', async () => {
  const page = await open('?scene=scenes/nothing.qfa&background=OxbelKiosk.jpeg');
  const shown = await page.evaluate(() => window.quillfen.messages());
  const missing = `quillfen: ${base}scenes/nothing.qfa: cannot fetch the scene: 404 File not found`;
  assert.equal(shown, `${missing}; nothing turns`);
  const native = nativeWindow(served, ['--scene', 'scenes/empty.qfa', '--background',
                                       path.join(root, 'assets/OxbelKiosk.jpeg')], 1);
  assert.equal(await compareCanvas(page, native), '');
  await page.keyboard.press('r');
  await page.waitForFunction(() => /stays/.test(window.quillfen.messages()), { timeout: 5000 });
  assert.equal(await page.evaluate(() => window.quillfen.messages()), `${missing}; the last good scene stays`);
  await page.close();
});

// A scene whose address holds a malformed escape is fetched as written, and
// the page says what it could not fetch instead of going blank.
test('a malformed escape in ?scene= is a message, not a blank page', async () => {
  const page = await open('?scene=scenes/%E0%A4%A.qfa');
  const shown = await page.evaluate(() => window.quillfen.messages());
  assert.match(shown, /cannot fetch the scene: 404/);
  await page.close();
});

// Each value the address gives that cannot be taken is said under the
// picture, worded as qf render refuses the same option, and the page shows
// what it would without it: the demo's frame. The notes stay through a
// reload, since the values still are not taken.
test('a value the page cannot take is said, as qf render says it, over the default frame', async (t) => {
  const assets = path.join(root, 'assets');
  const demo = ['--scene', 'circumvent.qfa', '--background', path.join(assets, 'OxbelKiosk.jpeg')];
  const native = nativeWindow(assets, demo, 2);
  // qf render's refusal of the option as the page words it: ?NAME for
  // --NAME, what follows in the page's place of `instead`.
  const renderSays = (option, value, after, cause) => {
    const render = spawnSync(qfPath, ['render', ...demo, `--${option}=${value}`, '--bounds'], { cwd: assets });
    assert.equal(render.status, 2, render.stderr.toString());
    let line = render.stderr.toString().split('\n')[0].replace(`qf render: --${option}: `, `quillfen: ?${option}: `);
    if (cause) line = line.replace(...cause);
    return `${line}; ${after}`;
  };
  const notThere = ['No such file or directory', 'cannot fetch it: 404 File not found'];
  const cases = [
    ['size', '1x1', 'the default stays'],
    ['size', '100000x100000', 'the default stays'],
    ['size', '-5x10', 'the default stays'],
    ['view', '400,0,0', 'the default stays'],
    ['zoom', '0', 'the default stays'],
    ['zoom', 'NaN', 'the default stays'],
    ['palette', 'bogus', 'the system colours stay', notThere],
    ['palette', 'nothere.gpl', 'the system colours stay', notThere],
    ['spin', '1,2', 'turning by 1,2,1'],
    ['background-color', 'navyy', 'the plain colour stays'],
  ];
  for (const [option, value, after, cause] of cases) {
    await t.test(`?${option}=${value}`, async () => {
      const page = await open(`?paused=1&${option}=${encodeURIComponent(value)}`);
      await page.waitForFunction(() => window.quillfen.paused(), { timeout: 5000 });
      assert.equal(await page.evaluate(() => window.quillfen.messages()), renderSays(option, value, after, cause));
      assert.equal(await compareCanvas(page, native), '');
      await page.close();
    });
  }

  await t.test('a word that is not true or false, and a reload after it', async () => {
    const page = await open('?paused=1&fit=maybe');
    await page.waitForFunction(() => window.quillfen.paused(), { timeout: 5000 });
    const said = 'quillfen: ?fit: "maybe" is not 1 or 0 (yes or no, true or false, on or off); it is left as not given';
    assert.equal(await page.evaluate(() => window.quillfen.messages()), said);
    assert.equal(await compareCanvas(page, native), '');
    await page.keyboard.press('r');
    await page.waitForFunction(() => /reloaded/.test(window.quillfen.messages()), { timeout: 5000 });
    assert.equal(await page.evaluate(() => window.quillfen.messages()), `${said}\nquillfen: circumvent.qfa: reloaded`);
    await page.close();
  });

  await t.test('?paused=2 is said and does not pause', async () => {
    const page = await open('?paused=2');
    await page.waitForFunction(() => window.quillfen.turns() >= 5, { timeout: 5000 });
    assert.equal(await page.evaluate(() => window.quillfen.paused()), false);
    assert.equal(await page.evaluate(() => window.quillfen.messages()),
                 'quillfen: ?paused: "2" is not 1 or 0 (yes or no, true or false, on or off); it is left as not given');
    await page.close();
  });
});

// H, F1 and ? show and hide the keys over the picture, as the viewer's
// overlay lists them: every binding of the viewer's but those the page has
// nothing to act on. The frame under it is not touched.
test('H, F1 and ? show and hide the keys the page has', async (t) => {
  const page = await open('?paused=1');
  await page.waitForFunction(() => window.quillfen.paused(), { timeout: 5000 });
  const hidden = () => page.evaluate(() => document.getElementById('help').hidden);
  assert.equal(await hidden(), true);
  const shown = [];
  for (const key of ['h', 'F1', '?', 'H']) {
    await page.keyboard.press(key);
    shown.push(!(await hidden()));
  }
  assert.deepEqual(shown, [true, false, true, false]);
  assert.equal(await turns(page), 2);
  assert.equal(await compareCanvas(page, nativeWindow(path.join(root, 'assets'), ['--scene', 'circumvent.qfa',
    '--background', path.join(root, 'assets/OxbelKiosk.jpeg')], 2)), '');

  const viewer = process.env.QF_VIEWER ?? path.resolve(path.dirname(qfPath), '../src/app/quillfen');
  if (!fs.existsSync(viewer)) {
    t.skip(`${viewer}: no viewer to list its keys (QF_VIEWER names it)`);
  } else {
    const keysOf = (listing) => listing.split('\n').filter((l) => l.startsWith('  ')).map((l) => l.slice(2, 15).trim());
    const help = await page.evaluate(() => document.getElementById('help').textContent);
    assert.match(help, /^Keys and mouse \(H, F1 or \? again hides this\)\n\n/);
    const theViewers = keysOf(execFileSync(viewer, ['--list-bindings']).toString());
    const noPage = ['C', 'F11', 'Q, Escape'];
    assert.deepEqual(keysOf(help), theViewers.filter((keys) => !noPage.includes(keys)));
  }
  await page.close();
});
