// A static file server for the served folder (build/web), for the browser tests and measurements.
// Like a production server set up for it, it sends NAME.br or NAME.gz when the browser accepts
// that encoding and the file is there (`compressed: false` serves the plain files only).
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
};

function isFile(file) {
  try {
    return fs.statSync(file).isFile();
  } catch {
    return false;
  }
}

// Serves `root` on a free port of 127.0.0.1 (a secure context, as service workers need); resolves
// to { url, close(), requests } where requests lists the paths asked for.
export function serve(root, { compressed = true } = {}) {
  const base = path.resolve(root);
  const requests = [];
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    requests.push(name);
    const file = path.join(base, path.normalize(name === '/' ? '/index.html' : name));
    if (!file.startsWith(base + path.sep) || !isFile(file)) {
      response.writeHead(404);
      response.end('not found');
      return;
    }
    const headers = { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream', Vary: 'Accept-Encoding' };
    const accepted = compressed ? String(request.headers['accept-encoding'] || '') : '';
    let body = file;
    for (const [encoding, suffix] of [['br', '.br'], ['gzip', '.gz']]) {
      if (new RegExp(`\\b${encoding}\\b`).test(accepted) && isFile(file + suffix)) {
        headers['Content-Encoding'] = encoding;
        body = file + suffix;
        break;
      }
    }
    headers['Content-Length'] = fs.statSync(body).size;
    response.writeHead(200, headers);
    fs.createReadStream(body).pipe(response);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      resolve({ url: `http://127.0.0.1:${port}/`, requests, close: () => new Promise((done) => { server.closeAllConnections?.(); server.close(done); }) });
    });
  });
}
