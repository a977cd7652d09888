// The browser build's cost, measured in Debian's chromium (headless) against the native headless
// binary in the same run: the tab's CPU idle on the main screen and with the dialog open, the
// time of one program frame in WebAssembly and natively, and the browser's timer clamp.
//
// The page's frame is what the user pays for: the CPU of chromium's renderer processes (every
// thread, from /proc/PID/task/*/schedstat) above that of a floor page whose program only sleeps
// 1 ms per frame, divided by the page's frames, over the native headless frame of the state.
//
// A program frame in the page is one timer callback: Asyncify resumes the program from the
// timeout that ends sleep_ms, the program runs its frame, and the next sleep_ms unwinds it again.
// The page's timers are wrapped (before the page loads) to time those callbacks; nothing in the
// page or the program is changed for this.
//
// That frame runs after the browser's 4 ms timer, with its data cooled, while the native
// headless frames run back to back: the two differ in more than their code. A narrower figure,
// the compiled code alone, comes from the same frames built both ways (bench/web/frame_loop.cpp:
// the page bench/frame_loop.html against the native fontpick_frame_loop), back to back and
// paced, each frame followed by 4 ms of sleep; it leaves out the browser's timer, Asyncify's
// unwind and rewind, the canvas and most presentation steps, so it marks no goal.
//
// The machine may be shared: the floor, the states and the native runs are measured in
// interleaved rounds, and each figure is the median over the rounds with its range; the load is
// printed before and after each round. The page's sizes (raw and gzip -9) come first.
//
// Usage: node bench/web/browser_bench.mjs (after scripts/web --build-only and a native build
// with the benchmarks); BENCH_SECONDS (default 5) is the length of each interval, BENCH_ROUNDS
// (default 3) the number of rounds; FONTPICK_NATIVE and FONTPICK_NATIVE_LOOP name the native
// program and frame loop; FONTPICK_WEB_BEFORE, another build directory of the page measured in
// the same rounds (an earlier tree's); BENCH_FRAME_LOOP=0 leaves the frame loop out. The native
// window (SDL) runs on a private Xvfb where Xvfb and xdotool are installed. Run by scripts/web
// --bench.
import {execFileSync, spawn} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import zlib from 'node:zlib';

import {launchChromium, serveDirectory} from '../../tests/web/browser_support.mjs';
import {reach} from './reach_state.mjs';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
const webDir = path.resolve(repo, process.env.FONTPICK_WEB_DIR || 'build-web');
const nativeBinary = path.resolve(repo, process.env.FONTPICK_NATIVE || 'build/fontpick');
const nativeLoop = path.resolve(repo, process.env.FONTPICK_NATIVE_LOOP ||
                                      'build/fontpick_frame_loop');
const seconds = Number(process.env.BENCH_SECONDS || 5);
const rounds = Math.max(1, Number(process.env.BENCH_ROUNDS || 3));
// Another build of the page measured in the same rounds (the tree before a change), and whether
// the narrower frame loop runs (BENCH_FRAME_LOOP=0 leaves it out).
const beforeDir = process.env.FONTPICK_WEB_BEFORE ? path.resolve(process.env.FONTPICK_WEB_BEFORE) : '';
const frameLoop = process.env.BENCH_FRAME_LOOP !== '0';
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'fontpick-bench-'));

// Each state: how to reach it from the main screen, as headless script lines and page input.
const kStates = [
  {name: 'main screen, idle', script: [], page: []},
  {name: 'dialog, previewing glyphs-fe.fnt',
   script: ['mouse 30 10', 'mouse 30 10 1', 'mouse 30 10', 'type glyphs-fe.fnt', 'mouse 300 440'],
   page: [['click', 30, 10], ['type', 'glyphs-fe.fnt'], ['move', 300, 440]]},
  {name: 'dialog, previewing glyphs8.bmp',
   script: ['mouse 30 10', 'mouse 30 10 1', 'mouse 30 10', 'type glyphs8.bmp', 'mouse 300 440'],
   page: [['click', 30, 10], ['type', 'glyphs8.bmp'], ['move', 300, 440]]},
];

// The frame loop's states (bench/web/frame_loop.cpp), and its two ways of running them.
const kLoopStates = [
  {arg: 'none', name: 'an empty frame (the timing\'s own cost)'},
  {arg: 'main', name: 'main screen, idle'},
  {arg: 'block', name: 'dialog, previewing glyphs-fe.fnt'},
  {arg: 'bmp', name: 'dialog, previewing glyphs8.bmp'},
];
const kLoopWays = [
  {name: 'back to back', frames: 20000, paceMs: 0},
  {name: 'paced, 4 ms of sleep after each', frames: 1000, paceMs: 4},
];

