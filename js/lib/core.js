// SPDX-License-Identifier: MIT
// The API over an instance of orvtype.wasm (made anew after a call that grew
// its memory). The loaders (node.js, browser.js) compile the module their own
// way and hand it here.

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
// Slices of a Blob are fetched in chunks of this size. A fetch that starts
// where the one before ended takes twice as many chunks as it did, up to
// RUN_CHUNKS (a ZIP's central directory, a chain of sectors: a quarter of a
// GiB read in about 70 slices); any other takes the chunks the read needs.
const CHUNK = 64 << 10;
const RUN_CHUNKS = 64;
// The chunks a Blob's call keeps, the least recently read dropped first.
const KEPT_CHUNKS = 256;
// Room for the frames of a call suspended while a slice is fetched.
const SUSPENDED_BYTES = 64 << 10;
// asyncify_get_state() while a suspended call is resumed.
const REWINDING = 2;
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
  // call: read(position, pointer, count) stores at most count bytes at
  // pointer and returns the count it stored.
  let host = null;
  // Whether a call is in the library now (not suspended): another may not
  // start from inside its reads.
  let running = false;
  // The Blob call suspended while its slices are fetched, if any.
  let suspended = false;
  const imports = importsFor(module, (position, pointer, count) => {
    try {
      return host.read(position, pointer, count);
    } catch (error) {
      // Nothing may unwind through the library's frames: it answers -1 and
      // the error is raised once the call is back.
      host.error ??= error;
      return -1;
    }
  });

  // WebAssembly memory never shrinks: after a call that grew it, and with
  // no call suspended, the instance is made anew at its resting size (the
  // compiled module is kept; making an instance takes about 0.25 ms).
  let wasm;
  let heapView;
  let kept;
  let keptSize;
  let description;
  let frames;
  let resting;
  let generation = 0;
  function instantiate() {
    generation += 1;
    wasm = new WebAssembly.Instance(module, imports).exports;
    wasm._initialize?.();
    heapView = new Uint8Array(wasm.memory.buffer);
    kept = 0;
    keptSize = 0;
    description = wasm.malloc(DESCRIPTION_SIZE);
    frames = wasm.malloc(8 + SUSPENDED_BYTES);
    if (description === 0 || frames === 0) throw fail(RangeError, 'the module has no memory for a call');
    resting = wasm.memory.buffer.byteLength;
  }
  instantiate();
  function rest() {
    if (!suspended && !running && wasm.memory.buffer.byteLength > resting) instantiate();
  }

  // The memory's buffer is replaced whenever it grows, and the old one
  // detached: a view of it then holds no bytes.
  function heap() {
    if (heapView.length === 0) heapView = new Uint8Array(wasm.memory.buffer);
    return heapView;
  }

  // One library call at a time runs (a suspended one does not): a trap
  // leaves the instance unusable, so it is made anew.
  function enter(fn, run) {
    if (running) throw fail(Error, `${fn}: a source is already being read`);
    running = true;
    try {
      return run();
    } catch (error) {
      if (error instanceof WebAssembly.RuntimeError) {
        running = false;
        suspended = false;
        instantiate();
      }
      throw error;
    } finally {
      running = false;
    }
  }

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
  // describes. Its answer, from the code (and the description at `out`) it
  // left.
  function answer(call, code, out = description) {
    if (call.describe) {
      const view = new DataView(wasm.memory.buffer, out, DESCRIPTION_SIZE);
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
    const result = enter(call.fn, () =>
      // At least one byte, so that an empty source still has an address.
      answer(call, withList(call, Math.max(size, 1), (list, listLength) => {
        fill(heap().subarray(list + listLength, list + listLength + size));
        return wasm.runMemory(list + listLength, size, installed(call), list, listLength, out(call));
      })));
    rest();
    return result;
  }

  // The host source of `size` bytes read through read(position, target),
  // which fills the Uint8Array target and returns the count it stored.
  function runHost(call, size, read) {
    const before = host;
    const source = { read: (position, pointer, count) => read(position, heap().subarray(pointer, pointer + count)) };
    let result;
    try {
      result = enter(call.fn, () => {
        host = source;
        const code = withList(call, 0, (list, listLength) =>
          wasm.runHost(Math.min(size, MAX_SIZE), installed(call), list, listLength, out(call)));
        if (source.error !== undefined) throw source.error;
        return answer(call, code);
      });
    } finally {
      host = before;
    }
    rest();
    return result;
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

  // The chunks of a source of `size` bytes whose slices arrive
  // asynchronously (slice(start, end) resolves to a Uint8Array), fetched as
  // reads ask for them and kept up to KEPT_CHUNKS.
  function chunksOf(fn, size, slice) {
    const chunks = new Map();  // index -> bytes, the least recently read first
    let next = -1;  // the chunk after the last fetch
    let run = 1;
    const last = Math.floor((size - 1) / CHUNK);
    return {
      // Copies the bytes at position into target when every chunk they lie
      // in is kept; returns the count, or -1.
      copy(position, target) {
        const end = position + target.length;
        const first = Math.floor(position / CHUNK);
        for (let index = first; index * CHUNK < end; index++) if (!chunks.has(index)) return -1;
        for (let index = first; index * CHUNK < end; index++) {
          const chunk = chunks.get(index);
          chunks.delete(index);
          chunks.set(index, chunk);
          const from = Math.max(position, index * CHUNK);
          const to = Math.min(end, index * CHUNK + CHUNK);
          target.set(chunk.subarray(from - index * CHUNK, to - index * CHUNK), from - position);
        }
        return target.length;
      },
      // Fetches the chunks of count bytes at position from the first not
      // kept, as one slice.
      async fetch(position, count) {
        const needed = Math.floor((position + count - 1) / CHUNK);
        let first = Math.floor(position / CHUNK);
        while (first < needed && chunks.has(first)) first++;
        run = first === next ? Math.min(2 * run, RUN_CHUNKS) : 1;
        const upto = Math.min(last, Math.max(needed, first + run - 1));
        next = upto + 1;
        const start = first * CHUNK;
        const end = Math.min(size, next * CHUNK);
        const bytes = await slice(start, end);
        if (bytes.length !== end - start) throw fail(Error, `${fn}: the file changed while it was read`);
        for (let index = first; index <= upto; index++) {
          chunks.delete(index);
          chunks.set(index, bytes.subarray((index - first) * CHUNK, (index - first + 1) * CHUNK));
        }
        for (const index of chunks.keys()) {
          if (chunks.size <= KEPT_CHUNKS) break;
          chunks.delete(index);
        }
      },
    };
  }

  // Blob calls one after another: only one may be suspended at a time.
  let queue = Promise.resolve();

  // A source of `size` bytes whose slices arrive asynchronously, in one
  // call of the library: a read of a chunk not yet kept suspends the call
  // (the module is built with asyncify), the chunks are fetched, and the
  // call resumes at that read. Meanwhile other calls may run.
  function runSlices(call, size, slice) {
    if (size <= copyAtMost) {
      return slice(0, size).then((bytes) => runMemory(call, bytes.length, (target) => target.set(bytes)));
    }
    const turn = queue.then(() => runSuspending(call, Math.min(size, MAX_SIZE), slice));
    queue = turn.catch(() => {});
    return turn;
  }

  async function runSuspending(call, size, slice) {
    const chunks = chunksOf(call.fn, size, slice);
    let wanted = null;  // the read that suspended the call: [position, count]
    const source = {
      error: undefined,
      read(position, pointer, count) {
        if (wasm.asyncify_get_state() === REWINDING) wasm.asyncify_stop_rewind();
        const got = chunks.copy(position, heap().subarray(pointer, pointer + count));
        if (got >= 0 || source.error !== undefined) return got;
        wanted = [position, count];
        // Where the frames are saved, and where that room ends.
        const words = new Int32Array(wasm.memory.buffer, frames, 2);
        words[0] = frames + 8;
        words[1] = frames + 8 + SUSPENDED_BYTES;
        wasm.asyncify_start_unwind(frames);
        return 0;  // not seen: the call unwinds
      },
    };
    const made = generation;
    // A Blob call has no list; its description is its own, as other calls
    // may run while it is suspended.
    let out = 0;
    const resume = (first) => {
      if (generation !== made) throw fail(Error, `${call.fn}: the module was reset while the file was read`);
      const outer = host;
      try {
        return enter(call.fn, () => {
          host = source;
          if (first && call.describe) {
            out = wasm.malloc(DESCRIPTION_SIZE);
            if (out === 0) throw fail(RangeError, `${call.fn}: no memory for a description`);
          }
          if (!first) wasm.asyncify_start_rewind(frames);
          const code = wasm.runHost(size, 0, 0, 0, out);
          if (wanted === null) return answer(call, code, out);
          wasm.asyncify_stop_unwind();
          suspended = true;
          return undefined;
        });
      } finally {
        host = outer;
      }
    };
    try {
      let result = resume(true);
      while (wanted !== null) {
        try {
          await chunks.fetch(...wanted);
        } catch (error) {
          source.error ??= error;  // the read answers -1, the call ends, and this is raised
        }
        wanted = null;
        result = resume(false);
      }
      if (out !== 0) wasm.free(out);
      if (source.error !== undefined) throw source.error;
      return result;
    } finally {
      suspended = false;
      rest();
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
