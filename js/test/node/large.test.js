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
