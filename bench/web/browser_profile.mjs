// Where the page's time goes: chromium's sampling profiler (the DevTools protocol's Profiler)
// over a few seconds in each state of the benchmark, as ms of each second: the functions with
// the most self time, then with the most inclusive time (a sample counts once for every
// function on its stack). A build linked with --profiling-funcs names the program's functions:
//
//   emcmake cmake -S . -B build-web-prof -DCMAKE_BUILD_TYPE=Release \
//     -DFONTPICK_NATIVE_DIR=$PWD/build -DCMAKE_EXE_LINKER_FLAGS=--profiling-funcs
//   cmake --build build-web-prof -j6
//   FONTPICK_WEB_DIR=build-web-prof node bench/web/browser_profile.mjs [SECONDS]
//
// PROFILE_STATES=floor,dialog takes only the states whose names begin so. The profiler's own
// sampling slows the page down: the shares compare, the absolute figures do not.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

import {launchChromium, serveDirectory} from '../../tests/web/browser_support.mjs';
import {reach} from './reach_state.mjs';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
const webDir = path.resolve(repo, process.env.FONTPICK_WEB_DIR || 'build-web');
const seconds = Number(process.argv[2] || 4);
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'fontpick-profile-'));
const kTop = 25;

// The benchmark's states (bench/web/browser_bench.mjs), with its floor page.
const kStates = [
  {name: 'floor', url: '/bench/sleep_floor.html', page: null},
  {name: 'main screen, idle', url: '/fontpick.html', page: []},
  {name: 'dialog, previewing glyphs-fe.fnt', url: '/fontpick.html',
   page: [['click', 30, 10], ['type', 'glyphs-fe.fnt'], ['move', 300, 440]]},
  {name: 'dialog, previewing glyphs8.bmp', url: '/fontpick.html',
   page: [['click', 30, 10], ['type', 'glyphs8.bmp'], ['move', 300, 440]]},
];

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const kNotBusy = new Set(['(idle)', '(program)', '(root)']);

function nameOf(node) {
  const f = node.callFrame;
  return f.functionName || `(anonymous ${path.basename(f.url)}:${f.lineNumber})`;
}

function report(state, profile) {
  const byId = new Map(profile.nodes.map((n) => [n.id, n]));
  const parent = new Map();
  for (const n of profile.nodes) for (const c of n.children || []) parent.set(c, n.id);
  const counts = new Map();
  for (const id of profile.samples) counts.set(id, (counts.get(id) || 0) + 1);
  const self = new Map();
  const inclusive = new Map();
  let busy = 0;
  for (const [id, count] of counts) {
    const name = nameOf(byId.get(id));
    if (!kNotBusy.has(name)) busy += count;
    self.set(name, (self.get(name) || 0) + count);
    const seen = new Set();
    for (let k = id; k !== undefined; k = parent.get(k)) {
      const up = nameOf(byId.get(k));
      if (seen.has(up)) continue;
      seen.add(up);
      inclusive.set(up, (inclusive.get(up) || 0) + count);
    }
  }
  const usPerSample = (profile.endTime - profile.startTime) / profile.samples.length;
  const msPerSecond = (count) => (count * usPerSample / 1000 / seconds).toFixed(2).padStart(7);
  console.log(`== ${state.name}: ${profile.samples.length} samples of ${usPerSample.toFixed(0)} ` +
              `µs; busy ${msPerSecond(busy).trim()} ms/s`);
  const top = (map, title) => {
    console.log(`-- ${title}`);
    [...map.entries()].filter(([name]) => !kNotBusy.has(name)).sort((a, b) => b[1] - a[1])
        .slice(0, kTop).forEach(([name, count]) =>
          console.log(`${msPerSecond(count)} ms/s  ${name.slice(0, 120)}`));
  };
  top(self, 'self');
  top(inclusive, 'inclusive');
}

async function main() {
  const server = await serveDirectory(webDir, {isolated: true});
  const browser = await launchChromium(work);
  if (!browser) throw new Error('chromium cannot start here');
  const only = (process.env.PROFILE_STATES || '').split(',').filter((s) => s !== '');
  try {
    const page = await browser.newPage();
    await page.setViewport({width: 900, height: 760, deviceScaleFactor: 1});
    const client = await page.createCDPSession();
    await client.send('Profiler.enable');
    await client.send('Profiler.setSamplingInterval', {interval: 50});
    for (const state of kStates) {
      if (only.length && !only.some((prefix) => state.name.startsWith(prefix))) continue;
      await reach(page, server.url + state.url, state.page);
      await client.send('Profiler.start');
      await pause(seconds * 1000);
      report(state, (await client.send('Profiler.stop')).profile);
    }
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(work, {recursive: true, force: true});
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
