#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Differential run of two builds of the library: the harness is built once
# against each and run in separate processes over the same inputs; their
# answers must agree line for line.
#   tests/diff/run.sh OLD_LIB NEW_LIB [SHARDS]
# OLD_LIB and NEW_LIB are liborvtype.so.1 files (for example
# build/rel/src/liborvtype.so.1 of two checkouts). Seeds: every file of the
# corpus (ORV_CORPUS_DIR, default ../shared/corpus) plus the compound
# documents the harness builds itself. ORV_DIFF_TMP is where the path kind's
# file lives (default /dev/shm); ORV_DIFF_FLIPS the random flips per seed.
# A library with ORVDescribe is checked to give the identifying call's code
# through it too ("<D>" marks an input where it does not); ORV_DIFF_DESCRIBE=1,
# for two libraries that both have it, compares the descriptions as well.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
[[ $# -ge 2 ]] || { sed -n '2,10p' "$0"; exit 2; }
old="$(realpath "$1")" new="$(realpath "$2")" shards="${3:-8}"
corpus="${ORV_CORPUS_DIR:-$root/../shared/corpus}"
tmp="${ORV_DIFF_TMP:-/dev/shm}"
flips="${ORV_DIFF_FLIPS:-2000}"
describe=()
[[ "${ORV_DIFF_DESCRIBE:-0}" == 1 ]] && describe=(--describe)
# The two harness programs stay in build/diff, to rebuild an input that differs.
bin="$root/build/diff"
work="$(mktemp -d "${TMPDIR:-/tmp}/orv-diff.XXXXXX")"
trap 'rm -rf "$work"' EXIT
mkdir -p "$bin"

build() {  # library, output
    mkdir -p "$bin/lib-$2"
    cp -L "$1" "$bin/lib-$2/liborvtype.so.1"
    g++ -std=c++20 -O2 -I"$root/include" -I"$root/tests" "$root/tests/diff/orv_diff.cpp" \
        "$root/tests/support/compound_builder.cpp" "$bin/lib-$2/liborvtype.so.1" \
        -Wl,--disable-new-dtags,-rpath,"$bin/lib-$2" -ldl -o "$bin/$2"
}
build "$old" old
build "$new" new

mapfile -t seeds < <(find "$corpus" -type f ! -name manifest.tsv ! -name README.md 2>/dev/null | sort)
echo "diff: ${#seeds[@]} corpus seeds, $shards shards, flips $flips"
start=$SECONDS
for side in old new; do
  for ((k = 0; k < shards; k++)); do
    "$bin/$side" --shard "$k/$shards" --tmp "$tmp" --flips "$flips" "${describe[@]}" "${seeds[@]}" \
      >"$work/$side.$k.out" 2>"$work/$side.$k.err" &
  done
  wait
done
echo "diff: ran in $((SECONDS - start)) s"
tail -n 1 "$work/old.0.err"
status=0
for ((k = 0; k < shards; k++)); do
  if ! cmp -s "$work/old.$k.out" "$work/new.$k.out"; then
    status=1
    diff "$work/old.$k.out" "$work/new.$k.out" | head -n 20 || true
  fi
done
inputs=$(cat "$work"/old.*.out | wc -l)
differ=$(diff <(sort "$work"/old.*.out) <(sort "$work"/new.*.out) | grep -c '^<' || true)
unclosed=$(cat "$work"/new.*.out | grep -c '!' || true)
described=$(cat "$work"/new.*.out | grep -c ' <D>' || true)
echo "diff: $inputs inputs through path, memory, callback (and a caller's list over memory): $differ differ; $unclosed callback handles not closed exactly once (new); $described descriptions whose code is not the identifying call's (new)"
[[ $status -eq 0 ]] || echo "diff: rebuild input INDEX with: build/diff/new --dump INDEX FILE, then the seeds in the order above"
[[ $status -eq 0 && $unclosed -eq 0 && $described -eq 0 ]]
