// SPDX-License-Identifier: MIT
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import { fileURLToPath, pathToFileURL } from 'node:url';

import { describe, describeFile, identify, identifyFile, identifyInstalled, libraryVersion, typeMime, typeName } from
  '../../lib/node.js';

const png = Buffer.from('89504e470d0a1a0a0000000d49484452', 'hex');
const secret = 'SECRET-7d1f';

test('results, names and media types', () => {
  const expected = { code: 0x6800, name: 'PNG image', mime: 'image/png' };
  assert.deepEqual(identify(png), expected);
  assert.deepEqual(identify(new Uint8Array(png)), expected);
  assert.deepEqual(identify(png.buffer.slice(png.byteOffset, png.byteOffset + png.length)), expected);
  // A view into a larger buffer sees only its own bytes.
  assert.deepEqual(identify(Buffer.concat([Buffer.from('BM'), png]).subarray(2)), expected);
  assert.equal(identify(new Uint8Array(0)), undefined);
  // Data no other record takes: the last one, which has no media type.
  assert.deepEqual(identify(Buffer.from('plain words\n')),
    { code: 0x1200, name: 'NAPLPS picture or unclassified data', mime: undefined });

  assert.equal(typeName(0x1411), 'PDF 1.1 document');
  assert.equal(typeMime(0x1411), 'application/pdf');
  assert.equal(typeName(0xffff), undefined);
  assert.equal(typeMime(0xffff), undefined);

  assert.equal(identifyInstalled(png, [0x6b00, 0x6800]), 1);
  assert.equal(identifyInstalled(png, new Uint16Array([0x6100, 0x6800])), 1);
  assert.equal(identifyInstalled(png, [0x6b00]), -1);
  assert.equal(identifyInstalled(png, []), -1);
});

test('descriptions: frozen records with the label and the full media type', () => {
  const cases = [
    [png, { code: 0x6800, opened: true, origin: 'family', format: 'png', name: 'PNG image', mime: 'image/png',
      extension: 'png', charset: null, label: 'PNG image', mediaType: 'image/png' }],
    [Buffer.from('plain words\n'), { code: 0x1200, origin: 'text', format: 'text', mime: 'text/plain',
      charset: 'us-ascii', label: 'text, us-ascii', mediaType: 'text/plain; charset=us-ascii' }],
    [Buffer.from('caf\u00e9\n'), { origin: 'text', charset: 'utf-8', label: 'text, utf-8' }],
    [new Uint8Array(0), { code: 0xffff, opened: true, origin: 'empty', format: 'empty', label: 'empty',
      charset: null }],
    [Buffer.from([0, 1, 2, 3, 0xfe, 0xff, 0, 7]), { code: 0x1200, origin: 'data', format: 'data', mime:
      'application/octet-stream', label: 'data', mediaType: 'application/octet-stream' }],
  ];
  for (const [bytes, expected] of cases) {
    const description = describe(bytes);
    assert.ok(Object.isFrozen(description));
    assert.deepEqual(Object.keys(description), ['code', 'opened', 'origin', 'format', 'name', 'mime', 'extension',
      'charset', 'reason', 'label', 'mediaType', 'extensions', 'strength', 'familyCode', 'familyName', 'errno']);
    assert.equal(typeof description.reason, 'string');
    for (const [key, value] of Object.entries(expected)) assert.equal(description[key], value, `${bytes}: ${key}`);
  }
  assert.equal(describe(png).code, identify(png).code);
  // The fields since 1.3: the list of extensions, the evidence, no error from memory.
  const jpeg = describe(Buffer.from([0xff, 0xd8, 0xff, 0xe0, 0, 16, 0x4a, 0x46, 0x49, 0x46, 0, 1]));
  assert.deepEqual([jpeg.format, jpeg.extensions, jpeg.strength, jpeg.errno], ['jpeg', ['jpg', 'jpeg', 'jpe', 'jfif'],
    'strong', null]);
  assert.ok(Object.isFrozen(jpeg.extensions));
  const data = describe(Buffer.from([0, 1, 2, 3, 0xfe, 0xff, 0, 7]));
  assert.deepEqual([data.extensions, data.strength, data.familyCode, data.familyName], [[], 'weak', null, null]);
  const version = JSON.parse(fs.readFileSync(new URL('../../package.json', import.meta.url))).version;
  assert.equal(libraryVersion, version);
});

