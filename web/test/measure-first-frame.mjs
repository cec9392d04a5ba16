// The first frame of a first visit, measured repeatably: N fresh visits (HTTP cache off) in
// headless Chromium (Debian's, through playwright-core) on DevTools' "Slow 4G" preset and on the
// local server, each from navigation to the game's first drawn frame (ledge.firstFrameAt), with the
// bytes that came over the network and where the time went (when each file's request left and its
// last byte came, from the page's resource timings). Prints min / median / max and every run.
//   node test/measure-first-frame.mjs [SERVED_FOLDER] [--runs N] [--plain] [--json]
// SERVED_FOLDER defaults to build/web; --plain serves the uncompressed files only.
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { firstVisit, launchChromium, SLOW_4G } from './first-visit.mjs';
import { serve } from './serve.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const args = process.argv.slice(2);
const option = (name) => {
  const at = args.indexOf(name);
  return at >= 0 ? args.splice(at, 2)[1] : null;
};
const flag = (name) => {
  const at = args.indexOf(name);
  if (at >= 0) args.splice(at, 1);
  return at >= 0;
};
const runs = Number(option('--runs') || 7);
const plain = flag('--plain');
const json = flag('--json');
const webDir = path.resolve(args[0] || process.env.LEDGE_WEB_DIR || path.join(root, 'build/web'));
const browser = await launchChromium();
const server = await serve(webDir, { compressed: !plain });

function summary(results) {
  const times = results.map((r) => r.firstFrame).sort((a, b) => a - b);
  return { min: times[0], median: times[Math.floor(times.length / 2)], max: times[times.length - 1] };
}

const report = { folder: webDir, served: plain ? 'plain' : 'compressed', runs };
for (const [name, network] of [['local', null], ['slow4g', SLOW_4G]]) {
  const results = [];
  for (let i = 0; i < runs; ++i) results.push(await firstVisit(browser, server.url, network));
  report[name] = { ...summary(results), bytes: results[0].bytes, requests: results[0].requests, results };
}
await server.close();
await browser.close();

if (json) {
  console.log(JSON.stringify(report, null, 2));
} else {
  console.log(`${report.folder} (${report.served}), ${runs} first visits each`);
  for (const name of ['local', 'slow4g']) {
    const r = report[name];
    console.log(`${name}: first frame min ${r.min} / median ${r.median} / max ${r.max} ms; ${r.bytes} bytes in ${r.requests} responses`);
    const middle = r.results.slice().sort((a, b) => a.firstFrame - b.firstFrame)[Math.floor(runs / 2)];
    console.log('  median run, [request sent, last byte] ms: ' +
      Object.entries(middle.files).map(([file, [from, to]]) => `${file} [${from}, ${to}]`).join(', '));
  }
}
