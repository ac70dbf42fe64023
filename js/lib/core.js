// SPDX-License-Identifier: MIT
// The API over one instance of orvtype.wasm. The loaders (node.js, browser.js)
// compile the module their own way and hand it here.

const NO_MATCH = 0xffff;
// Record indexes come back in 16 bits, and 0xFFFF is the no-match value.
const MAX_CODES = 0xffff;
// Copies up to this size reuse one block; larger ones are freed after the call.
const KEPT_BLOCK = 1 << 20;

function fail(Kind, message) {
  return new Kind(`orvtype: ${message}`);
}

function checkCode(code, what) {
  if (typeof code !== 'number') throw fail(TypeError, `${what} must be a number`);
  if (!Number.isInteger(code) || code < 0 || code > 0xffff) {
    throw fail(RangeError, `${what} must be an integer from 0 to 0xFFFF`);
  }
}

// A byte view of the caller's data; the tag test also holds across realms.
function bytesOf(bytes, fn) {
  const tag = Object.prototype.toString.call(bytes);
  if (tag === '[object Uint8Array]') return bytes;
  if (tag === '[object ArrayBuffer]') return new Uint8Array(bytes);
  throw fail(TypeError, `${fn}: bytes must be a Uint8Array, an ArrayBuffer or a Buffer`);
}

function codesOf(codes) {
  if (!Array.isArray(codes) && !(ArrayBuffer.isView(codes) && !(codes instanceof DataView))) {
    throw fail(TypeError, 'identifyInstalled: codes must be an array of type codes');
  }
  if (codes.length > MAX_CODES) {
    throw fail(RangeError, `identifyInstalled: a list holds at most ${MAX_CODES} codes`);
  }
  for (let i = 0; i < codes.length; i++) checkCode(codes[i], `identifyInstalled: codes[${i}]`);
  return codes;
}

// The library's only imports besides the host read are file-system calls of
// its path source, which this module never uses (every source is memory or
// host reads): they answer "not supported".
function importsFor(module, readAt) {
  const imports = { orvtype: { readAt } };
  for (const { module: name, name: field, kind } of WebAssembly.Module.imports(module)) {
    if (kind !== 'function' || name === 'orvtype') continue;
    const ENOSYS = 52;
    imports[name] ??= {};
    imports[name][field] = name === 'env' ? () => -ENOSYS : () => ENOSYS;
  }
  return imports;
}

export function createApi(module) {
  // The source identifyHost reads from, for the length of that call.
  let host = null;
  const instance = new WebAssembly.Instance(module, importsFor(module, (position, pointer, count) => {
    try {
      return host.read(position, heap().subarray(pointer, pointer + count));
    } catch (error) {
      // Nothing may unwind through the library's frames: it answers -1 and
      // the error is raised once the call is back.
      host.error ??= error;
      return -1;
    }
  }));
  const wasm = instance.exports;
  wasm._initialize?.();

  // The memory's buffer is replaced whenever it grows.
  let heapView = new Uint8Array(wasm.memory.buffer);
  function heap() {
    if (heapView.buffer !== wasm.memory.buffer) heapView = new Uint8Array(wasm.memory.buffer);
    return heapView;
  }

  let kept = 0;
  let keptSize = 0;
  function withBlock(size, fn, use) {
    let block = kept;
    if (size > keptSize) {
      block = wasm.malloc(size);
      if (block === 0) throw fail(RangeError, `${fn}: ${size} bytes do not fit in the module's memory`);
      if (size <= KEPT_BLOCK) {
        wasm.free(kept);
        kept = block;
        keptSize = size;
      }
    }
    try {
      return use(block);
    } finally {
      if (block !== kept) wasm.free(block);
    }
  }

  const strings = new Map();
  function text(fn, code) {
    const key = `${fn}:${code}`;
    if (!strings.has(key)) {
      const pointer = wasm[fn](code);
      let value;
      if (pointer !== 0) {
        const memory = heap();
        const end = memory.indexOf(0, pointer);
        value = new TextDecoder().decode(memory.subarray(pointer, end));
      }
      strings.set(key, value);
    }
    return strings.get(key);
  }

  function typeName(code) {
    checkCode(code, 'typeName: code');
    return text('typeName', code);
  }

  function typeMime(code) {
    checkCode(code, 'typeMime: code');
    return text('typeMime', code);
  }

  function result(code) {
    if (code === NO_MATCH) return undefined;
    return { code, name: text('typeName', code), mime: text('typeMime', code) };
  }

  function identify(bytes) {
    const data = bytesOf(bytes, 'identify');
    // At least one byte, so that an empty source still has an address.
    return result(withBlock(Math.max(data.length, 1), 'identify', (block) => {
      heap().set(data, block);
      return wasm.identifyMemory(block, data.length);
    }));
  }

  function identifyInstalled(bytes, codes) {
    const data = bytesOf(bytes, 'identifyInstalled');
    const list = codesOf(codes);
    const listLength = 4 * list.length;
    const index = withBlock(listLength + Math.max(data.length, 1), 'identifyInstalled', (block) => {
      // Records of 4 bytes, little-endian: the record length, then the code.
      const view = new DataView(wasm.memory.buffer, block, listLength);
      for (let i = 0; i < list.length; i++) {
        view.setUint16(4 * i, 4, true);
        view.setUint16(4 * i + 2, list[i], true);
      }
      heap().set(data, block + listLength);
      return wasm.identifyMemoryInstalled(block + listLength, data.length, block, listLength);
    });
    return index === NO_MATCH ? -1 : index;
  }

  // A source of `size` bytes read through read(position, target), which
  // fills the start of the Uint8Array target and returns the count it stored.
  // Only the bytes the detectors ask for are read.
  function identifySource(size, read) {
    if (host !== null) throw fail(Error, 'a source is already being read');
    host = { read, error: undefined };
    try {
      const code = wasm.identifyHost(Math.min(size, 0x7fffffff));
      if (host.error !== undefined) throw host.error;
      return result(code);
    } finally {
      host = null;
    }
  }

  return { identify, identifyInstalled, typeName, typeMime, identifySource };
}
