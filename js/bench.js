// SPDX-License-Identifier: MIT
// orvtype's identify and file-type's fileTypeFromBuffer over the same
// in-memory corpus files in one process, in alternated blocks: files per
// second for each and the speed-up of every block (median and worst), then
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
const seconds = Number(process.env.BENCH_SECONDS ?? 6);
const files = corpus().map((file) => ({ ...file, bytes: fs.readFileSync(file.path) }));
const hex = (code) => `0x${code.toString(16).toUpperCase().padStart(4, '0')}`;

// The two sides alternate in blocks (the first side alternates too), so a
// load that comes and goes on a shared machine touches both alike; each
// block gives one speed-up, and the median and the worst block are shown.
const blocks = Number(process.env.BENCH_BLOCKS ?? 20);
// identify answers synchronously and is timed as a caller runs it;
// fileTypeFromBuffer's promise is awaited file by file.
async function pass(run) {
  const start = performance.now();
  if (run === orvSide) for (const file of files) run(file.bytes);
  else for (const file of files) await run(file.bytes);
  return performance.now() - start;
}
async function block(run) {
  let passes = 0;
  let elapsed = 0;
  while (elapsed < (seconds * 1000) / blocks / 2 || passes === 0) {
    elapsed += await pass(run);
    passes += 1;
  }
  return elapsed / (passes * files.length); // ms a file
}
const orvSide = (bytes) => identify(bytes);
const fileTypeSide = (bytes) => fileTypeFromBuffer(bytes);
await pass(orvSide); // warm-up
await pass(fileTypeSide);
const speedUps = [];
let orvTotal = 0;
let fileTypeTotal = 0;
for (let b = 0; b < blocks; b += 1) {
  let orvTime;
  let fileTypeTime;
  if (b % 2 === 0) {
    orvTime = await block(orvSide);
    fileTypeTime = await block(fileTypeSide);
  } else {
    fileTypeTime = await block(fileTypeSide);
    orvTime = await block(orvSide);
  }
  orvTotal += orvTime;
  fileTypeTotal += fileTypeTime;
  speedUps.push(fileTypeTime / orvTime);
}
const sorted = [...speedUps].sort((a, b) => a - b);
const medianSpeedUp = sorted[Math.floor(sorted.length / 2)];
const worstSpeedUp = sorted[0];
const orvRate = (1000 * blocks) / orvTotal;
const fileTypeRate = (1000 * blocks) / fileTypeTotal;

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
console.log(`identify over fileTypeFromBuffer, ${blocks} alternated blocks: median ${medianSpeedUp.toFixed(1)}x, ` +
  `worst block ${worstSpeedUp.toFixed(1)}x`);
console.log(`(${files.length} files, ${files.reduce((n, f) => n + f.bytes.length, 0).toLocaleString('en')} bytes, ` +
  `Node ${process.version}, file-type ${JSON.parse(fs.readFileSync(new URL('./node_modules/file-type/package.json', import.meta.url))).version})`);