// The loop prints its µs per frame and a digest of the screen it ended on.
function loopFigure(line, build, state) {
  const [us, digest] = line.trim().split(' ');
  if (!(Number(us) >= 0) || !digest) throw new Error(`${build} frame_loop ${state.arg}: "${line}"`);
  return {us: Number(us), digest};
}

function loopNative(state, way) {
  const out = execFileSync(nativeLoop, [state.arg, String(way.frames), String(way.paceMs)],
                           {encoding: 'utf8'});
  return loopFigure(out, 'native', state);
}

// The page's loop prints its figure when its main has ended, which in the paced way is after
// the last of its sleeps.
async function loopPage(page, lines, state, way) {
  const before = lines.length;
  await page.evaluate((args) => { Module.callMain(args); },
                      [state.arg, String(way.frames), String(way.paceMs)]);
  const deadline = Date.now() + 120000;
  while (lines.length === before) {
    if (Date.now() > deadline) throw new Error(`frame_loop ${state.arg} printed nothing`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  return loopFigure(lines[before], 'wasm', state);
}

// Both builds ran the same frames only if they ended on the same picture, and each state drew
// its own (a preview that failed to load would leave the two dialogs alike).
function checkLoopPictures(figures) {
  const seen = new Map();
  for (const [i, state] of kLoopStates.entries()) {
    const {native, wasm} = figures[i];
    if (native.digest !== wasm.digest) {
      throw new Error(`frame_loop ${state.arg}: the native screen (${native.digest}) and the ` +
                      `page's (${wasm.digest}) differ`);
    }
    if (seen.has(native.digest)) {
      const other = seen.get(native.digest);
      throw new Error(`frame_loop: ${state.arg} ends on the same screen as ${other}`);
    }
    seen.set(native.digest, state.arg);
  }
}

// Wall time of the native headless program spending frames virtual ms in the state.
function nativeRun(state, frames, literal) {
  const lines = state.script.map((line, i) => `at ${100 + 30 * i} ${line}`);
  const settled = 100 + 30 * state.script.length + 200;
  lines.push(`at ${settled + frames} key 1b`, `at ${settled + frames + 50} key 1b`);
  const script = path.join(work, 'bench.script');
  fs.writeFileSync(script, lines.join('\n') + '\n');
  const start = process.hrtime.bigint();
  execFileSync(nativeBinary, [], {cwd: path.join(webDir, 'demo'), stdio: 'ignore',
                                  env: {...process.env, FONTPICK_VIDEO: 'headless',
                                        FONTPICK_SCRIPT: script,
                                        ...(literal ? {FONTPICK_LITERAL_SLEEP: '1'} : {})}});
  return Number(process.hrtime.bigint() - start) / 1e3;  // µs
}

// µs per frame of the native program in the state: the difference of a long and a short run
// takes start-up and the way there out. Median of three pairs.
function nativeFrame(state, literal) {
  const short = 5000;
  const long = 25000;
  const perFrame = [];
  for (let i = 0; i < 3; ++i) {
    perFrame.push((nativeRun(state, long, literal) - nativeRun(state, short, literal)) /
                  (long - short));
  }
  return median(perFrame);
}

// CPU time, ns, of every thread of a process, from the scheduler's own count.
function processNs(pid) {
  let total = 0;
  for (const task of fs.readdirSync(`/proc/${pid}/task`)) {
    try {
      total += Number(fs.readFileSync(`/proc/${pid}/task/${task}/schedstat`, 'utf8').split(' ')[0]);
    } catch {
      // the thread ended meanwhile
    }
  }
  return total;
}

function hasCommand(command) {
  try {
    execFileSync('sh', ['-c', `command -v ${command}`], {stdio: 'ignore'});
    return true;
  } catch {
    return false;
  }
}

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// A private X server for the native window; resolves to {display, stop}, or null without Xvfb
// and xdotool.
function startXvfb() {
  if (!hasCommand('Xvfb') || !hasCommand('xdotool')) return Promise.resolve(null);
  return new Promise((resolve, reject) => {
    const server = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1024x768x24', '-nolisten',
                                  'tcp'], {stdio: ['ignore', 'ignore', 'ignore', 'pipe']});
    let text = '';
    server.stdio[3].on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) resolve({display: `:${text.trim()}`, stop: () => server.kill()});
    });
    server.on('error', reject);
  });
}

