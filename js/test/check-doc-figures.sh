#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The figures docs/javascript.md states against the built package: the
# module's size and the tarball's, packed and unpacked, within 15 % (KB are
# 1000 bytes); the file count, and the presentation's reads where the corpus
# is present, exactly. Run after scripts/build-js.sh and npm ci.
set -euo pipefail
js="$(cd "$(dirname "$0")/.." && pwd)"
doc="$js/../docs/javascript.md"
corpus="${ORV_CORPUS_DIR:-$js/../../shared/corpus}"
cd "$js"
[[ -f dist/orvtype.wasm ]] || { echo "js/dist/orvtype.wasm is missing: run scripts/build-js.sh" >&2; exit 1; }
npm pack --dry-run --silent --json >"${TMPDIR:-/tmp}/orvtype-pack.$$.json"
trap 'rm -f "${TMPDIR:-/tmp}/orvtype-pack.$$.json"' EXIT
node - "$doc" "${TMPDIR:-/tmp}/orvtype-pack.$$.json" <<'NODE'
const fs = require('fs');
const [doc, packJson] = process.argv.slice(2);
const text = fs.readFileSync(doc, 'utf8').replace(/\s+/g, ' ');
const [info] = JSON.parse(fs.readFileSync(packJson, 'utf8'));
const failures = [];
const stated = (pattern, what) => {
  const m = text.match(pattern);
  if (!m) failures.push(`docs/javascript.md states no ${what} (${pattern})`);
  return m && m.slice(1).map(Number);
};
const near = (what, kb, bytes) => {
  if (kb === null) return;
  const off = (kb * 1000 - bytes) / bytes;
  const line = `${what}: stated ${kb} KB, built ${(bytes / 1000).toFixed(1)} KB`;
  if (Math.abs(off) > 0.15) failures.push(`${line} (${(off * 100).toFixed(0)} % off)`);
  else console.log(line);
};
const wasm = fs.statSync('dist/orvtype.wasm').size;
const lead = stated(/built to a ([\d.]+) KB WebAssembly module/, 'module size in the opening');
near('the module (opening)', lead && lead[0], wasm);
const pack = stated(/The package is ([\d.]+) KB packed and ([\d.]+) KB unpacked, (\d+) files \(the module ([\d.]+) KB/,
  'package size');
if (pack) {
  near('packed', pack[0], info.size);
  near('unpacked', pack[1], info.unpackedSize);
  near('the module', pack[3], wasm);
  if (pack[2] !== info.files.length) failures.push(`files: stated ${pack[2]}, packed ${info.files.length}`);
  else console.log(`files: ${pack[2]}`);
}
if (failures.length) {
  for (const f of failures) console.error(`check-doc-figures: ${f}`);
  process.exit(1);
}
NODE
# The presentation's reads through the Node file path, counted at fs.readSync.
if [[ -f "$corpus/ole/libreoffice_impress.ppt" ]]; then
  node --input-type=module - "$doc" "$corpus/ole/libreoffice_impress.ppt" <<'NODE'
import fs from 'node:fs';
const [doc, file] = process.argv.slice(2);
const m = fs.readFileSync(doc, 'utf8').replace(/\s+/g, ' ').match(/([\d,]+) bytes of the 607 KB presentation, in (\d+) reads/);
if (!m) throw new Error('docs/javascript.md states no reads of the presentation');
const readSync = fs.readSync;
let reads = 0;
let bytes = 0;
fs.readSync = (...args) => {
  const n = readSync(...args);
  reads += 1;
  bytes += n;
  return n;
};
const { identify, identifyFile } = await import(new URL('lib/node.js', `file://${process.cwd()}/`).href);
identify(new Uint8Array(4)); // the module is loaded before the count starts
reads = 0;
bytes = 0;
await identifyFile(file);
const line = `the presentation: stated ${m[1]} bytes in ${m[2]} reads, read ${bytes} bytes in ${reads}`;
if (Number(m[1].replace(/,/g, '')) !== bytes || Number(m[2]) !== reads) {
  console.error(`check-doc-figures: ${line}`);
  process.exit(1);
}
console.log(line);
NODE
else
  echo "no corpus at $corpus: the presentation's reads not checked"
fi
