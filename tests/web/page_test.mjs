// The page as hosts and users meet it, in Debian's chromium and, where the case is about the
// browser, firefox-esr: records in the browser's storage that are damaged, files that fail to
// load, a strict Content-Security-Policy, a new build on a plain static server, two tabs on one
// store, and what a visit transfers.
//
// Usage: node page_test.mjs (environment as browser_test.mjs: FONTPICK_WEB_DIR, FONTPICK_NATIVE).
// Exit status 0 passed, 1 failed, 77 skipped (no browser can start here).
import {execFileSync, spawn} from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

import {launchChromium, launchFirefox, serveDirectory} from './browser_support.mjs';
import {headlessRun, kHeight, kOpen, kWidth, regionRgba, sleep} from './screen_compare.mjs';
import {sizeTable, writtenTable} from './size_table.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, '..', '..');
const webDir = path.resolve(repo, process.env.FONTPICK_WEB_DIR || 'build-web');
const siteDir = path.join(webDir, 'site');
const nativeBinary = path.resolve(repo, process.env.FONTPICK_NATIVE || 'build/fontpick');
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'fontpick-page-'));
const kPolicy = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'";

let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures += 1;
}

// The page started (its canvas shown) or said why not: 'started', the problem's text, or
// 'nothing' when neither came.
async function outcome(page, timeout = 15000) {
  try {
    await page.waitForFunction(() => {
      const failed = document.getElementById('load-failed');
      return (failed && !failed.hidden) ||
             (!document.getElementById('canvas').hidden &&
              document.getElementById('loading').hidden);
    }, {timeout, polling: 50});
  } catch {
    return 'nothing';
  }
  return page.evaluate(() => document.getElementById('load-failed').hidden ?
                           'started' : document.getElementById('load-problem').textContent);
}

// The canvas's pixels, compared in node (no evaluation of code in the page, which a strict
// policy refuses): polls until they equal the frame.
async function canvasEquals(page, frame) {
  const want = Buffer.from(regionRgba(frame, {x: 0, y: 0, w: kWidth, h: kHeight}));
  let wrong = -1;
  for (let i = 0; i < 100; ++i) {
    const b64 = await page.evaluate(() => {
      const data = document.getElementById('canvas').getContext('2d')
          .getImageData(0, 0, 640, 480).data;
      let text = '';
      for (let j = 0; j < data.length; j += 8192) {
        text += String.fromCharCode.apply(null, data.subarray(j, j + 8192));
      }
      return btoa(text);
    });
    const got = Buffer.from(b64, 'base64');
    wrong = 0;
    for (let j = 0; j < got.length; ++j) wrong += got[j] !== want[j] ? 1 : 0;
    if (wrong === 0) return {ok: true};
    await sleep(50);
  }
  return {ok: false, detail: `${wrong} bytes differ`};
}

function addedList(page) {
  return page.$$eval('#added li', (items) => items.map((li) => li.firstChild.textContent));
}

function lines(page, id) {
  return page.$$eval(`#${id} li`, (items) => items.map((li) => li.textContent));
}

function storedNames(page) {
  return page.evaluate(() => new Promise((resolve) => {
    const request = indexedDB.open('fontpick', 1);
    request.onsuccess = () => {
      const keys = request.result.transaction('added').objectStore('added').getAllKeys();
      keys.onsuccess = () => {
        request.result.close();
        resolve(keys.result.map(String).sort());
      };
    };
  }));
}

function dropFiles(page, files) {
  return page.evaluate((list) => {
    const transfer = new DataTransfer();
    for (const [name, content] of list) {
      transfer.items.add(new File([typeof content === 'number' ? new Uint8Array(content)
                                                               : new Uint8Array(content)], name));
    }
    document.body.dispatchEvent(new DragEvent('drop', {dataTransfer: transfer, bubbles: true}));
  }, files);
}

async function until(test, timeout = 10000) {
  for (const end = Date.now() + timeout; Date.now() < end;) {
    if (await test()) return true;
    await sleep(50);
  }
  return false;
}

