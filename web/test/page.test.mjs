// The page on a phone: Playwright (playwright-core) drives Debian's chromium headless with a
// landscape phone viewport and touch. It holds and taps the on-screen controls (several fingers at
// once through the DevTools protocol), reads the page's state object, and replays the tour's demo
// script in the page to check that the trace hash and the last picture equal the native runner's.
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

let server;
let browser;

before(async () => {
  assert.ok(fs.existsSync(path.join(webDir, 'ledge.wasm')), `no page built in ${webDir}: run web/build.sh`);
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
async function openPhonePage(query = '') {
  const context = await browser.newContext(PHONE);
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