// The native program's window (SDL on X11) in the state, reached with xdotool as the page is
// with puppeteer: its CPU over seconds, every thread, % of a core.
async function nativeWindowCpu(x, state) {
  const env = {...process.env, DISPLAY: x.display, SDL_VIDEODRIVER: 'x11'};
  delete env.FONTPICK_VIDEO;
  const xdo = (...args) => execFileSync('xdotool', args, {env, encoding: 'utf8'});
  xdo('mousemove', '1023', '767');
  const program = spawn(nativeBinary, [], {cwd: path.join(webDir, 'demo'), env, stdio: 'ignore'});
  try {
    const window = execFileSync('timeout', ['10', 'xdotool', 'search', '--sync', '--name',
                                            '^fontpick$'], {env, encoding: 'utf8'})
        .trim().split('\n')[0];
    await pause(500);
    for (const [kind, ...args] of state.page) {
      if (kind === 'click') {
        xdo('mousemove', '--window', window, String(args[0]), String(args[1]));
        await pause(50);
        xdo('click', '1');
      }
      if (kind === 'move') xdo('mousemove', '--window', window, String(args[0]), String(args[1]));
      if (kind === 'type') xdo('type', '--delay', '20', args[0]);
      await pause(100);
    }
    await pause(1500);  // the second after input that every frame runs, as the page's states
    const before = processNs(program.pid);
    const start = performance.now();
    await pause(seconds * 1000);
    const wall = (performance.now() - start) / 1000;
    return (processNs(program.pid) - before) / 1e7 / wall;
  } finally {
    program.kill();
    await new Promise((resolve) => program.exitCode !== null ? resolve() : program.on('exit', resolve));
  }
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

// Every timer callback of the page that was asked for at most 1 ms: its start and its length.
// Beside them, the program's frames however they resume (Asyncify's rewind, which a resting
// page starts from its events and from timers of any length) and the canvas's updates.
function wrapTimers() {
  const original = window.setTimeout;
  window.__frames = [];
  window.__resumes = 0;
  window.__puts = 0;
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    window.__puts += 1;
    return put.apply(this, args);
  };
  const counted = (instance) => {
    const exports = {...instance.exports};
    const rewind = exports.asyncify_start_rewind;
    if (!rewind) return instance;
    exports.asyncify_start_rewind = (...args) => {
      window.__resumes += 1;
      return rewind(...args);
    };
    return {exports};
  };
  for (const name of ['instantiate', 'instantiateStreaming']) {
    const instantiate = WebAssembly[name];
    if (!instantiate) continue;
    WebAssembly[name] = async function (...args) {
      const made = await instantiate.apply(this, args);
      return made instanceof WebAssembly.Instance ? counted(made) :
                                                    {module: made.module, instance: counted(made.instance)};
    };
  }
  window.setTimeout = function (callback, delay, ...rest) {
    if (typeof callback !== 'function' || !(delay <= 1)) return original(callback, delay, ...rest);
    return original(() => {
      const start = performance.now();
      try {
        callback(...rest);
      } finally {
        window.__frames.push(start, performance.now() - start);
      }
    }, delay);
  };
}

// CPU time, ns, of every renderer process under chromium (all their threads: the page's main
// thread, its compositor, its workers), from the scheduler's own count: pid to ns.
function rendererNs(rootPid) {
  const parents = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      parents.set(Number(entry), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch {
      // the process ended meanwhile
    }
  }
  const under = (pid) => {
    for (let p = pid; p > 1; p = parents.get(p)) if (p === rootPid) return true;
    return false;
  };
  const byPid = new Map();
  for (const pid of parents.keys()) {
    if (!under(pid)) continue;
    try {
      if (!fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes('--type=renderer')) continue;
      byPid.set(pid, processNs(pid));
    } catch {
      // the process ended meanwhile
    }
  }
  return byPid;
}

// The renderers' CPU between two counts: a renderer that ended meanwhile (the page before's,
// after a navigation) is left out, one that began is counted from nothing.
function rendererSpent(before, after) {
  let total = 0;
  for (const [pid, ns] of after) total += ns - (before.get(pid) || 0);
  return total;
}