// Damaged records in the store: one that cannot be a file (a negative or huge length, no
// bytes, text for bytes, over 1 MiB, a refused name) is left out and named with why; the good
// ones load; the page starts every time; "Remove all" takes them all out.
async function damagedStoreCases(browser, server, name) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  await page.goto(`${server.url}/fontpick.html`, {waitUntil: 'load'});
  check(await outcome(page) === 'started', `${name}: the page starts on an empty store`);
  await page.evaluate(() => new Promise((resolve, reject) => {
    const request = indexedDB.open('fontpick', 1);
    request.onsuccess = () => {
      const db = request.result;
      const transaction = db.transaction('added', 'readwrite');
      const s = transaction.objectStore('added');
      s.put({name: 'good.fnt', bytes: new Uint8Array([1, 2, 3, 4, 5]), place: 1});
      s.put({name: 'negative.fnt', bytes: -1, place: 2});
      s.put({name: 'huge.fnt', bytes: 1e12, place: 3});
      s.put({name: 'no-bytes.fnt', place: 4});
      s.put({name: 'text.fnt', bytes: '12345', place: 5});
      s.put({name: 'two-mib.fnt', bytes: new Uint8Array(2 * 1024 * 1024), place: 6});
      s.put({name: 'glyphs8.bmp', bytes: new Uint8Array(3), place: 7});
      s.put({name: 'sub/dir.fnt', bytes: new Uint8Array(3), place: 8});
      s.put({name: 7, bytes: new Uint8Array(3), place: 9});
      s.put({name: 'no-place.fnt', bytes: new Uint8Array(2).buffer});
      transaction.oncomplete = () => { db.close(); resolve(); };
      transaction.onerror = () => reject(transaction.error);
    };
  }));
  await page.reload({waitUntil: 'load'});
  check(await outcome(page) === 'started', `${name}: with damaged records stored the page starts`);
  // The program starts before the store is read: the page lists the records once it is.
  const goodOnes = JSON.stringify(['good.fnt (5 bytes)', 'no-place.fnt (2 bytes)']);
  await until(async () => JSON.stringify(await addedList(page)) === goodOnes);
  const listed = await addedList(page);
  check(JSON.stringify(listed) === goodOnes,
        `${name}: the good records are listed, in their order (${JSON.stringify(listed)})`);
  const want = [['negative.fnt', 'not bytes'], ['huge.fnt', 'not bytes'],
                ['no-bytes.fnt', 'not bytes'], ['text.fnt', 'not bytes'],
                ['two-mib.fnt', 'larger than 1 MiB'], ['glyphs8.bmp', 'demo directory'],
                ['sub/dir.fnt', '"/"'], ['7', 'not text']];
  const allNamed = (damaged) => damaged.length === want.length &&
      want.every(([n, why]) => damaged.some((line) => line.startsWith(`${n}: `) &&
                                                     line.includes(why)));
  await until(async () => allNamed(await lines(page, 'damaged')));
  const damaged = await lines(page, 'damaged');
  check(allNamed(damaged),
        `${name}: each damaged record is named with why (${JSON.stringify(damaged)})`);
  check(errors.length === 0, `${name}: no page error${errors.length ? `: ${errors}` : ''}`);
  await page.click('#remove-all');
  check(await until(async () => (await storedNames(page)).length === 0 &&
                                (await lines(page, 'damaged')).length === 0),
        `${name}: "Remove all added files" empties the store, damaged records too`);
  await context.close();
}

// A copy of the site with one file changed: deleted, or cut to half its length.
function brokenSite(tag, pattern, how) {
  const dir = path.join(work, `broken-${tag}`);
  fs.cpSync(siteDir, dir, {recursive: true});
  const file = fs.readdirSync(dir).find((n) => pattern.test(n));
  const full = path.join(dir, file);
  const bytes = fs.readFileSync(full);
  if (how === 'missing') fs.rmSync(full);
  if (how === 'short') fs.writeFileSync(full, bytes.subarray(0, bytes.length >> 1));
  return {dir, file, restore: () => fs.writeFileSync(full, bytes)};
}

