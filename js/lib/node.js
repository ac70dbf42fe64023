// SPDX-License-Identifier: MIT
// The Node entry point: the module is read from the package's own folder.
import fs from 'node:fs';
import { open } from 'node:fs/promises';

import { createApi } from './core.js';

const wasm = await WebAssembly.compile(fs.readFileSync(new URL('../dist/orvtype.wasm', import.meta.url)));
const api = createApi(wasm);

export const { identify, identifyInstalled, typeName, typeMime } = api;

function isFileHandle(value) {
  return typeof value === 'object' && value !== null && typeof value.fd === 'number' &&
    typeof value.stat === 'function';
}

// Positioned reads: the handle's own file position is left alone.
async function identifyHandle(handle, label) {
  const stat = await handle.stat();
  if (!stat.isFile()) {
    const error = new Error(`orvtype: ${label}: not a regular file`);
    error.code = stat.isDirectory() ? 'EISDIR' : 'ENOTREG';
    throw error;
  }
  const fd = handle.fd;
  return api.identifySource(stat.size, (position, target) =>
    fs.readSync(fd, target, 0, target.length, position));
}

export async function identifyFile(file) {
  if (isFileHandle(file)) return identifyHandle(file, 'the file handle');
  if (typeof file !== 'string' && !(file instanceof URL) && !Buffer.isBuffer(file)) {
    throw new TypeError('orvtype: identifyFile: file must be a path, a file: URL or a FileHandle');
  }
  // Non-blocking, so that opening a FIFO does not wait for a writer; it is
  // refused as not a regular file.
  const handle = await open(file, fs.constants.O_RDONLY | (fs.constants.O_NONBLOCK ?? 0));
  try {
    return await identifyHandle(handle, String(file));
  } finally {
    await handle.close();
  }
}
