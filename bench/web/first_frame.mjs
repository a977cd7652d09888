// How long the page takes to its first frame, against a page that draws one canvas frame: the
// time from the navigation's start to the first putImageData, medians of ROUNDS loads, in
// Debian's chromium, headless. A first visit loads in a fresh context (nothing cached); a
// repeat visit loads again in the same context once the service worker has the page's files.
// With FONTPICK_WEB_BASELINE (another build's site/ directory) that build is measured too, in
// turn with this one, so that both meet the same load.
//
// Usage: node bench/web/first_frame.mjs [ROUNDS]   (environment: FONTPICK_WEB_DIR,
// FONTPICK_WEB_BASELINE)
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

import {launchChromium, serveDirectory} from '../../tests/web/browser_support.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, '..', '..');
const site = path.join(path.resolve(repo, process.env.FONTPICK_WEB_DIR || 'build-web'), 'site');
const baseline = process.env.FONTPICK_WEB_BASELINE || '';
const rounds = Number(process.argv[2] || 15);
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'fontpick-first-frame-'));

// The floor: one 640 x 480 frame put into a canvas by a script of its own file.
const floorDir = path.join(work, 'floor');
fs.mkdirSync(floorDir);
fs.writeFileSync(path.join(floorDir, 'floor.html'),
                 '<!doctype html><html><head><meta charset="utf-8"><title>floor</title>' +
                 '<script src="floor.js" defer></script></head><body>' +
                 '<canvas id="c" width="640" height="480"></canvas></body></html>\n');
fs.writeFileSync(path.join(floorDir, 'floor.js'),
                 "var c = document.getElementById('c').getContext('2d', {alpha: false});\n" +
                 'var d = new ImageData(640, 480);\n' +
                 'for (var i = 0; i < d.data.length; i += 4) d.data[i + 3] = 255;\n' +
                 'c.putImageData(d, 0, 0);\n');

// Marks the first putImageData, before the page's own scripts run.
function markFirstPut() {
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    if (window.firstPut === undefined) window.firstPut = performance.now();
    return put.apply(this, args);
  };
}

async function firstPutOf(page, url) {
  await page.goto(url);
  await page.waitForFunction(() => window.firstPut !== undefined, {timeout: 30000});
  return page.evaluate(() => window.firstPut);
}

// The first visit's time and the repeat visit's.
async function visits(browser, url) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.evaluateOnNewDocument(markFirstPut);
  const first = await firstPutOf(page, url);
  // The service worker (where the page has one) has kept the files once it is active.
  await page.evaluate(() => ('serviceWorker' in navigator && navigator.serviceWorker.getRegistration()
      .then((r) => r && navigator.serviceWorker.ready)) || null);
  const repeat = await firstPutOf(page, url);
  await context.close();
  return {first, repeat};
}

const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];

const servers = {page: await serveDirectory(site), floor: await serveDirectory(floorDir)};
if (baseline) servers.baseline = await serveDirectory(baseline);
const browser = await launchChromium(work);
if (!browser) {
  console.log('chromium cannot start here');
  process.exit(77);
}
const urls = {page: `${servers.page.url}/fontpick.html`, floor: `${servers.floor.url}/floor.html`};
if (baseline) urls.baseline = `${servers.baseline.url}/fontpick.html`;
const times = {};
for (const name of Object.keys(urls)) times[name] = {first: [], repeat: []};
const loadBefore = os.loadavg();
// In turn, so that a change in the machine's load falls on all alike.
for (let i = 0; i < rounds; ++i) {
  for (const name of Object.keys(urls)) {
    const t = await visits(browser, urls[name]);
    times[name].first.push(t.first);
    times[name].repeat.push(t.repeat);
  }
}
await browser.close();
for (const server of Object.values(servers)) server.close();
fs.rmSync(work, {recursive: true, force: true});
const loadAfter = os.loadavg();
console.log(`${os.cpus()[0].model}, ${os.cpus().length} CPUs; load ${
    loadBefore.map((l) => l.toFixed(2)).join(' ')} before, ${
    loadAfter.map((l) => l.toFixed(2)).join(' ')} after; ${rounds} rounds`);
for (const visit of ['first', 'repeat']) {
  for (const name of Object.keys(urls).filter((n) => n !== 'floor')) {
    const own = times[name][visit];
    const floors = times.floor[visit];
    const ratios = own.map((t, i) => t / floors[i]);
    console.log(`${visit} visit, ${name === 'page' ? 'this build' : 'the baseline'}: ${
        median(own).toFixed(1)} ms, one canvas frame ${median(floors).toFixed(1)} ms; ratio median ${
        median(ratios).toFixed(2)} (range ${Math.min(...ratios).toFixed(2)}-${
        Math.max(...ratios).toFixed(2)})`);
  }
}
