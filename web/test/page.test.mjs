// The page on a phone: Playwright (playwright-core) drives Debian's chromium headless with a
// landscape phone viewport and touch. It holds and taps the on-screen controls (several fingers at
// once through the DevTools protocol), reads the page's state object, and replays the tour's demo
// script in the page to check that the trace hash and the last picture equal the native runner's.
// It also checks the loading screen, the portrait layout, the install manifest and the start
// offline through the service worker. The server sends the Brotli forms, as a production one would.
//
//   LEDGE_WEB_DIR   the built page (default: build/web)
//   LEDGE_RUNNER    the native `ledge` program (default: the first of build/{ci,release,play}/apps/cli/ledge)
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, execSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { serve } from './serve.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const webDir = path.resolve(process.env.LEDGE_WEB_DIR || path.join(root, 'build/web'));

function findChromium() {
  try {
    return execSync('command -v chromium', { shell: '/bin/sh' }).toString().trim();
  } catch {
    return '';
  }
}

function findRunner() {
  if (process.env.LEDGE_RUNNER) return path.resolve(process.env.LEDGE_RUNNER);
  for (const dir of ['ci', 'release', 'play']) {
    const candidate = path.join(root, 'build', dir, 'apps/cli/ledge');
    if (fs.existsSync(candidate)) return candidate;
  }
  return '';
}

const PHONE = { viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const PORTRAIT = { ...PHONE, viewport: { width: 390, height: 844 } };

let server;
let browser;

before(async () => {
  assert.ok(fs.existsSync(path.join(webDir, 'ledge.wasm.br')), `no page built in ${webDir}: run web/build.sh`);
  const executablePath = findChromium();
  assert.ok(executablePath, 'chromium is not installed (apt-get install -y chromium)');
  server = await serve(webDir);
  browser = await chromium.launch({ executablePath });
});

after(async () => {
  await browser?.close();
  await server?.close();
});

// A fresh phone page with the game running; every animation frame's state is kept in
// window.timeline, so short states (a dash) are not missed between two looks.
async function openPhonePage(query = '?level=tour', device = PHONE) {
  const context = await browser.newContext(device);
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(server.url + query);
  await page.waitForFunction(() => window.ledge && window.ledge.ready && window.ledge.state().frame > 0);
  await page.evaluate(() => {
    window.timeline = [];
    const record = () => {
      window.timeline.push(window.ledge.state());
      requestAnimationFrame(record);
    };
    requestAnimationFrame(record);
  });
  const cdp = await context.newCDPSession(page);
  return { context, page, cdp, errors };
}

// The centre of an element, and its half width, in CSS pixels of the viewport.
async function centreOf(page, selector) {
  const box = await page.locator(selector).boundingBox();
  return { x: box.x + box.width / 2, y: box.y + box.height / 2, r: box.width / 2 };
}

const state = (page) => page.evaluate(() => window.ledge.state());
const boxOf = (page, selector) => page.locator(selector).boundingBox();
const inside = (inner, outer) => inner.x >= outer.x - 0.5 && inner.y >= outer.y - 0.5 &&
  inner.x + inner.width <= outer.x + outer.width + 0.5 && inner.y + inner.height <= outer.y + outer.height + 0.5;
const overlap = (a, b) => a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;

// The number of pixels of the 320 x 180 canvas that are not black.
const litPixels = (page) => page.evaluate(() => {
  const data = document.getElementById('screen').getContext('2d').getImageData(0, 0, 320, 180).data;
  let lit = 0;
  for (let i = 0; i < data.length; i += 4) if (data[i] || data[i + 1] || data[i + 2]) ++lit;
  return lit;
});
const touch = (cdp, type, touchPoints) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints });

test('the page fills a landscape phone with crisp pixels and shows the touch controls', async () => {
  const { context, page, errors } = await openPhonePage();
  const layout = await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const box = canvas.getBoundingClientRect();
    return {
      width: canvas.width, height: canvas.height, shownWidth: box.width, shownHeight: box.height,
      rendering: getComputedStyle(canvas).imageRendering,
      controls: !document.getElementById('controls').hidden,
      touchAction: getComputedStyle(document.getElementById('pad')).touchAction,
    };
  });
  assert.deepEqual([layout.width, layout.height], [320, 180]);
  assert.equal(layout.shownHeight, 390, 'the view fills the screen height');
  assert.ok(Math.abs(layout.shownWidth - 390 * 16 / 9) < 1);
  assert.equal(layout.rendering, 'pixelated');
  assert.ok(layout.controls, 'touch controls are shown on a touch screen');
  assert.equal(layout.touchAction, 'none');
  assert.deepEqual(errors, []);
  await context.close();
});

