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
    let file = path.join(root, path.normalize(decodeURIComponent(pathname)));
    if (pathname === '/') file = path.join(root, 'demo');
    if (!file.startsWith(root + path.sep) && file !== root) return send(response, 403);
    fs.stat(file, (error, stat) => {
      if (!error && stat.isDirectory()) {
        if (!pathname.endsWith('/')) {
          response.writeHead(301, { location: `${pathname}/` });
          return response.end();
        }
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
  return new Promise((resolve) => server.listen(port, '127.0.0.1', () => resolve(server)));
}

function send(response, status) {
  response.writeHead(status, { 'content-type': 'text/plain' });
  response.end(`${status}\n`);
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const server = await serve(Number(process.env.PORT ?? 8080));
  console.log(`orvtype demo: http://127.0.0.1:${server.address().port}/demo/`);
}
