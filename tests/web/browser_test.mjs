// The browser build in a real browser: Debian's chromium, headless, driven with real mouse and
// key events. Each state's canvas pixels (getImageData) must equal, pixel for pixel, the
// capture the native headless back-end makes of the same state from the same input.
//
// Usage: node browser_test.mjs   (environment: FONTPICK_WEB_DIR, the browser build, default
// build-web; FONTPICK_NATIVE, the native binary, default build/fontpick; FONTPICK_WEB_SCREENSHOT,
// a path to write a picture of the page to; FONTPICK_WEB_BUNDLE, a bundle from scripts/web
// --bundle to try on a sub-path, else the build directory is). Exit status 0 passed, 1 failed, 77 skipped
// (chromium cannot start at all).
import {execFileSync, spawnSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import {fileURLToPath} from 'node:url';

import {launchChromium, serveDirectory} from './browser_support.mjs';
import {headlessRun as runHeadless, kHeight, kListBox, kOpen, kProbes, kRatios, kWidth,
        probeSteps, regionRgba, sleep, waitForFrame, waitForPixels} from './screen_compare.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, '..', '..');
const webDir = path.resolve(repo, process.env.FONTPICK_WEB_DIR || 'build-web');
const nativeBinary = path.resolve(repo, process.env.FONTPICK_NATIVE || 'build/fontpick');
// The directory the page's data were packed from: the same listing order as the page's.
const demoDir = path.join(webDir, 'demo');
// The page as served: its files named after their contents.
const siteDir = path.join(webDir, 'site');
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'fontpick-web-'));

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

const headlessRun = (steps, dir, tag) => runHeadless(steps, dir, tag, {work, nativeBinary});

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

// The files the file-store case keeps after its drop, in the order given, with their bytes.
function orderedFiles(sample) {
  return [['dropped.fnt', sample], ['z-first.fnt', Buffer.alloc(600000)], ['a-second.fnt', sample],
          ['\u0444.fnt', Buffer.alloc(10)], ['twice.fnt', Buffer.alloc(7)]];
}

