// SPDX-License-Identifier: MIT
// Every corpus file gives the manifest's code, from memory and from the file.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { open } from 'node:fs/promises';
import path from 'node:path';
import { test } from 'node:test';

import { describe, describeFile, identify, identifyFile, identifyInstalled } from '../../lib/node.js';
import { corpus, corpusDir, skipNoCorpus } from '../corpus.js';

const NO_MATCH = 0xffff;
const hex = (code) => `0x${code.toString(16).toUpperCase().padStart(4, '0')}`;

test('identify and identifyFile give the manifest code for every corpus file', { skip: skipNoCorpus }, async () => {
  const wrong = [];
  for (const file of corpus()) {
    const fromMemory = identify(fs.readFileSync(file.path))?.code ?? NO_MATCH;
    const fromFile = (await identifyFile(file.path))?.code ?? NO_MATCH;
    if (fromMemory !== file.expected || fromFile !== file.expected) {
      wrong.push(`${file.name}: expected ${hex(file.expected)}, memory ${hex(fromMemory)}, file ${hex(fromFile)}`);
    }
  }
  assert.deepEqual(wrong, []);
});

test('describe and describeFile give one description, with the identify code', { skip: skipNoCorpus }, async () => {
  const wrong = [];
  for (const file of corpus()) {
    const bytes = fs.readFileSync(file.path);
    const fromMemory = describe(bytes);
    const fromFile = await describeFile(file.path);
    if (JSON.stringify(fromMemory) !== JSON.stringify(fromFile) || fromMemory.code !== file.expected ||
        !fromMemory.opened || fromMemory.format === null) {
      wrong.push(`${file.name}: memory ${JSON.stringify(fromMemory)}, file ${JSON.stringify(fromFile)}`);
    }
  }
  assert.deepEqual(wrong, []);
});

// Lists whose answer follows from the code the built-in list gives: 0x0400
// is never recognised, a subtype 0 record takes every subtype of its family,
// and a record of another subtype takes none of the file's.
test('identifyInstalled over caller lists agrees with the built-in answer', { skip: skipNoCorpus }, () => {
  const wrong = [];
  for (const file of corpus()) {
    const bytes = fs.readFileSync(file.path);
    const code = file.expected;
    const cases = [[[0x0400], -1]];
    if (code !== NO_MATCH) {
      cases.push([[0x0400, code, 0x1200], 1]);
      const subtype = code & 0xff;
      if (subtype !== 0) {
        cases.push([[code & 0xff00], 0]);
        cases.push([[(code & 0xff00) | (subtype === 0xff ? 1 : subtype + 1)], -1]);
      }
    }
    for (const [codes, index] of cases) {
      const got = identifyInstalled(bytes, codes);
      if (got !== index) wrong.push(`${file.name} [${codes.map(hex)}]: expected ${index}, got ${got}`);
    }
  }
  assert.deepEqual(wrong, []);
});

test('identifyFile reads only what the detectors ask for', { skip: skipNoCorpus }, async (t) => {
  const presentation = path.join(corpusDir, 'ole/libreoffice_impress.ppt');
  const size = fs.statSync(presentation).size;
  const readSync = fs.readSync;
  let bytesRead = 0;
  let reads = 0;
  fs.readSync = (...args) => {
    const n = readSync(...args);
    bytesRead += n;
    reads += 1;
    return n;
  };
  try {
    assert.equal((await identifyFile(presentation))?.code, 0xe308);
    t.diagnostic(`${bytesRead} of ${size} bytes read in ${reads} reads`);
    assert.ok(size > 500_000);
    assert.ok(bytesRead > 0 && bytesRead <= 64 * 1024, `${bytesRead} bytes read`);

    // An open handle: read at positions, its own position left alone.
    const handle = await open(presentation);
    try {
      assert.equal((await identifyFile(handle))?.code, 0xe308);
      const { bytesRead: n, buffer } = await handle.read(Buffer.alloc(8), 0, 8);
      assert.equal(n, 8);
      assert.deepEqual([...buffer], [0xd0, 0xcf, 0x11, 0xe0, 0xa1, 0xb1, 0x1a, 0xe1]);
    } finally {
      await handle.close();
    }
  } finally {
    fs.readSync = readSync;
  }
});
