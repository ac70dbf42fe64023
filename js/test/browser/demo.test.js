// SPDX-License-Identifier: MIT
// The demo page in headless chromium: corpus files set on its file input
// come back in its table with the manifest's codes, computed in the page.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { chromium } from 'playwright-core';

import { serve } from '../../demo/serve.js';
import { describe } from '../../lib/node.js';
import { corpus, skipNoCorpus } from '../corpus.js';

const here = path.dirname(fileURLToPath(import.meta.url));
const screenshots = path.resolve(process.env.ORV_SCREENSHOT_DIR ?? path.join(here, '../../test-results'));

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH ?? '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const file = path.join(dir, name);
      if (fs.existsSync(file)) return file;
    }
  }
  return undefined;
}

const executablePath = findChromium();
let server;
let browser;
let origin;

before(async () => {
  // CI installs chromium: a missing one there is a failure, not a skip.
  if (!executablePath && process.env.CI) throw new Error('no chromium on PATH');
  if (!executablePath) return;
  server = await serve(0);
  origin = `http://127.0.0.1:${server.address().port}`;
  browser = await chromium.launch({
    executablePath,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
  });
});

after(async () => {
  await browser?.close();
  server?.close();
});

async function openDemo() {
  const page = await browser.newPage({ viewport: { width: 1000, height: 720 } });
  const foreign = [];
  page.on('request', (request) => {
    if (!request.url().startsWith(origin)) foreign.push(request.url());
  });
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(`${origin}/demo/`);
  await page.waitForSelector('body[data-ready="true"]');
  return { page, foreign, errors };
}

async function tableOf(page, count) {
  await page.waitForSelector(`#rows[data-count="${count}"]`);
  return page.$$eval('#rows tr', (trs) => trs.map((tr) => ({
    file: tr.cells[0].textContent,
    format: tr.cells[1].textContent,
    id: tr.cells[2].textContent,
    code: tr.dataset.code,
    shown: tr.cells[3].textContent,
    mime: tr.cells[4].textContent,
    extensions: tr.cells[5].textContent,
    origin: tr.dataset.origin,
  })));
}

const hex = (code) => `0x${code.toString(16).toUpperCase().padStart(4, '0')}`;

test('the page identifies the corpus files chosen on its input', {
  skip: skipNoCorpus || (!executablePath && 'no chromium on PATH'),
  timeout: 120_000,
}, async () => {
  const { page, foreign, errors } = await openDemo();
  assert.match(await page.textContent('body'), /Nothing is uploaded/);

  const files = corpus();
  await page.setInputFiles('#files', files.map((file) => file.path));
  const rows = await tableOf(page, files.length);
  // Each row is the description of the file's bytes in memory.
  const wrong = [];
  files.forEach((file, i) => {
    const row = rows[i];
    const d = describe(fs.readFileSync(file.path));
    const expected = { file: path.basename(file.path), format: d.label, id: d.format ?? '—',
      code: file.expected === 0xffff ? '' : hex(file.expected), shown: hex(file.expected), mime: d.mediaType,
      extensions: d.extensions.join(', ') || '—', origin: d.origin };
    if (JSON.stringify(row) !== JSON.stringify(expected)) {
      wrong.push(`${file.name}: expected ${JSON.stringify(expected)}, the page shows ${JSON.stringify(row)}`);
    }
  });
  assert.deepEqual(wrong, []);
  const png = rows.find((row) => row.code === '0x6800');
  assert.deepEqual([png.format, png.id, png.mime], ['PNG image', 'png', 'image/png']);
  const text = rows.find((row) => row.origin === 'text');
  assert.match(`${text.format} | ${text.mime}`, /^text, [\w-]+ \| text\/plain; charset=[\w-]+$/);
  // Text, data and empty files are not counted as recognised.
  const recognised = rows.filter((row) => ['family', 'table', 'naplps'].includes(row.origin)).length;
  assert.ok(recognised < rows.filter((row) => row.code !== '').length);
  assert.equal(await page.textContent('#summary'), `${files.length} files, ${recognised} recognised`);

  // A few files of different kinds, for the look of it.
  await page.click('#clear');
  const sample = ['png', 'jpeg', 'pdf-1.1', 'ppt97', 'dxf', 'zip', 'hpgl', 'text']
    .map((format) => files.find((file) => file.format === format)).filter(Boolean)
    .concat(files.find((file) => describe(fs.readFileSync(file.path)).origin === 'text') ?? []);
  await page.setInputFiles('#files', sample.map((file) => file.path));
  await tableOf(page, sample.length);
  fs.mkdirSync(screenshots, { recursive: true });
  await page.screenshot({ path: path.join(screenshots, 'demo.png') });

  assert.deepEqual(foreign, []);
  assert.deepEqual(errors, []);
  await page.close();
});