test('touch controls make the player run, jump while running, and dash', async () => {
  const { context, page, cdp, errors } = await openPhonePage();
  const pad = await centreOf(page, '#pad');
  const jump = await centreOf(page, '#button-jump');
  const dash = await centreOf(page, '#button-dash');
  const start = await state(page);
  assert.equal(start.state, 'Normal');

  // Thumb on the right side of the pad: the player runs right.
  const right = { x: pad.x + pad.r * 0.8, y: pad.y, id: 1 };
  await touch(cdp, 'touchStart', [right]);
  await page.waitForFunction((x0) => window.ledge.state().x > x0 + 12, start.x);
  assert.equal((await state(page)).held.trim(), 'right');

  // Second finger on jump while the thumb stays: the player leaves the ground, still running.
  const beforeJump = await state(page);
  await touch(cdp, 'touchStart', [right, { x: jump.x, y: jump.y, id: 2 }]);
  await page.waitForFunction((y0) => window.ledge.state().y > y0 + 10, beforeJump.y);
  const inAir = await state(page);
  assert.ok(inAir.x > beforeJump.x, 'still running while jumping');
  assert.match(inAir.held, /right/);
  assert.match(inAir.held, /jump/);
  await touch(cdp, 'touchEnd', [{ x: jump.x, y: jump.y, id: 2 }]); // only the jump finger lifts
  await page.waitForFunction(() => window.ledge.state().onGround);
  assert.equal((await state(page)).held.trim(), 'right');

  // A third finger taps dash, down and up back to back (inside one frame), while the thumb stays:
  // the short press is not lost, the player dashes.
  await page.evaluate(() => { window.timeline.length = 0; });
  const tap = { x: dash.x, y: dash.y, id: 3 };
  await touch(cdp, 'touchStart', [right, tap]);
  await touch(cdp, 'touchEnd', [tap]);
  await page.waitForFunction(() => window.timeline.some((s) => s.state === 'Dash'));
  await page.waitForFunction(() => window.ledge.state().state === 'Normal');

  // The thumb lifts: nothing is held any more.
  await touch(cdp, 'touchEnd', [right]);
  await page.waitForFunction(() => window.ledge.state().held === '');
  assert.deepEqual(errors, []);
  await context.close();
});

test('the keyboard plays too', async () => {
  const { context, page } = await openPhonePage();
  const start = await state(page);
  await page.keyboard.down('ArrowRight');
  await page.waitForFunction((x0) => window.ledge.state().x > x0 + 8, start.x);
  await page.keyboard.up('ArrowRight');
  await page.keyboard.press('KeyP');
  assert.equal((await state(page)).paused, true);
  await context.close();
});

test('the demo replayed in the page gives the native trace hash and the native picture', async () => {
  const runner = findRunner();
  assert.ok(runner, 'no native ledge program: build it, or set LEDGE_RUNNER');
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'ledge-web-'));
  try {
    const trace = path.join(work, 'trace.jsonl');
    const picture = path.join(work, 'last.png');
    execFileSync(runner, ['run', 'tour', '--trace', trace, '--png', picture], { stdio: 'pipe' });
    const traceBytes = fs.readFileSync(trace);
    let hash = 0xcbf29ce484222325n;
    for (const byte of traceBytes) hash = BigInt.asUintN(64, (hash ^ BigInt(byte)) * 0x100000001b3n);
    const expected = hash.toString(16).padStart(16, '0');
    const lines = traceBytes.toString().trimEnd().split('\n');
    const last = JSON.parse(lines[lines.length - 1]);

    const { context, page } = await openPhonePage();
    const frames = await page.evaluate(() => window.ledge.replay('', 30));
    assert.equal(frames, lines.length, 'the page plays the same demo script');
    await page.waitForFunction(() => window.ledge.state().replayDone, null, { timeout: 60000 });
    const end = await state(page);
    assert.equal(end.frame, frames);
    assert.deepEqual([end.x, end.y, end.state], [last.x, last.y, last.state]);
    assert.equal(end.traceHash, expected);

    // The paused page shows the last frame: the canvas holds the runner's picture, pixel for pixel.
    const png = fs.readFileSync(picture).toString('base64');
    const differing = await page.evaluate(async (data) => {
      const image = new Image();
      image.src = 'data:image/png;base64,' + data;
      await image.decode();
      const scratch = document.createElement('canvas');
      scratch.width = 320;
      scratch.height = 180;
      const context = scratch.getContext('2d');
      context.drawImage(image, 0, 0);
      const want = context.getImageData(0, 0, 320, 180).data;
      const have = document.getElementById('screen').getContext('2d').getImageData(0, 0, 320, 180).data;
      let count = 0;
      for (let i = 0; i < want.length; i += 4)
        if (want[i] !== have[i] || want[i + 1] !== have[i + 1] || want[i + 2] !== have[i + 2]) ++count;
      return count;
    }, png);
    assert.equal(differing, 0, 'pixels that differ from the runner');
    await context.close();
  } finally {
    fs.rmSync(work, { recursive: true, force: true });
  }
});