function addedSteps() {
  return [
    {name: 'fresh', actions: []},
    // A quick click: its press and release reach the page between two steps, and the program
    // still sees the press (it reads as down for the first frame that reads it).
    {name: 'added', actions: [['click', ...kOpen], ['type', kAddedName]]},
  ];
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
  if (!fs.existsSync(path.join(siteDir, 'fontpick.html'))) {
    throw new Error(`${siteDir}/fontpick.html is missing: build it with scripts/web --build-only`);
  }
  const sample = fs.readFileSync(path.join(demoDir, 'fonts', 'glyphs-fd.fnt'));
  const expected = headlessRun(mainSteps(), demoDir, 'main');
  const addedDir = demoWithAddedFile(sample);
  const expectedAdded = headlessRun(addedSteps(), addedDir, 'added');
  const expectedProbes = headlessRun(probeSteps(), demoDir, 'probes');
  const orderedDir = path.join(work, 'ordered-demo');
  fs.cpSync(demoDir, orderedDir, {recursive: true});
  for (const [name, bytes] of orderedFiles(sample)) {
    fs.writeFileSync(path.join(orderedDir, 'fonts', name), bytes);
    fs.writeFileSync(path.join(orderedDir, name), bytes);
  }
  const expectedOrdered = {dir: orderedDir,
                           frames: headlessRun(addedSteps().slice(0, 1).concat(
                               [{name: 'dialog', actions: [['click', ...kOpen]]}]), orderedDir,
                                               'ordered')};

  const server = await serveDirectory(siteDir);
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
    for (const state of ['main screen', 'dialog']) {
      if (state === 'dialog') await perform([['move', ...kOpen], ['down'], ['up']]);
      const shown = await shownIsCanvas(page, box);
      check(shown.ok, `${state}: the page shows the canvas's pixels${shown.ok ? '' : ` (${shown.detail})`}`);
    }
    await perform([['key', 'Escape']]);

    // The browser keeps its own action for every key the program takes nothing from, and for
    // its own shortcuts, whatever the program would take. Keys reach the program only while
    // the canvas has the focus.
    const prevented = await page.evaluate(() => {
      const press = (target, code, key, ctrlKey = false, shiftKey = false) => {
        const event = new KeyboardEvent('keydown', {code, key, ctrlKey, shiftKey,
                                                    cancelable: true, bubbles: true});
        target.dispatchEvent(event);
        return event.defaultPrevented;
      };
      const canvas = document.getElementById('canvas');
      const input = document.getElementById('add-fonts');
      const on = (code, key, ctrl, shift) => press(canvas, code, key, ctrl, shift);
      return {
        taken: {home: on('Home', 'Home'), a: on('KeyA', 'a'), ctrlA: on('KeyA', 'a', true),
                f1: on('F1', 'F1'), enter: on('Enter', 'Enter'),
                // No browser uses these: the program's, as on the desktop.
                shiftF11: on('F11', 'F11', false, true), shiftF12: on('F12', 'F12', false, true)},
        left: {tab: on('Tab', 'Tab'), shiftTab: on('Tab', 'Tab', false, true), f5: on('F5', 'F5'),
               ctrlR: on('KeyR', 'r', true), ctrlL: on('KeyL', 'l', true),
               ctrlT: on('KeyT', 't', true), ctrlF: on('KeyF', 'f', true),
               ctrlP: on('KeyP', 'p', true), ctrlShiftI: on('KeyI', 'I', true, true),
               f12: on('F12', 'F12'), f11: on('F11', 'F11'), shiftF3: on('F3', 'F3', false, true),
               shift: on('ShiftLeft', 'Shift'),
               ctrl1: on('Digit1', '1', true), dead: on('Quote', 'Dead'),
               // Elsewhere on the page the keys are the page's.
               window: press(window, 'KeyA', 'a'), inputEnter: press(input, 'Enter', 'Enter'),
               inputA: press(input, 'KeyA', 'a')},
      };
    });
    check(Object.values(prevented.taken).every((v) => v) &&
              Object.values(prevented.left).every((v) => !v),
          `default actions prevented only for keys the program takes on the canvas (${
              JSON.stringify(prevented)})`);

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
    await fileStoreCases(page, sample, expectedAdded, expectedOrdered);
    await keyboardCases(page);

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
    await pointerCases(browser, server, expectedProbes);
    await phoneCases(browser, server, expected);
    await offlineCases(browser, expected);
    await subPathCases(browser, expected);
    await fontCases(browser, server);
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

// What the page shows (the browser's composited picture, as a screenshot takes it) is what
// the canvas holds, pixel for pixel: the canvas's updates reach the display whichever way the
// browser takes them there. A canvas that changed meanwhile (the caret) is taken again.
async function shownIsCanvas(page, box) {
  let detail = 'the canvas kept changing';
  for (let attempt = 0; attempt < 10; ++attempt) {
    await page.evaluate(() => {
      const c = document.getElementById('canvas');
      window.__held = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    });
    const shot = await page.screenshot({encoding: 'base64', type: 'png',
                                        clip: {x: box.left, y: box.top, width: kWidth, height: kHeight}});
    const result = await page.evaluate(async (png) => {
      const c = document.getElementById('canvas');
      const now = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
      const held = window.__held;
      for (let i = 0; i < now.length; ++i) if (now[i] !== held[i]) return {changed: true};
      const bytes = Uint8Array.from(atob(png), (ch) => ch.charCodeAt(0));
      const image = await createImageBitmap(new Blob([bytes], {type: 'image/png'}));
      const scratch = new OffscreenCanvas(image.width, image.height);
      const context = scratch.getContext('2d');
      context.drawImage(image, 0, 0);
      if (image.width !== c.width || image.height !== c.height) {
        return {detail: `a picture of ${image.width} x ${image.height}`};
      }
      const seen = context.getImageData(0, 0, image.width, image.height).data;
      let wrong = 0;
      let first = '';
      for (let p = 0; p < now.length; p += 4) {
        if (seen[p] !== now[p] || seen[p + 1] !== now[p + 1] || seen[p + 2] !== now[p + 2]) {
          if (wrong++ === 0) {
            first = `${(p / 4) % c.width},${Math.floor(p / 4 / c.width)}: shown ${
                [seen[p], seen[p + 1], seen[p + 2]]}, canvas ${[now[p], now[p + 1], now[p + 2]]}`;
          }
        }
      }
      return wrong === 0 ? {ok: true} : {detail: `${wrong} pixels differ, first at ${first}`};
    }, shot);
    if (result.changed) continue;
    return result.ok ? {ok: true} : {ok: false, detail: result.detail};
  }
  return {ok: false, detail};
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
  // A context of its own: the files it adds are kept by the page and would change other cases.
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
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
  // Far enough apart that a loaded machine's late timers cannot make them equal.
  for (const held of [10, 60]) {
    await page.mouse.down();
    await sleep(held);
    await page.mouse.up();
    const now = await listFirst(page);
    presses.push(now - first);
    first = now;
  }
  console.log(`     rows scrolled: taps ${JSON.stringify(taps)}; presses of 10 and 60 ms ${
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
  await context.close();
}

// The page's list of added files, as shown.
function addedList(page) {
  return page.$$eval('#added li', (items) => items.map((li) => li.firstChild.textContent));
}

function refusedList(page) {
  return page.$$eval('#refused li', (items) => items.map((li) => li.textContent));
}

// Drops files made in the page: [name, size or bytes] pairs, in this order.
function dropFiles(page, files) {
  return page.evaluate((list) => {
    const transfer = new DataTransfer();
    for (const [name, content] of list) {
      const bytes = typeof content === 'number' ? new Uint8Array(content) : new Uint8Array(content);
      transfer.items.add(new File([bytes], name));
    }
    document.body.dispatchEvent(new DragEvent('drop', {dataTransfer: transfer, bubbles: true}));
  }, files);
}

async function waitForList(page, want, timeout = 5000) {
  const ok = await page
      .waitForFunction((w) => JSON.stringify(Array.from(document.querySelectorAll('#added li'),
                                                        (li) => li.firstChild.textContent)) === w,
                       {timeout}, JSON.stringify(want))
      .then(() => true, () => false);
  return ok;
}

// The names the page's store holds, once it holds as many as the page lists: a reload before
// the store's writes end would not see them.
async function storeSettled(page) {
  await page.waitForFunction(() => new Promise((resolve) => {
    const request = indexedDB.open('fontpick', 1);
    request.onsuccess = () => {
      const keys = request.result.transaction('added').objectStore('added').getAllKeys();
      keys.onsuccess = () => {
        request.result.close();
        resolve(keys.result.length === document.querySelectorAll('#added li').length);
      };
      keys.onerror = () => resolve(false);
    };
    request.onerror = () => resolve(false);
  }), {timeout: 5000, polling: 50});
}

async function reloadAndStart(page) {
  await storeSettled(page);
  await page.reload({waitUntil: 'load'});
  await page.waitForFunction(() => !document.getElementById('canvas').hidden, {timeout: 10000});
}

// Added files stay across reloads, in the order given; the page says what it refused and why;
// the remove controls take them out of the program's directory and out of the store.
async function fileStoreCases(page, sample, expectedAdded, expectedOrdered) {
  const size = sample.length;
  const kept = [`${kAddedName} (${size} bytes)`, `dropped.fnt (${size} bytes)`];
  await reloadAndStart(page);
  check(await waitForList(page, kept),
        `after a reload the page lists the added files (${JSON.stringify(await addedList(page))})`);
  const box = await canvasBox(page);
  await page.mouse.click(box.left + kOpen[0], box.top + kOpen[1], {delay: 50});
  await sleep(100);
  await page.keyboard.type(kAddedName, {delay: 20});
  const preview = await waitForFrame(page, expectedAdded.added, kPreview);
  check(preview.ok, `after a reload the added file previews${preview.ok ? '' : `: ${preview.detail}`}`);

  // A file the dialog opens while it was removed previews as an empty pane: the same bytes
  // as a name that never existed. Removed while it is shown, long after its bytes were kept,
  // its pane empties without a key.
  await sleep(1500);
  await page.click('button[aria-label="Remove added.fnt"]');
  check(await waitForList(page, kept.slice(1)), 'Remove takes the file off the page\'s list');
  await sleep(300);
  const removedWhileShown = await canvasRegion(page, kPreview);
  await page.focus('#canvas');
  for (let i = 0; i < kAddedName.length; ++i) await page.keyboard.press('Backspace');
  await page.keyboard.type('missing.fnt', {delay: 20});
  await sleep(300);
  const emptyPane = await canvasRegion(page, kPreview);
  for (let i = 0; i < 'missing.fnt'.length; ++i) await page.keyboard.press('Backspace');
  await page.keyboard.type(kAddedName, {delay: 20});
  await sleep(300);
  const removedPane = await canvasRegion(page, kPreview);
  check(emptyPane === removedPane, 'a removed file no longer opens in the running program');
  check(emptyPane === removedWhileShown, 'a file removed while previewed leaves an empty pane');
  await page.keyboard.press('Escape');

  // One drop: kept in the order given although the large file's read ends last; refusals
  // named with their reason; a name given twice is taken once, the later one.
  await dropFiles(page, [
    ['z-first.fnt', 600000], ['a-second.fnt', Array.from(sample)], ['..', 10],
    ['sub/dir.fnt', 10], ['\u0444.fnt', 10], ['glyphs8.bmp', 10], ['huge.fnt', 1024 * 1024 + 1],
    ['', 10], ['bell\u0007.fnt', 10], ['twice.fnt', 5], ['twice.fnt', 7],
  ]);
  const order = ['dropped.fnt (' + size + ' bytes)', 'z-first.fnt (600000 bytes)',
                 `a-second.fnt (${size} bytes)`, '\u0444.fnt (10 bytes)', 'twice.fnt (7 bytes)'];
  check(await waitForList(page, order),
        `a drop keeps the order given (${JSON.stringify(await addedList(page))})`);
  const refused = await refusedList(page);
  const reasons = [['..', 'not a usable'], ['sub/dir.fnt', '"/"'], ['glyphs8.bmp', 'demo directory'],
                   ['huge.fnt', '1 MiB'], ['', 'not a usable'], ['bell\u0007.fnt', 'control']];
  check(refused.length === reasons.length &&
            reasons.every(([name, why], i) => refused[i].startsWith(`${name}: refused`) &&
                                              refused[i].includes(why)),
        `the page lists each refused file with its reason (${JSON.stringify(refused)})`);
  // The program sees them in that order too: a new start places them in fonts/ in that order,
  // after the samples. Each name's row as the native program draws it (in its directory's
  // own order) is the page's row at the sample count plus its place.
  await reloadAndStart(page);
  check(await waitForList(page, order), 'the order given stays after a reload');
  const ordered = await canvasBox(page);
  await page.mouse.click(ordered.left + kOpen[0], ordered.top + kOpen[1], {delay: 50});
  const nativeOrder = listingOrder(path.join(expectedOrdered.dir, 'fonts'));
  const misplaced = [];
  for (const [place, [name]] of orderedFiles(sample).entries()) {
    const nativeRow = nativeOrder.indexOf(name);
    const result = await waitForPixels(
        page, regionRgba(expectedOrdered.frames.dialog, rowRect(nativeRow)),
        rowRect(kSampleCount + place));
    if (nativeRow < 0 || !result.ok) misplaced.push(name);
  }
  check(misplaced.length === 0, `the dialog lists the added files in the order given${
      misplaced.length ? ` (not: ${misplaced.join(', ')})` : ''}`);
  await page.keyboard.press('Escape');

  // The dialog lists 100 names: the samples and 94 more, the rest refused as such.
  await page.click('#remove-all');
  check(await waitForList(page, []), 'Remove all empties the list');
  const many = [];
  for (let i = 0; i < 96; ++i) many.push([`n${String(i).padStart(2, '0')}.fnt`, 3]);
  await dropFiles(page, many);
  await page.waitForFunction(() => document.querySelectorAll('#added li').length > 0);
  const listedMany = (await addedList(page)).length;
  const refusedMany = await refusedList(page);
  check(listedMany === 100 - kSampleCount && refusedMany.length === 96 - listedMany &&
            refusedMany.every((line) => line.includes('at most 100')),
        `no more files than the dialog lists (${listedMany} taken, ${JSON.stringify(refusedMany)})`);
  await page.click('#remove-all');
  await reloadAndStart(page);
  check(await waitForList(page, []), 'removed files stay removed after a reload');
}

// The canvas takes keys only while it has the focus; Tab leaves it and Enter on the file
// control opens the file chooser.
async function keyboardCases(page) {
  const named = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    return {focused: document.activeElement === c, tabIndex: c.tabIndex,
            label: c.getAttribute('aria-label') || ''};
  });
  check(named.focused && named.tabIndex === 0 && named.label.length > 0,
        `the canvas is focusable, named and focused on load (${JSON.stringify(named)})`);
  const active = () => page.evaluate(() => document.activeElement.id);
  await page.keyboard.press('Tab');
  const afterTab = await active();
  await page.keyboard.press('Tab');
  const afterTwo = await active();
  check(afterTab === 'typing' && afterTwo === 'add-fonts',
        `Tab moves the focus out of the canvas and on (${afterTab}, ${afterTwo})`);
  const chooser = page.waitForFileChooser({timeout: 3000}).then((c) => c, () => null);
  await sleep(300);  // the browser starts intercepting choosers on its own time
  await page.keyboard.press('Enter');
  const opened = await chooser;
  check(opened !== null, 'Enter on "Add font images" opens the file chooser');
  if (opened) await opened.cancel();
  await page.keyboard.down('Shift');
  await page.keyboard.press('Tab');
  await page.keyboard.press('Tab');
  await page.keyboard.up('Shift');
  const back = await active();
  await page.mouse.click(1, 1);
  const box = await canvasBox(page);
  await page.mouse.click(box.left + 600, box.top + 400);
  const clicked = await active();
  check(back === 'canvas' && clicked === 'canvas',
        `Shift+Tab and a click give the canvas the focus again (${back}, ${clicked})`);
}

async function canvasBox(page) {
  return page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return {left: r.left, top: r.top, width: r.width, height: r.height};
  });
}

function canvasRegion(page, r) {
  return page.evaluate((rect) => {
    const data = document.getElementById('canvas').getContext('2d')
        .getImageData(rect.x, rect.y, rect.w, rect.h).data;
    return Array.from(data).join(',');
  }, r);
}

// At each pixel ratio the pointer reaches every screen pixel: near both edges of each probe
// pixel, the list shows what the native program shows with the pointer on that pixel.
async function pointerCases(browser, server, expectedProbes) {
  for (const ratio of kRatios) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport({width: 900, height: 760, deviceScaleFactor: ratio});
    await page.goto(`${server.url}/fontpick.html`, {waitUntil: 'load'});
    await page.waitForFunction(() => !document.getElementById('canvas').hidden);
    const box = await canvasBox(page);
    const scale = box.width / kWidth;  // CSS pixels per screen pixel
    // Layout counts in 1/64 CSS pixel: 426.67 CSS pixels read as 426.66.
    const devicePixels = Math.round(scale * ratio * 1000) / 1000;
    check(devicePixels === Math.max(1, Math.floor(ratio)),
          `at a pixel ratio of ${ratio} each screen pixel is ${devicePixels} device pixels`);
    const at = (x, y) => page.mouse.move(box.left + x * scale, box.top + y * scale);
    await at(kOpen[0] + 0.5, kOpen[1] + 0.5);
    await page.mouse.down();
    await sleep(40);
    await page.mouse.up();
    const opened = await waitForFrame(page, expectedProbes.dialog, kListBox);
    const wrong = [];
    for (const [i, [x, y]] of kProbes.entries()) {
      for (const within of [0.1, 0.9]) {
        await at(x + within, y + within);
        const result = await waitForFrame(page, expectedProbes[`probe${i}`], kListBox);
        if (!result.ok) wrong.push(`(${x}, ${y}) + ${within}`);
      }
    }
    check(opened.ok && wrong.length === 0,
          `at a pixel ratio of ${ratio} the pointer lands on each row edge's own pixel${
              wrong.length ? ` (wrong at ${wrong.join(', ')})` : ''}`);
    await context.close();
  }
}

// A phone: 390 CSS pixels across at 3 device pixels each. The page is laid out at the phone's
// width, the canvas at a whole number of device pixels per screen pixel that fits, taps click,
// and the typing box takes an on-screen keyboard's text into the dialog's field.
async function phoneCases(browser, server, expected) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({width: 390, height: 844, deviceScaleFactor: 3, isMobile: true,
                          hasTouch: true});
  await page.goto(`${server.url}/fontpick.html`, {waitUntil: 'load'});
  await page.waitForFunction(() => !document.getElementById('canvas').hidden);
  const layout = await page.evaluate(() => ({
    viewport: window.innerWidth, room: document.body.clientWidth,
    canvas: document.getElementById('canvas').getBoundingClientRect().width,
  }));
  const factor = Math.round(layout.canvas * 3 / kWidth * 1000) / 1000;
  check(layout.viewport === 390 && Number.isInteger(factor) && factor >= 1 &&
            layout.canvas <= layout.room && (factor + 1) * kWidth / 3 > layout.room,
        `on a phone the canvas shows ${factor} device pixels per screen pixel, the most that fit (${
            JSON.stringify(layout)})`);
  const box = await canvasBox(page);
  const scale = box.width / kWidth;
  await page.touchscreen.tap(box.left + (kOpen[0] + 0.5) * scale, box.top + (kOpen[1] + 0.5) * scale);
  const dialog = await waitForFrame(page, expected.dialog, kListBox);
  check(dialog.ok, `on a phone a tap opens the dialog${dialog.ok ? '' : `: ${dialog.detail}`}`);
  await page.tap('#typing');
  const focused = await page.evaluate(() => document.activeElement.id);
  // What an on-screen keyboard sends: text, without key codes; a suggestion taken inserts more
  // characters at once than the program's key queue holds. The ten x go again with Home and
  // Delete, the box's own keys.
  const session = await page.createCDPSession();
  await session.send('Input.insertText', {text: 'xxxxxxxxxxglyphs'});
  await session.send('Input.insertText', {text: '-fe.fnt'});
  await sleep(400);
  await page.keyboard.press('Home');
  for (let i = 0; i < 10; ++i) await page.keyboard.press('Delete');
  await page.keyboard.press('End');
  const typed = await waitForFrame(page, expected.typed, kTextField);
  const preview = await waitForFrame(page, expected.typed, kPreview);
  check(focused === 'typing' && typed.ok && preview.ok,
        `on a phone the typing box's text reaches the dialog's field (${focused}${
            typed.ok ? '' : `: ${typed.detail}`}${preview.ok ? '' : `: ${preview.detail}`})`);
  await context.close();
}

// After one visit the page loads with the network cut (and its server gone), showing the same
// main screen as the native program; its manifest makes it installable.
async function offlineCases(browser, expected) {
  const server = await serveDirectory(siteDir);
  // Not a context of its own: those are incognito, where nothing is installable.
  const page = await browser.newPage();
  await page.setViewport({width: 900, height: 760, deviceScaleFactor: 1});
  await page.goto(`${server.url}/fontpick.html`, {waitUntil: 'load'});
  const cached = await page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    const names = await caches.keys();
    const cache = await caches.open(names[0]);
    return (await cache.keys()).map((r) => new URL(r.url).pathname).sort();
  });
  check([/^\/fontpick\.[0-9a-f]{10}\.data$/,
         /^\/fontpick\.html$/, /^\/fontpick\.[0-9a-f]{10}\.js$/, /^\/fontpick\.[0-9a-f]{10}\.wasm$/,
         /^\/fontpick\.webmanifest$/, /^\/fontpick-page\.[0-9a-f]{10}\.js$/,
         /^\/fontpick\.[0-9a-f]{10}\.css$/].every((f) => cached.some((c) => f.test(c))),
        `the service worker keeps the page's files (${cached})`);
  const session = await page.createCDPSession();
  const installability = await session.send('Page.getInstallabilityErrors');
  const manifest = await session.send('Page.getAppManifest');
  check(installability.installabilityErrors.length === 0 && manifest.errors.length === 0,
        `the page is installable (${JSON.stringify(installability.installabilityErrors)} ${
            JSON.stringify(manifest.errors)})`);
  await page.setOfflineMode(true);
  server.close();
  await page.reload({waitUntil: 'load'});
  const shown = await page
      .waitForFunction(() => !document.getElementById('canvas').hidden, {timeout: 10000})
      .then(() => true, () => false);
  const main = shown ? await waitForFrame(page, expected.main, null) : {ok: false, detail: 'no canvas'};
  check(main.ok, `offline, a reload shows the main screen as the native program does${
      main.ok ? '' : `: ${main.detail}`}`);
  await page.close();
}

// The page from a sub-path of a host that serves .wasm with a wrong type: the bundle (or the
// build) has relative addresses only, and the same screens.
async function subPathCases(browser, expected) {
  const site = path.join(work, 'site');
  fs.mkdirSync(site);
  const bundle = process.env.FONTPICK_WEB_BUNDLE;
  let sub = 'fontpick-web';
  if (bundle) {
    execFileSync('tar', ['-xzf', path.resolve(repo, bundle), '-C', site]);
    sub = fs.readdirSync(site)[0];
  } else {
    fs.symlinkSync(siteDir, path.join(site, sub));
  }
  const absolute = [];
  for (const name of fs.readdirSync(path.join(site, sub))
                         .filter((n) => /\.(html|js|css|webmanifest)$/.test(n))) {
    const file = path.join(site, sub, name);
    if (!fs.existsSync(file)) continue;
    const text = fs.readFileSync(file, 'utf8');
    for (const pattern of [/(?:src|href|url)\s*=\s*["']?\/[^/]/gi, /https?:\/\//gi, /["'(]\/(?:demo|fontpick)[^"')]*\.(?:js|wasm|data|png|html)/g]) {
      for (const match of text.matchAll(pattern)) absolute.push(`${name}: ${match[0]}`);
    }
  }
  check(absolute.length === 0, `the page's files name no absolute address${
      absolute.length ? ` (${absolute.join(', ')})` : ''}`);
  const server = await serveDirectory(site, {wasmType: 'application/octet-stream'});
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({width: 900, height: 760, deviceScaleFactor: 1});
  await page.goto(`${server.url}/${sub}/${bundle ? '' : 'fontpick.html'}`, {waitUntil: 'load'});
  const shown = await page
      .waitForFunction(() => document.getElementById('canvas') &&
                           !document.getElementById('canvas').hidden, {timeout: 10000})
      .then(() => true, () => false);
  const main = shown ? await waitForFrame(page, expected.main, null) : {ok: false, detail: 'no canvas'};
  const box = await canvasBox(page);
  await page.mouse.click(box.left + kOpen[0], box.top + kOpen[1], {delay: 50});
  const dialog = shown ? await waitForFrame(page, expected.dialog, kListBox) : main;
  check(main.ok && dialog.ok, `from /${sub}/ with .wasm served as octet-stream${
      bundle ? ' (the bundle)' : ''} the page shows the main screen and the dialog${
      main.ok && dialog.ok ? '' : `: ${main.detail || dialog.detail}`}`);
  await context.close();
  server.close();
}

