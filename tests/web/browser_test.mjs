// The browser build in a real browser: Debian's chromium, headless, driven with real mouse and
// key events. Each state's canvas pixels (getImageData) must equal, pixel for pixel, the
// capture the native headless back-end makes of the same state from the same input.
//
// Usage: node browser_test.mjs   (environment: FONTPICK_WEB_DIR, the browser build, default
// build-web; FONTPICK_NATIVE, the native binary, default build/fontpick; FONTPICK_WEB_SCREENSHOT,
// a path to write a picture of the page to). Exit status 0 passed, 1 failed, 77 skipped
// (chromium cannot start at all).
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

import {launchChromium, serveDirectory} from './browser_support.mjs';
import {readPng} from './png_reader.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, '..', '..');
const webDir = path.resolve(repo, process.env.FONTPICK_WEB_DIR || 'build-web');
const nativeBinary = path.resolve(repo, process.env.FONTPICK_NATIVE || 'build/fontpick');
// The directory the page's data were packed from: the same listing order as the page's.
const demoDir = path.join(webDir, 'demo');
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'fontpick-web-'));

const kWidth = 640;
const kHeight = 480;
const kOpen = [30, 10];  // on the "Открыть" button
const kListTop = 90;     // the dialog's list box, rows of 16 pixels
// A row's names, left of the scroll bar.
const kRowLeft = 30;
const kRowWidth = 380;
// A row's text cell: logical y 16 i + 2 in the list's Panel, whose scale is 300 / 299.
const rowRect = (i) =>
  ({x: kRowLeft, y: kListTop + Math.round((16 * i + 2) * 300 / 299), w: kRowWidth, h: 16});
const rowPoint = (i) => [100, kListTop + 16 * i + 8];
const kSampleCount = 6;
const kAddedName = 'added.fnt';
// Regions that do not depend on the listing's order: the preview pane and the text field.
const kPreview = {x: 440, y: 90, w: 170, h: 300};
const kTextField = {x: 30, y: 410, w: 400, h: 20};

// The input of one run, as steps of actions; each step ends in a state that is compared.
function mainSteps() {
  const steps = [{name: 'main', actions: []}];
  steps.push({name: 'dialog', actions: [['move', ...kOpen], ['down'], ['up']]});
  steps.push({name: 'typed', actions: [['type', 'glyphs-fe.fnt']]});
  // Keys without a character arrive as the desktop's extended codes: Home, Right, End.
  steps.push({name: 'edited', actions: [['key', 'Home'], ['type', 'x'], ['key', 'ArrowRight'],
                                        ['type', 'y']]});
  steps.push({name: 'at-end', actions: [['key', 'End']]});
  const clear = [];
  for (let i = 0; i < 'xgylyphs-fe.fnt'.length; ++i) clear.push(['key', 'Backspace']);
  steps.push({name: 'cleared', actions: clear});
  for (let i = 0; i < kSampleCount; ++i) {
    steps.push({name: `row${i}`, actions: [['move', ...rowPoint(i)], ['down'], ['up']]});
  }
  // The pointer on row 5 lights it; off the canvas, or with the page out of focus, the pointer
  // reads -1 and the row is plain again.
  const row5 = rowPoint(kSampleCount - 1);
  steps.push({name: 'off-canvas', actions: [['move', 700, 200]]});
  steps.push({name: 'back-on-row', actions: [['move', ...row5]]});
  steps.push({name: 'page-blurred', actions: [['blur']]});
  steps.push({name: 'page-focused', actions: [['focus']]});
  // An 8-bit BMP with a colour table was among the rows: the main screen keeps its colours.
  steps.push({name: 'recoloured', actions: [['key', 'Escape'], ['move', ...kOpen]]});
  return steps;
}

function addedSteps() {
  return [
    {name: 'fresh', actions: []},
    // A quick click: its press and release reach the page between two steps, and the program
    // still sees the press (it reads as down for the first frame that reads it).
    {name: 'added', actions: [['click', ...kOpen], ['type', kAddedName]]},
  ];
}

const kKeyBytes = {Backspace: '08', Escape: '1b', Home: 'ff 47', End: 'ff 4f', ArrowRight: 'ff 4d'};