// Each file that fails to arrive is named with what went wrong, and "Try again" loads the page
// once it is there; so with the network gone after the HTML.
async function failedLoadCases(browser, name) {
  const cases = [['program', /^fontpick\.[0-9a-f]+\.js$/, 'missing', /did not load/],
                 ['wasm', /^fontpick\.[0-9a-f]+\.wasm$/, 'missing', /answered 404/],
                 ['wasm', /^fontpick\.[0-9a-f]+\.wasm$/, 'short', /damaged or cut short/],
                 ['data', /^fontpick\.[0-9a-f]+\.data$/, 'missing', /answered 404/],
                 ['data', /^fontpick\.[0-9a-f]+\.data$/, 'short', /cut short/]];
  for (const [tag, pattern, how, why] of cases) {
    const site = brokenSite(`${tag}-${how}`, pattern, how);
    const server = await serveDirectory(site.dir);
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.goto(`${server.url}/fontpick.html`, {waitUntil: 'load'});
    const said = await outcome(page);
    check(said.includes(site.file) && why.test(said),
          `${name}: ${site.file} ${how}: the page says so (${JSON.stringify(said)})`);
    site.restore();
    await page.click('#retry');
    check(await outcome(page) === 'started', `${name}: ${site.file} ${how}: "Try again" starts it`);
    await context.close();
    server.close();
  }
  // The network gone after the HTML and the page's script: every other request fails. With
  // the script gone too, the page's first line says what to do.
  for (const kept of [/fontpick\.html$|fontpick-page\./, /fontpick\.html$/]) {
    const server = await serveDirectory(siteDir);
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setRequestInterception(true);
    let cut = true;
    page.on('request', (request) => {
      if (cut && !kept.test(request.url())) request.abort('internetdisconnected');
      else request.continue();
    });
    await page.goto(`${server.url}/fontpick.html`, {waitUntil: 'domcontentloaded'});
    if (String(kept).includes('page')) {
      const said = await outcome(page);
      check(/did not load/.test(said), `${name}: the network gone after the HTML: the page says what did not load (${
          JSON.stringify(said)})`);
      cut = false;
      await page.click('#retry');
      // The style sheet failed too: the page works without it.
      check(await outcome(page) === 'started', `${name}: the network back, "Try again" starts it`);
    } else {
      await sleep(1000);
      const line = await page.$eval('#loading', (p) => p.hidden ? '' : p.textContent);
      check(/did not all arrive: reload/.test(line),
            `${name}: the page's own script gone too: its first line says to reload (${
                JSON.stringify(line)})`);
      cut = false;
      await page.reload({waitUntil: 'load'});
      check(await outcome(page) === 'started', `${name}: the network back, a reload starts it`);
    }
    await context.close();
    server.close();
  }
}

// A host that sets the strict policy: the page runs, looks as it should (its style applies,
// the canvas pixelated) and converts fonts, with no violation reported.
async function strictPolicyCases(browser, name, expectedMain) {
  const server = await serveDirectory(siteDir, {headers: {'Content-Security-Policy': kPolicy}});
  const context = browser.createBrowserContext ? await browser.createBrowserContext() : browser;
  const page = await context.newPage();
  const refused = [];
  page.on('console', (message) => {
    if (/content.security.policy|refused to/i.test(message.text())) refused.push(message.text());
  });
  await page.goto(`${server.url}/fontpick.html`, {waitUntil: 'load'});
  check(await outcome(page) === 'started', `${name}: under "${kPolicy}" the page starts`);
  const main = await canvasEquals(page, expectedMain);
  check(main.ok, `${name}: under the policy the main screen is the native program's${
      main.ok ? '' : ` (${main.detail})`}`);
  const style = await page.evaluate(() => [
    getComputedStyle(document.getElementById('canvas')).imageRendering,
    getComputedStyle(document.body).marginLeft]);
  check(JSON.stringify(style) === JSON.stringify(['pixelated', '16px']),
        `${name}: under the policy the page's style applies (${style})`);
  const psf = Array.from(fs.readFileSync('/usr/share/consolefonts/Uni2-VGA8.psf.gz'));
  const ttf = Array.from(fs.readFileSync('/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf'));
  await dropFiles(page, [['Uni2-VGA8.psf.gz', psf], ['DejaVuSansMono.ttf', ttf]]);
  const fonts = ['Uni2-VGA8.fnt (4645 bytes)', 'DejaVuSansMono.fnt (4645 bytes)'];
  check(await until(async () => JSON.stringify(await addedList(page)) === JSON.stringify(fonts),
                    30000),
        `${name}: under the policy fonts are converted (${JSON.stringify(await addedList(page))})`);
  check(refused.length === 0, `${name}: the policy refuses nothing${
      refused.length ? `: ${refused.join(' | ')}` : ''}`);
  if (context !== browser) await context.close();
  else await page.close();
  server.close();
}

