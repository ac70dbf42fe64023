// SPDX-License-Identifier: MIT
// The hostile inputs (tests/hostile/write_hostile_inputs DIR) through the
// package in Node: describeFile over a path (its reads counted at
// fs.readSync) and over a file-backed Blob (its slices counted), one JSON
// line each, with the seconds and the process's peak resident memory.
//   node bench-hostile.js DIR/*.ppt DIR/*.zip
import fs from 'node:fs';

import { describeFile, identify } from './lib/node.js';

identify(new Uint8Array(4)); // the module is loaded before anything is counted
const readSync = fs.readSync;
const slice = Blob.prototype.slice;
for (const file of process.argv.slice(2)) {
  for (const source of ['path', 'blob']) {
    let reads = 0;
    fs.readSync = (...args) => {
      reads += 1;
      return readSync(...args);
    };
    Blob.prototype.slice = function (start, end) {
      reads += 1;
      return slice.call(this, start, end);
    };
    let peak = process.memoryUsage().rss;
    const timer = setInterval(() => { peak = Math.max(peak, process.memoryUsage().rss); }, 2);
    const start = process.hrtime.bigint();
    const d = await describeFile(source === 'path' ? file : await fs.openAsBlob(file));
    const seconds = Number(process.hrtime.bigint() - start) / 1e9;
    clearInterval(timer);
    fs.readSync = readSync;
    Blob.prototype.slice = slice;
    peak = Math.max(peak, process.memoryUsage().rss);
    console.log(JSON.stringify({
      source, file: file.split('/').pop(), label: d.label, code: `0x${d.code.toString(16).toUpperCase()}`,
      seconds: +seconds.toFixed(2), reads, peakMiB: Math.round(peak / 2 ** 20),
    }));
  }
}
