// SPDX-License-Identifier: MIT
// The demo page in headless chromium: corpus files set on its file input
// come back in its table with the manifest's codes, computed in the page.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { chromium } from 'playwright-core';

import { serve } from '../../demo/serve.js';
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
    code: tr.dataset.code,
    mime: tr.cells[3].textContent,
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
  const wrong = [];
  files.forEach((file, i) => {
    const row = rows[i];
    const expected = file.expected === 0xffff ? '' : hex(file.expected);
    if (row.file !== path.basename(file.path) || row.code !== expected) {
      wrong.push(`${file.name}: expected ${expected}, the page shows ${row.file} ${row.code}`);
    }
  });
  assert.deepEqual(wrong, []);
  const png = rows.find((row) => row.code === '0x6800');
  assert.deepEqual([png.format, png.mime], ['PNG image', 'image/png']);
  assert.match(await page.textContent('#summary'), new RegExp(`^${files.length} files, \\d+ recognised$`));

  // A few files of different kinds, for the look of it.
  await page.click('#clear');
  const sample = ['png', 'jpeg', 'pdf-1.1', 'ppt97', 'dxf', 'zip', 'hpgl', 'text']
    .map((format) => files.find((file) => file.format === format)).filter(Boolean);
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
    { file: 'dot.gif', format: 'GIF image', code: '0x6200', mime: 'image/gif' },
    { file: 'empty.bin', format: 'not recognised', code: '', mime: '—' },
  ]);
  assert.deepEqual(errors, []);
  await page.close();
});
