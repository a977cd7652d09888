// What the browser test and the browser benchmark share: a static server on 127.0.0.1 and
// Debian's chromium, started headless with a profile of its own.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

import puppeteer from 'puppeteer-core';

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
};

// Serves the files of dir (nothing above it) on a free port of 127.0.0.1. isolated: with the
// headers that make the page cross-origin isolated, where performance.now() counts in 5 µs
// steps instead of 100 µs (the benchmark's timing needs it; the page itself does not).
// wasmType: the type the .wasm files are served as (a host may not know it). caching:
// 'no-store' (the default: every load from the network), 'last-modified' (as a plain static
// server: the file's time, answered 304 when unchanged, no Cache-Control) or 'none' (no cache
// headers at all). headers: more headers for every answer. The server counts what it sends
// (sent.bytes of bodies, sent.requests as [path, status, bytes]). close() also ends the open
// connections, so that nothing answers afterwards.
export function serveDirectory(dir, {isolated = false, wasmType = 'application/wasm',
                                     caching = 'no-store', headers = {}} = {}) {
  const root = path.resolve(dir);
  const sent = {bytes: 0, requests: []};
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    let file = path.resolve(root, '.' + name);
    if (name.endsWith('/')) file = path.join(file, 'index.html');
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      sent.requests.push([name, 404, 0]);
      response.writeHead(404).end();
      return;
    }
    const stat = fs.statSync(file);
    const modified = new Date(Math.floor(stat.mtimeMs / 1000) * 1000);
    const since = Date.parse(request.headers['if-modified-since'] || '');
    if (caching === 'last-modified' && !Number.isNaN(since) && modified.getTime() <= since) {
      sent.requests.push([name, 304, 0]);
      response.writeHead(304, {'Last-Modified': modified.toUTCString()}).end();
      return;
    }
    response.writeHead(200, {
      'Content-Type': path.extname(file) === '.wasm' ? wasmType :
                      kTypes[path.extname(file)] || 'application/octet-stream',
      'Content-Length': stat.size,
      ...(caching === 'no-store' ? {'Cache-Control': 'no-store'} : {}),
      ...(caching === 'last-modified' ? {'Last-Modified': modified.toUTCString()} : {}),
      ...(isolated ? {'Cross-Origin-Opener-Policy': 'same-origin',
                      'Cross-Origin-Embedder-Policy': 'require-corp'} : {}),
      ...headers,
    });
    sent.bytes += stat.size;
    sent.requests.push([name, 200, stat.size]);
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({url: `http://127.0.0.1:${server.address().port}`, sent, close: () => {
        server.close();
        server.closeAllConnections();
      }});
    });
  });
}

export const kChromium = process.env.FONTPICK_CHROMIUM || '/usr/bin/chromium';

// The browser, or null when chromium cannot start at all here. headless false shows its
// window on env's DISPLAY; args are added to ours.
export async function launchChromium(workDir, {headless = true, args: more = [], env} = {}) {
  if (!fs.existsSync(kChromium)) return null;
  const args = ['--disable-gpu', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', '--no-default-browser-check',
                `--user-data-dir=${fs.mkdtempSync(path.join(workDir, 'profile-'))}`, ...more];
  // Chromium's sandbox refuses to run as root; as anybody else it stays on.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  try {
    return await puppeteer.launch({executablePath: kChromium, headless, args, timeout: 30000,
                                   // A window of its own size, not an emulated one.
                                   ...(headless ? {} : {defaultViewport: null}),
                                   ...(env ? {env} : {})});
  } catch (error) {
    console.log(`chromium did not start: ${String(error).split('\n')[0]}`);
    return null;
  }
}

export const kFirefox = process.env.FONTPICK_FIREFOX || '/usr/bin/firefox-esr';

// Debian's firefox-esr over WebDriver BiDi, or null when it cannot start here. prefs: its
// about:config settings (layout.css.devPixelsPerPx for a zoom, say).
export async function launchFirefox(workDir, {headless = true, prefs = {}, args = [], env} = {}) {
  if (!fs.existsSync(kFirefox)) return null;
  try {
    return await puppeteer.launch({
      browser: 'firefox', executablePath: kFirefox, headless, timeout: 60000,
      ...(headless ? {} : {defaultViewport: null}),
      ...(env ? {env} : {}),
      // The network is closed: no updates, telemetry or first-run pages.
      extraPrefsFirefox: {'app.update.enabled': false, 'browser.shell.checkDefaultBrowser': false,
                          'datareporting.policy.dataSubmissionEnabled': false,
                          'toolkit.telemetry.enabled': false, ...prefs},
      args: ['--profile', fs.mkdtempSync(path.join(workDir, 'firefox-')), ...args],
    });
  } catch (error) {
    console.log(`firefox did not start: ${String(error).split('\n')[0]}`);
    return null;
  }
}