// Two tabs share one store: what one adds or removes the other lists, and fonts/ holds at most
// 100 names between them.
async function twoTabCases(browser, server, name, fresh) {
  const context = fresh ? await browser.createBrowserContext() : browser;
  const one = await context.newPage();
  const two = await context.newPage();
  for (const page of [one, two]) {
    await page.goto(`${server.url}/fontpick.html`, {waitUntil: 'load'});
    await outcome(page);
  }
  const files = (prefix) => Array.from({length: 60}, (_, i) => [`${prefix}${i}.fnt`, 3]);
  // Each tab is brought to the front before it is used, as a user's click would.
  await one.bringToFront();
  await dropFiles(one, files('a'));
  await until(async () => (await addedList(one)).length === 60);
  await two.bringToFront();
  await dropFiles(two, files('b'));
  const agree = async () => {
    const names = await storedNames(one);
    const a = await addedList(one);
    const b = await addedList(two);
    return names.length === 94 && a.length === 94 && JSON.stringify(a) === JSON.stringify(b);
  };
  check(await until(agree), `${name}: two tabs adding 60 files each keep 94 beside the samples and list the same (${
      (await storedNames(one)).length} stored, ${(await addedList(one)).length} and ${
      (await addedList(two)).length} listed)`);
  const refusedTwo = await lines(two, 'refused');
  check(refusedTwo.length === 26 && refusedTwo.every((line) => line.includes('at most 100')),
        `${name}: the second tab refuses what does not fit (${refusedTwo.length} refused)`);
  await two.bringToFront();
  await two.click('button[aria-label="Remove a0.fnt"]');
  check(await until(async () => !(await addedList(one)).includes('a0.fnt (3 bytes)')),
        `${name}: a file removed in one tab leaves the other's list`);
  await one.bringToFront();
  await one.click('#remove-all');
  check(await until(async () => (await addedList(two)).length === 0 &&
                                (await storedNames(two)).length === 0),
        `${name}: "Remove all" in one tab removes every file, in both`);
  await one.close();
  await two.close();
  if (fresh) await context.close();
}

// The files of a site: name -> size.
function siteFiles(dir) {
  return Object.fromEntries(fs.readdirSync(dir).map((n) => [n, fs.statSync(path.join(dir, n)).size]));
}

// What a visit transfers from a server without cache headers, and from a plain static server
// (the file's time, 304 when unchanged): the first visit each file once, a repeat little.
async function weightCases(browser, name) {
  const files = siteFiles(siteDir);
  const own = Object.entries(files).filter(([n]) => !/fonts|index\.html|LICENSE|copyright/.test(n))
                  .reduce((sum, [, size]) => sum + size, 0);
  for (const caching of ['none', 'last-modified']) {
    const server = await serveDirectory(siteDir, {caching});
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.goto(`${server.url}/fontpick.html`, {waitUntil: 'load'});
    await outcome(page);
    await page.evaluate(() => navigator.serviceWorker.ready);
    await sleep(500);
    const first = server.sent.bytes;
    const firstRequests = server.sent.requests.length;
    const again = await context.newPage();
    await again.goto(`${server.url}/fontpick.html`, {waitUntil: 'load'});
    await outcome(again);
    await sleep(500);
    const repeat = server.sent.bytes - first;
    console.log(`     ${name}, ${caching === 'none' ? 'no cache headers' : 'Last-Modified'}: ` +
                `first visit ${first} bytes in ${firstRequests} requests (the page's files: ${
                    own}), repeat ${repeat} bytes in ${server.sent.requests.length -
                                                       firstRequests}`);
    check(first <= own, `${name} (${caching}): a first visit transfers no more than the page's own files (${
        first} of ${own} bytes)`);
    check(repeat <= 10240, `${name} (${caching}): a repeat visit transfers at most 10 KB (${repeat})`);
    await context.close();
    server.close();
  }
}

