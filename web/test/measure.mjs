// The page's figures for web/README.md, measured in headless Chromium (Debian's, through
// playwright-core): what a first visit transfers, when the first frame is drawn on a local server
// and on emulated slow 4G, with and without compression, the start offline after one visit, and
// the frame pacing over 10 s of play. First visits open the page's plain address (what a player
// opens first); the pacing and the picture play the tour.
//   node test/measure.mjs [SERVED_FOLDER] [--portrait FILE.png]     (default folder: build/web)
// --portrait also saves a picture of the page on a phone held upright (docs/web-portrait.png).
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { firstVisit, launchChromium, PHONE, SLOW_4G } from './first-visit.mjs';
import { serve } from './serve.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const args = process.argv.slice(2);
const portraitAt = args.indexOf('--portrait');
const portraitFile = portraitAt >= 0 ? args.splice(portraitAt, 2)[1] : null;
const webDir = path.resolve(args[0] || process.env.LEDGE_WEB_DIR || path.join(root, 'build/web'));
const browser = await launchChromium();

async function median(times, run) {
  const results = [];
  for (let i = 0; i < times; ++i) results.push(await run());
  results.sort((a, b) => a.firstFrame - b.firstFrame);
  return results[Math.floor(times / 2)];
}

const report = {};
for (const compressed of [true, false]) {
  const server = await serve(webDir, { compressed });
  const name = compressed ? 'compressed' : 'plain';
  report[name] = {
    local: await median(5, () => firstVisit(browser, server.url)),
    slow4g: await median(3, () => firstVisit(browser, server.url, SLOW_4G)),
  };
  await server.close();
}

// Offline after one visit: the service worker has cached the build; the network is then cut.
{
  const server = await serve(webDir);
  const context = await browser.newContext(PHONE);
  const page = await context.newPage();
  await page.goto(server.url);
  await page.waitForFunction(() => window.ledge && window.ledge.firstFrameAt !== null);
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
  await context.setOffline(true);
  await page.reload({ waitUntil: 'commit' });
  await page.waitForFunction(() => window.ledge && window.ledge.firstFrameAt !== null);
  report.offline = { firstFrame: Math.round(await page.evaluate(() => window.ledge.firstFrameAt)) };
  await context.close();
  await server.close();
}

// Pacing: 10 s of the tour, running right (then into whatever is there), counted by the game's clock.
{
  const server = await serve(webDir);
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(server.url + '?level=tour');
  await page.waitForFunction(() => window.ledge && window.ledge.ready && window.ledge.state().frame > 0);
  await page.keyboard.down('ArrowRight');
  report.pacing = await page.evaluate(() => new Promise((done) => {
    const before = window.ledge.state().pacing;
    let last = null;
    let missed = 0; // animation frames the browser skipped (a timestamp gap past 1.5 periods)
    const start = performance.now();
    const frame = (time) => {
      if (last !== null && time - last > 25) ++missed;
      last = time;
      if (performance.now() - start < 10000) { requestAnimationFrame(frame); return; }
      const after = window.ledge.state().pacing;
      const steps = after.map((n, i) => n - before[i]);
      const frames = steps.reduce((a, b) => a + b, 0);
      done({ frames, steps, singleStep: `${((100 * steps[1]) / frames).toFixed(2)} %`, missedByBrowser: missed });
    };
    requestAnimationFrame(frame);
  }));
  await context.close();
  await server.close();
}

if (portraitFile) {
  const server = await serve(webDir);
  const context = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 1, isMobile: true, hasTouch: true });
  const page = await context.newPage();
  await page.goto(server.url + '?level=tour');
  await page.waitForFunction(() => window.ledge && window.ledge.ready && window.ledge.state().frame > 30);
  await page.screenshot({ path: portraitFile });
  await context.close();
  await server.close();
}

await browser.close();
console.log(JSON.stringify(report, null, 2));