// Fonts dropped onto the page become the font images fontpick-make makes of them: console fonts
// and BDF through the same code, so byte for byte; an outline font through the browser's own
// drawing, so its glyphs are checked for ink where letters are. Each is listed and previews as
// the native program previews the same bytes; what cannot be converted is refused with why.
const kFontTools = {make: path.resolve(repo, process.env.FONTPICK_MAKE || 'build/fontpick-make')};

function nativeImage(font, name) {
  const out = path.join(work, 'native-' + name);
  execFileSync(kFontTools.make, [font, '-o', out], {stdio: ['ignore', 'ignore', 'pipe']});
  return fs.readFileSync(out);
}

// The preview of `name` holding `bytes`, as the native program shows it.
function nativePreview(name, bytes) {
  const dir = path.join(work, `font-demo-${name}`);
  fs.cpSync(demoDir, dir, {recursive: true});
  fs.writeFileSync(path.join(dir, 'fonts', name), bytes);
  fs.writeFileSync(path.join(dir, name), bytes);
  // The key queue holds 15 keys: a long name is typed a few keys at a time.
  const typing = (name.match(/.{1,6}/g) || []).map((part) => ['type', part]);
  return headlessRun([{name: 'typed', actions: [['click', ...kOpen], ...typing]}], dir,
                     `font-${name}`).typed;
}

