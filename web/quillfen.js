// SPDX-License-Identifier: MIT
// The page's half of QuillFen: owns the canvas, the clock (one turn per
// displayed frame, as the desktop's view turns once per shown frame), the
// keys and the pointer, fetches the scene with its texel files and the
// background, and hands them to the module (qf_web.cpp), which loads,
// places, turns and composes them exactly as the desktop does.
//
// Options, as the desktop viewer's: ?scene=URL a scene of one's own (texel
// files fetched beside it), fitted to the view over a plain background, the
// lattice "Tazu" turning or every lattice when it has none; ?fit=1 or
// ?fit=0 (or yes/no, true/false, on/off); ?turn=NAME; ?spin=AX,AY,AZ;
// ?background=URL; ?background-color=COLOR (the plain colour: #rrggbb,
// rrggbb or a colour's name); ?paused=1 (pauses once the scene is on the
// screen, after two turns); ?size=WxH; ?view=YAW,PITCH,ROLL; ?zoom=Z;
// ?palette=NAME, its colours or the address of a .gpl or #rrggbb list. A
// value the page cannot take is said under the picture, as qf render says
// it, and the page goes on without it. Without ?scene the page opens what
// its body names (the demo, or what qf export-web published). Dropping a
// .qfa file with its texel files shows that scene as ?scene= would.
'use strict';