// The same steps as a headless script; returns the capture path of each step.
function headlessRun(steps, dir, tag) {
  const lines = [];
  const captures = {};
  let t = 100;
  let pointer = null;
  for (const step of steps) {
    for (const [kind, ...args] of step.actions) {
      if (kind === 'move' || kind === 'click') pointer = args;
      if (kind === 'click') {
        lines.push(`at ${t} mouse ${pointer[0]} ${pointer[1]} 1`);
        t += 30;
        lines.push(`at ${t} mouse ${pointer[0]} ${pointer[1]}`);
      }
      if (kind === 'move' || kind === 'up') lines.push(`at ${t} mouse ${pointer[0]} ${pointer[1]}`);
      if (kind === 'down') lines.push(`at ${t} mouse ${pointer[0]} ${pointer[1]} 1`);
      if (kind === 'key') lines.push(`at ${t} key ${kKeyBytes[args[0]]}`);
      if (kind === 'type') lines.push(`at ${t} type ${args[0]}`);
      if (kind === 'blur') lines.push(`at ${t} away`);
      if (kind === 'focus') lines.push(`at ${t} mouse ${pointer[0]} ${pointer[1]}`);
      t += 30;  // a step of its own for each: a press and its release are both seen
    }
    t += 300;
    captures[step.name] = path.join(work, `${tag}-${step.name}.png`);
    lines.push(`at ${t} capture ${captures[step.name]}`);
    t += 100;
  }
  lines.push(`at ${t} key 1b`, `at ${t + 100} key 1b`);
  const script = path.join(work, `${tag}.script`);
  fs.writeFileSync(script, lines.join('\n') + '\n');
  execFileSync(nativeBinary, [], {
    cwd: dir,
    env: {...process.env, FONTPICK_VIDEO: 'headless', FONTPICK_SCRIPT: script},
    stdio: ['ignore', 'inherit', 'inherit'],
  });
  const frames = {};
  for (const [name, file] of Object.entries(captures)) frames[name] = readPng(file);
  return frames;
}

// The demo directory as the page has it after adding one file, for the second run.
function demoWithAddedFile(bytes) {
  const dir = path.join(work, 'added-demo');
  fs.cpSync(demoDir, dir, {recursive: true});
  fs.writeFileSync(path.join(dir, 'fonts', kAddedName), bytes);
  fs.writeFileSync(path.join(dir, kAddedName), bytes);
  return dir;
}

// Names as the program lists them: the directory's own order, ordinary files only.
function listingOrder(dir) {
  return execFileSync('ls', ['-f', dir], {encoding: 'utf8'})
      .split('\n')
      .filter((name) => name && fs.statSync(path.join(dir, name)).isFile());
}

let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures += 1;
}