// utime + stime of chromium and all its processes, in clock ticks.
function chromiumTicks(rootPid) {
  const children = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const parent = Number(fields[1]);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push({pid: Number(entry), ticks: Number(fields[11]) + Number(fields[12])});
    } catch {
      // the process ended meanwhile
    }
  }
  let total = 0;
  const visit = (pid) => {
    for (const child of children.get(pid) || []) {
      total += child.ticks;
      visit(child.pid);
    }
  };
  visit(rootPid);
  const own = fs.readFileSync(`/proc/${rootPid}/stat`, 'utf8');
  const fields = own.slice(own.lastIndexOf(')') + 2).split(' ');
  return total + Number(fields[11]) + Number(fields[12]);
}

async function measurePage(page, client, pid) {
  const metric = async (name) =>
    (await client.send('Performance.getMetrics')).metrics.find((m) => m.name === name).value;
  await page.evaluate(() => { window.__frames = []; window.__resumes = 0; window.__puts = 0; });
  const ticksBefore = chromiumTicks(pid);
  const rendererBefore = rendererNs(pid);
  const taskBefore = await metric('TaskDuration');
  const wallBefore = performance.now();
  await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
  const wall = (performance.now() - wallBefore) / 1000;
  const task = (await metric('TaskDuration')) - taskBefore;
  const ticks = chromiumTicks(pid) - ticksBefore;
  const renderer = rendererSpent(rendererBefore, rendererNs(pid));
  const {frames, resumes, puts} = await page.evaluate(() => ({frames: window.__frames,
                                                               resumes: window.__resumes,
                                                               puts: window.__puts}));
  const lengths = [];
  const gaps = [];
  for (let i = 0; i < frames.length; i += 2) {
    lengths.push(frames[i + 1] * 1000);
    if (i >= 2) gaps.push(frames[i] - frames[i - 2]);
  }
  const hz = Number(execFileSync('getconf', ['CLK_TCK'], {encoding: 'utf8'}));
  // A page whose program is not resumed through Asyncify's exports (none) counts its timers.
  const programFrames = resumes > 0 ? resumes : lengths.length;
  return {
    framesPerSecond: lengths.length / wall,
    programFramesPerSecond: programFrames / wall,
    putsPerSecond: puts / wall,
    rendererUsPerProgramFrame: renderer / 1e3 / Math.max(programFrames, 1),
    meanUs: lengths.reduce((a, b) => a + b, 0) / Math.max(lengths.length, 1),
    gapMs: median(gaps),
    rendererMainThread: (100 * task) / wall,
    renderer: renderer / 1e7 / wall,  // % of a core
    rendererUsPerFrame: renderer / 1e3 / Math.max(lengths.length, 1),
    allProcesses: (100 * ticks) / hz / wall,
  };
}

function load() {
  return os.loadavg().map((l) => l.toFixed(1)).join(' ');
}

// The files the page loads, as served and as gzip -9 would send them.
function printSizes() {
  console.log('== The page\'s files: bytes | gzip -9');
  for (const name of ['fontpick.wasm', 'fontpick.js', 'fontpick.data', 'fontpick.html',
                      'fontpick-sw.js', 'fontpick.webmanifest', 'fontpick-icon.png']) {
    const file = path.join(webDir, name);
    if (!fs.existsSync(file)) continue;
    const bytes = fs.readFileSync(file);
    const gz = zlib.gzipSync(bytes, {level: 9}).length;
    console.log(`${name} | ${bytes.length} | ${gz}`);
  }
}

function spread(values, digits) {
  values = values.filter((v) => Number.isFinite(v));
  if (values.length === 0) return 'n/a';
  const sorted = [...values].sort((a, b) => a - b);
  const m = median(values).toFixed(digits);
  return sorted.length > 1 ?
      `${m} (${sorted[0].toFixed(digits)}-${sorted[sorted.length - 1].toFixed(digits)})` : m;
}