(async () => {
  const body = document.body.dataset;
  const kDegreesPerKey = 5;
  const kDegreesPerPixel = 1;
  const kPausedAfter = 2;  // turns, as the desktop's --paused

  const canvas = document.getElementById('frame');
  const status = document.getElementById('status');
  const messagesBox = document.getElementById('messages');
  const helpBox = document.getElementById('help');
  const context = canvas.getContext('2d');

  const params = new URLSearchParams(location.search);
  // The page's own messages, before the module's: what the address asks
  // that cannot be had, kept for as long as the page is open, and what the
  // last load or reload could not fetch.
  const addressNotes = [];
  const notes = [];
  const note = (text) => notes.push(`quillfen: ${text}`);
  // A value of the address refused, worded as qf render refuses it.
  const refuse = (name, why, after) => addressNotes.push(`quillfen: ?${name}: ${why}; ${after}`);

  // ?NAME=1 and the other usual spellings of true and false; undefined,
  // with a note, for anything else. A bare ?NAME is true.
  const kTrue = ['', '1', 'yes', 'true', 'on'];
  const kFalse = ['0', 'no', 'false', 'off'];
  function flag(name) {
    const value = params.get(name);
    if (kTrue.includes(value.toLowerCase())) return true;
    if (kFalse.includes(value.toLowerCase())) return false;
    refuse(name, `"${value}" is not 1 or 0 (yes or no, true or false, on or off)`, 'it is left as not given');
    return undefined;
  }

  // What is shown and how: a scene of one's own is fitted and chooses what
  // turns; the page's own scene is placed as its body says.
  const ownScene = params.has('scene');
  const settings = {
    scene: params.get('scene') ?? (body.scene || 'circumvent.qfa'),
    background: params.get('background') ?? (ownScene ? '' : body.background ?? 'OxbelKiosk.jpeg'),
    fit: ownScene || body.fit === '1',
    chooseTurning: ownScene || body.fit === '1',
    turn: params.get('turn') ?? '',
    spin: [1, 2, 1],
  };
  const fitAsked = params.has('fit') ? flag('fit') : undefined;
  if (fitAsked !== undefined) {
    settings.fit = fitAsked;
    if (settings.fit) settings.chooseTurning = true;
  }
  if (settings.turn !== '') settings.chooseTurning = true;
  if (params.has('spin')) {
    // As the desktop reads degrees: whole numbers, no spaces.
    const text = params.get('spin');
    const numbers = text.split(',').map((p) => (/^[+-]?\d+$/.test(p) ? Number(p) : NaN));
    if (numbers.length === 3 && numbers.every((n) => Math.abs(n) <= 359)) {
      settings.spin = numbers;
    } else {
      refuse('spin', `"${text}" is not three whole degrees AX,AY,AZ in -359..359`, 'turning by 1,2,1');
    }
  }
  const qf = await createQuillFen({ print: (t) => console.log(t), printErr: (t) => console.warn(t) });
  // The plain colour, for no background or one that cannot be had.
  let plainColor = qf._qf_plain_color();
  if (params.has('background-color')) {
    const text = params.get('background-color');
    const color = qf.ccall('qf_color', 'number', ['string'], [text]);
    if (color >= 0) {
      plainColor = color;
      if (!params.has('background')) settings.background = '';
    } else {
      refuse('background-color', `"${text}" is not #rrggbb or a colour's name`, 'the plain colour stays');
    }
  }
  const pausedAsked = params.has('paused') ? flag('paused') : undefined;
  qf._qf_pause_after(pausedAsked ? kPausedAfter : 0);
  // The desktop's --size, --view and --zoom, read by the module as the
  // desktop reads them.
  const option = qf.cwrap('qf_option', 'string', ['string', 'string']);
  for (const name of ['size', 'view', 'zoom']) {
    if (!params.has(name)) continue;
    const why = option(name, params.get(name));
    if (why !== '') refuse(name, why, 'the default stays');
  }
  // ?palette=NAME or the colours themselves, else the address of a palette
  // file (.gpl or #rrggbb list), as the desktop reads a file.
  if (params.has('palette')) {
    const value = params.get('palette');
    let why = option('palette', value);
    if (why !== '' && !value.startsWith('#')) {
      try {
        why = option('palette-text', new TextDecoder().decode(await fetchBytes(new URL(value, location.href).href)));
      } catch (error) {
        const names = qf.ccall('qf_palette_names', 'string', [], []);
        why = `cannot fetch it: ${error.message}; it is no palette's name either (${names})`;
      }
    }
    if (why !== '') refuse('palette', `${value}: ${why}`, 'the system colours stay');
  }

  const open = qf.cwrap('qf_open', 'number',
                        ['string', 'string', 'number', 'number', 'string', 'number', 'number', 'number']);
  const reload = qf.cwrap('qf_reload', 'number', ['string', 'string']);
  const texelNames = qf.cwrap('qf_texel_names', 'string', ['string']);
  const messages = qf.cwrap('qf_messages', 'string', []);
  const width = qf._qf_width();
  const height = qf._qf_height();
  canvas.width = width;
  canvas.height = height;
  const image = context.createImageData(width, height);

  // Where the scene came from: fetched (a URL) or dropped (files kept in
  // the module's file system); a reload fetches again or reopens.
  let source = { url: new URL(settings.scene, location.href).href };
  const backgroundUrl = settings.background === '' ? '' : new URL(settings.background, location.href).href;
  let scenePath = '';
  let sceneName = '';
  let folders = 0;
  let showRate = false;
  let scale = 0;  // 0: the largest whole scale that fits

  function draw() {
    const at = qf._qf_canvas();
    image.data.set(qf.HEAPU8.subarray(at, at + width * height * 4));
    context.putImageData(image, 0, 0);
  }

  // The module's messages follow the page's unless the scene never reached
  // it: then the page's note on the fetch says it all.
  function showMessages(withModule = true) {
    const own = withModule ? messages().split('\n').filter((l) => l !== '') : [];
    messagesBox.textContent = addressNotes.concat(notes, own).join('\n');
  }

  function nameOf(url) {
    const written = new URL(url).pathname.split('/').pop() || '';
    let last = written;
    try {
      last = decodeURIComponent(written);
    } catch {
      // A malformed escape: the name as it is written.
    }
    return last === '' ? 'scene.qfa' : last;
  }

  function newFolder() {
    const folder = `/scenes/${++folders}`;
    qf.FS.mkdirTree(folder);
    return folder;
  }

  function writeFile(folder, name, bytes) {
    const path = `${folder}/${name}`;
    qf.FS.mkdirTree(path.slice(0, path.lastIndexOf('/')));
    qf.FS.writeFile(path, bytes);
  }

  async function fetchBytes(url) {
    const response = await fetch(url, { cache: 'no-store' });
    if (!response.ok) throw new Error(`${response.status} ${response.statusText}`.trim());
    return new Uint8Array(await response.arrayBuffer());
  }

  // The background, decoded by the browser, as 32-bit pixels for the module.
  async function loadBackground() {
    if (backgroundUrl === '') {
      qf._qf_background_color(plainColor);
      return;
    }
    try {
      const blob = new Blob([await fetchBytes(backgroundUrl)]);
      const bitmap = await createImageBitmap(blob, { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
      const scratch = document.createElement('canvas');
      scratch.width = bitmap.width;
      scratch.height = bitmap.height;
      const scratchContext = scratch.getContext('2d', { willReadFrequently: true });
      scratchContext.drawImage(bitmap, 0, 0);
      const pixels = scratchContext.getImageData(0, 0, bitmap.width, bitmap.height).data;
      const at = qf._qf_background_pixels(bitmap.width, bitmap.height);
      if (at === 0) {
        throw new Error(`an image of ${bitmap.width} x ${bitmap.height} pixels is over the limit of ` +
                        `${qf._qf_background_pixel_limit()} pixels`);
      }
      qf.HEAPU8.set(pixels, at);
      qf._qf_background_ready();
    } catch (error) {
      note(`${backgroundUrl}: ${error.message}; the background is plain`);
      qf._qf_background_color(plainColor);
    }
  }

  // Fetches the scene and the texel files it names (beside it, each once)
  // into a new folder of the module's file system; null, with a note ending
  // in `otherwise`, when the scene cannot be fetched.
  async function fetchScene(url, otherwise) {
    const folder = newFolder();
    const name = nameOf(url);
    const path = `${folder}/${name}`;
    try {
      writeFile(folder, name, await fetchBytes(url));
    } catch (error) {
      note(`${url}: cannot fetch the scene: ${error.message}; ${otherwise}`);
      return null;
    }
    for (const texels of texelNames(path).split('\n').filter((n) => n !== '')) {
      try {
        writeFile(folder, texels, await fetchBytes(new URL(texels, url).href));
      } catch (error) {
        note(`${new URL(texels, url).href}: cannot fetch the texel file: ${error.message}`);
      }
    }
    return { path, name };
  }

  function openScene(fetched = true) {
    const { fit, chooseTurning, turn, spin } = settings;
    open(scenePath, sceneName, fit ? 1 : 0, chooseTurning ? 1 : 0, turn, spin[0], spin[1], spin[2]);
    document.title = `QuillFen - ${sceneName}`;
    showMessages(fetched);
    draw();
  }

  // A scene that cannot be fetched is opened all the same, as a file that
  // is not there, so that the background shows and R can fetch it again.
  async function start() {
    notes.length = 0;
    await loadBackground();
    const fetched = await fetchScene(source.url, 'nothing turns');
    ({ path: scenePath, name: sceneName } = fetched ?? { path: '/scenes/none', name: nameOf(source.url) });
    openScene(fetched !== null);
  }

  // R: the scene's files fetched again (a dropped scene is read as it was
  // dropped), shown at the angles and the zoom it had; one that cannot be
  // fetched leaves the scene shown.
  async function reloadScene() {
    notes.length = 0;
    if (source.url) {
      const fetched = await fetchScene(source.url, 'the last good scene stays');
      if (fetched === null) {
        showMessages(false);
        return;
      }
      ({ path: scenePath, name: sceneName } = fetched);
    }
    reload(scenePath, sceneName);
    showMessages();
    draw();
  }

  // What a key or the pointer asks of the view, as the desktop's controls
  // ask its view; a paused view draws at once.
  function ask({ togglePause = 0, steps = 0, rotateX = 0, rotateY = 0, zoom = 0, restart = 0 }) {
    if (qf._qf_request(togglePause, steps, rotateX, rotateY, zoom, restart)) draw();
  }

  const paused = () => qf._qf_paused() === 1;
  const rotate = (rotateX, rotateY) => ask({ rotateX, rotateY });

  // S: the frame as a PNG, named as the desktop names its screenshots.
  function save() {
    canvas.toBlob((blob) => {
      const link = document.createElement('a');
      link.href = URL.createObjectURL(blob);
      link.download = `quillfen-${qf._qf_turns()}.png`;
      link.click();
      setTimeout(() => URL.revokeObjectURL(link.href), 1000);
    }, 'image/png');
  }

  // The largest whole number of device pixels per frame pixel that fits,
  // or the scale chosen with 1 to 4; pixels stay sharp either way.
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const room = Math.min((window.innerWidth * ratio) / width, ((window.innerHeight - 60) * ratio) / height);
    const whole = scale > 0 ? scale : Math.max(1, Math.floor(room));
    canvas.style.width = `${(width * whole) / ratio}px`;
    canvas.style.height = `${(height * whole) / ratio}px`;
  }
  window.addEventListener('resize', fit);
  fit();

  // The desktop's keys and mouse that the page has, listed as quillfen
  // --list-bindings lists them (C, F11 and Q have no page to act on): what
  // each key does and what H, F1 or ? shows over the picture.
  const step = () => ask({ steps: 1 });
  const zoomIn = () => ask({ zoom: 1 });
  const zoomOut = () => ask({ zoom: -1 });
  const scaleTo = (n) => () => {
    scale = scale === n ? 0 : n;
    fit();
  };
  const toggleRate = () => { showRate = !showRate; };
  const toggleHelp = () => { helpBox.hidden = !helpBox.hidden; };
  const kBindings = [
    { keys: 'Space', does: 'pause or resume', on: { ' ': () => ask({ togglePause: 1 }) } },
    { keys: 'Right, .', does: 'one turn while paused (Right turns 5 degrees while running)',
      on: { '.': step, ArrowRight: () => (paused() ? step() : rotate(0, kDegreesPerKey)) } },
    { keys: 'arrow keys', does: 'rotate the turning lattices (5 degrees a press)',
      on: { ArrowLeft: () => rotate(0, -kDegreesPerKey), ArrowUp: () => rotate(kDegreesPerKey, 0),
            ArrowDown: () => rotate(-kDegreesPerKey, 0) } },
    { keys: 'drag', does: 'rotate the turning lattices' },
    { keys: 'wheel, +, -', does: 'zoom in and out', on: { '+': zoomIn, '=': zoomIn, '-': zoomOut, _: zoomOut } },
    { keys: '0', does: 'back to the start: angles, zoom and turn count', on: { 0: () => ask({ restart: 1 }) } },
    { keys: '1 2 3 4', does: 'picture scale 1x to 4x (the same again: the largest that fits)',
      on: { 1: scaleTo(1), 2: scaleTo(2), 3: scaleTo(3), 4: scaleTo(4) } },
    { keys: 'S', does: 'download the frame as quillfen-TURN.png', on: { s: save, S: save } },
    { keys: 'R', does: 'reload the scene from its address', on: { r: reloadScene, R: reloadScene } },
    { keys: 'F', does: 'frames per second and triangle count under the picture',
      on: { f: toggleRate, F: toggleRate } },
    { keys: 'H, F1, ?', does: 'show or hide these keys over the picture',
      on: { h: toggleHelp, H: toggleHelp, '?': toggleHelp, F1: toggleHelp } },
    { keys: 'drop a file', does: 'show that scene (a .qfa with its texel files)' },
  ];
  helpBox.textContent = 'Keys and mouse (H, F1 or ? again hides this)\n\n' +
    kBindings.map(({ keys, does }) => `  ${keys.padEnd(13)} ${does}`).join('\n');
  const actions = new Map(kBindings.flatMap(({ on }) => Object.entries(on ?? {})));
  window.addEventListener('keydown', (event) => {
    if (event.ctrlKey || event.metaKey || event.altKey) return;
    const action = actions.get(event.key);
    if (action === undefined) return;
    event.preventDefault();
    action();
  });

  canvas.addEventListener('wheel', (event) => {
    event.preventDefault();
    if (event.deltaY !== 0) ask({ zoom: event.deltaY < 0 ? 1 : -1 });
  }, { passive: false });

  // Dragging turns the turning lattices a degree per frame pixel: right
  // about y, up about x, as on the desktop.
  let drag = null;
  canvas.addEventListener('pointerdown', (event) => {
    if (event.button !== 0) return;
    drag = { x: event.clientX, y: event.clientY };
    canvas.setPointerCapture(event.pointerId);
  });
  canvas.addEventListener('pointermove', (event) => {
    if (drag === null) return;
    const perPixel = width / canvas.getBoundingClientRect().width;
    const dx = Math.trunc((event.clientX - drag.x) * perPixel);
    const dy = Math.trunc((event.clientY - drag.y) * perPixel);
    if (dx === 0 && dy === 0) return;
    drag.x += dx / perPixel;
    drag.y += dy / perPixel;
    rotate(-dy * kDegreesPerPixel, dx * kDegreesPerPixel);
  });
  const endDrag = () => { drag = null; };
  canvas.addEventListener('pointerup', endDrag);
  canvas.addEventListener('pointercancel', endDrag);

  // A dropped scene: the .qfa and whatever texel files came with it, shown
  // as a scene of one's own (fitted, over the plain colour unless
  // ?background= names one).
  document.addEventListener('dragover', (event) => {
    event.preventDefault();
    document.body.classList.add('dragging');
  });
  document.addEventListener('dragleave', () => document.body.classList.remove('dragging'));
  document.addEventListener('drop', async (event) => {
    event.preventDefault();
    document.body.classList.remove('dragging');
    const files = [...event.dataTransfer.files];
    const scene = files.find((f) => /\.qfa$/i.test(f.name));
    notes.length = 0;
    if (scene === undefined) {
      note('drop a scene file (.qfa) together with its texel files');
      showMessages();
      return;
    }
    const folder = newFolder();
    for (const file of files) writeFile(folder, file.name, new Uint8Array(await file.arrayBuffer()));
    source = { dropped: true };
    scenePath = `${folder}/${scene.name}`;
    sceneName = scene.name;
    if (!params.has('fit')) settings.fit = true;
    settings.chooseTurning = true;
    if (!params.has('background')) qf._qf_background_color(plainColor);
    openScene();
  });

  let frames = 0;
  let since = performance.now();
  function tick(now) {
    if (qf._qf_tick()) draw();
    ++frames;
    if (now - since >= 500) {
      const rate = (frames * 1000) / (now - since);
      status.textContent = showRate ? `${rate.toFixed(1)} frames a second, ${qf._qf_triangles()} triangles` : '';
      frames = 0;
      since = now;
    }
    requestAnimationFrame(tick);
  }

  await start();
  // For the page's test and the curious: what the page is doing.
  window.quillfen = {
    turns: () => qf._qf_turns(),
    paused,
    scene: () => scenePath,
    messages: () => messagesBox.textContent,
  };
  document.body.dataset.ready = '1';
  requestAnimationFrame(tick);
})();
