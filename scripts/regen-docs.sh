#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Rewrites every list and count the documents take from the library's tables
# (the header's format identifiers, docs/c-api.md's table of built-in codes,
# docs/descriptions.md's table of formats, the manual page's codes without a
# media type, the README's and docs' counts) with tools/gen_docs.cpp, built
# from the library's own records. Run it after a family, a record of the
# built-in list or a row of the formats changes; the test docs_generated
# fails until it has run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ORV_BUILD_DIR:-$root/build/regen}"
mkdir -p "$build"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DORV_BUILD_CLI=OFF >/dev/null 2>"$build/configure.log" ||
  { cat "$build/configure.log" >&2; exit 1; }
cmake --build "$build" --target orvtype_gen_docs -j "${ORV_JOBS:-$(nproc)}" >/dev/null
corpus="${ORV_CORPUS_DIR:-$root/../shared/corpus}"
args=(--root "$root")
[[ -f "$corpus/manifest.tsv" ]] && args+=(--corpus "$corpus")
"$build/tools/orvtype_gen_docs" "${args[@]}" --write
