// A real mouse at 125 % and 150 %: the X pointer of a private Xvfb, moved by xdotool onto whole
// device pixels as a mouse is, over the page in headed chromium and firefox-esr. At these
// ratios each screen pixel is one device pixel, so every probe sits on a device-pixel edge of
// its row or column: the dialog's list shows what the native program shows with the pointer on
// that screen pixel.
//
// Usage: node real_pointer_test.mjs (environment as browser_test.mjs: FONTPICK_WEB_DIR,
// FONTPICK_NATIVE). Exit status 0 passed, 1 failed, 77 skipped (no Xvfb, xdotool or browser).
import {execFileSync, spawn} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

import {launchChromium, launchFirefox, serveDirectory} from './browser_support.mjs';
import {headlessRun, kListBox, kOpen, kProbes, probeSteps, sleep,
        waitForFrame} from './screen_compare.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, '..', '..');
const webDir = path.resolve(repo, process.env.FONTPICK_WEB_DIR || 'build-web');
const nativeBinary = path.resolve(repo, process.env.FONTPICK_NATIVE || 'build/fontpick');
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'fontpick-pointer-'));
const kRatios = [1.25, 1.5];

let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures += 1;
}

function has(command) {
  try {
    execFileSync('sh', ['-c', `command -v ${command}`], {stdio: 'ignore'});
    return true;
  } catch {
    return false;
  }
}

// Where the X screen shows the canvas's pixel (0, 0), found by its colour in the frame: the
// first pixel of that colour, row by row (the page around the canvas has other colours). The
// browser's window may show a frame a moment after the canvas holds it: the screen is read
// again for up to two seconds.
async function shownCorner(env, frame) {
  const [width, height] = execFileSync('xdpyinfo', {env, encoding: 'utf8'})
      .match(/dimensions:\s+(\d+)x(\d+)/).slice(1).map(Number);
  const want = frame.rgb.subarray(0, 3);
  for (let attempt = 0; attempt < 20; ++attempt) {
    const rgb = execFileSync('import', ['-window', 'root', '-depth', '8', 'rgb:-'],
                             {env, maxBuffer: width * height * 3 + 1024});
    for (let i = 0; i + 2 < rgb.length; i += 3) {
      if (rgb[i] === want[0] && rgb[i + 1] === want[1] && rgb[i + 2] === want[2]) {
        return [(i / 3) % width, Math.floor(i / 3 / width)];
      }
    }
    await sleep(100);
  }
  throw new Error('the canvas is not on the X screen');
}

// A private X server; resolves to {display, stop}.
function startXvfb() {
  return new Promise((resolve, reject) => {
    const server = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1600x1300x24', '-nolisten',
                                  'tcp'], {stdio: ['ignore', 'ignore', 'ignore', 'pipe']});
    let text = '';
    server.stdio[3].on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) {
        resolve({display: `:${text.trim()}`, stop: () => server.kill()});
      }
    });
    server.on('error', reject);
    server.on('exit', () => reject(new Error('Xvfb ended')));
  });
}

async function probeBrowser(name, launch, display, serverUrl, expected) {
  const env = {...process.env, DISPLAY: display};
  for (const ratio of kRatios) {
    const browser = await launch(ratio, env);
    if (!browser) {
      check(false, `${name} at ${ratio * 100} %: the browser did not start`);
      continue;
    }
    try {
      const pages = await browser.pages();
      const page = pages.length ? pages[0] : await browser.newPage();
      await page.goto(`${serverUrl}/fontpick.html`, {waitUntil: 'load'});
      await page.waitForFunction(() => !document.getElementById('canvas').hidden,
                                 {timeout: 15000});
      const xdo = (...args) => execFileSync('xdotool', args, {env});
      const dpr = await page.evaluate(() => window.devicePixelRatio);
      // The dialog is opened by the page's own events; then where its screen pixels are shown
      // on the X screen is read off the X screen itself: the page's coordinates need not sit
      // on whole device pixels there (chromium's bar is 143 CSS pixels, 214.5 at 150 %).
      const box = await page.evaluate(() => {
        const r = document.getElementById('canvas').getBoundingClientRect();
        return {left: r.left, top: r.top, width: r.width, height: r.height};
      });
      const scale = box.width / 640;
      await page.mouse.click(box.left + (kOpen[0] + 0.5) * scale, box.top + (kOpen[1] + 0.5) * scale);
      const opened = await waitForFrame(page, expected.dialog, kListBox);
      const corner = await shownCorner(env, expected.dialog);
      const per = Math.round(box.width * dpr / 640);
      const at = (x, y) => [corner[0] + x * per, corner[1] + y * per];
      const missed = [];
      for (const [i, [x, y]] of kProbes.entries()) {
        xdo('mousemove', ...at(x, y).map(String));
        const result = await waitForFrame(page, expected[`probe${i}`], kListBox);
        if (!result.ok) missed.push(`(${x}, ${y})`);
      }
      console.log(`     ${name} at ${ratio * 100} % (device pixel ratio ${dpr}, ${per} a screen ` +
                  `pixel): ${kProbes.length - missed.length} of ${kProbes.length} probes hit`);
      check(opened.ok && missed.length === 0,
            `${name} at ${ratio * 100} %: a real pointer on whole device pixels lands on each ` +
            `row edge's own pixel${opened.ok ? '' : ' (the dialog did not open)'}${
                missed.length ? ` (missed ${missed.join(', ')})` : ''}`);
    } finally {
      await browser.close();
    }
  }
}

async function main() {
  const site = path.join(webDir, 'site');
  if (!fs.existsSync(path.join(site, 'fontpick.html'))) {
    throw new Error(`${site}/fontpick.html is missing: build it with scripts/web --build-only`);
  }
  const missing = ['Xvfb', 'xdotool', 'xdpyinfo', 'import'].filter((c) => !has(c));
  if (missing.length) {
    console.log(`SKIP ${missing.join(' and ')} missing: the real-pointer test did not run`);
    return 77;
  }
  const expected = headlessRun(probeSteps(), path.join(webDir, 'demo'), 'probes',
                               {work, nativeBinary});
  const x = await startXvfb();
  const server = await serveDirectory(site);
  let ran = 0;
  try {
    const chromium = (ratio, env) => launchChromium(work, {
      headless: false, env,
      args: [`--force-device-scale-factor=${ratio}`, '--window-position=0,0',
             '--window-size=1000,900'],
    });
    const firefox = (ratio, env) => launchFirefox(work, {
      headless: false, env, prefs: {'layout.css.devPixelsPerPx': String(ratio)},
      args: ['--width', '1000', '--height', '900'],
    });
    for (const [name, launch, binary] of [['chromium', chromium, '/usr/bin/chromium'],
                                          ['firefox-esr', firefox, '/usr/bin/firefox-esr']]) {
      if (!fs.existsSync(binary)) {
        console.log(`SKIP ${name} is not installed`);
        continue;
      }
      await probeBrowser(name, launch, x.display, server.url, expected);
      ran += 1;
    }
  } finally {
    server.close();
    x.stop();
  }
  if (ran === 0) {
    console.log('SKIP no browser to test');
    return 77;
  }
  return failures === 0 ? 0 : 1;
}

main().then((status) => {
  fs.rmSync(work, {recursive: true, force: true});
  if (status === 0) console.log('real-pointer test passed');
  process.exit(status);
}, (error) => {
  console.error(error);
  process.exit(1);
});