test('a large buffer is identified and the module stays usable', () => {
  const large = Buffer.alloc(48 << 20, 0x20);
  png.copy(large);
  assert.equal(identify(large)?.code, 0x6800);
  assert.equal(identifyInstalled(large, [0x6800]), 0);
  assert.equal(identify(png)?.code, 0x6800);
});

test('wrong arguments are TypeError or RangeError, without the caller data', async () => {
  const cases = [
    [() => identify(), TypeError],
    [() => identify(secret), TypeError],
    [() => identify([1, 2, 3]), TypeError],
    [() => identify(new Uint16Array(4)), TypeError],
    [() => identify(new DataView(png.buffer)), TypeError],
    [() => identifyInstalled(png), TypeError],
    [() => identifyInstalled(secret, [0x6800]), TypeError],
    [() => identifyInstalled(png, secret), TypeError],
    [() => identifyInstalled(png, [0x6800, secret]), TypeError],
    [() => identifyInstalled(png, [0x10000]), RangeError],
    [() => identifyInstalled(png, [-1]), RangeError],
    [() => identifyInstalled(png, [1.5]), RangeError],
    [() => identifyInstalled(png, new Array(0x10000).fill(0x6800)), RangeError],
    [() => typeName(secret), TypeError],
    [() => typeName(), TypeError],
    [() => typeName(0x10000), RangeError],
    [() => typeMime(NaN), RangeError],
    [() => typeMime(0x6800n), TypeError],
  ];
  for (const [call, Kind] of cases) {
    assert.throws(call, (error) => {
      assert.ok(error instanceof Kind, `${call}: ${error}`);
      assert.match(error.message, /^orvtype: \w+/);
      assert.ok(!error.message.includes(secret), error.message);
      return true;
    });
  }
  for (const argument of [undefined, 42, { path: secret }]) {
    await assert.rejects(identifyFile(argument), TypeError);
  }
});

test('identifyFile: missing files, folders and failed reads reject', async (t) => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'orvtype-'));
  t.after(() => fs.rmSync(dir, { recursive: true }));
  const file = path.join(dir, 'picture.png');
  fs.writeFileSync(file, png);
  assert.equal((await identifyFile(file))?.code, 0x6800);
  assert.equal((await identifyFile(new URL(`file://${file}`)))?.code, 0x6800);

  await assert.rejects(identifyFile(path.join(dir, 'missing')), { code: 'ENOENT' });
  await assert.rejects(identifyFile(dir), { code: 'EISDIR' });

  // A failing read rejects with its own error, and the module goes on working.
  const readSync = fs.readSync;
  const failure = Object.assign(new Error('read failed'), { code: 'EIO' });
  fs.readSync = () => { throw failure; };
  try {
    await assert.rejects(identifyFile(file), (error) => error.code === 'EIO' && error.cause === failure &&
      /^orvtype: identifyFile: read failed/.test(error.message));
  } finally {
    fs.readSync = readSync;
  }
  assert.equal((await identifyFile(file))?.code, 0x6800);
  assert.equal(identify(png)?.code, 0x6800);
});

