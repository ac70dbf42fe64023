// SPDX-License-Identifier: MIT
// Large buffers are read where the library asks, never copied whole: the
// module's memory stays small whatever came before, the caller's buffer is
// not kept, and every answer is the memory source's for the same bytes.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { test } from 'node:test';
import v8 from 'node:v8';
import vm from 'node:vm';

import { createApi } from '../../lib/core.js';
import { corpus, skipNoCorpus } from '../corpus.js';

const module = new WebAssembly.Module(fs.readFileSync(new URL('../../dist/orvtype.wasm', import.meta.url)));
const api = createApi(module);
// The reference: every buffer copied into the module and read as the
// library's memory source.
const reference = createApi(module, { copyAtMost: Infinity });
const MiB = 1 << 20;
const png = Buffer.from('89504e470d0a1a0a0000000d49484452', 'hex');

test('a large buffer leaves the module memory small, and the answer does not depend on history', () => {
  const small = Buffer.from('plain words\n');
  const before = api.describe(small);
  const large = Buffer.alloc(300 * MiB);
  png.copy(large);
  assert.equal(api.identify(large)?.code, 0x6800);
  assert.equal(api.identifyInstalled(large, [0x6b00, 0x6800]), 1);
  assert.equal(api.describe(large).format, 'png');
  assert.ok(api.memoryBytes() <= 4 * MiB, `${api.memoryBytes()} bytes of module memory`);
  assert.deepEqual(api.describe(small), before);
});

test('the caller buffer is not kept after the call, nor after a failed one', async () => {
  v8.setFlagsFromString('--expose-gc');
  const gc = vm.runInNewContext('gc');
  // A WeakRef holds its target to the end of the job that made it.
  const kept = (() => {
    const large = Buffer.alloc(64 * MiB);
    api.identify(large);
    api.describe(large);
    assert.throws(() => api.identifySource('identifyFile', false, large.length, (position, target) => {
      target.set(large.subarray(position, position + 1));
      throw new Error('read failed');
    }), /read failed/);
    return new WeakRef(large.buffer);
  })();
  await new Promise(setImmediate);
  gc();
  assert.ok(kept.deref() === undefined, 'the buffer is still held');
});

// Padding decides which path a corpus file takes: up to copyAtMost bytes the
// memory source itself, beyond it the host reads.
function variants(bytes) {
  const at = (size) => {
    const out = Buffer.alloc(size);
    bytes.copy(out, 0, 0, Math.min(bytes.length, size));
    return out;
  };
  // The same bytes at the end: what is read from the end (a ZIP's directory,
  // a trailer) lies where it did.
  const end = Buffer.alloc(Math.max(bytes.length, 70_000));
  bytes.copy(end, end.length - bytes.length);
  return [at(65_536), at(65_537), at(Math.max(bytes.length, 70_000) + 3), end];
}

// Buffers, and Blobs read in slices (as browsers read files).
test('over the corpus and generated buffers, every answer is the memory source answer', { skip: skipNoCorpus }, async () => {
  const wrong = [];
  const check = async (name, bytes) => {
    const blob = new Blob([bytes]);
    const got = [api.describe(bytes), api.identify(bytes)?.code, api.identifyInstalled(bytes, [0x1f00, 0x1200]),
      await api.identifyBlob('describeFile', true, blob), (await api.identifyBlob('identifyFile', false, blob))?.code];
    const want = [reference.describe(bytes), reference.identify(bytes)?.code,
      reference.identifyInstalled(bytes, [0x1f00, 0x1200])];
    want.push(want[0], want[1]);
    if (JSON.stringify(got) !== JSON.stringify(want)) {
      wrong.push(`${name} (${bytes.length} bytes): ${JSON.stringify(got)} != ${JSON.stringify(want)}`);
    }
  };
  for (const file of corpus()) {
    const bytes = fs.readFileSync(file.path);
    await check(file.name, bytes);
    for (const [i, variant] of variants(bytes).entries()) await check(`${file.name} #${i}`, variant);
  }
  // Random bytes and runs of one value, around the copy limit.
  let seed = 7;
  const random = () => (seed = (seed * 1103515245 + 12345) >>> 0) >>> 24;
  for (const size of [0, 1, 75, 76, 12_787, 12_788, 65_535, 65_536, 65_537, 200_000]) {
    await check(`random ${size}`, Buffer.from(Array.from({ length: size }, random)));
    await check(`zeros ${size}`, Buffer.alloc(size));
    await check(`text ${size}`, Buffer.alloc(size, 'abc\n'));
  }
  // A ZIP found through its directory alone: the offset that leads there is
  // read across a 64 KiB boundary of the Blob's slices.
  const zip = Buffer.alloc(2 * 65_536 + 4);
  zip.writeUInt32LE(2000, 1000 + 42);
  zip.write('PK\x03\x04', 2000, 'latin1');
  zip.writeUInt32LE(1000, zip.length - 6);
  assert.equal(reference.identify(zip)?.code, 0x1f00);
  await check('ZIP through its directory', zip);
  assert.deepEqual(wrong, []);
});

