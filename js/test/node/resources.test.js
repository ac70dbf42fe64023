// SPDX-License-Identifier: MIT
// Every call gives back what it took: the process's open descriptors are the
// same after each call as before it, on every kind of source and on the
// paths that fail, and the module's memory returns to its resting size after
// calls of growing size.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import { open } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';

import { createApi } from '../../lib/core.js';
import { describe, describeFile, identify, identifyFile, load } from '../../lib/node.js';

const png = Buffer.concat([Buffer.from('89504e470d0a1a0a0000000d49484452', 'hex'), Buffer.alloc(40)]);
const skip = !fs.existsSync('/proc/self/fd') && 'needs /proc/self/fd';
const openDescriptors = () => fs.readdirSync('/proc/self/fd').sort();

test('no call leaves a descriptor open, whether it succeeds or fails', { skip }, async () => {
  await load();
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'orvtype-resources-'));
  try {
    const file = path.join(folder, 'picture.png');
    fs.writeFileSync(file, png);
    const fifo = path.join(folder, 'fifo');
    execFileSync('mkfifo', [fifo]);
    const calls = [
      ['identify', () => identify(png)],
      ['describe', () => describe(png)],
      ['identifyFile by path', () => identifyFile(file)],
      ['describeFile by path', () => describeFile(file)],
      ['describeFile by URL', () => describeFile(new URL(`file://${file}`))],
      ['describeFile, missing', () => describeFile(path.join(folder, 'missing.png'))],
      ['describeFile, a folder', () => describeFile(folder)],
      ['describeFile, a FIFO', () => describeFile(fifo)],
      ['describeFile by Blob', () => describeFile(new Blob([png]))],
      ['describeFile by handle', async () => {
        const handle = await open(file);
        try {
          return await describeFile(handle);
        } finally {
          await handle.close();
        }
      }],
    ];
    for (const [label, call] of calls) {
      const before = openDescriptors();
      for (let i = 0; i < 3; ++i) {
        try {
          await call();
        } catch {
          // the failing paths: their descriptors must be closed too
        }
      }
      assert.deepEqual(openDescriptors(), before, label);
    }
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
});

test('the module memory returns to its resting size after calls of growing size', () => {
  const module = new WebAssembly.Module(fs.readFileSync(new URL('../../dist/orvtype.wasm', import.meta.url)));
  const api = createApi(module);
  api.describe(png);
  const resting = api.memoryBytes();
  for (const size of [1 << 16, 1 << 20, 16 << 20, 64 << 20]) {
    const bytes = Buffer.alloc(size);
    png.copy(bytes);
    assert.equal(api.describe(bytes).format, 'png');
    assert.ok(api.memoryBytes() <= Math.max(resting, 4 << 20), `${api.memoryBytes()} bytes after ${size}`);
  }
});
