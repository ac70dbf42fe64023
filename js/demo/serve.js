// SPDX-License-Identifier: MIT
// A static server for the demo page: the package folder on localhost, so the
// page can import ../lib/browser.js, which fetches ../dist/orvtype.wasm.
// Any other static server over the package folder does as well.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.svg': 'image/svg+xml',
};

export function serve(port = 0) {
  const server = http.createServer((request, response) => {
    const { pathname } = new URL(request.url, 'http://localhost');
    if (pathname === '/') return redirect(response, '/demo/');
    let file;
    try {
      file = path.join(root, path.normalize(decodeURIComponent(pathname)));
    } catch {
      return send(response, 400);
    }
    if (!file.startsWith(root + path.sep)) return send(response, 403);
    fs.stat(file, (error, stat) => {
      if (!error && stat.isDirectory()) {
        if (!pathname.endsWith('/')) return redirect(response, `${pathname}/`);
        file = path.join(file, 'index.html');
      }
      const stream = fs.createReadStream(file);
      stream.on('error', () => send(response, 404));
      stream.on('open', () => {
        response.writeHead(200, { 'content-type': types[path.extname(file)] ?? 'application/octet-stream' });
        stream.pipe(response);
      });
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolve(server));
  });
}

function redirect(response, location) {
  response.writeHead(301, { location });
  response.end();
}

function send(response, status) {
  response.writeHead(status, { 'content-type': 'text/plain' });
  response.end(`${status}\n`);
}

// npm run demo: on port 8080, or the one PORT names (0: any free one).
if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const port = Number(process.env.PORT ?? 8080);
  try {
    const server = await serve(port);
    console.log(`orvtype demo: http://127.0.0.1:${server.address().port}/demo/`);
  } catch (error) {
    const why = error.code === 'EADDRINUSE' ? `port ${port} is in use` : error.message;
    console.error(`orvtype demo: ${why}; choose another with PORT=N npm run demo (PORT=0: any free port)`);
    process.exitCode = 1;
  }
}
