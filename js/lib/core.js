// SPDX-License-Identifier: MIT
// The API over one instance of orvtype.wasm. The loaders (node.js, browser.js)
// compile the module their own way and hand it here.

const NO_MATCH = 0xffff;
// Record indexes come back in 16 bits, and 0xFFFF is the no-match value.
const MAX_CODES = 0xffff;
// Sources up to this size are copied into the module and read as the
// library's memory source; larger ones are read where the library asks,
// through host reads that behave as that memory source. The library's
// conditions on a measured size (which a host's claim is not) look at sizes
// below 12,788 bytes, so both ways give the same answer beyond this.
export const COPY_AT_MOST = 64 << 10;
// Blocks up to this size are kept for the next call; larger ones are freed.
const KEPT_BLOCK = 1 << 20;
// Positions inside the library are signed 32-bit: a larger source is seen as
// its first 0x7FFFFFFF bytes, as the memory source sees one.
const MAX_SIZE = 0x7fffffff;
// Slices of a Blob are fetched in chunks of this size.
const CHUNK = 64 << 10;
const ORIGINS = ['none', 'family', 'table', 'text', 'naplps', 'data', 'empty'];
// sizeof(ORVDescription) on wasm32, as js/glue.c asserts it: the glue fills
// the whole struct.
const DESCRIPTION_SIZE = 56;

export function fail(Kind, message, properties) {
  return Object.assign(new Kind(`orvtype: ${message}`), properties);
}

function checkCode(code, what) {
  if (typeof code !== 'number') throw fail(TypeError, `${what} must be a number`);
  if (!Number.isInteger(code) || code < 0 || code > 0xffff) {
    throw fail(RangeError, `${what} must be an integer from 0 to 0xFFFF`);
  }
}

const tagOf = (value) => Object.prototype.toString.call(value);

// Whether an ArrayBuffer was transferred away: its views then read as empty.
function isDetached(buffer) {
  if (tagOf(buffer) !== '[object ArrayBuffer]') return false;  // shared memory is never detached
  if (typeof buffer.detached === 'boolean') return buffer.detached;
  if (buffer.byteLength !== 0) return false;
  try {
    new Uint8Array(buffer);
    return false;
  } catch {
    return true;
  }
}

// A byte view of the caller's data; the tag test also holds across realms.
function bytesOf(bytes, fn) {
  // The common case first: a Uint8Array of this realm that holds bytes (a
  // view of a detached buffer has none).
  if (bytes instanceof Uint8Array && bytes.length > 0) return bytes;
  const tag = tagOf(bytes);
  if (tag !== '[object Uint8Array]' && tag !== '[object ArrayBuffer]') {
    throw fail(TypeError, `${fn}: bytes must be a Uint8Array, an ArrayBuffer or a Buffer`);
  }
  const buffer = tag === '[object ArrayBuffer]' ? bytes : bytes.buffer;
  if (isDetached(buffer)) throw fail(TypeError, `${fn}: the bytes' ArrayBuffer is detached (transferred away)`);
  return tag === '[object ArrayBuffer]' ? new Uint8Array(bytes) : bytes;
}

