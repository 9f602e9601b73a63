// Finishes the browser build in its site folder, after the link: the web app manifest and its icons,
// the service worker with this build's id and files, a Brotli and a gzip copy of every file that
// compresses (web/serve.mjs sends them), and the table of sizes as a browser downloads them.
//
//   node web/finish-site.mjs SITE_FOLDER ICON_FOLDER
//
// ICON_FOLDER holds icon-192.png and icon-512.png (the desktop build rasterises them). The build's id
// is a hash of the files the worker keeps, so an unchanged build keeps its cache.
import { createHash } from 'node:crypto';
import { copyFileSync, existsSync, readdirSync, readFileSync, renameSync, statSync, unlinkSync, writeFileSync } from 'node:fs';
import { dirname, extname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { brotliCompressSync, constants, gzipSync } from 'node:zlib';

const WEB = dirname(fileURLToPath(import.meta.url));
// What a first visit downloads and the worker keeps; './' is the page itself.
export const SITE_FILES = ['./', 'index.js', 'index.wasm', 'index.data', 'manifest.webmanifest', 'icon-192.png', 'icon-512.png'];
const COMPRESSIBLE = new Set(['.html', '.js', '.wasm', '.data', '.json', '.webmanifest', '.svg']);
const SUFFIXES = ['.br', '.gz'];

const onDisk = (file) => (file === './' ? 'index.html' : file);

function writeAtomically(path, bytes) {
  writeFileSync(path + '.tmp', bytes);
  renameSync(path + '.tmp', path);
}

// Writes the service worker for the files in `site` as they are now; returns the build's id.
export function writeServiceWorker(site) {
  const hash = createHash('sha256');
  for (const file of SITE_FILES) {
    hash.update(file + '\0');
    hash.update(readFileSync(join(site, onDisk(file))));
  }
  const build = hash.digest('hex').slice(0, 16);
  const worker = readFileSync(join(WEB, 'sw.js'), 'utf8')
    .replace('@BUILD@', build)
    .replace('@FILES@', JSON.stringify(SITE_FILES));
  writeAtomically(join(site, 'sw.js'), worker);
  return build;
}

// A .br and a .gz beside each file that they make smaller; stale copies go.
export function compressSite(site) {
  const names = readdirSync(site);
  for (const name of names)
    if (SUFFIXES.includes(extname(name)) && !names.includes(name.slice(0, -3))) unlinkSync(join(site, name));
  for (const name of names) {
    const path = join(site, name);
    if (!COMPRESSIBLE.has(extname(name)) || !statSync(path).isFile()) continue;
    const bytes = readFileSync(path);
    const copies = {
      '.br': brotliCompressSync(bytes, {
        params: {
          [constants.BROTLI_PARAM_QUALITY]: 11,
          [constants.BROTLI_PARAM_LGWIN]: 24,
          [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length,
        },
      }),
      '.gz': gzipSync(bytes, { level: 9 }),
    };
    for (const [suffix, copy] of Object.entries(copies)) {
      if (copy.length < bytes.length * 0.95) writeAtomically(path + suffix, copy);
      else if (existsSync(path + suffix)) unlinkSync(path + suffix);
    }
  }
}

// What a browser taking Brotli downloads for each file, and in all.
export function servedSizes(site) {
  const rows = [];
  for (const file of [...SITE_FILES, 'sw.js']) {
    const path = join(site, onDisk(file));
    const size = statSync(path).size;
    const br = existsSync(path + '.br') ? statSync(path + '.br').size : null;
    const gz = existsSync(path + '.gz') ? statSync(path + '.gz').size : null;
    rows.push({ file: onDisk(file), size, br, gz, served: br ?? gz ?? size });
  }
  return { rows, total: rows.reduce((sum, r) => sum + r.served, 0) };
}

function main() {
  const [site, icons] = process.argv.slice(2);
  if (!site || !icons) {
    console.error('usage: node web/finish-site.mjs SITE_FOLDER ICON_FOLDER');
    process.exit(2);
  }
  copyFileSync(join(WEB, 'manifest.webmanifest'), join(site, 'manifest.webmanifest'));
  for (const size of [192, 512]) copyFileSync(join(icons, `icon-${size}.png`), join(site, `icon-${size}.png`));
  const build = writeServiceWorker(site);
  compressSite(site);
  const { rows, total } = servedSizes(site);
  const mb = (n) => (n === null ? '-' : (n / 1e6).toFixed(3) + ' MB');
  console.log(`The browser build ${build}, as a first visit downloads it (Brotli where it is smaller):`);
  console.log('  file                    on disk        Brotli          gzip      served');
  for (const r of rows)
    console.log(`  ${r.file.padEnd(22)} ${mb(r.size).padStart(10)} ${mb(r.br).padStart(13)} ${mb(r.gz).padStart(13)} ${mb(r.served).padStart(11)}`);
  console.log(`  ${'in all'.padEnd(22)} ${' '.repeat(38)}${mb(total).padStart(11)}`);
}

if (process.argv[1] === fileURLToPath(import.meta.url)) main();
