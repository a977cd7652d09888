// The page's frames at rest against the literal loop that runs every frame
// (fontpick.html?literal-sleep): one script of real input (the toolbar, the dialog with its
// blinking cursor, a typed BMP previewed, a name typed before its file exists and the file then
// dropped onto the page, a click on a row, Esc), run both ways in chromium and in firefox-esr,
// every picture the canvas is given captured. Between two inputs the resting run must show the
// pictures the literal run shows: the same set (the cursor taken out, since its phase follows
// the clock), and once the input has settled the same pictures exactly, both phases of the
// cursor. A file the page writes while the frames rest is previewed at once, not at the next
// blink; and the resting run really leaves frames out (it asks for far fewer timers).
//
// Usage: node resting_test.mjs (environment as browser_test.mjs: FONTPICK_WEB_DIR). Exit status
// 0 passed, 1 failed, 77 skipped (no browser can start here).
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

import {launchChromium, launchFirefox, serveDirectory} from './browser_support.mjs';
import {kOpen, sleep} from './screen_compare.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, '..', '..');
const webDir = path.resolve(repo, process.env.FONTPICK_WEB_DIR || 'build-web');
const siteDir = path.join(webDir, 'site');
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'fontpick-rest-'));

// Each segment of the script: its input, then how long it lasts. The settled part of a segment
// begins this long after its input ends.
const kSettleMs = 300;
const kDrops = ['later1.fnt', 'later2.fnt', 'later3.fnt'];

let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures += 1;
}

// Before the page loads: every picture the canvas is given, hashed whole (FNV-1a over the
// RGBA words) and with the text field's cursor taken out (its light green pixels read as the
// field beside them), with whether the cursor shows; and a count of the timers asked for.
function capturePictures() {
  window.__pictures = [];
  window.__timers = 0;
  const timeout = window.setTimeout;
  window.setTimeout = function (...args) {
    window.__timers += 1;
    return timeout.apply(this, args);
  };
  const kCursor = 0xFF55FF55;  // R 85, G 255, B 85, A 255 as a little-endian word
  const put = CanvasRenderingContext2D.prototype.putImageData;
  let pending = false;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    const result = put.apply(this, args);
    // One presentation step puts each span of changed rows apart: the picture is taken once
    // the step is over, when the program has handed the page back.
    if (!pending) {
      pending = true;
      queueMicrotask(() => {
        pending = false;
        take(this);
      });
    }
    return result;
  };
  const take = (context) => {
    const width = context.canvas.width;
    const words =
        new Uint32Array(context.getImageData(0, 0, width, context.canvas.height).data.buffer);
    let whole = 0x811c9dc5;
    let bare = 0x811c9dc5;
    let cursor = false;
    for (let i = 0; i < words.length; ++i) {
      let word = words[i];
      whole = Math.imul(whole ^ word, 16777619);
      if (word === kCursor) {
        const x = i % width;
        const y = (i - x) / width;
        if (x >= 30 && x < 429 && y >= 410 && y < 430) {
          cursor = true;
          let beside = i + 1;  // the field beside the cursor
          while (words[beside] === kCursor) ++beside;
          word = words[beside];
        }
      }
      bare = Math.imul(bare ^ word, 16777619);
    }
    window.__pictures.push({t: performance.now(), whole: whole >>> 0, bare: bare >>> 0, cursor});
  };
}