export function isBlob(value) {
  const tag = tagOf(value);
  return (tag === '[object Blob]' || tag === '[object File]') && typeof value.slice === 'function' &&
    typeof value.size === 'number';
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

// The one-line label and the full media type, by the rules every surface
// shares.
function labelOf(name, charset) {
  if (name === null) return null;
  return charset === null ? name : `${name}, ${charset}`;
}

function mediaTypeOf(mime, charset) {
  const type = mime ?? 'application/octet-stream';
  return charset === null ? type : `${type}; charset=${charset}`;
}

// `copyAtMost` (for tests): the largest source copied into the module.
export function createApi(module, { copyAtMost = COPY_AT_MOST } = {}) {
  // The reads of the host source being identified, for the length of that
  // call: read(position, target) fills the Uint8Array target and returns
  // the count it stored.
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

  // The memory's buffer is replaced whenever it grows, and the old one
  // detached: a view of it then holds no bytes.
  let heapView = new Uint8Array(wasm.memory.buffer);
  function heap() {
    if (heapView.length === 0) heapView = new Uint8Array(wasm.memory.buffer);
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

  const description = wasm.malloc(DESCRIPTION_SIZE);
  if (description === 0) throw fail(RangeError, 'the module has no memory for a description');

  // The library's strings are static: each is decoded once.
  const strings = new Map();
  function string(pointer) {
    if (pointer === 0) return null;
    let value = strings.get(pointer);
    if (value === undefined) {
      const memory = heap();
      value = new TextDecoder().decode(memory.subarray(pointer, memory.indexOf(0, pointer)));
      strings.set(pointer, value);
    }
    return value;
  }

  // The name and media type of each code asked so far: fixed for the
  // module's life, so each is asked of it once.
  const types = new Map();
  function typeOf(code) {
    let type = types.get(code);
    if (type === undefined) {
      type = { name: string(wasm.typeName(code)) ?? undefined, mime: string(wasm.typeMime(code)) ?? undefined };
      types.set(code, type);
    }
    return type;
  }
  const typeName = (code) => {
    checkCode(code, 'typeName: code');
    return typeOf(code).name;
  };
  const typeMime = (code) => {
    checkCode(code, 'typeMime: code');
    return typeOf(code).mime;
  };

  // What a call asks: the list (null: the built-in one) and whether it
  // describes. Its answer, from the code (and the description) it left.
  function answer(call, code) {
    if (call.describe) {
      const view = new DataView(wasm.memory.buffer, description, DESCRIPTION_SIZE);
      const field = (offset) => string(view.getUint32(offset, true));
      const charset = field(32);
      const name = field(20);
      const mime = field(24);
      return Object.freeze({
        code,
        opened: view.getUint32(8, true) !== 0,
        origin: ORIGINS[view.getUint16(6, true)] ?? null,
        format: field(16),
        name,
        mime,
        extension: field(28),
        charset,
        reason: field(36),
        label: labelOf(name, charset),
        mediaType: mediaTypeOf(mime, charset),
      });
    }
    if (call.list !== null) return code === NO_MATCH ? -1 : code;
    if (code === NO_MATCH) return undefined;
    const { name, mime } = typeOf(code);
    return { code, name, mime };
  }

  // Runs `use(list, listLength)` with the call's list in a block of `extra`
  // further bytes (at list + listLength).
  function withList(call, extra, use) {
    const codes = call.list ?? [];
    const listLength = 4 * codes.length;
    return withBlock(listLength + extra, call.fn, (block) => {
      if (listLength > 0) {
        // Records of 4 bytes, little-endian: the record length, then the code.
        const view = new DataView(wasm.memory.buffer, block, listLength);
        for (let i = 0; i < codes.length; i++) {
          view.setUint16(4 * i, 4, true);
          view.setUint16(4 * i + 2, codes[i], true);
        }
      }
      return use(block, listLength);
    });
  }

  const installed = (call) => (call.list !== null ? 1 : 0);
  const out = (call) => (call.describe ? description : 0);

  // The library's memory source over `size` bytes that fill(target) copies
  // into the module.
  function runMemory(call, size, fill) {
    // At least one byte, so that an empty source still has an address.
    return answer(call, withList(call, Math.max(size, 1), (list, listLength) => {
      fill(heap().subarray(list + listLength, list + listLength + size));
      return wasm.runMemory(list + listLength, size, installed(call), list, listLength, out(call));
    }));
  }

  // The host source of `size` bytes read through read(position, target).
  function runHost(call, size, read) {
    if (host !== null) throw fail(Error, `${call.fn}: a source is already being read`);
    host = { read, error: undefined };
    try {
      const code = withList(call, 0, (list, listLength) =>
        wasm.runHost(Math.min(size, MAX_SIZE), installed(call), list, listLength, out(call)));
      if (host.error !== undefined) throw host.error;
      return answer(call, code);
    } finally {
      host = null;
    }
  }

  // Bytes in memory: copied when small, else read in place.
  function runBytes(call, bytes) {
    const data = bytesOf(bytes, call.fn);
    if (data.length <= copyAtMost) return runMemory(call, data.length, (target) => target.set(data));
    return runHost(call, data.length, (position, target) => {
      target.set(data.subarray(position, position + target.length));
      return target.length;
    });
  }

  // A source of `size` bytes read synchronously: read(position, target)
  // fills the start of target and returns the count it stored. Small sources
  // are read whole into the module.
  function runSource(call, size, read) {
    const fillFrom = (position, target) => {
      let done = 0;
      while (done < target.length) {
        const n = read(position + done, target.subarray(done));
        if (n <= 0) break;
        done += n;
      }
      return done;
    };
    if (size <= copyAtMost) {
      let got = 0;
      const result = runMemory(call, size, (target) => { got = fillFrom(0, target); });
      // A file that shrank after its size was taken is read again as what
      // it now holds.
      return got === size ? result : runSource(call, got, read);
    }
    return runHost(call, size, fillFrom);
  }

  // A source of `size` bytes whose slices arrive asynchronously:
  // slice(start, end) resolves to a Uint8Array. The call runs over the chunks
  // at hand; a read that needs one that is not there fails, and the call is
  // run again once they have arrived, until a run needed none it lacked.
  async function runSlices(call, size, slice) {
    if (size <= copyAtMost) {
      const bytes = await slice(0, size);
      return runMemory(call, bytes.length, (target) => target.set(bytes));
    }
    const seen = Math.min(size, MAX_SIZE);
    const chunks = new Map();
    for (;;) {
      const missing = new Set();
      const result = runHost(call, seen, (position, target) => {
        const end = position + target.length;
        let lacking = false;
        for (let index = Math.floor(position / CHUNK); index * CHUNK < end; index++) {
          if (!chunks.has(index)) {
            missing.add(index);
            lacking = true;
          }
        }
        if (lacking) return -1;
        for (let index = Math.floor(position / CHUNK); index * CHUNK < end; index++) {
          const chunk = chunks.get(index);
          const from = Math.max(position, index * CHUNK);
          const to = Math.min(end, index * CHUNK + CHUNK);
          target.set(chunk.subarray(from - index * CHUNK, to - index * CHUNK), from - position);
        }
        return target.length;
      });
      if (missing.size === 0) return result;
      await Promise.all([...missing].map(async (index) => {
        const start = index * CHUNK;
        const end = Math.min(seen, start + CHUNK);
        const bytes = await slice(start, end);
        if (bytes.length !== end - start) throw fail(Error, `${call.fn}: the file changed while it was read`);
        chunks.set(index, bytes);
      }));
    }
  }

  const call = (fn, describe, list = null) => ({ fn, describe, list });

  // A Blob (a File is one), read in slices: only those the library asks for.
  async function runBlob(fn, describe, blob) {
    if (!isBlob(blob)) {
      throw fail(TypeError, `${fn}: file must be a Blob or a File (bytes in memory go to ` +
        `${describe ? 'describe' : 'identify'})`);
    }
    return runSlices(call(fn, describe), blob.size, async (start, end) => {
      try {
        return new Uint8Array(await blob.slice(start, end).arrayBuffer());
      } catch (error) {
        throw fail(Error, `${fn}: the file could not be read (${error?.name ?? error})`, { cause: error });
      }
    });
  }

  const identifying = call('identify', false);
  const describing = call('describe', true);
  return {
    identify: (bytes) => runBytes(identifying, bytes),
    identifyInstalled(bytes, codes) {
      bytesOf(bytes, 'identifyInstalled');
      return runBytes(call('identifyInstalled', false, codesOf(codes)), bytes);
    },
    describe: (bytes) => runBytes(describing, bytes),
    typeName,
    typeMime,
    libraryVersion: (() => {
      const number = wasm.version();
      return `${Math.floor(number / 10000)}.${Math.floor(number / 100) % 100}.${number % 100}`;
    })(),
    // For the loaders: a source read synchronously, or a Blob in slices.
    identifySource: (fn, describe, size, read) => runSource(call(fn, describe), size, read),
    identifyBlob: runBlob,
    // For tests: the size of the module's memory.
    memoryBytes: () => wasm.memory.buffer.byteLength,
  };
}