async function main() {
  if (!fs.existsSync(path.join(webDir, 'fontpick.html'))) {
    throw new Error(`${webDir}/fontpick.html is missing: build it with scripts/web --build-only`);
  }
  const sample = fs.readFileSync(path.join(demoDir, 'fonts', 'glyphs-fd.fnt'));
  const expected = headlessRun(mainSteps(), demoDir, 'main');
  const addedDir = demoWithAddedFile(sample);
  const expectedAdded = headlessRun(addedSteps(), addedDir, 'added');

  const server = await serveDirectory(webDir);
  const browser = await launchChromium(work);
  if (!browser) {
    server.close();
    console.log('SKIP chromium cannot start here: the browser test did not run');
    return 77;
  }
  try {
    const page = await browser.newPage();
    await page.setViewport({width: 900, height: 760, deviceScaleFactor: 1});
    const problems = [];
    page.on('console', (message) => {
      // The test's own reading of the canvas, many times over, draws this advice.
      if (message.text().includes('willReadFrequently')) return;
      if (message.type() === 'error' || message.type() === 'warn') problems.push(message.text());
    });
    page.on('pageerror', (error) => problems.push(String(error)));
    page.on('requestfailed', (request) => problems.push(`request failed: ${request.url()}`));
    await page.goto(`${server.url}/fontpick.html`, {waitUntil: 'load'});

    const box = await page.evaluate(() => {
      const r = document.getElementById('canvas').getBoundingClientRect();
      return {left: r.left, top: r.top, width: r.width, height: r.height};
    });
    check(Number.isInteger(box.left) && Number.isInteger(box.top) && box.width === kWidth &&
              box.height === kHeight,
          `the canvas is ${kWidth} x ${kHeight} CSS pixels at a whole position (${JSON.stringify(box)})`);

    const perform = async (actions) => {
      for (const [kind, ...args] of actions) {
        if (kind === 'move') await page.mouse.move(box.left + args[0], box.top + args[1]);
        if (kind === 'down') await page.mouse.down();
        if (kind === 'click') await page.mouse.click(box.left + args[0], box.top + args[1]);
        if (kind === 'up') await page.mouse.up();
        if (kind === 'key') await page.keyboard.press(args[0]);
        // What the page hears when the window loses or regains the focus.
        if (kind === 'blur' || kind === 'focus') {
          await page.evaluate((type) => window.dispatchEvent(new FocusEvent(type)), kind);
        }
        // The program reads one key a frame from a queue of 15: keys come one at a time.
        if (kind === 'type') await page.keyboard.type(args[0], {delay: 20});
        if (kind === 'key' || kind === 'type') await sleep(20);
        await sleep(30);
      }
    };

    const runSteps = async (steps, frames, region) => {
      for (const step of steps) {
        await perform(step.actions);
        const result = await waitForFrame(page, frames[step.name], region);
        check(result.ok, `${step.name}: the canvas equals the headless capture${
            result.ok ? '' : ` (${result.detail})`}`);
      }
    };

    await runSteps(mainSteps(), expected, null);

    // The browser keeps its own action for every key the program takes nothing from. On the
    // main screen the program drops every key but Esc, so these presses change nothing.
    const prevented = await page.evaluate(() => {
      const press = (code, key, ctrlKey = false) => {
        const event = new KeyboardEvent('keydown', {code, key, ctrlKey, cancelable: true,
                                                    bubbles: true});
        window.dispatchEvent(event);
        return event.defaultPrevented;
      };
      return {tab: press('Tab', 'Tab'), home: press('Home', 'Home'), a: press('KeyA', 'a'),
              ctrlA: press('KeyA', 'a', true), f5: press('F5', 'F5'),
              shift: press('ShiftLeft', 'Shift'), ctrl1: press('Digit1', '1', true),
              dead: press('Quote', 'Dead')};
    });
    check(prevented.tab && prevented.home && prevented.a && prevented.ctrlA && prevented.f5 &&
              !prevented.shift && !prevented.ctrl1 && !prevented.dead,
          `default actions prevented only for keys the program takes (${JSON.stringify(prevented)})`);

    // Esc on the main screen ends the program; the page says so and offers a restart.
    await page.keyboard.press('Escape');
    const ended = await page
        .waitForFunction(() => !document.getElementById('ended').hidden &&
                             document.getElementById('canvas').hidden, {timeout: 5000})
        .then(() => true, () => false);
    check(ended, 'Esc on the main screen ends fontpick and the page says so');
    await page.click('#restart');
    await page.mouse.move(1, 1);  // off the canvas, as in the headless run

    // A file added through the page's control goes into fonts/ and beside it.
    const samplePath = path.join(work, kAddedName);
    fs.writeFileSync(samplePath, sample);
    const input = await page.$('#add-fonts');
    await input.uploadFile(samplePath);
    await runSteps(addedSteps().slice(0, 1), expectedAdded, null);
    await perform(addedSteps()[1].actions);
    for (const region of [kPreview, kTextField]) {
      const result = await waitForFrame(page, expectedAdded.added, region);
      check(result.ok, `the added file previews as in the headless run (${JSON.stringify(region)})${
          result.ok ? '' : `: ${result.detail}`}`);
    }
    // Listed: the page appends it to the listing, the native directory has its own order.
    const nativeRow = listingOrder(path.join(addedDir, 'fonts')).indexOf(kAddedName);
    const pageRow = kSampleCount;
    const listed = await waitForPixels(
        page, regionRgba(expectedAdded.added, rowRect(nativeRow)), rowRect(pageRow));
    check(nativeRow >= 0 && listed.ok, `the added file is listed (page row ${pageRow}, native row ${
        nativeRow})${listed.ok ? '' : `: ${listed.detail}`}`);

    // A file dropped onto the page is taken the same way.
    await page.evaluate((bytes) => {
      const transfer = new DataTransfer();
      transfer.items.add(new File([new Uint8Array(bytes)], 'dropped.fnt'));
      document.body.dispatchEvent(new DragEvent('drop', {dataTransfer: transfer, bubbles: true}));
    }, Array.from(sample));
    await sleep(100);
    const clearAdded = [];
    for (let i = 0; i < kAddedName.length; ++i) clearAdded.push(['key', 'Backspace']);
    await perform([...clearAdded, ['type', 'dropped.fnt']]);
    const dropped = await waitForFrame(page, expectedAdded.added, kPreview);
    check(dropped.ok, `a dropped file previews${dropped.ok ? '' : `: ${dropped.detail}`}`);

    if (process.env.FONTPICK_WEB_SCREENSHOT) {
      await perform([...Array.from('dropped.fnt', () => ['key', 'Backspace']),
                     ['type', 'glyphs-fe.fnt']]);
      await sleep(300);
      await page.screenshot({path: path.resolve(process.env.FONTPICK_WEB_SCREENSHOT),
                             clip: {x: 0, y: 0, width: box.left * 2 + kWidth, height: box.top + kHeight + 90}});
    }
    // Esc closes the dialog, Esc ends the program again.
    await page.keyboard.press('Escape');
    await sleep(100);
    await page.keyboard.press('Escape');
    const endedAgain = await page
        .waitForFunction(() => !document.getElementById('ended').hidden, {timeout: 5000})
        .then(() => true, () => false);
    check(endedAgain, 'the restarted fontpick ends with Esc too');
    // On a display of two device pixels per CSS pixel each screen pixel is 2 x 2 device pixels:
    // the canvas keeps 640 x 480 pixels and CSS size, and the pointer still lands on them.
    const sharp = await browser.newPage();
    await sharp.setViewport({width: 900, height: 760, deviceScaleFactor: 2});
    await sharp.goto(`${server.url}/fontpick.html`, {waitUntil: 'load'});
    await sharp.waitForFunction(() => !document.getElementById('canvas').hidden);
    const shown = await sharp.evaluate(() => {
      const c = document.getElementById('canvas');
      return [c.width, c.height, c.style.width, c.style.height, c.style.imageRendering];
    });
    check(JSON.stringify(shown) === JSON.stringify([640, 480, '640px', '480px', 'pixelated']),
          `at a pixel ratio of 2 the canvas is 640 x 480, shown pixelated at 640 x 480 CSS pixels (${shown})`);
    await sharp.mouse.click(box.left + kOpen[0], box.top + kOpen[1], {delay: 50});
    const sharpDialog = await waitForFrame(sharp, expected.dialog, null);
    check(sharpDialog.ok, `at a pixel ratio of 2 a click opens the dialog${
        sharpDialog.ok ? '' : `: ${sharpDialog.detail}`}`);
    await sharp.close();
    await quickClicksAndTaps(browser, server, box);
    check(problems.length === 0, `no console error or warning${
        problems.length ? `: ${problems.join(' | ')}` : ''}`);
  } finally {
    await browser.close();
    server.close();
  }
  return failures === 0 ? 0 : 1;
}