// A free port on 127.0.0.1.
function freePort() {
  return new Promise((resolve) => {
    const probe = net.createServer();
    probe.listen(0, '127.0.0.1', () => {
      const {port} = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

// A build B beside the built A: its program and page script changed, named anew.
function siteB() {
  const input = fs.mkdtempSync(path.join(work, 'b-in-'));
  for (const n of ['fontpick.js', 'fontpick.wasm', 'fontpick.data', 'fontpick-fonts.js',
                   'fontpick-fonts.wasm', 'fontpick-icon.png', 'fontpick.css', 'fontpick-page.js',
                   'fontpick.html', 'fontpick.webmanifest']) {
    fs.copyFileSync(path.join(webDir, n), path.join(input, n));
  }
  fs.appendFileSync(path.join(input, 'fontpick.js'), '\n// build B\n');
  fs.appendFileSync(path.join(input, 'fontpick-page.js'), '\n// build B\n');
  const out = path.join(input, 'site');
  execFileSync('cmake', [`-DIN=${input}`, `-DOUT=${out}`,
                         `-DSW=${path.join(repo, 'platform/backends/web/service_worker.js')}`,
                         '-DVERSION=test', '-P',
                         path.join(repo, 'platform/backends/web/hashed_site.cmake')]);
  return out;
}

// A new build on python's static server (Last-Modified from the files' times): with A's files
// ten days old and B's new, a reload, a new navigation and a new tab each run all of B.
async function updateCases(browser, name, fresh) {
  const a = path.join(fs.mkdtempSync(path.join(work, 'a-')), 'site');
  fs.cpSync(siteDir, a, {recursive: true});
  const old = new Date(Date.now() - 10 * 24 * 3600 * 1000);
  for (const n of fs.readdirSync(a)) fs.utimesSync(path.join(a, n), old, old);
  const b = siteB();
  const bNames = new Set(fs.readdirSync(b));
  const aOnly = fs.readdirSync(a).filter((n) => !bNames.has(n));
  const root = fs.mkdtempSync(path.join(work, 'served-'));
  const live = path.join(root, 'fontpick');
  const point = (target) => {
    fs.rmSync(`${live}.next`, {force: true});
    fs.symlinkSync(target, `${live}.next`);
    fs.renameSync(`${live}.next`, live);
  };
  const port = await freePort();
  const python = spawn('python3', ['-m', 'http.server', '--bind', '127.0.0.1', String(port)],
                       {cwd: root, stdio: 'ignore'});
  const url = `http://127.0.0.1:${port}/fontpick/fontpick.html`;
  await until(async () => fetch(url).then((r) => r.ok, () => false));
  try {
    for (const how of ['reload', 'navigation', 'new tab']) {
      point(a);
      const context = fresh ? await browser.createBrowserContext() : browser;
      const page = await context.newPage();
      await page.goto(url, {waitUntil: 'load'});
      await outcome(page);
      await page.evaluate(() => navigator.serviceWorker.ready);
      await sleep(300);
      point(b);
      let shown = page;
      if (how === 'reload') await page.reload({waitUntil: 'load'});
      if (how === 'navigation') await page.goto(url, {waitUntil: 'load'});
      if (how === 'new tab') {
        shown = await context.newPage();
        await shown.goto(url, {waitUntil: 'load'});
      }
      const started = await outcome(shown);
      const loaded = await shown.evaluate(() => [
        ...Array.from(document.querySelectorAll('link[href], script[src]'),
                      (e) => e.getAttribute('href') || e.getAttribute('src')),
        ...performance.getEntriesByType('resource').map((r) => r.name)]
        .map((u) => u.slice(u.lastIndexOf('/') + 1)));
      const fromA = loaded.filter((n) => aOnly.includes(n));
      const scripts = loaded.filter((n) => /^fontpick-page\./.test(n));
      check(started === 'started' && fromA.length === 0 && scripts.length > 0 &&
                scripts.every((n) => bNames.has(n)),
            `${name}: after a new build, a ${how} runs all of it (${started}${
                fromA.length ? `; the old build's ${fromA.join(', ')}` : ''})`);
      if (fresh) await context.close();
      else {
        await page.close();
        if (shown !== page) await shown.close();
      }
    }
  } finally {
    python.kill();
  }
}

// The canvas's accessible description follows the screen, from the program's own state, and
// what changes is said politely; axe finds no violation of WCAG A and AA, nor of its landmark
// rules.
async function accessibilityCases(browser, server) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({width: 900, height: 760, deviceScaleFactor: 1});
  await page.goto(`${server.url}/fontpick.html`, {waitUntil: 'load'});
  await outcome(page);
  const session = await page.createCDPSession();
  const described = async () => {
    const tree = await session.send('Accessibility.getFullAXTree');
    const canvas = tree.nodes.find((n) => n.role && n.role.value === 'Canvas');
    return canvas && canvas.description ? canvas.description.value : '';
  };
  const news = () => page.$eval('#screen-news', (e) => e.textContent);
  const becomes = async (test) => until(async () => test(await described()), 5000);
  check(await becomes((d) => d.startsWith('fontpick: the main screen, with the buttons "Открыть"')),
        `the canvas describes the main screen (${JSON.stringify(await described())})`);
  const box = await page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return [r.left, r.top];
  });
  await page.mouse.click(box[0] + 30, box[1] + 10, {delay: 50});
  const samples = fs.readdirSync(path.join(webDir, 'demo', 'fonts'));
  check(await becomes((d) => d.startsWith('The dialog "Открыть"') &&
                             d.includes(`Listed, ${samples.length} names: `) &&
                             samples.every((n) => d.includes(n)) && d.includes('Lit: none.') &&
                             d.includes('The field: empty.')),
        `the canvas describes the dialog and its names (${JSON.stringify(await described())})`);
  await page.mouse.move(box[0] + 100, box[1] + 98);
  const listed = (await described()).match(/names: ([^.]+(?:\.[a-z]+)?)[,.]/);
  const first = listed ? listed[1] : '?';
  check(await becomes((d) => d.includes(`Lit: ${first}.`)) &&
            await until(async () => (await news()) === `Lit: ${first}.`),
        `the row under the pointer is named as lit, and said (${JSON.stringify(await news())})`);
  await page.keyboard.type('glyphs-fe.fnt', {delay: 30});
  check(await becomes((d) => d.includes('The field: "glyphs-fe.fnt".') &&
                             d.endsWith('Preview: glyphs-fe.fnt.')) &&
            await until(async () => (await news()).includes('The field: "glyphs-fe.fnt".')),
        `the field's text and the previewed file are described (${JSON.stringify(await news())})`);
  await page.keyboard.press('Escape');
  check(await becomes((d) => d.startsWith('fontpick: the main screen')),
        'Esc: the description is the main screen\'s again');
  await page.addScriptTag({path: path.join(here, 'node_modules', 'axe-core', 'axe.min.js')});
  const found = await page.evaluate(async () => {
    const result = await window.axe.run(document, {
      runOnly: {type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'best-practice']},
    });
    return result.violations.map((v) => `${v.id} (${v.nodes.length})`);
  });
  check(found.length === 0, `axe finds no violation, landmark-one-main and region among its rules${
      found.length ? ` (${found.join(', ')})` : ''}`);
  await context.close();
}

// Holds back the page's store (run before the page's scripts): indexedDB.open's success reaches
// the page only once the test calls window.releaseStore().
function holdStore() {
  const open = IDBFactory.prototype.open;
  let release;
  const held = new Promise((resolve) => { release = resolve; });
  window.releaseStore = release;
  IDBFactory.prototype.open = function (...args) {
    const real = open.apply(this, args);
    const given = {};
    Object.defineProperty(given, 'result', {get: () => real.result});
    const pass = (type) => (event) => given[type] && given[type](event);
    real.onupgradeneeded = pass('onupgradeneeded');
    real.onerror = pass('onerror');
    real.onblocked = pass('onblocked');
    real.onsuccess = (event) => held.then(() => pass('onsuccess')(event));
    return given;
  };
}

// The first frame does not wait for the stored files: with the store's read held back the
// main screen is the native program's; a dialog opened at once lists nothing until the read
// is let go, then every stored file; a file added meanwhile is taken after them.
async function heldStoreCases(browser, server, name, expectedMain) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({width: 900, height: 760, deviceScaleFactor: 1});
  await page.goto(`${server.url}/fontpick.html`, {waitUntil: 'load'});
  await outcome(page);
  await dropFiles(page, [['kept.fnt', [1, 2, 3]]]);
  await until(async () => (await addedList(page)).length === 1);
  await page.evaluateOnNewDocument(holdStore);
  await page.reload({waitUntil: 'load'});
  const started = await outcome(page);
  const main = await canvasEquals(page, expectedMain);
  check(started === 'started' && main.ok,
        `${name}: with the store's read held back the page starts, its main screen the native program's${
            main.ok ? '' : ` (${started}; ${main.detail})`}`);
  const box = await page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return [r.left, r.top];
  });
  await page.mouse.click(box[0] + kOpen[0], box[1] + kOpen[1], {delay: 50});
  await dropFiles(page, [['later.fnt', [4, 5]]]);
  await sleep(500);
  const words = () => page.$eval('#screen-words', (e) => e.textContent);
  const before = await words();
  const listedBefore = await addedList(page);
  await page.evaluate(() => window.releaseStore());
  const samples = fs.readdirSync(path.join(webDir, 'demo', 'fonts')).length;
  // The file dropped meanwhile may be placed before the listing ends its wait, or after it.
  const listedAll = await until(async () => {
    const d = await words();
    const listed = /Listed, (\d+) names: /.exec(d);
    const count = listed ? Number(listed[1]) : 0;
    return (count === samples + 1 || (count === samples + 2 && d.includes('later.fnt'))) &&
           d.includes('kept.fnt');
  });
  check(!before.includes('Listed') && listedBefore.length === 0 && listedAll,
        `${name}: a dialog opened before the store is read lists its files once it is (${
            JSON.stringify(await words())})`);
  const want = ['kept.fnt (3 bytes)', 'later.fnt (2 bytes)'];
  check(await until(async () => JSON.stringify(await addedList(page)) === JSON.stringify(want)) &&
            JSON.stringify(await storedNames(page)) === JSON.stringify(['kept.fnt', 'later.fnt']),
        `${name}: a file added while the store is held back goes after the stored ones (${
            JSON.stringify(await addedList(page))})`);
  await context.close();
}