test('a file dropped on the page is identified', { skip: !executablePath && 'no chromium on PATH' }, async () => {
  const { page, errors } = await openDemo();
  await page.evaluate(() => {
    const transfer = new DataTransfer();
    const gif = new Uint8Array([0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 1, 0, 1, 0, 0x80, 0, 0]);
    transfer.items.add(new File([gif], 'dot.gif'));
    transfer.items.add(new File([], 'empty.bin'));
    document.getElementById('drop').dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true }));
  });
  assert.deepEqual(await tableOf(page, 2), [
    { file: 'dot.gif', format: 'GIF image', id: 'gif', code: '0x6200', shown: '0x6200', mime: 'image/gif',
      extensions: 'gif', origin: 'family' },
    // An empty file matches nothing: its code shows as the tool shows it.
    { file: 'empty.bin', format: 'empty', id: 'empty', code: '', shown: '0xFFFF', mime: 'application/x-empty',
      extensions: '—', origin: 'empty' },
  ]);
  assert.equal(await page.textContent('#summary'), '2 files, 1 recognised');
  assert.deepEqual(errors, []);
  await page.close();
});

test('a file of 2.5 GB is described from the slices the library asks for', {
  skip: !executablePath && 'no chromium on PATH',
}, async (t) => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'orvtype-'));
  t.after(() => fs.rmSync(dir, { recursive: true }));
  // Sparse: a PNG's first bytes, then nothing written.
  const file = path.join(dir, 'large.png');
  fs.writeFileSync(file, Buffer.from('89504e470d0a1a0a0000000d49484452', 'hex'));
  fs.truncateSync(file, 2.5e9);
  const { page, errors } = await openDemo();
  await page.evaluate(() => {
    const slice = Blob.prototype.slice;
    window.sliced = 0;
    Blob.prototype.slice = function (start = 0, end = this.size) {
      window.sliced += Math.min(end, this.size) - start;
      return slice.call(this, start, end);
    };
  });
  await page.setInputFiles('#files', file);
  const [row] = await tableOf(page, 1);
  assert.deepEqual([row.format, row.code, row.mime], ['PNG image', '0x6800', 'image/png']);
  const sliced = await page.evaluate(() => window.sliced);
  t.diagnostic(`${sliced} bytes sliced of 2.5 GB`);
  assert.ok(sliced > 0 && sliced <= 1 << 20, `${sliced} bytes sliced`);
  assert.deepEqual(errors, []);
  await page.close();
});

test('identifyFile and describeFile in the page: Blobs read in slices, and wrong arguments', {
  skip: !executablePath && 'no chromium on PATH',
}, async () => {
  const { page, errors } = await openDemo();
  const got = await page.evaluate(async () => {
    const orv = await import('../lib/browser.js');
    // A ZIP member's header at the start and its directory at the end of 1 MB.
    const bytes = new Uint8Array(1 << 20);
    bytes.set([0x50, 0x4b, 0x03, 0x04]);
    const out = [];
    for (const blob of [new Blob([bytes]), new File([bytes.subarray(0, 70000)], 'a.bin'), new Blob(['caf\u00e9\n'])]) {
      const memory = orv.describe(new Uint8Array(await blob.arrayBuffer()));
      const fromFile = await orv.describeFile(blob);
      out.push([JSON.stringify(memory) === JSON.stringify(fromFile), Object.isFrozen(fromFile),
        (await orv.identifyFile(blob))?.code === orv.identify(new Uint8Array(await blob.arrayBuffer()))?.code]);
    }
    const failures = [];
    for (const call of [() => orv.identifyFile(new Uint8Array(4)), () => orv.describeFile('file.png')]) {
      try {
        await call();
        failures.push('resolved');
      } catch (error) {
        failures.push(`${error.name}: ${error.message.split(':').slice(0, 2).join(':')}`);
      }
    }
    return { out, failures, version: orv.libraryVersion };
  });
  assert.deepEqual(got.out, [[true, true, true], [true, true, true], [true, true, true]]);
  assert.deepEqual(got.failures, ['TypeError: orvtype: identifyFile', 'TypeError: orvtype: describeFile']);
  assert.match(got.version, /^\d+\.\d+\.\d+$/);
  assert.deepEqual(errors, []);
  await page.close();
});