// The scroll bar's thumb tells the list's first shown index: with 100 names its fill starts
// round(260 first / 100) + 20 logical rows into the bar at row 90, through the scale 300 / 299.
const kThumbColumn = 412;
const kDownArrow = [420, 380];
const thumbTops = new Map();
for (let first = 0; first <= 82; ++first) {
  thumbTops.set(90 + Math.round((Math.round(260 * first / 100) + 20) * 300 / 299), first);
}

async function listFirst(page) {
  let last = null;
  for (let i = 0; i < 100; ++i) {
    const top = await page.evaluate((x) => {
      const data = document.getElementById('canvas').getContext('2d')
          .getImageData(x, 110, 1, 261).data;
      for (let y = 0; y < 261; ++y) {
        if (data[4 * y] === 0 && data[4 * y + 1] === 0 && data[4 * y + 2] === 170) return 110 + y;
      }
      return -1;
    }, kThumbColumn);
    const now = thumbTops.has(top) ? thumbTops.get(top) : null;
    if (now !== null && now === last) return now;
    last = now;
    await sleep(50);
  }
  return null;
}

// Clicks of 0 ms (press and release in one task, so both reach the page before a step) on a
// button, a list row and confirm; taps against longer presses on the list's down arrow.
async function quickClicksAndTaps(browser, server, box) {
  const page = await browser.newPage();
  await page.setViewport({width: 900, height: 760, deviceScaleFactor: 1});
  await page.goto(`${server.url}/fontpick.html`, {waitUntil: 'load'});
  await page.waitForFunction(() => !document.getElementById('canvas').hidden);
  await page.evaluate(() => {
    const transfer = new DataTransfer();
    for (let i = 0; i < 94; ++i) transfer.items.add(new File([new Uint8Array([0])], `f${i}`));
    document.body.dispatchEvent(new DragEvent('drop', {dataTransfer: transfer, bubbles: true}));
  });
  await sleep(200);
  const pixel = (x, y) => page.evaluate((x, y) => Array.from(
      document.getElementById('canvas').getContext('2d').getImageData(x, y, 1, 1).data), x, y);
  const waitPixel = async (x, y, rgb) => {
    for (let i = 0; i < 100; ++i) {
      const p = await pixel(x, y);
      if (p[0] === rgb[0] && p[1] === rgb[1] && p[2] === rgb[2]) return true;
      await sleep(20);
    }
    return false;
  };
  const at = (x, y) => page.mouse.move(box.left + x, box.top + y);
  const tap = async () => {
    await Promise.all([page.mouse.down(), page.mouse.up()]);
  };

  await at(...kOpen);
  await sleep(100);
  await tap();
  check(await waitPixel(19, 59, [170, 170, 170]), 'a 0 ms click on "Открыть" opens the dialog');
  await at(...kDownArrow);
  let first = await listFirst(page);
  const taps = [];
  for (let i = 0; i < 5; ++i) {
    await tap();
    const now = await listFirst(page);
    taps.push(now - first);
    first = now;
  }
  const presses = [];
  for (const held of [10, 30]) {
    await page.mouse.down();
    await sleep(held);
    await page.mouse.up();
    const now = await listFirst(page);
    presses.push(now - first);
    first = now;
  }
  console.log(`     rows scrolled: taps ${JSON.stringify(taps)}; presses of 10 and 30 ms ${
      JSON.stringify(presses)}`);
  check(taps.every((t) => t === 1), `each tap on the down arrow scrolls one row (${taps})`);
  check(presses[0] >= 1 && presses[1] > presses[0],
        `longer presses scroll more rows (${presses})`);

  const fieldWhite = () => page.evaluate(() => {
    const data = document.getElementById('canvas').getContext('2d')
        .getImageData(30, 410, 400, 20).data;
    let n = 0;
    for (let i = 0; i < data.length; i += 4) n += data[i] === 255 && data[i + 2] === 255 ? 1 : 0;
    return n;
  });
  await at(...rowPoint(0));
  await sleep(100);
  const before = await fieldWhite();
  await tap();
  let picked = false;
  for (let i = 0; i < 100 && !picked; ++i) {
    picked = (await fieldWhite()) >= before + 20;
    if (!picked) await sleep(20);
  }
  check(picked, 'a 0 ms click on a list row puts its name into the text field');
  await at(530, 415);
  await sleep(100);
  await tap();
  check(await waitPixel(19, 59, [0, 0, 0]), 'a 0 ms click on confirm closes the dialog');
  await page.close();
}

