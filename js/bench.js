// SPDX-License-Identifier: MIT
// orvtype's identify and file-type's fileTypeFromBuffer over the same
// in-memory corpus files in one process: files per second for each, then
// both answers for every file and which formats each one names.
// An answer "names" a format when it is a match other than 0x1200, the
// record that takes whatever no other one does.
import fs from 'node:fs';

import { fileTypeFromBuffer } from 'file-type';

import { identify } from './lib/node.js';
import { corpus, corpusDir, haveCorpus } from './test/corpus.js';

if (!haveCorpus) {
  console.error(`no corpus at ${corpusDir}`);
  process.exit(1);
}
const seconds = Number(process.env.BENCH_SECONDS ?? 2);
const files = corpus().map((file) => ({ ...file, bytes: fs.readFileSync(file.path) }));
const hex = (code) => `0x${code.toString(16).toUpperCase().padStart(4, '0')}`;

async function rate(run) {
  for (const file of files) await run(file.bytes); // warm-up
  let count = 0;
  const start = performance.now();
  while (performance.now() - start < seconds * 1000) {
    for (const file of files) await run(file.bytes);
    count += files.length;
  }
  return count / ((performance.now() - start) / 1000);
}

const orvRate = await rate((bytes) => identify(bytes));
const fileTypeRate = await rate((bytes) => fileTypeFromBuffer(bytes));

const rows = [];
for (const file of files) {
  const orv = identify(file.bytes);
  const other = await fileTypeFromBuffer(file.bytes);
  rows.push({
    file: file.name,
    format: file.format,
    orv: orv ? `${hex(orv.code)} ${orv.name}` : '-',
    orvNames: orv !== undefined && orv.code !== 0x1200,
    fileType: other ? `${other.ext} ${other.mime}` : '-',
    fileTypeNames: other !== undefined,
  });
}

function table(header, lines) {
  const widths = header.map((h, i) => Math.max(h.length, ...lines.map((line) => String(line[i]).length)));
  const format = (line) => line.map((cell, i) => String(cell).padEnd(widths[i])).join('  ').trimEnd();
  console.log(format(header));
  console.log(format(widths.map((w) => '-'.repeat(w))));
  for (const line of lines) console.log(format(line));
}

table(['file', 'format', 'orvtype', 'file-type'], rows.map((r) => [r.file, r.format, r.orv, r.fileType]));

// Per format: does each name it for all, some or none of its files?
const formats = new Map();
for (const row of rows) {
  const entry = formats.get(row.format) ?? { files: 0, orv: 0, fileType: 0 };
  entry.files += 1;
  entry.orv += row.orvNames;
  entry.fileType += row.fileTypeNames;
  formats.set(row.format, entry);
}
const share = (n, total) => (n === 0 ? 'no' : n === total ? 'yes' : `${n} of ${total}`);
console.log();
table(['format', 'files', 'orvtype names it', 'file-type names it'],
  [...formats].sort(([a], [b]) => a.localeCompare(b))
    .map(([format, e]) => [format, e.files, share(e.orv, e.files), share(e.fileType, e.files)]));

const count = (test) => rows.filter(test).length;
console.log();
console.log(`files named: orvtype ${count((r) => r.orvNames)}, file-type ${count((r) => r.fileTypeNames)}, ` +
  `both ${count((r) => r.orvNames && r.fileTypeNames)}, neither ${count((r) => !r.orvNames && !r.fileTypeNames)}, ` +
  `of ${rows.length}`);
console.log(`identify:           ${Math.round(orvRate).toLocaleString('en')} files/s`);
console.log(`fileTypeFromBuffer: ${Math.round(fileTypeRate).toLocaleString('en')} files/s`);
console.log(`(${files.length} files, ${files.reduce((n, f) => n + f.bytes.length, 0).toLocaleString('en')} bytes, ` +
  `Node ${process.version}, file-type ${JSON.parse(fs.readFileSync(new URL('./node_modules/file-type/package.json', import.meta.url))).version})`);
