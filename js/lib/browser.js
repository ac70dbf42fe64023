// SPDX-License-Identifier: MIT
// The entry point for browsers, bundlers and other runtimes with fetch: the
// module is fetched from beside this package's files. Bundlers see the
// new URL(..., import.meta.url) form and ship the .wasm as an asset.
import { createApi } from './core.js';

const url = new URL('../dist/orvtype.wasm', import.meta.url);

async function compile() {
  const response = await fetch(url);
  if (!response.ok) throw new Error(`orvtype: loading orvtype.wasm failed (HTTP ${response.status})`);
  // Streaming compilation needs the application/wasm media type, which not
  // every static server sends.
  if (response.headers.get('content-type')?.startsWith('application/wasm')) {
    return WebAssembly.compileStreaming(response);
  }
  return WebAssembly.compile(await response.arrayBuffer());
}

export const { identify, identifyInstalled, typeName, typeMime } = createApi(await compile());