// The cell rows of a 512 x 9 block file: payload from byte 5, image rows after 32 bytes.
function cellHasInk(image, cell) {
  for (let y = 1; y < 9; ++y) {
    for (let x = 0; x < 8; ++x) {
      if (image[5 + 32 + y * 512 + cell * 8 + x] !== 0) return true;
    }
  }
  return false;
}

async function storedBytes(page, name) {
  const bytes = await page.evaluate((n) => new Promise((resolve) => {
    const request = indexedDB.open('fontpick', 1);
    request.onsuccess = () => {
      const get = request.result.transaction('added').objectStore('added').get(n);
      get.onsuccess = () => {
        request.result.close();
        resolve(get.result ? Array.from(get.result.bytes) : null);
      };
      get.onerror = () => resolve(null);
    };
    request.onerror = () => resolve(null);
  }), name);
  return bytes && Buffer.from(bytes);
}

// DejaVuSansMono.ttf as WOFF and WOFF2, and without '@' and '[', through Debian's fontTools:
// [file, name dropped, image name]; none when fontTools is missing.
function outlineFixtures(ttf) {
  const script = `
import sys
from fontTools import subset, ttLib
ttf, out = sys.argv[1], sys.argv[2]
for flavor, name in (('woff', 'MonoW1.woff'), ('woff2', 'MonoW2.woff2')):
    font = ttLib.TTFont(ttf)
    font.flavor = flavor
    font.save(out + '/' + name)
keep = [c for c in range(0x20, 0x7f) if c not in (0x40, 0x5b)]
subsetter = subset.Subsetter(subset.Options())
subsetter.populate(unicodes=keep)
font = ttLib.TTFont(ttf)
subsetter.subset(font)
font.save(out + '/MonoLacking.ttf')
`;
  const made = spawnSync('/usr/bin/python3', ['-c', script, ttf, work], {encoding: 'utf8'});
  if (made.status !== 0) {
    console.log(`SKIP WOFF, WOFF2 and a font lacking glyphs: fontTools made none (${
        (made.stderr || '').trim().split('\n').pop()}); scripts/install-deps test installs it`);
    return [];
  }
  return [['MonoW1.woff', 'MonoW1.fnt'], ['MonoW2.woff2', 'MonoW2.fnt'],
          ['MonoLacking.ttf', 'MonoLacking.fnt']].map(([name, image]) =>
                                                         [path.join(work, name), name, image]);
}