// A ZIP of one empty member whose central directory holds `count` entries
// of long names, each about 4 KiB: the library reads every name, in 4 KiB
// steps from the end record to the start of the directory's end.
function directoryZip(count, nameLength = 4060) {
  const local = Buffer.alloc(31);
  local.write('PK\x03\x04', 0, 'latin1');
  local.writeUInt16LE(20, 4);
  local.writeUInt16LE(1, 26);
  local.write('a', 30);
  const entry = Buffer.alloc(46 + nameLength, 'n');
  entry.fill(0, 0, 46);
  entry.write('PK\x01\x02', 0, 'latin1');
  entry.writeUInt16LE(20, 4);
  entry.writeUInt16LE(20, 6);
  entry.writeUInt16LE(nameLength, 28);
  const end = Buffer.alloc(22);
  end.write('PK\x05\x06', 0, 'latin1');
  end.writeUInt16LE(count, 8);
  end.writeUInt16LE(count, 10);
  end.writeUInt32LE(count * entry.length, 12);
  end.writeUInt32LE(local.length, 16);
  return Buffer.concat([local, ...Array(count).fill(entry), end]);
}

// Blob.slice counted for the length of fn.
async function counting(fn) {
  const slice = Blob.prototype.slice;
  const count = { slices: 0, bytes: 0 };
  Blob.prototype.slice = function (start, end) {
    count.slices += 1;
    count.bytes += end - start;
    return slice.call(this, start, end);
  };
  try {
    return { result: await fn(), ...count };
  } finally {
    Blob.prototype.slice = slice;
  }
}

test('a Blob is read in one call, its slices fetched as it asks, in runs that grow', async () => {
  // 8 MB of central directory: once 126 slices and the call run again after
  // each (a 271 MB one took minutes), now a few slices that double.
  const bytes = directoryZip(2000);
  const rest = api.memoryBytes();
  const { result, slices, bytes: sliced } = await counting(() => api.identifyBlob('describeFile', true, new Blob([bytes])));
  assert.deepEqual(result, reference.describe(bytes));
  assert.ok(slices <= 16, `${slices} slices`);
  assert.ok(sliced <= bytes.length + (64 << 10), `${sliced} bytes sliced`);
  assert.equal(api.memoryBytes(), rest);
});

test('calls run while a Blob call waits for its slices, and each gives its own answer', async () => {
  const zip = directoryZip(300);
  const padded = Buffer.alloc(200_000);
  png.copy(padded);
  const text = Buffer.alloc(150_000, 'plain words\n');
  // Slices that arrive once the gate opens: the first call waits, suspended
  // in the library, the others queued behind it.
  let open;
  const gate = new Promise((resolve) => { open = resolve; });
  let asked = 0;
  class Gated extends Blob {
    slice(start, end) {
      asked += 1;
      const part = super.slice(start, end);
      return { arrayBuffer: () => gate.then(() => part.arrayBuffer()) };
    }
  }
  const blobs = [zip, padded, text, zip].map((bytes) => [bytes, new Gated([bytes])]);
  const pending = blobs.map(([, blob], i) => api.identifyBlob('describeFile', i % 2 === 0, blob));
  while (asked === 0) await new Promise(setImmediate);
  // Buffers in between, small and read through host reads, while the first
  // call's frames are kept for it.
  const between = [Buffer.from('plain words\n'), padded, zip].map((bytes) => [api.describe(bytes), reference.describe(bytes)]);
  open();
  const done = await Promise.all(pending);
  for (const [got, want] of between) assert.deepEqual(got, want);
  blobs.forEach(([bytes], i) => {
    const want = reference.describe(bytes);
    assert.deepEqual(done[i], i % 2 === 0 ? want : { code: want.code, name: api.typeName(want.code), mime: api.typeMime(want.code) });
  });
});

test('the module memory is back at its resting size after a call that grew it', async () => {
  // The memory source over a copy: 32 MiB held in the module for the call.
  const rest = reference.memoryBytes();
  const large = Buffer.alloc(32 * MiB);
  png.copy(large);
  assert.equal(reference.identify(large)?.code, 0x6800);
  assert.equal(reference.memoryBytes(), rest);
  assert.equal(reference.identify(png)?.code, 0x6800);
});

test('a slice that fails ends the Blob call with its error, and the module goes on', async () => {
  class Failing extends Blob {
    slice(start, end) {
      if (start > 0) return { arrayBuffer: () => Promise.reject(new Error('slice failed')) };
      return super.slice(start, end);
    }
  }
  const bytes = directoryZip(100);
  await assert.rejects(api.identifyBlob('describeFile', true, new Failing([bytes])),
    (error) => /could not be read/.test(error.message) && error.cause?.message === 'slice failed');
  assert.deepEqual(await api.identifyBlob('describeFile', true, new Blob([bytes])), reference.describe(bytes));
});