test('a replayed script plays its taps and set lines as the runner does', async () => {
  const runner = findRunner();
  assert.ok(runner, 'no native ledge program: build it, or set LEDGE_RUNNER');
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'ledge-web-'));
  try {
    const script = '20\n30 right\n1 right tap:jump\nset player JumpSpeed 160\n40 right jump\n20\n';
    const scriptFile = path.join(work, 'script.txt');
    fs.writeFileSync(scriptFile, script);
    const trace = path.join(work, 'trace.jsonl');
    execFileSync(runner, ['run', 'tour', '--input', scriptFile, '--trace', trace], { stdio: 'pipe' });
    let hash = 0xcbf29ce484222325n;
    for (const byte of fs.readFileSync(trace)) hash = BigInt.asUintN(64, (hash ^ BigInt(byte)) * 0x100000001b3n);

    const { context, page } = await openPhonePage();
    const frames = await page.evaluate((text) => window.ledge.replay(text, 30), script);
    assert.equal(frames, 111);
    await page.waitForFunction(() => window.ledge.state().replayDone, null, { timeout: 60000 });
    assert.equal((await state(page)).traceHash, hash.toString(16).padStart(16, '0'));
    // A set line that names nothing in the level is refused, as the runner refuses it.
    assert.equal(await page.evaluate(() => window.ledge.replay('set nobody JumpSpeed 1\n10\n', 30)), -1);
    await context.close();
  } finally {
    fs.rmSync(work, { recursive: true, force: true });
  }
});

test('a loading screen with the title and the download progress comes before the first frame', async () => {
  // A slow network (about 400 KB/s) makes the download last long enough to watch.
  const context = await browser.newContext(PHONE);
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 100, downloadThroughput: 400000, uploadThroughput: 100000 });
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(server.url, { waitUntil: 'commit' });
  await page.waitForFunction(() => window.ledge && document.getElementById('loading'));
  const seen = await page.evaluate(() => new Promise((done) => {
    const samples = [];
    const look = () => {
      const loading = document.getElementById('loading');
      samples.push({ shown: !loading.hidden && getComputedStyle(loading).display !== 'none', title: loading.querySelector('h1').textContent,
        loaded: window.ledge.loaded, total: window.ledge.total, bar: document.getElementById('progress-bar').style.width,
        drawn: window.ledge.firstFrameAt !== null });
      if (window.ledge.firstFrameAt === null) setTimeout(look, 20); else done(samples);
    };
    look();
  }));
  const before = seen.filter((s) => !s.drawn);
  assert.ok(before.length > 3, 'the loading screen is seen for a while');
  assert.ok(before.every((s) => s.shown && s.title === 'ledge'), 'the title is shown until the first frame');
  const total = before[before.length - 1].total;
  assert.ok(total > 500000, `the size to download is known from the start (${total})`);
  const partial = before.filter((s) => s.loaded > 0 && s.loaded < total);
  assert.ok(partial.length > 0, 'progress is shown part way');
  assert.ok(partial.every((s, i) => i === 0 || s.loaded >= partial[i - 1].loaded), 'progress only grows');
  assert.ok(partial.some((s) => s.bar !== '0%' && s.bar !== '100%'), 'the bar shows it');
  const last = seen[seen.length - 1];
  assert.ok(last.drawn && !last.shown, 'the first frame ends the loading screen');
  assert.ok((await litPixels(page)) > 1000, 'the first frame shows the game');
  assert.deepEqual(errors, []);
  await context.close();
});