async function fontCases(browser, server) {
  const consoleFont = '/usr/share/consolefonts/Uni2-VGA8.psf.gz';
  const plainPsf = path.join(work, 'Uni2-plain.psf');
  fs.writeFileSync(plainPsf, zlib.gunzipSync(fs.readFileSync(consoleFont)));
  // A BDF of xfonts-base, made from its PCF; and one whose capitals are taller than a cell.
  const bdf = (pcf, name) => {
    const out = path.join(work, name);
    fs.writeFileSync(out, execFileSync('pcf2bdf', [pcf]));
    return out;
  };
  const smallBdf = bdf('/usr/share/fonts/X11/misc/5x8.pcf.gz', 'x5x8.bdf');
  const tallBdf = bdf('/usr/share/fonts/X11/misc/9x15.pcf.gz', 'x9x15.bdf');
  const ttf = '/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf';
  // A BDF of our own that lacks two of the 64 characters, '@' and '['.
  const lacking = path.join(work, 'lacking.bdf');
  const codes = [];
  for (let c = 0x20; c < 0x60; ++c) if (c !== 0x40 && c !== 0x5b) codes.push(c);
  fs.writeFileSync(lacking, ['STARTFONT 2.1', 'FONT lacking', 'SIZE 8 75 75',
                             'FONTBOUNDINGBOX 5 7 0 0', 'STARTPROPERTIES 4', 'FONT_ASCENT 7',
                             'FONT_DESCENT 1', 'CHARSET_REGISTRY "ISO10646"',
                             'CHARSET_ENCODING "1"', 'ENDPROPERTIES', `CHARS ${codes.length}`,
                             ...codes.flatMap((c) => [
                               `STARTCHAR c${c}`, `ENCODING ${c}`, 'SWIDTH 500 0', 'DWIDTH 6 0',
                               'BBX 5 7 0 0', 'BITMAP',
                               ...[0, 1, 2, 3, 4, 5, 6].map((r) => (((c * (r + 3)) & 0x1f) << 3)
                                   .toString(16).padStart(2, '0')),
                               'ENDCHAR']),
                             'ENDFONT', ''].join('\n'));
  const exact = [[consoleFont, 'Uni2-VGA8.psf.gz', 'Uni2-VGA8.fnt'],
                 [plainPsf, 'Uni2-plain.psf', 'Uni2-plain.fnt'],
                 [smallBdf, 'x5x8.bdf', 'x5x8.fnt'],
                 [lacking, 'lacking.bdf', 'lacking.fnt']];
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(String(error)));
  await page.setViewport({width: 900, height: 760, deviceScaleFactor: 1});
  await page.goto(`${server.url}/fontpick.html`, {waitUntil: 'load'});
  await page.waitForFunction(() => !document.getElementById('canvas').hidden, {timeout: 10000});
  // The same outline font as WOFF and WOFF2, and without '@' and '[' (Debian's fontTools makes
  // them); where it is missing those cases are left out, and say so.
  const outline = outlineFixtures(ttf);
  const files = [...exact.map(([file, name]) => [name, Array.from(fs.readFileSync(file))]),
                 ['DejaVuSansMono.ttf', Array.from(fs.readFileSync(ttf))],
                 ...outline.map(([file, name]) => [name, Array.from(fs.readFileSync(file))]),
                 ['x9x15.bdf', Array.from(fs.readFileSync(tallBdf))],
                 ['not-a-font.ttf', Array.from(Buffer.from('no font here'))],
                 ['not-a-font.psf', Array.from(Buffer.from('no font here'))],
                 ['not-gzip.psf.gz', Array.from(Buffer.from('no font here'))]];
  await dropFiles(page, files);
  const want = [...exact.map(([, , name]) => `${name} (4645 bytes)`), 'DejaVuSansMono.fnt (4645 bytes)',
                ...outline.map(([, , name]) => `${name} (4645 bytes)`)];
  // Eight conversions, the outline fonts drawn glyph by glyph through a canvas: about 5 s on
  // the test machine, so the usual 5 s wait would decide by chance.
  check(await waitForList(page, want, 30000), `dropped fonts are listed as font images (${
      JSON.stringify(await addedList(page))})`);
  // The refusals, as fontpick-make words them where it has words for them.
  let tallMessage = '';
  try {
    nativeImage(tallBdf, 'tall.fnt');
  } catch (error) {
    // The page has no options: fontpick-make's remedy in parentheses (--rows) is its own.
    tallMessage = String(error.stderr).trim().replace(/^fontpick-make: [^:]*: /, '')
                      .replace(/ \(--rows [^)]*\)$/, '');
  }
  const refusals = await refusedList(page);
  const wantRefused = [`x9x15.bdf: refused, ${tallMessage}`,
                       'not-a-font.ttf: refused, the browser cannot read it as a font',
                       'not-a-font.psf: refused, not a console font (PSF1 or PSF2)',
                       'not-gzip.psf.gz: refused, not gzip data'];
  check(tallMessage !== '' && JSON.stringify(refusals) === JSON.stringify(wantRefused),
        `fonts that cannot be converted are refused with the reason (${JSON.stringify(refusals)})`);
  // What fontpick-make names on stderr, the page says beside the list.
  const named = (font) => {
    const native = spawnSync(kFontTools.make, [font, '-o', path.join(work, 'lacking-native.fnt'),
                                               '--force'], {encoding: 'utf8'});
    return Array.from(native.stderr.matchAll(/has no glyph for (U\+[0-9A-F]+ '.')/g),
                      (m) => m[1]).join(', ');
  };
  const lackingOutline = outline.filter(([, name]) => name === 'MonoLacking.ttf');
  const wantNotes = [[lacking, 'lacking.bdf', 'lacking.fnt'], ...lackingOutline].map(
      ([file, name, image]) => `${image}: ${name} has no glyph for ${
          named(file)}; their cells are left blank`);
  const notes = await page.$$eval('#font-notes li', (items) => items.map((li) => li.textContent));
  check(named(lacking) === "U+0040 '@', U+005B '['" &&
            JSON.stringify(notes) === JSON.stringify(wantNotes),
        `the glyphs a font lacks are named as fontpick-make names them (${JSON.stringify(notes)})`);
  await storeSettled(page);
  for (const [file, , name] of exact) {
    const stored = await storedBytes(page, name);
    const native = nativeImage(file, name);
    check(stored !== null && stored.equals(native),
          `${name}: the page's font image equals fontpick-make's, byte for byte${
              stored ? ` (${stored.length} and ${native.length} bytes)` : ''}`);
  }
  const drawn = await storedBytes(page, 'DejaVuSansMono.fnt');
  const letters = [];
  for (let c = 0x41; c <= 0x5a; ++c) letters.push(c - 0x20);
  check(drawn !== null && drawn.subarray(0, 5).equals(Buffer.from([0xfe, 0x20, 0x12, 0, 0])) &&
            letters.every((cell) => cellHasInk(drawn, cell)) && !cellHasInk(drawn, 0),
        'DejaVuSansMono.ttf: a block file with ink in the cells of A-Z and none in the space');
  if (drawn) {
    const native = nativeImage(ttf, 'DejaVuSansMono.fnt');
    let differ = 0;
    for (let i = 0; i < native.length; ++i) differ += native[i] !== drawn[i] ? 1 : 0;
    console.log(`info DejaVuSansMono.ttf: the browser's drawing and fontpick-make's differ in ${
        differ} of ${native.length} bytes`);
  }
  // WOFF and WOFF2 are the same font to the browser: the same glyphs; without '@' and '[' the
  // same but for their blank cells.
  for (const [, name, image] of outline) {
    const bytes = await storedBytes(page, image);
    const blank = name === 'MonoLacking.ttf' ? [0x40 - 0x20, 0x5b - 0x20] : [];
    let same = bytes !== null && drawn !== null;
    for (let cell = 0; same && cell < 64; ++cell) {
      if (blank.includes(cell)) {
        same = !cellHasInk(bytes, cell) && cellHasInk(drawn, cell);
        continue;
      }
      for (let y = 1; y < 9; ++y) {
        const at = 5 + 32 + y * 512 + cell * 8;
        if (!bytes.subarray(at, at + 8).equals(drawn.subarray(at, at + 8))) same = false;
      }
    }
    check(same, `${name}: the glyphs of DejaVuSansMono.ttf${blank.length ? ", '@' and '[' blank" : ''}`);
  }
  // Each previews as the native program previews the same bytes.
  const box = await canvasBox(page);
  await page.mouse.click(box.left + kOpen[0], box.top + kOpen[1], {delay: 50});
  await sleep(100);
  let typed = '';
  for (const name of [...exact.map(([, , n]) => n), 'DejaVuSansMono.fnt',
                      ...outline.map(([, , n]) => n)]) {
    const bytes = await storedBytes(page, name);
    if (!bytes) continue;
    for (let i = 0; i < typed.length; ++i) {
      await page.keyboard.press('Backspace');
      await sleep(20);
    }
    await page.keyboard.type(name, {delay: 20});
    typed = name;
    const result = await waitForFrame(page, nativePreview(name, bytes), kPreview);
    check(result.ok, `${name} previews as in the native program${
        result.ok ? '' : `: ${result.detail}`}`);
  }
  // The previewed file replaced by other bytes of the same size, long after its bytes were
  // kept: the preview shows the new ones at once.
  const shown = typed && await storedBytes(page, typed);
  const others = await Promise.all(exact.map(([, , n]) => storedBytes(page, n)));
  const other = others.find((b) => b && shown && b.length === shown.length && !b.equals(shown));
  if (other) {
    await sleep(1500);
    await dropFiles(page, [[typed, Array.from(other)]]);
    const result = await waitForFrame(page, nativePreview(typed, other), kPreview);
    check(result.ok, `${typed} replaced while previewed: the preview shows its new bytes${
        result.ok ? '' : `: ${result.detail}`}`);
  }
  check(problems.length === 0, `no page error while converting fonts${
      problems.length ? `: ${problems.join(' | ')}` : ''}`);
  await context.close();
}

main().then((status) => {
  fs.rmSync(work, {recursive: true, force: true});
  if (status === 0) console.log('browser test passed');
  process.exit(status);
}, (error) => {
  console.error(error);
  process.exit(1);
});