// A Cyrillic letter between two Latin ones, typed on the canvas (a key whose key is "ф") and
// into the typing box (as an on-screen keyboard's text): with keys=cp1251 in the page's
// address it arrives as its code-page-1251 byte, as in the native program under --keys
// cp1251; without it, or with keys=cp437, it is not typed, as natively by default. A value the
// program refuses is refused as natively, in the program's own words, on the page.
async function keysCases(browser, server, name, typed) {
  const cases = [['', typed.cp437], ['?keys=cp437', typed.cp437], ['?keys=cp1251', typed.cp1251]];
  for (const [query, frame] of cases) {
    for (const where of ['canvas', 'typing box']) {
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      await page.setViewport({width: 900, height: 760, deviceScaleFactor: 1});
      await page.goto(`${server.url}/fontpick.html${query}`, {waitUntil: 'load'});
      const started = await outcome(page);
      const box = await page.evaluate(() => {
        const r = document.getElementById('canvas').getBoundingClientRect();
        return [r.left, r.top];
      });
      await page.mouse.click(box[0] + kOpen[0], box[1] + kOpen[1], {delay: 50});
      await sleep(100);
      if (where === 'canvas') {
        await page.keyboard.type('a');
        await sleep(30);
        await pressLetter(page, name, '\u0444', 'KeyA');
        await sleep(30);
        await page.keyboard.type('b');
      } else {
        await page.focus('#typing');
        await page.keyboard.type('a\u0444b', {delay: 30});
      }
      const shown = await canvasEquals(page, frame);
      check(started === 'started' && shown.ok,
            `${name}: "a\u0444b" typed ${where === 'canvas' ? 'on the canvas' : 'into the typing box'}${
                query ? ` with ${query}` : ''}: the screen is the native program's${
                frame === typed.cp1251 ? ' under --keys cp1251' : ''}${
                shown.ok ? '' : ` (${started}; ${shown.detail})`}`);
      await context.close();
    }
  }
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.goto(`${server.url}/fontpick.html?keys=koi8`, {waitUntil: 'load'});
  const said = await outcome(page);
  const retry = await page.$eval('#retry', (button) => button.hidden);
  check(said.includes("fontpick: --keys takes cp437 or cp1251, not 'koi8'") &&
            said.includes('?keys=koi8') && retry,
        `${name}: ?keys=koi8 is refused in the program's words, with no retry (${said})`);
  await context.close();
}