test('in portrait the game spans the top and the controls sit below it, with a first-touch hint', async () => {
  const { context, page, cdp, errors } = await openPhonePage('?level=tour', PORTRAIT);
  const screen = await boxOf(page, '#screen');
  assert.deepEqual([screen.x, screen.y, screen.width], [0, 0, 390], 'the picture spans the top');
  assert.ok(Math.abs(screen.height - (390 * 9) / 16) < 1);
  const view = { x: 0, y: 0, width: 390, height: 844 };
  const pad = await boxOf(page, '#pad');
  const buttons = await boxOf(page, '#buttons');
  for (const [name, box] of [['pad', pad], ['buttons', buttons]]) {
    assert.ok(box.y >= screen.y + screen.height, `the ${name} is below the picture`);
    assert.ok(inside(box, view), `the ${name} is on the screen`);
    assert.ok(box.width >= 150, `the ${name} is large enough for a thumb (${box.width})`);
  }
  assert.ok(!overlap(pad, buttons), 'the pad and the buttons do not overlap');
  const pause = await boxOf(page, '#button-pause');
  assert.ok(pause.y >= screen.y + screen.height && inside(pause, view), 'the pause button is below the picture');
  assert.ok(!overlap(pause, pad) && !overlap(pause, buttons), 'the pause button is clear of the controls');
  for (const button of ['jump', 'dash', 'roar', 'shoot']) assert.ok(inside(await boxOf(page, `#button-${button}`), view));

  // The hint shows until the first touch on a control, and not again on this device.
  assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll('.hint')].map((h) => !h.hidden)), [true, true]);
  for (const hint of ['#hint-pad', '#hint-buttons']) assert.ok(inside(await boxOf(page, hint), view), `${hint} is on the screen`);
  const jump = await centreOf(page, '#button-jump');
  await touch(cdp, 'touchStart', [{ x: jump.x, y: jump.y, id: 1 }]);
  await touch(cdp, 'touchEnd', []);
  assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll('.hint')].map((h) => !h.hidden)), [false, false]);
  await page.reload();
  await page.waitForFunction(() => window.ledge && window.ledge.ready);
  assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll('.hint')].map((h) => !h.hidden)), [false, false]);

  // Holding the pad in portrait plays as in landscape.
  const start = await state(page);
  const padCentre = await centreOf(page, '#pad');
  await touch(cdp, 'touchStart', [{ x: padCentre.x + padCentre.r * 0.8, y: padCentre.y, id: 1 }]);
  await page.waitForFunction((x0) => window.ledge.state().x > x0 + 12, start.x);
  await touch(cdp, 'touchEnd', []);
  assert.deepEqual(errors, []);
  await context.close();
});

test('in landscape the controls move into the black bars when the bars have room for them', async () => {
  // 1000 x 390: the picture is 693 wide, a bar 153 on each side.
  const { context, page, errors } = await openPhonePage('?level=tour', { ...PHONE, viewport: { width: 1000, height: 390 } });
  const screen = await boxOf(page, '#screen');
  assert.ok(Math.abs(screen.x - (1000 - (390 * 16) / 9) / 2) < 1);
  for (const selector of ['#pad', '#buttons']) {
    const box = await boxOf(page, selector);
    assert.ok(!overlap(box, screen), `${selector} is beside the picture`);
    assert.ok(box.width >= 110);
  }
  const view = { x: 0, y: 0, width: 1000, height: 390 };
  for (const hint of ['#hint-pad', '#hint-buttons']) assert.ok(inside(await boxOf(page, hint), view), `${hint} is on the screen`);
  assert.deepEqual(errors, []);
  await context.close();
});

test('the page installs (manifest, icons, full screen) and starts offline after one visit', async () => {
  const { context, page, errors } = await openPhonePage('?level=tour');
  const cdp = await context.newCDPSession(page);
  const manifest = await cdp.send('Page.getAppManifest');
  assert.deepEqual(manifest.errors, []);
  const parsed = JSON.parse(manifest.data);
  assert.equal(parsed.display, 'fullscreen');
  // Playwright's contexts are incognito ones, where nothing installs: every other check passes.
  const installability = await cdp.send('Page.getInstallabilityErrors');
  const blocking = installability.installabilityErrors.filter((e) => e.errorId !== 'in-incognito');
  assert.deepEqual(blocking, [], 'Chromium would offer to install it');

  // The service worker takes the page over once it has cached the build.
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
  const cached = await page.evaluate(async () => {
    const names = await caches.keys();
    const cache = await caches.open(names.find((name) => name.startsWith('ledge-')));
    return { names, files: (await cache.keys()).map((request) => new URL(request.url).pathname).sort() };
  });
  assert.equal(cached.names.length, 1);
  assert.match(cached.names[0], /^ledge-[0-9a-f]{16}$/, 'the cache is named after the build');
  assert.ok(cached.files.includes('/ledge.wasm') && cached.files.includes('/'), cached.files.join(' '));

  // No network: the page and the game come from the cache, also with another level's address.
  await context.setOffline(true);
  const requestsBefore = server.requests.length;
  await page.goto(server.url + '?level=tour');
  await page.waitForFunction(() => window.ledge && window.ledge.firstFrameAt !== null && window.ledge.state().frame > 0);
  assert.equal(server.requests.length, requestsBefore, 'nothing reached the server');
  assert.ok((await litPixels(page)) > 1000, 'the game is drawn');
  assert.deepEqual(errors, []);
  await context.close();
});

