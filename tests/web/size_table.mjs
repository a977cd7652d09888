// The README's table of the page's files and their sizes, made from the page as built
// (build-web/site/): printed, written into the README, or checked against it.
//
// Usage: node size_table.mjs [--write | --check] [README]   (environment: FONTPICK_WEB_DIR)
// --check exits 1 when the README's table is not the build's.
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

const kRows = [
  [['fontpick.wasm'], '`fontpick.wasm`'],
  [['fontpick.js'], '`fontpick.js`'],
  [['fontpick.data'], '`fontpick.data` (the preloaded demo directory)'],
  [['fontpick.html'], '`fontpick.html`'],
  [['fontpick-page.js'], '`fontpick-page.js` (the page\'s script)'],
  [['fontpick.css'], '`fontpick.css` (the page\'s style)'],
  [['fontpick-sw.js'], '`fontpick-sw.js` (the service worker)'],
  [['fontpick.webmanifest'], '`fontpick.webmanifest`'],
  [['fontpick-icon.png'], '`fontpick-icon.png`'],
  [['fontpick-fonts.wasm', 'fontpick-fonts.js'],
   '`fontpick-fonts.wasm` + `.js` (the font converter, loaded when a font is added)'],
];
const kBegin = '<!-- size table: made by tests/web/size_table.mjs --write -->';
const kEnd = '<!-- end of the size table -->';

const number = (n) => n.toLocaleString('en-US');

// The served file of a built name: itself, or its name with the content's hash.
function served(site, name) {
  const dot = name.indexOf('.');
  const hashed = new RegExp(`^${name.slice(0, dot).replace(/[-.]/g, '\\$&')}\\.[0-9a-f]{10}\\.${
      name.slice(dot + 1).replace(/\./g, '\\.')}$`);
  const found = fs.readdirSync(site).find((n) => n === name || hashed.test(n));
  if (!found) throw new Error(`${site} has no ${name}`);
  return path.join(site, found);
}

export function sizeTable(site) {
  const lines = [kBegin, '| file | size | gzip -9 |', '|---|---|---|'];
  for (const [names, label] of kRows) {
    const files = names.map((n) => served(site, n));
    const sizes = files.map((f) => fs.statSync(f).size);
    const packed = files.map((f) => execFileSync('gzip', ['-9nc', f]).length);
    lines.push(`| ${label} | ${sizes.map(number).join(' + ')} bytes | ${
        packed.map(number).join(' + ')} |`);
  }
  lines.push(kEnd);
  return lines.join('\n');
}

// The README's table as written, or null.
export function writtenTable(readme) {
  const text = fs.readFileSync(readme, 'utf8');
  const from = text.indexOf(kBegin);
  const to = text.indexOf(kEnd);
  return from < 0 || to < from ? null : text.slice(from, to + kEnd.length);
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const here = path.dirname(fileURLToPath(import.meta.url));
  const repo = path.resolve(here, '..', '..');
  const site = path.join(path.resolve(repo, process.env.FONTPICK_WEB_DIR || 'build-web'), 'site');
  const mode = process.argv[2] || '';
  const readme = path.resolve(process.argv[3] || path.join(repo, 'README.md'));
  const table = sizeTable(site);
  if (mode === '--write') {
    const old = writtenTable(readme);
    if (old === null) throw new Error(`${readme} has no size table between its markers`);
    fs.writeFileSync(readme, fs.readFileSync(readme, 'utf8').replace(old, table));
  } else if (mode === '--check') {
    const same = writtenTable(readme) === table;
    console.log(same ? 'the README\'s size table is the build\'s'
                     : `the README's size table is not the build's; it is:\n${table}`);
    process.exit(same ? 0 : 1);
  } else {
    console.log(table);
  }
}