// One key press whose key is letter: through CDP in chromium (puppeteer's keyboard knows only a
// US layout's keys), as WebDriver BiDi's key action in firefox.
async function pressLetter(page, name, letter, code) {
  if (name !== 'chromium') return page.keyboard.press(letter);
  const session = await page.createCDPSession();
  const key = {key: letter, code, windowsVirtualKeyCode: 65, nativeVirtualKeyCode: 65};
  await session.send('Input.dispatchKeyEvent', {type: 'keyDown', text: letter,
                                                unmodifiedText: letter, ...key});
  await session.send('Input.dispatchKeyEvent', {type: 'keyUp', ...key});
  await session.detach();
}

// The native program's screens for keysCases: the dialog with "ab" in its field, and under
// --keys cp1251 with "aфb" (0xF4 in code page 1251).
function typedScreens() {
  const demo = path.join(webDir, 'demo');
  const steps = (actions) => [{name: 'typed', actions: [['click', ...kOpen], ...actions]}];
  return {
    cp437: headlessRun(steps([['type', 'ab']]), demo, 'keys-cp437', {work, nativeBinary}).typed,
    cp1251: headlessRun(steps([['type', 'a'], ['key', 'f4'], ['type', 'b']]), demo, 'keys-cp1251',
                        {work, nativeBinary, args: ['--keys', 'cp1251']}).typed,
  };
}

