// What the browser tests share: the headless program's captures of the same input, and the
// canvas compared with them pixel for pixel.
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

import {readPng} from './png_reader.mjs';

export const kWidth = 640;
export const kHeight = 480;
export const kOpen = [30, 10];  // on the "Открыть" button

// Screen pixels on the edges of the dialog's list rows, whose bands are y 92 + 16 r .. 107 + 16 r
// and x 32 .. 409: each beside its neighbour across the edge. Many are the pixels that whole CSS
// pixels miss at 125 % (4 in 5) or 150 % (2 in 3).
export const kProbes = [[100, 91], [100, 92], [100, 107], [100, 108], [100, 123], [100, 124],
                 [100, 140], [31, 100], [32, 100], [409, 100], [410, 100]];
export const kListBox = {x: 30, y: 90, w: 400, h: 300};
export const kRatios = [1, 1.25, 1.5, 2, 3];

export function probeSteps() {
  const steps = [{name: 'dialog', actions: [['move', ...kOpen], ['down'], ['up']]}];
  kProbes.forEach(([x, y], i) => steps.push({name: `probe${i}`, actions: [['move', x, y]]}));
  return steps;
}

const kKeyBytes = {Backspace: '08', Escape: '1b', Home: 'ff 47', End: 'ff 4f', ArrowRight: 'ff 4d'};

// The same steps as a headless script; returns the capture path of each step.
// work: a directory for the scripts and captures; nativeBinary: the native program; args: its
// options.
export function headlessRun(steps, dir, tag, {work, nativeBinary, args = []}) {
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
      // A key by its name, or as the script's hex bytes.
      if (kind === 'key') lines.push(`at ${t} key ${kKeyBytes[args[0]] || args[0]}`);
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
  execFileSync(nativeBinary, args, {
    cwd: dir,
    env: {...process.env, FONTPICK_VIDEO: 'headless', FONTPICK_SCRIPT: script},
    stdio: ['ignore', 'inherit', 'inherit'],
  });
  const frames = {};
  for (const [name, file] of Object.entries(captures)) frames[name] = readPng(file);
  return frames;
}

export function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

export function regionRgba(frame, r) {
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
export function waitForFrame(page, frame, region) {
  const r = region || {x: 0, y: 0, w: kWidth, h: kHeight};
  return waitForPixels(page, regionRgba(frame, r), r);
}

// Polls until the canvas's rectangle r holds the RGBA bytes want.
export async function waitForPixels(page, want, r) {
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

