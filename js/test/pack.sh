#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Packs the package and installs it into an empty project with no network:
# checks what the tarball holds, its unpacked size, and that the installed
# package answers from Node.
set -euo pipefail
js="$(cd "$(dirname "$0")/.." && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cd "$js"
[[ -f dist/orvtype.wasm ]] || { echo "js/dist/orvtype.wasm is missing: run scripts/build-js.sh" >&2; exit 1; }
npm pack --silent --json --pack-destination "$work" >"$work/pack.json"
node - "$work/pack.json" <<'NODE'
const [info] = JSON.parse(require('fs').readFileSync(process.argv[2], 'utf8'));
const files = info.files.map((f) => f.path).sort();
console.log(`${info.filename}: ${files.length} files, ${info.size} bytes packed, ${info.unpackedSize} unpacked`);
const expected = ['dist/orvtype.wasm', 'index.d.ts', 'lib/browser.js', 'lib/core.js', 'lib/node.js',
  'node.d.ts', 'package.json'];
const missing = expected.filter((f) => !files.includes(f));
const extra = files.filter((f) => !expected.includes(f) && !/^(README|LICENSE)/i.test(f));
if (missing.length || extra.length) throw new Error(`missing: ${missing}; unexpected: ${extra}`);
if (info.unpackedSize > 200 * 1024) throw new Error(`unpacked size ${info.unpackedSize} is over 200 KB`);
NODE

mkdir "$work/project"
cd "$work/project"
echo '{ "name": "consumer", "private": true, "type": "module" }' >package.json
npm install --offline --no-audit --no-fund --silent "$work"/orvtype-*.tgz
[[ ! -e node_modules/.package-lock.json ]] || node -e '
  const lock = require("./node_modules/.package-lock.json");
  const names = Object.keys(lock.packages);
  if (names.join() !== "node_modules/orvtype") throw new Error("installed more than orvtype: " + names);'
printf 'GIF89a\1\0\1\0\200\0\0' >dot.gif
cat >check.js <<'NODE'
import fs from 'node:fs';
import { identify, identifyFile, typeName } from 'orvtype';
const fromMemory = identify(fs.readFileSync('dot.gif'));
const fromFile = await identifyFile('dot.gif');
if (fromMemory?.code !== 0x6200 || fromFile?.code !== 0x6200 || typeName(0x6800) !== 'PNG image') {
  throw new Error(`wrong answers: ${JSON.stringify([fromMemory, fromFile])}`);
}
console.log(`installed package: ${fromFile.name} (${fromFile.mime})`);
NODE
node check.js
