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
// wasmType: the type the .wasm files are served as (a host may not know it). close() also ends
// the open connections, so that nothing answers afterwards.
export function serveDirectory(dir, {isolated = false, wasmType = 'application/wasm'} = {}) {
  const root = path.resolve(dir);
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    let file = path.resolve(root, '.' + name);
    if (name.endsWith('/')) file = path.join(file, 'index.html');
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {
      'Content-Type': path.extname(file) === '.wasm' ? wasmType :
                      kTypes[path.extname(file)] || 'application/octet-stream',
      'Cache-Control': 'no-store',
      ...(isolated ? {'Cross-Origin-Opener-Policy': 'same-origin',
                      'Cross-Origin-Embedder-Policy': 'require-corp'} : {}),
    });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({url: `http://127.0.0.1:${server.address().port}`, close: () => {
        server.close();
        server.closeAllConnections();
      }});
    });
  });
}

export const kChromium = process.env.FONTPICK_CHROMIUM || '/usr/bin/chromium';

// The browser, or null when chromium cannot start at all here.
export async function launchChromium(workDir) {
  if (!fs.existsSync(kChromium)) return null;
  const args = ['--disable-gpu', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync',
                `--user-data-dir=${fs.mkdtempSync(path.join(workDir, 'profile-'))}`];
  // Chromium's sandbox refuses to run as root; as anybody else it stays on.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  try {
    return await puppeteer.launch({executablePath: kChromium, headless: true, args,
                                   timeout: 30000});
  } catch (error) {
    console.log(`chromium did not start: ${String(error).split('\n')[0]}`);
    return null;
  }
}
