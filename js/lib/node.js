// SPDX-License-Identifier: MIT
// The Node entry point: the module is read from the package's own folder and
// compiled synchronously (no top-level await, so that require() of this ES
// module works where Node supports it). A bundle that leaves the module
// behind is given it with load({ wasm }).
import fs from 'node:fs';
import { open, readFile } from 'node:fs/promises';
import { fileURLToPath } from 'node:url';

import { createApi, fail, isBlob } from './core.js';

const defaultLocation = new URL('../dist/orvtype.wasm', import.meta.url);
let api;
let loadError;
try {
  api = createApi(new WebAssembly.Module(fs.readFileSync(defaultLocation)));
} catch (error) {
  loadError = error;
}

// The library's version, such as "1.2.0"; undefined until the module is loaded.
export let libraryVersion = api?.libraryVersion;

function ready(fn) {
  if (api !== undefined) return api;
  const cause = loadError?.code ?? loadError?.message;
  throw fail(Error, `${fn}: the WebAssembly module could not be loaded from ${fileURLToPath(defaultLocation)} ` +
    `(${cause}); pass its location or bytes with await load({ wasm })`, { code: 'ERR_ORVTYPE_NOT_LOADED', cause: loadError });
}

const tagOf = (value) => Object.prototype.toString.call(value);

async function compile(wasm) {
  if (wasm instanceof WebAssembly.Module) return wasm;
  const tag = tagOf(wasm);
  if (tag === '[object Uint8Array]' || tag === '[object ArrayBuffer]') return WebAssembly.compile(wasm);
  if (typeof wasm === 'string' || wasm instanceof URL) {
    const url = wasm instanceof URL ? wasm : /^(file|https?):/i.test(wasm) ? new URL(wasm) : undefined;
    if (url !== undefined && url.protocol !== 'file:') {
      const response = await fetch(url);
      if (!response.ok) throw fail(Error, `load: fetching the module failed (HTTP ${response.status})`);
      return WebAssembly.compile(await response.arrayBuffer());
    }
    return WebAssembly.compile(await readFile(url ?? wasm));
  }
  throw fail(TypeError, 'load: wasm must be a path, a URL, the bytes of orvtype.wasm or a WebAssembly.Module');
}

/**
 * Loads the module from `wasm` (a path, a URL, its bytes or a compiled
 * WebAssembly.Module) and makes every function use it; without it, resolves
 * once the package's own module is loaded.
 */
export async function load({ wasm } = {}) {
  if (wasm === undefined) {
    ready('load');
    return;
  }
  let module;
  try {
    module = await compile(wasm);
  } catch (error) {
    if (String(error.message).startsWith('orvtype:')) throw error;
    throw fail(Error, `load: the module could not be loaded (${error.code ?? error.message})`, { cause: error });
  }
  api = createApi(module);
  loadError = undefined;
  libraryVersion = api.libraryVersion;
}

export const identify = (bytes) => ready('identify').identify(bytes);
export const identifyInstalled = (bytes, codes) => ready('identifyInstalled').identifyInstalled(bytes, codes);
export const describe = (bytes) => ready('describe').describe(bytes);
export const typeName = (code) => ready('typeName').typeName(code);
export const typeMime = (code) => ready('typeMime').typeMime(code);

function isFileHandle(value) {
  return typeof value === 'object' && value !== null && typeof value.fd === 'number' &&
    typeof value.stat === 'function';
}

// The file system's error, as an orvtype error naming the function; its code,
// errno and syscall kept, the original as the cause.
function fileError(fn, error) {
  if (String(error?.message).startsWith('orvtype:')) return error;
  const { code, errno, syscall } = error ?? {};
  return fail(Error, `${fn}: ${error?.message ?? error}`, { code, errno, syscall, cause: error });
}

function closedHandle(fn) {
  return fail(Error, `${fn}: the file handle is closed`, { code: 'EBADF' });
}

// Positioned reads: the handle's own file position is left alone.
async function readHandle(fn, describing, handle, label) {
  if (handle.fd < 0) throw closedHandle(fn);
  let stat;
  try {
    stat = await handle.stat();
  } catch (error) {
    throw error?.code === 'EBADF' ? closedHandle(fn) : fileError(fn, error);
  }
  if (!stat.isFile()) {
    throw fail(Error, `${fn}: ${label}: not a regular file`, { code: stat.isDirectory() ? 'EISDIR' : 'ENOTREG' });
  }
  const fd = handle.fd;
  // Closed while its size was taken.
  if (fd < 0) throw closedHandle(fn);
  const source = ready(fn);
  try {
    return source.identifySource(fn, describing, stat.size, (position, target) =>
      fs.readSync(fd, target, 0, target.length, position));
  } catch (error) {
    throw fileError(fn, error);
  }
}

async function readFileArgument(fn, describing, file) {
  if (isFileHandle(file)) return readHandle(fn, describing, file, 'the file handle');
  if (isBlob(file)) return ready(fn).identifyBlob(fn, describing, file);
  if (typeof file !== 'string' && !(file instanceof URL)) {
    throw fail(TypeError, `${fn}: file must be a path, a file: URL, a FileHandle or a Blob (bytes in memory go to ` +
      `${describing ? 'describe' : 'identify'})`);
  }
  ready(fn);
  // Non-blocking, so that opening a FIFO does not wait for a writer; it is
  // refused as not a regular file.
  let handle;
  try {
    handle = await open(file, fs.constants.O_RDONLY | (fs.constants.O_NONBLOCK ?? 0));
  } catch (error) {
    throw fileError(fn, error);
  }
  try {
    return await readHandle(fn, describing, handle, String(file));
  } finally {
    await handle.close();
  }
}

export const identifyFile = (file) => readFileArgument('identifyFile', false, file);
export const describeFile = (file) => readFileArgument('describeFile', true, file);