test('a detached ArrayBuffer, a view of one and a closed FileHandle give orvtype errors', async (t) => {
  // The buffer, a view of it and a Buffer over it, then the buffer detached.
  const detached = () => {
    const buffer = new ArrayBuffer(16);
    const views = [buffer, new Uint8Array(buffer, 2), Buffer.from(buffer)];
    structuredClone(buffer, { transfer: [buffer] });
    return views;
  };
  for (const [fn, call] of [['identify', identify], ['identifyInstalled', (b) => identifyInstalled(b, [0x6800])],
    ['describe', describe]]) {
    for (const bytes of detached()) {
      assert.throws(() => call(bytes), (error) => error instanceof TypeError &&
        new RegExp(`^orvtype: ${fn}: .*detached`).test(error.message));
    }
  }
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'orvtype-'));
  t.after(() => fs.rmSync(dir, { recursive: true }));
  const file = path.join(dir, 'picture.png');
  fs.writeFileSync(file, png);
  const handle = await fs.promises.open(file);
  await handle.close();
  // Closed before its size was taken, or between that and the reads.
  const open = await fs.promises.open(file);
  const closing = { get fd() { return open.fd; }, stat: async () => [await open.stat(), await open.close()][0] };
  for (const [fn, call, argument] of [['identifyFile', identifyFile, handle], ['describeFile', describeFile, handle],
    ['identifyFile', identifyFile, closing]]) {
    await assert.rejects(call(argument),
      (error) => error.code === 'EBADF' && new RegExp(`^orvtype: ${fn}: `).test(error.message));
  }
  // A Blob is read in slices, in Node as in browsers.
  assert.deepEqual(await describeFile(new Blob([png])), describe(png));
  // Bytes given where a file is wanted: refused, without the bytes.
  for (const bytes of [Buffer.from(secret), new TextEncoder().encode(secret)]) {
    await assert.rejects(identifyFile(bytes), (error) => error instanceof TypeError &&
      /^orvtype: identifyFile: /.test(error.message) && !error.message.includes(secret));
  }
});

test('a sparse file of 2.5 GB is described from the few bytes asked for', async (t) => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'orvtype-'));
  t.after(() => fs.rmSync(dir, { recursive: true }));
  const file = path.join(dir, 'large.png');
  fs.writeFileSync(file, png);
  fs.truncateSync(file, 2.5e9);
  const readSync = fs.readSync;
  let bytesRead = 0;
  fs.readSync = (...args) => {
    const n = readSync(...args);
    bytesRead += n;
    return n;
  };
  try {
    assert.equal((await describeFile(file)).label, 'PNG image');
    assert.equal((await identifyFile(file))?.code, 0x6800);
  } finally {
    fs.readSync = readSync;
  }
  assert.ok(bytesRead < 1 << 20, `${bytesRead} bytes read`);
});

test('without its module beside it, the package says so and takes it from load({ wasm })', async (t) => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'orvtype-'));
  t.after(() => fs.rmSync(dir, { recursive: true }));
  fs.mkdirSync(path.join(dir, 'lib'));
  for (const file of ['core.js', 'node.js']) {
    fs.copyFileSync(new URL(`../../lib/${file}`, import.meta.url), path.join(dir, 'lib', file));
  }
  const moved = await import(pathToFileURL(path.join(dir, 'lib/node.js')).href);
  assert.equal(moved.libraryVersion, undefined);
  assert.throws(() => moved.identify(png), (error) => error.code === 'ERR_ORVTYPE_NOT_LOADED' &&
    /^orvtype: identify: .*orvtype\.wasm \(ENOENT\).*load\(\{ wasm \}\)/.test(error.message));
  await assert.rejects(moved.load(), { code: 'ERR_ORVTYPE_NOT_LOADED' });
  await assert.rejects(moved.load({ wasm: 42 }), TypeError);
  await assert.rejects(moved.load({ wasm: path.join(dir, 'missing.wasm') }), { message: /^orvtype: load: .*ENOENT/ });
  const wasm = new URL('../../dist/orvtype.wasm', import.meta.url);
  for (const form of [fileURLToPath(wasm), wasm, fs.readFileSync(wasm), new WebAssembly.Module(fs.readFileSync(wasm))]) {
    await moved.load({ wasm: form });
    assert.equal(moved.identify(png)?.code, 0x6800);
    assert.equal(moved.libraryVersion, libraryVersion);
  }
});
