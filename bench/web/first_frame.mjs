// How long the page takes to its first frame, against a page that draws one canvas frame: the
// time from the navigation's start to the first putImageData, median of ROUNDS loads each in a
// fresh context (nothing cached), in Debian's chromium, headless.
//
// Usage: node bench/web/first_frame.mjs [ROUNDS]   (environment: FONTPICK_WEB_DIR)
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

import {launchChromium, serveDirectory} from '../../tests/web/browser_support.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, '..', '..');
const site = path.join(path.resolve(repo, process.env.FONTPICK_WEB_DIR || 'build-web'), 'site');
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

async function firstPut(browser, url) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.evaluateOnNewDocument(markFirstPut);
  await page.goto(url);
  await page.waitForFunction(() => window.firstPut !== undefined, {timeout: 30000});
  const at = await page.evaluate(() => window.firstPut);
  await context.close();
  return at;
}

const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];

const page = await serveDirectory(site);
const floor = await serveDirectory(floorDir);
const browser = await launchChromium(work);
if (!browser) {
  console.log('chromium cannot start here');
  process.exit(77);
}
const own = [];
const floors = [];
// In turn, so that a change in the machine's load falls on both.
for (let i = 0; i < rounds; ++i) {
  own.push(await firstPut(browser, `${page.url}/fontpick.html`));
  floors.push(await firstPut(browser, `${floor.url}/floor.html`));
}
await browser.close();
page.close();
floor.close();
fs.rmSync(work, {recursive: true, force: true});
const ratios = own.map((t, i) => t / floors[i]);
console.log(`first frame: the page ${median(own).toFixed(1)} ms, one canvas frame ${
    median(floors).toFixed(1)} ms; ratio median ${median(ratios).toFixed(2)} (range ${
    Math.min(...ratios).toFixed(2)}-${Math.max(...ratios).toFixed(2)}), ${rounds} rounds`);