async function main() {
  const cpu = fs.readFileSync('/proc/cpuinfo', 'utf8').match(/model name\s*:\s*(.*)/)[1];
  console.log(`== Machine: ${cpu}, ${os.cpus().length} CPUs, load ${load()}`);
  printSizes();

  const server = await serveDirectory(webDir, {isolated: true});
  const earlier = beforeDir ? await serveDirectory(beforeDir, {isolated: true}) : null;
  const x = await startXvfb();
  if (!x) console.log('== No Xvfb or xdotool here: the native window is left out');
  const browser = await launchChromium(work);
  if (!browser) throw new Error('chromium cannot start here');
  console.log(`== chromium ${await browser.version()}`);
  // Per round: the floor, then each state, each with its native frame.
  const floor = [];
  const results = kStates.map(() => []);
  const native = kStates.map(() => []);
  const nativeWindow = kStates.map(() => []);
  const before = kStates.map(() => []);
  const literal = kStates.map(() => []);
  // loops[way][state] = {native: [...], wasm: [...]}, a figure per round
  const loops = kLoopWays.map(() => kLoopStates.map(() => ({native: [], wasm: []})));
  try {
    const page = await browser.newPage();
    await page.setViewport({width: 900, height: 760, deviceScaleFactor: 1});
    await page.evaluateOnNewDocument(wrapTimers);
    const client = await page.createCDPSession();
    await client.send('Performance.enable');
    const pid = browser.process().pid;
    for (let round = 0; round < rounds; ++round) {
      const loadBefore = load();
      await reach(page, `${server.url}/bench/sleep_floor.html`, null, {isolated: true});
      floor.push(await measurePage(page, client, pid));
      for (const [i, state] of kStates.entries()) {
        native[i].push(nativeFrame(state, true));
        await reach(page, `${server.url}/fontpick.html`, state.page, {isolated: true});
        results[i].push(await measurePage(page, client, pid));
        await reach(page, `${server.url}/fontpick.html?literal-sleep`, state.page, {isolated: true});
        literal[i].push(await measurePage(page, client, pid));
        if (earlier) {
          await reach(page, `${earlier.url}/fontpick.html`, state.page, {isolated: true});
          before[i].push(await measurePage(page, client, pid));
        }
        if (x) nativeWindow[i].push(await nativeWindowCpu(x, state));
      }
      if (!frameLoop) {
        console.log(`   round ${round + 1}: load ${loadBefore} before, ${load()} after`);
        continue;
      }
      const lines = [];
      const collect = (message) => lines.push(message.text());
      page.on('console', collect);
      await page.goto(`${server.url}/bench/frame_loop.html`);
      await page.waitForFunction(() => typeof Module !== 'undefined' && Module.calledRun);
      for (const [w, way] of kLoopWays.entries()) {
        const figures = [];
        for (const [i, state] of kLoopStates.entries()) {
          const nativeFigure = loopNative(state, way);
          figures.push({native: nativeFigure, wasm: await loopPage(page, lines, state, way)});
          loops[w][i].native.push(figures[i].native.us);
          loops[w][i].wasm.push(figures[i].wasm.us);
        }
        checkLoopPictures(figures);
      }
      page.off('console', collect);
      console.log(`   round ${round + 1}: load ${loadBefore} before, ${load()} after`);
    }
  } finally {
    await browser.close();
    if (earlier) earlier.close();
    if (x) x.stop();
    server.close();
    fs.rmSync(work, {recursive: true, force: true});
  }

  // What the page costs a second: the renderer's CPU, with how many program frames ran and
  // how often the canvas was updated, beside the native window's CPU in the same state.
  const builds = [['this build', results], ['this build, literal loop', literal]]
                     .concat(beforeDir ? [['before', before]] : []);
  console.log(`== The page a second: the renderer processes' CPU (all threads), the program's ` +
              `frames (Asyncify's resumes) and the canvas's updates; the native program's window ` +
              `(SDL on a private Xvfb, all threads) in the same state (${seconds} s each, ${rounds} ` +
              `interleaved rounds: median (range))${beforeDir ? `; before: ${beforeDir}` : ''}`);
  console.log('state | build | renderer CPU, % of a core | program frames/s | canvas updates/s | ' +
              'renderer µs per program frame | native window CPU, % of a core');
  kStates.forEach((state, i) => {
    for (const [build, list] of builds) {
      const field = (key, digits) => spread(list[i].map((r) => r[key]), digits);
      const windowCpu = nativeWindow[i].length ? spread(nativeWindow[i], 2) : '';
      console.log(`${state.name} | ${build} | ${field('renderer', 2)} | ` +
                  `${field('programFramesPerSecond', 0)} | ${field('putsPerSecond', 1)} | ` +
                  `${field('rendererUsPerProgramFrame', 1)} | ${build === 'this build' ? windowCpu : ''}`);
    }
  });
  console.log(`floor: emscripten_sleep(1) alone | | ${spread(floor.map((r) => r.renderer), 2)} | ` +
              `${spread(floor.map((r) => r.programFramesPerSecond), 0)} | | ` +
              `${spread(floor.map((r) => r.rendererUsPerProgramFrame), 1)} | |`);

  // The page's frame as the user's browser runs it: all the renderer's CPU above the floor
  // page's, per frame of the program (the timer, Asyncify's unwind and rewind, the frame, the
  // presentation and the canvas), over the native headless frame of the same round, both in the
  // literal loop that runs every frame (FONTPICK_LITERAL_SLEEP=1, fontpick.html?literal-sleep):
  // the cost of a frame that runs. Where the frames rest, the page runs far fewer frames than
  // the floor, whose every frame's timer and unwind it no longer pays: that row's figure goes
  // below zero and says nothing; the page's cost is then the CPU a second, above.
  console.log(`== The page's frame: the renderer processes' CPU (all threads) above the floor ` +
              `page's, per program frame, over the native headless frame (${seconds} s each, ` +
              `${rounds} interleaved rounds: median (range))`);
  console.log('state | build | renderer CPU, % of a core | program frames/s | above the floor, ' +
              'µs per program frame | native headless frame (µs) | ratio (the goal: ≤ 3)');
  kStates.forEach((state, i) => {
    for (const [build, list] of builds) {
      const over = list[i].map((r, k) => (r.renderer - floor[k].renderer) * 1e4 /
                                         r.programFramesPerSecond);
      const ratio = over.map((o, k) => o / native[i][k]);
      console.log(`${state.name} | ${build} | ${spread(list[i].map((r) => r.renderer), 2)} | ` +
                  `${spread(list[i].map((r) => r.programFramesPerSecond), 0)} | ${spread(over, 1)} | ` +
                  `${spread(native[i], 2)} | ${spread(ratio, 2)}`);
    }
  });
  console.log(`floor: emscripten_sleep(1) alone | | ${spread(floor.map((r) => r.renderer), 2)} | ` +
              `${spread(floor.map((r) => r.programFramesPerSecond), 0)} | ` +
              `(${spread(floor.map((r) => r.rendererUsPerFrame), 1)} µs per frame) | |`);

  console.log(`== The page in chromium (headless, ${seconds} s each, ${rounds} interleaved rounds: ` +
              'median (range)) against the native headless program; the floor is a page whose ' +
              'program only sleeps');
  console.log('state | tab CPU: renderer main thread | all chromium processes | frames/s | ' +
              'median gap between frames (ms) | wasm frame, mean (µs) | minus the floor | ' +
              'native headless frame (µs) | ratio (wasm minus floor / native)');
  const row = (name, list, nativeList) => {
    const field = (key, digits) => spread(list.map((r) => r[key]), digits);
    let rest = '| |';
    if (nativeList) {
      const own = list.map((r, k) => r.meanUs - floor[k].meanUs);
      const ratio = own.map((o, k) => o / nativeList[k]);
      rest = `${spread(own, 1)} | ${spread(nativeList, 1)} | ${spread(ratio, 2)}`;
    }
    console.log(`${name} | ${field('rendererMainThread', 1)} % | ${field('allProcesses', 1)} % | ` +
                `${field('framesPerSecond', 0)} | ${field('gapMs', 2)} | ${field('meanUs', 1)} | ` +
                rest);
  };
  kStates.forEach((state, i) => row(state.name, results[i], native[i]));
  row('floor: emscripten_sleep(1) alone', floor, null);

  if (!frameLoop) return;
  console.log('== Narrower, compiled code only (no timer, no Asyncify, no canvas, a step every ' +
              '10th frame; marks no goal): the same frames from one source, natively and in the ' +
              'page (bench/frame_loop.html against fontpick_frame_loop), µs per frame: median ' +
              '(range) of the rounds; the ratio is of each build\'s frame minus its empty ' +
              'frame, round by round');
  console.log('way | state | native | wasm | ratio (wasm / native)');
  for (const [w, way] of kLoopWays.entries()) {
    const empty = loops[w][0];
    for (const [i, state] of kLoopStates.entries()) {
      const {native: n, wasm: m} = loops[w][i];
      const ratio = i === 0 ? '' :
          spread(m.map((v, k) => (v - empty.wasm[k]) / (n[k] - empty.native[k])), 2);
      console.log(`${way.name} | ${state.name} | ${spread(n, 2)} | ${spread(m, 2)} | ${ratio}`);
    }
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