// The script, run on page; returns its segments ({name, start, settled, end} in the page's
// time) and the pictures.
async function runScript(page, dropBytes) {
  const box = await page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return {left: r.left, top: r.top};
  });
  const at = (x, y) => page.mouse.move(box.left + x, box.top + y);
  const typed = async (text) => {
    for (const c of text) {
      await page.keyboard.type(c);
      await sleep(60);
    }
  };
  const keys = async (key, times) => {
    for (let i = 0; i < times; ++i) {
      await page.keyboard.press(key);
      await sleep(60);
    }
  };
  const drop = (name) => page.evaluate((name, bytes) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([new Uint8Array(bytes)], name));
    document.body.dispatchEvent(new DragEvent('drop', {dataTransfer: transfer, bubbles: true}));
  }, name, dropBytes);
  const segments = [];
  const now = () => page.evaluate(() => [performance.now()]);
  const segment = async (name, input, lastsMs) => {
    const [start] = await now();
    await input();
    const [inputEnd] = await now();
    await sleep(lastsMs);
    const [end] = await now();
    segments.push({name, start, settled: inputEnd + kSettleMs, end});
  };
  await segment('main screen', async () => { await at(300, 300); }, 700);
  // A click as a hand makes it, then the pointer off to where it lights nothing.
  const clickAt = async (x, y) => {
    await at(x, y);
    await sleep(50);
    await page.mouse.down();
    await sleep(60);
    await page.mouse.up();
    await at(300, 440);
  };
  await segment('dialog opened', () => clickAt(...kOpen), 900);
  await segment('glyphs8.bmp typed', () => typed('glyphs8.bmp'), 900);
  for (const name of kDrops) {
    await segment(`${name} typed, not yet there`, async () => {
      await keys('Backspace', 11);
      await typed(name);
      // Off the canvas: the motion a browser makes up when the page's layout changes under the
      // pointer (the list of added files) must not be what ends the rest.
      await at(700, 300);
    }, 700);
    await segment(`${name} dropped onto the page`, () => drop(name), 1200);
  }
  await segment('a row clicked', () => clickAt(100, 98), 900);
  await segment('Esc', () => keys('Escape', 1), 700);
  return {segments, pictures: await page.evaluate(() => window.__pictures)};
}

async function run(browser, server, literal, dropBytes) {
  const page = await browser.newPage();
  await page.setViewport({width: 900, height: 760, deviceScaleFactor: 1});
  await page.evaluateOnNewDocument(capturePictures);
  await page.goto(`${server.url}/fontpick.html${literal ? '?literal-sleep' : ''}`,
                  {waitUntil: 'load'});
  await page.waitForFunction(() => !document.getElementById('canvas').hidden);
  await sleep(300);
  const result = await runScript(page, dropBytes);
  // The next run starts without the dropped files.
  await page.click('#remove-all');
  await page.waitForFunction(() => document.querySelectorAll('#added li').length === 0,
                             {timeout: 10000});
  await page.close();
  return result;
}

// The dialog left alone for a second: how many timers the page asks for.
async function timersInTheDialog(browser, server, literal) {
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(capturePictures);
  await page.goto(`${server.url}/fontpick.html${literal ? '?literal-sleep' : ''}`,
                  {waitUntil: 'load'});
  await page.waitForFunction(() => !document.getElementById('canvas').hidden);
  const box = await page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return {left: r.left, top: r.top};
  });
  await page.mouse.click(box.left + kOpen[0], box.top + kOpen[1], {delay: 50});
  await page.mouse.move(box.left + 300, box.top + 440);
  await sleep(500);
  const before = await page.evaluate(() => window.__timers);
  await sleep(1000);
  const timers = (await page.evaluate(() => window.__timers)) - before;
  await page.close();
  return timers;
}

function within(pictures, from, to) {
  return pictures.filter((p) => p.t >= from && p.t < to);
}

function setOf(pictures, key) {
  return [...new Set(pictures.map((p) => p[key]))].sort((a, b) => a - b);
}

function sameSet(a, b) {
  return a.length === b.length && a.every((v, i) => v === b[i]);
}

// The picture the canvas held at time t (the last put before it).
function heldAt(pictures, t) {
  let held = null;
  for (const p of pictures) {
    if (p.t >= t) break;
    held = p;
  }
  return held;
}

