// SPDX-License-Identifier: MIT
// The entry point for browsers, bundlers and other runtimes with fetch: the
// module is fetched from beside this package's files. Bundlers see the
// new URL(..., import.meta.url) form and ship the .wasm as an asset; one that
// does not hands the module over with load({ wasm }).
import { createApi, fail } from './core.js';

const defaultLocation = new URL('../dist/orvtype.wasm', import.meta.url);

async function fromResponse(response) {
  if (!response.ok) throw fail(Error, `load: fetching the module failed (HTTP ${response.status})`);
  // Streaming compilation needs the application/wasm media type, which not
  // every static server sends.
  if (response.headers.get('content-type')?.startsWith('application/wasm')) {
    return WebAssembly.compileStreaming(response);
  }
  return WebAssembly.compile(await response.arrayBuffer());
}

const tagOf = (value) => Object.prototype.toString.call(value);

async function compile(wasm) {
  wasm = await wasm;
  if (wasm instanceof WebAssembly.Module) return wasm;
  const tag = tagOf(wasm);
  if (tag === '[object Uint8Array]' || tag === '[object ArrayBuffer]') return WebAssembly.compile(wasm);
  if (tag === '[object Response]') return fromResponse(wasm);
  if (typeof wasm === 'string' || wasm instanceof URL) return fromResponse(await fetch(wasm));
  throw fail(TypeError, 'load: wasm must be a URL, a Response, the bytes of orvtype.wasm or a WebAssembly.Module');
}

let api;
let loadError;
try {
  api = createApi(await compile(defaultLocation));
} catch (error) {
  loadError = error;
}

// The library's version, such as "1.2.0"; undefined until the module is loaded.
export let libraryVersion = api?.libraryVersion;

function ready(fn) {
  if (api !== undefined) return api;
  const cause = loadError?.message ?? loadError;
  throw fail(Error, `${fn}: the WebAssembly module could not be loaded from ${defaultLocation} (${cause}); ` +
    'pass its location or bytes with await load({ wasm })', { code: 'ERR_ORVTYPE_NOT_LOADED', cause: loadError });
}

/**
 * Loads the module from `wasm` (a URL, a Response, its bytes or a compiled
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
    if (String(error?.message).startsWith('orvtype:')) throw error;
    throw fail(Error, `load: the module could not be loaded (${error?.message ?? error})`, { cause: error });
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
export const identifyFile = async (file) => ready('identifyFile').identifyBlob('identifyFile', false, file);
export const describeFile = async (file) => ready('describeFile').identifyBlob('describeFile', true, file);
