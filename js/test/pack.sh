#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Packs the package and installs it into an empty project with no network:
# checks what the tarball holds, its unpacked size, and that the installed
# package answers from Node: imported, required from CommonJS, and bundled by
# esbuild, which leaves the module behind.
set -euo pipefail
js="$(cd "$(dirname "$0")/.." && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cd "$js"
[[ -f dist/orvtype.wasm ]] || { echo "js/dist/orvtype.wasm is missing: run scripts/build-js.sh" >&2; exit 1; }
[[ -x node_modules/.bin/esbuild ]] || { echo "js/node_modules/.bin/esbuild is missing: run npm ci in js/" >&2; exit 1; }
npm pack --silent --json --pack-destination "$work" >"$work/pack.json"
node - "$work/pack.json" <<'NODE'
const [info] = JSON.parse(require('fs').readFileSync(process.argv[2], 'utf8'));
const files = info.files.map((f) => f.path).sort();
console.log(`${info.filename}: ${files.length} files, ${info.size} bytes packed, ${info.unpackedSize} unpacked`);
const expected = ['LICENSE', 'README.md', 'dist/orvtype.wasm', 'index.d.ts', 'lib/browser.js', 'lib/core.js',
  'lib/node.js', 'node.d.ts', 'package.json'];
const missing = expected.filter((f) => !files.includes(f));
const extra = files.filter((f) => !expected.includes(f));
if (missing.length || extra.length) throw new Error(`missing: ${missing}; unexpected: ${extra}`);
// The module is about nine tenths of it; the tables of formats and text kinds about half of the module.
if (info.unpackedSize > 384 * 1024) throw new Error(`unpacked size ${info.unpackedSize} is over 384 KB`);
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
# The MIT notice ships as the repository's own.
cmp node_modules/orvtype/LICENSE "$js/../LICENSE"

# CommonJS: require() of the ES module, where Node has it (20.19, 22.12 and
# later), else the import() form.
cat >check.cjs <<'NODE'
const gif = require('fs').readFileSync('dot.gif');
const { identify } = require('orvtype');
if (identify(gif)?.code !== 0x6200) throw new Error('require: wrong answer');
import('orvtype').then(({ describe }) => {
  if (describe(gif).format !== 'gif') throw new Error('import(): wrong answer');
  console.log('CommonJS: require() and import() answer');
});
NODE
node check.cjs 2>&1 | grep -v -e ExperimentalWarning -e 'node --trace-warnings'

# A bundle leaves the module behind: the error says how to hand it over, and
# esbuild's binary loader hands over its bytes.
esbuild="$js/node_modules/.bin/esbuild"
cat >bundled.js <<'NODE'
import { identify } from 'orvtype';
try {
  identify(new Uint8Array(4));
  throw new Error('the bundle answered without its module');
} catch (error) {
  if (error.code !== 'ERR_ORVTYPE_NOT_LOADED' || !/^orvtype: identify: .*load\(\{ wasm \}\)/.test(error.message)) {
    throw error;
  }
}
NODE
cat >bundled-wasm.js <<'NODE'
import wasm from 'orvtype/orvtype.wasm';
import { describe, load } from 'orvtype';
await load({ wasm });
const gif = new Uint8Array([0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 1, 0, 1, 0, 0x80, 0, 0]);
if (describe(gif).label !== 'GIF image') throw new Error('wrong answer');
console.log('esbuild bundle: the module handed over with load({ wasm })');
NODE
"$esbuild" bundled.js --bundle --platform=node --target=node20 --format=esm --log-level=warning --outfile=out/bundled.mjs
"$esbuild" bundled-wasm.js --bundle --platform=node --target=node20 --format=esm --loader:.wasm=binary --log-level=warning \
  --outfile=out/bundled-wasm.mjs
node out/bundled.mjs
node out/bundled-wasm.mjs