function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

function regionRgba(frame, r) {
  const out = [];
  for (let y = r.y; y < r.y + r.h; ++y) {
    for (let x = r.x; x < r.x + r.w; ++x) {
      const i = (y * frame.width + x) * 3;
      out.push(frame.rgb[i], frame.rgb[i + 1], frame.rgb[i + 2], 255);
    }
  }
  return out;
}

// Polls the canvas until it equals the frame (in the region, or whole): the cursor blinks, so
// the state is reached at some poll, not at a fixed time.
function waitForFrame(page, frame, region) {
  const r = region || {x: 0, y: 0, w: kWidth, h: kHeight};
  return waitForPixels(page, regionRgba(frame, r), r);
}

// Polls until the canvas's rectangle r holds the RGBA bytes want.
async function waitForPixels(page, want, r) {
  const expected = Buffer.from(want).toString('base64');
  await page.evaluate((b64) => {
    window.__expected = Uint8ClampedArray.from(atob(b64), (c) => c.charCodeAt(0));
  }, expected);
  const compare = (rect) => {
    const data = document.getElementById('canvas').getContext('2d')
        .getImageData(rect.x, rect.y, rect.w, rect.h).data;
    const want = window.__expected;
    let wrong = 0;
    let first = -1;
    for (let i = 0; i < data.length; ++i) {
      if (data[i] !== want[i]) {
        if (first < 0) first = i;
        wrong += 1;
      }
    }
    if (wrong === 0) return {ok: true};
    const p = first >> 2;
    const at = [rect.x + (p % rect.w), rect.y + Math.floor(p / rect.w)];
    return {ok: false, detail: `${wrong} bytes differ, first at (${at}): ` +
        `${Array.from(data.slice(p * 4, p * 4 + 3))} instead of ${Array.from(want.slice(p * 4, p * 4 + 3))}`};
  };
  try {
    await page.waitForFunction((rect, source) => new Function('rect', source)(rect).ok,
                               {timeout: 5000, polling: 15}, r, `return (${compare})(rect);`);
    return {ok: true};
  } catch {
    return page.evaluate((rect, source) => new Function('rect', source)(rect), r,
                         `return (${compare})(rect);`);
  }
}

main().then((status) => {
  fs.rmSync(work, {recursive: true, force: true});
  if (status === 0) console.log('browser test passed');
  process.exit(status);
}, (error) => {
  console.error(error);
  process.exit(1);
});