async function main() {
  if (!fs.existsSync(path.join(siteDir, 'fontpick.html'))) {
    throw new Error(`${siteDir}/fontpick.html is missing: build it with scripts/web --build-only`);
  }
  // The README's table of the page's files is the build's.
  const table = sizeTable(siteDir);
  check(writtenTable(path.join(repo, 'README.md')) === table,
        `the README's size table is the build's (made by node tests/web/size_table.mjs --write)${
            writtenTable(path.join(repo, 'README.md')) === table ? '' : `: it is\n${table}`}`);
  const expected = headlessRun([{name: 'main', actions: []}], path.join(webDir, 'demo'), 'main',
                               {work, nativeBinary});
  const typed = typedScreens();
  const server = await serveDirectory(siteDir);
  const chromium = await launchChromium(work);
  if (!chromium) {
    server.close();
    console.log('SKIP chromium cannot start here: the page test did not run');
    return 77;
  }
  try {
    await damagedStoreCases(chromium, server, 'chromium');
    await failedLoadCases(chromium, 'chromium');
    await strictPolicyCases(chromium, 'chromium', expected.main);
    await updateCases(chromium, 'chromium', true);
    await twoTabCases(chromium, server, 'chromium', true);
    await weightCases(chromium, 'chromium');
    await accessibilityCases(chromium, server);
    await keysCases(chromium, server, 'chromium', typed);
    await heldStoreCases(chromium, server, 'chromium', expected.main);
  } finally {
    await chromium.close();
  }
  const firefox = await launchFirefox(work);
  if (!firefox) {
    console.log('SKIP firefox-esr cannot start here: its cases did not run');
  } else {
    try {
      await damagedStoreCases(firefox, server, 'firefox-esr');
      await strictPolicyCases(firefox, 'firefox-esr', expected.main);
      await updateCases(firefox, 'firefox-esr', false);
      await twoTabCases(firefox, server, 'firefox-esr', false);
      await keysCases(firefox, server, 'firefox-esr', typed);
      await heldStoreCases(firefox, server, 'firefox-esr', expected.main);
    } finally {
      await firefox.close();
    }
  }
  server.close();
  return failures === 0 ? 0 : 1;
}

main().then((status) => {
  fs.rmSync(work, {recursive: true, force: true});
  if (status === 0) console.log('page test passed');
  process.exit(status);
}, (error) => {
  console.error(error);
  process.exit(1);
});