test('the page also works from a server that does not compress', async () => {
  const plain = await serve(webDir, { compressed: false });
  const context = await browser.newContext(PHONE);
  const page = await context.newPage();
  const encodings = [];
  page.on('response', (response) => encodings.push(response.headers()['content-encoding'] || ''));
  await page.goto(plain.url + '?level=tour');
  await page.waitForFunction(() => window.ledge && window.ledge.firstFrameAt !== null && window.ledge.state().frame > 0);
  assert.ok(encodings.every((e) => e === ''));
  assert.equal(await page.evaluate(() => window.ledge.loaded), await page.evaluate(() => window.ledge.total));
  await context.close();
  await plain.close();
});

test('a new build replaces the cached one', async () => {
  // A copy of the served folder whose sw.js then changes its build name, as a rebuild would.
  const copy = fs.mkdtempSync(path.join(os.tmpdir(), 'ledge-site-'));
  const local = await (async () => {
    fs.cpSync(webDir, copy, { recursive: true });
    for (const form of ['sw.js.br', 'sw.js.gz']) fs.rmSync(path.join(copy, form));
    return serve(copy);
  })();
  try {
    const context = await browser.newContext(PHONE);
    const page = await context.newPage();
    await page.goto(local.url);
    await page.waitForFunction(() => window.ledge && window.ledge.firstFrameAt !== null);
    await page.evaluate(() => navigator.serviceWorker.ready);
    const [first] = await page.evaluate(() => caches.keys());
    const worker = path.join(copy, 'sw.js');
    const next = 'ledge-' + 'f'.repeat(16);
    fs.writeFileSync(worker, fs.readFileSync(worker, 'utf8').replace(first, next));
    await page.evaluate(() => navigator.serviceWorker.getRegistration().then((registration) => registration.update()));
    let names = [];
    for (const until = Date.now() + 20000; Date.now() < until; await new Promise((done) => setTimeout(done, 100))) {
      names = await page.evaluate(() => caches.keys());
      if (names.length === 1 && names[0] === next) break;
    }
    assert.deepEqual(names, [next], 'the new build\'s cache, and only it');
    await context.close();
  } finally {
    await local.close();
    fs.rmSync(copy, { recursive: true, force: true });
  }
});

// Without ?level= the page opens on the title (the menus of src/host/Menus.h, drawn into the
// picture). Taps on the picture choose rows; the corner button pauses and resumes by touch. The
// first touch also starts Web Audio.
test('the title, the level list and the pause button work by touch alone', async () => {
  const context = await browser.newContext(PHONE);
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(server.url);
  await page.waitForFunction(() => window.ledge && window.ledge.ready && window.ledge.state().screen === 'title');
  // A point of the view (320 x 180) in page pixels.
  const canvas = await page.locator('#screen').boundingBox();
  const at = (x, y) => ({ x: canvas.x + (x * canvas.width) / 320, y: canvas.y + (y * canvas.height) / 180 });
  // Rows as src/render/MenuPage.cpp lays them out: on the title the first row (Play) starts at
  // y 42, on the list (a heading, no title) at y 18; rows are 12 pixels high.
  let p = at(160, 47);
  await page.touchscreen.tap(p.x, p.y);
  await page.waitForFunction(() => window.ledge.state().screen === 'levels');
  assert.equal((await state(page)).sound, true, 'the first touch starts the audio');
  p = at(160, 23);
  await page.touchscreen.tap(p.x, p.y);
  await page.waitForFunction(() => window.ledge.state().screen === 'playing' && window.ledge.state().frame > 10);
  const first = await state(page);

  const pause = await centreOf(page, '#button-pause');
  const pad = await centreOf(page, '#pad');
  const jump = await centreOf(page, '#button-jump');
  assert.ok(pause.y + pause.r < pad.y - pad.r && pause.y + pause.r < jump.y - jump.r, 'the pause button is clear of the controls');
  await page.touchscreen.tap(pause.x, pause.y);
  await page.waitForFunction(() => window.ledge.state().screen === 'paused');
  const paused = await state(page);
  await page.waitForTimeout(200);
  assert.equal((await state(page)).frame, paused.frame, 'nothing steps while paused');
  await page.touchscreen.tap(pause.x, pause.y);
  await page.waitForFunction((f) => window.ledge.state().screen === 'playing' && window.ledge.state().frame > f, paused.frame);
  assert.equal((await state(page)).level, first.level);
  assert.deepEqual(errors, []);
  await context.close();
});
