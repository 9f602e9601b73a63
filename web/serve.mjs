// Serves the browser build on this machine only: node web/serve.mjs FOLDER [PORT]
// (PORT 0 picks a free one). Also imported by the browser test.
//
// A file with a precompressed copy beside it (FILE.br, FILE.gz, made by web/compress.mjs) is sent as
// that copy to a browser that takes the encoding, with Content-Encoding and Vary set; every answer
// carries an ETag, so that a browser (or the game's service worker) that already holds a file gets a
// bodiless 304 for it. The server counts what it sends (`server.sent`), for the download figures.
import { createReadStream, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm', // streaming compilation needs this type
  '.data': 'application/octet-stream',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
};
// Best first.
const ENCODINGS = [
  { name: 'br', suffix: '.br' },
  { name: 'gzip', suffix: '.gz' },
];

function fileSize(path) {
  try {
    const stat = statSync(path);
    return stat.isFile() ? stat : null;
  } catch {
    return null;
  }
}

// The encodings the request accepts (a q of 0 refuses one).
function accepted(header) {
  const names = new Set();
  for (const part of String(header || '').split(',')) {
    const [name, ...params] = part.trim().toLowerCase().split(';');
    const q = params.map((p) => p.trim()).find((p) => p.startsWith('q='));
    if (name && !(q && Number(q.slice(2)) === 0)) names.add(name);
  }
  return names;
}

export function serve(folder, port = 0) {
  const root = resolve(folder);
  const sent = { bytes: 0, requests: 0, notModified: 0 };
  const server = createServer((request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    const file = normalize(join(root, path.endsWith('/') ? path + 'index.html' : path));
    const inside = file === root || file.startsWith(root + sep);
    const plain = inside ? fileSize(file) : null;
    if (!plain || (request.method !== 'GET' && request.method !== 'HEAD')) {
      response.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
      return;
    }
    sent.requests += 1;
    const takes = accepted(request.headers['accept-encoding']);
    let body = file, stat = plain, encoding = null;
    for (const e of ENCODINGS) {
      const copy = takes.has(e.name) ? fileSize(file + e.suffix) : null;
      // A copy older than its file is left over from an earlier build.
      if (copy && copy.mtimeMs >= plain.mtimeMs) {
        body = file + e.suffix;
        stat = copy;
        encoding = e.name;
        break;
      }
    }
    const etag = `"${plain.size.toString(36)}-${Math.floor(plain.mtimeMs).toString(36)}${encoding ? '-' + encoding : ''}"`;
    const headers = {
      'Content-Type': TYPES[extname(file)] || 'application/octet-stream',
      'Cache-Control': 'no-cache',
      ETag: etag,
      'Last-Modified': plain.mtime.toUTCString(),
      Vary: 'Accept-Encoding',
    };
    if (encoding) headers['Content-Encoding'] = encoding;
    const match = String(request.headers['if-none-match'] || '')
      .split(',')
      .map((tag) => tag.trim().replace(/^W\//, ''));
    if (match.includes(etag)) {
      sent.notModified += 1;
      response.writeHead(304, headers).end();
      return;
    }
    headers['Content-Length'] = stat.size;
    response.writeHead(200, headers);
    if (request.method === 'HEAD') {
      response.end();
      return;
    }
    sent.bytes += stat.size;
    createReadStream(body).pipe(response);
  });
  server.sent = sent;
  return new Promise((resolveServer, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolveServer(server));
  });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [folder = 'build/web/site', port = '8080'] = process.argv.slice(2);
  const server = await serve(folder, Number(port));
  console.log(`Serving ${folder} on http://127.0.0.1:${server.address().port}/ (Ctrl+C stops)`);
}
