// Input to the screen in the page: from a pointer motion's event (its handler's time on the
// page's clock) to the first canvas update that shows its effect (the list row under the
// pointer lit), in the dialog, the pointer going back and forth between two rows at random
// moments. The page as it is, the same page running every frame (fontpick.html?literal-sleep)
// and, given FONTPICK_WEB_BEFORE, an earlier build, in alternating blocks of trials in one
// chromium; medians and the 95th percentile, in ms and in presentation periods (10 ms).
//
// Usage: node bench/web/page_latency.mjs (after scripts/web --build-only); BENCH_TRIALS (default
// 60) trials per build, in blocks of 20; FONTPICK_WEB_DIR, FONTPICK_WEB_BEFORE as
// browser_bench.mjs.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

import {launchChromium, serveDirectory} from '../../tests/web/browser_support.mjs';
import {reach} from './reach_state.mjs';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
const webDir = path.resolve(repo, process.env.FONTPICK_WEB_DIR || 'build-web');
const beforeDir = process.env.FONTPICK_WEB_BEFORE ? path.resolve(process.env.FONTPICK_WEB_BEFORE) : '';
const trials = Math.max(20, Number(process.env.BENCH_TRIALS || 60));
const kBlock = 20;
const kRows = [[100, 98], [100, 130]];  // rows 0 and 2 of the dialog's list
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Before the page loads: the time of every pointer motion over the page and of every canvas
// update, with the first row it puts.
function watchUpdates() {
  window.__moves = [];
  window.__puts = [];
  window.addEventListener('mousemove', () => window.__moves.push(performance.now()), true);
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    window.__puts.push([performance.now(), args[4]]);
    return put.apply(this, args);
  };
}

async function block(page, url, count) {
  await reach(page, url, [['click', 30, 10], ['move', ...kRows[0]]], {isolated: true});
  const box = await page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return {left: r.left, top: r.top};
  });
  const latencies = [];
  for (let i = 0; i < count; ++i) {
    await pause(80 + Math.random() * 170);
    await page.evaluate(() => { window.__moves = []; window.__puts = []; });
    const [x, y] = kRows[(i + 1) % 2];
    await page.mouse.move(box.left + x, box.top + y);
    await pause(80);
    const {moves, puts} = await page.evaluate(() => ({moves: window.__moves, puts: window.__puts}));
    if (moves.length === 0) continue;
    // The list's rows are above the text field (y 410 on): the cursor's blink puts only those.
    const shown = puts.find(([t, first]) => t >= moves[0] && first < 400);
    if (shown) latencies.push(shown[0] - moves[0]);
  }
  return latencies;
}

function quantile(values, q) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
}

async function main() {
  const builds = [{name: 'this build', dir: webDir, query: ''},
                  {name: 'this build, literal loop', dir: webDir, query: '?literal-sleep'}];
  if (beforeDir) builds.push({name: 'before', dir: beforeDir, query: ''});
  for (const build of builds) {
    build.server = await serveDirectory(build.dir, {isolated: true});
    build.latencies = [];
  }
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'fontpick-latency-'));
  const browser = await launchChromium(work);
  if (!browser) throw new Error('chromium cannot start here');
  console.log(`== chromium ${await browser.version()}, load ${os.loadavg().map((l) => l.toFixed(1)).join(' ')}`);
  try {
    const page = await browser.newPage();
    await page.setViewport({width: 900, height: 760, deviceScaleFactor: 1});
    await page.evaluateOnNewDocument(watchUpdates);
    for (let done = 0; done < trials; done += kBlock) {
      for (const build of builds) {
        build.latencies.push(...await block(page, `${build.server.url}/fontpick.html${build.query}`,
                                            Math.min(kBlock, trials - done)));
      }
    }
  } finally {
    await browser.close();
    builds.forEach((build) => build.server.close());
    fs.rmSync(work, {recursive: true, force: true});
  }
  console.log(`== A pointer motion to the canvas update that shows it, in the dialog (${trials} ` +
              `trials a build, load ${os.loadavg().map((l) => l.toFixed(1)).join(' ')} after)`);
  console.log('build | trials shown | median, ms | p95, ms | median, periods | p95, periods');
  for (const build of builds) {
    const l = build.latencies;
    const median = quantile(l, 0.5);
    const p95 = quantile(l, 0.95);
    console.log(`${build.name} | ${l.length} | ${median.toFixed(1)} | ${p95.toFixed(1)} | ` +
                `${(median / 10).toFixed(2)} | ${(p95 / 10).toFixed(2)}`);
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