async function compareIn(name, browser, server, dropBytes) {
  const literal = await run(browser, server, true, dropBytes);
  const resting = await run(browser, server, false, dropBytes);
  check(literal.segments.length === resting.segments.length, `${name}: both runs ran the script`);
  for (const [i, seg] of literal.segments.entries()) {
    const other = resting.segments[i];
    const all = [within(literal.pictures, seg.start, seg.end),
                 within(resting.pictures, other.start, other.end)];
    // What the canvas held as the segment began counts too.
    all.forEach((list, k) => {
      const held = heldAt(k === 0 ? literal.pictures : resting.pictures, k === 0 ? seg.start
                                                                                 : other.start);
      if (held) list.unshift(held);
    });
    const bare = all.map((list) => setOf(list, 'bare'));
    check(bare[0].length > 0 && sameSet(bare[0], bare[1]),
          `${name}, ${seg.name}: the resting run shows the literal run's pictures, the cursor ` +
              `taken out (${bare[0].length} and ${bare[1].length} pictures)`);
    if (!sameSet(bare[0], bare[1])) {
      // ms into the segment: the picture, | where the cursor shows.
      const show = (list, from) => list.map((p) => `${Math.round(p.t - from)}:${
          p.bare.toString(16)}${p.cursor ? '|' : ''}`).join(' ');
      console.log(`     literal ${show(all[0], seg.start)}`);
      console.log(`     resting ${show(all[1], other.start)}`);
    }
    const settled = [within(all[0], seg.settled, seg.end), within(all[1], other.settled, other.end)];
    settled.forEach((list, k) => {
      const held = heldAt(all[k], k === 0 ? seg.settled : other.settled);
      if (held) list.unshift(held);
    });
    const whole = settled.map((list) => setOf(list, 'whole'));
    check(whole[0].length > 0 && sameSet(whole[0], whole[1]),
          `${name}, ${seg.name}: settled, the same pictures exactly (${whole[0].length} and ${
              whole[1].length}: the cursor's phases)`);
  }
  // The dropped file's preview came when the file did: in the same phase of the cursor as the
  // picture before it, unless a blink fell in between (which a rest that waited for the blink
  // would always show). Of three drops, one such coincidence is allowed.
  let atOnce = 0;
  for (const name of kDrops) {
    const seg = resting.segments.find((s) => s.name === `${name} dropped onto the page`);
    const list = within(resting.pictures, seg.start, seg.end);
    const before = heldAt(resting.pictures, seg.start);
    const at = list.findIndex((p) => before && p.bare !== before.bare);
    const previous = at > 0 ? list[at - 1] : before;
    if (at >= 0 && list[at].cursor === previous.cursor) atOnce += 1;
  }
  check(atOnce >= kDrops.length - 1,
        `${name}: a file the page adds while the frames rest is previewed at once (${atOnce} of ${
            kDrops.length} without waiting for a blink)`);
  const timers = [await timersInTheDialog(browser, server, true),
                  await timersInTheDialog(browser, server, false)];
  check(timers[1] * 4 < timers[0],
        `${name}: at rest the dialog asks for far fewer timers (${timers[1]} a second against ${
            timers[0]} in the literal loop)`);
}

async function main() {
  if (!fs.existsSync(path.join(siteDir, 'fontpick.html'))) {
    throw new Error(`${siteDir}/fontpick.html is missing: build it with scripts/web --build-only`);
  }
  const dropBytes = Array.from(fs.readFileSync(path.join(webDir, 'demo', 'fonts', 'glyphs-fd.fnt')));
  const server = await serveDirectory(siteDir);
  let ran = 0;
  try {
    for (const [name, launch] of [['chromium', launchChromium], ['firefox-esr', launchFirefox]]) {
      const browser = await launch(work);
      if (!browser) {
        console.log(`SKIP ${name} cannot start here`);
        continue;
      }
      ran += 1;
      try {
        await compareIn(name, browser, server, dropBytes);
      } finally {
        await browser.close();
      }
    }
  } finally {
    server.close();
    fs.rmSync(work, {recursive: true, force: true});
  }
  if (ran === 0) return 77;
  return failures === 0 ? 0 : 1;
}

main().then((status) => process.exit(status), (error) => {
  console.error(error);
  process.exit(1);
});
