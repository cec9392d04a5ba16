// What the measuring scripts share: headless Chromium (Debian's, through playwright-core), the phone
// they open the page as, DevTools' "Slow 4G" preset, and one first visit measured (HTTP cache off).
import { execSync } from 'node:child_process';
import { chromium } from 'playwright-core';

// Chromium DevTools' "Slow 4G" preset.
export const SLOW_4G = { offline: false, latency: 562.5, downloadThroughput: 180000, uploadThroughput: 84375 };
export const PHONE = { viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

export function launchChromium() {
  return chromium.launch({ executablePath: execSync('command -v chromium', { shell: '/bin/sh' }).toString().trim() });
}

// A first visit of `url` on `network` (none: the local server as it is): the game's first drawn
// frame after navigation (ms), the bytes and responses that came over the network, and when each
// file's request left and its last byte came (ms, from the page's resource timings).
export async function firstVisit(browser, url, network) {
  const context = await browser.newContext(PHONE);
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
  if (network) await cdp.send('Network.emulateNetworkConditions', network);
  let bytes = 0;
  let requests = 0;
  cdp.on('Network.loadingFinished', (event) => { bytes += event.encodedDataLength; ++requests; });
  await page.goto(url, { waitUntil: 'commit' });
  await page.waitForFunction(() => window.ledge && window.ledge.firstFrameAt !== null, null, { timeout: 60000, polling: 10 });
  const result = await page.evaluate(() => {
    const files = {};
    const navigation = performance.getEntriesByType('navigation')[0];
    files.page = [navigation.requestStart, navigation.responseEnd];
    for (const entry of performance.getEntriesByType('resource')) {
      const name = new URL(entry.name).pathname.slice(1);
      if (!files[name]) files[name] = [entry.requestStart || entry.startTime, entry.responseEnd];
    }
    for (const name of Object.keys(files)) files[name] = files[name].map(Math.round);
    return { firstFrame: Math.round(window.ledge.firstFrameAt), files };
  });
  await context.close();
  return { ...result, bytes, requests };
}
