#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for SECONDS.
#   scripts/fuzz.sh [SECONDS [TARGET...]]      default 60 s, every target
#   ORV_FUZZ_JOBS=4   processes per target (libFuzzer fork mode)
#   ORV_CORPUS_DIR    the shared corpus (default: beside the project)
# Fails on any crash, leak, sanitizer report, input running past 1 s while
# fuzzing, or input of the resulting corpus slower than 100 ms, and, when the
# test build (build/test, or ORV_BUILD_DIR) has the replay drivers, on any
# memcheck error over that corpus. The working
# corpora live in fuzz/corpus-work/ (git-ignored) and persist between runs;
# crashing inputs are left in fuzz/corpus-work/artifacts/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
shift || true
targets=("$@")
[[ ${#targets[@]} -eq 0 ]] && targets=(memory callback compound describe)
jobs="${ORV_FUZZ_JOBS:-1}"
corpus="${ORV_CORPUS_DIR:-$root/../shared/corpus}"
build="${ORV_FUZZ_BUILD_DIR:-$root/build/fuzz}"
work="$root/fuzz/corpus-work"
slow_ms="${ORV_FUZZ_SLOW_MS:-100}"
replay_build="${ORV_BUILD_DIR:-$root/build/test}"

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DORV_BUILD_FUZZERS=ON -DORV_SANITIZE=ON -DORV_FAULT_INJECTION=ON \
  -DORV_BUILD_TESTS=OFF -DORV_BUILD_CLI=OFF >/dev/null
# Only the targets: a clang shared library cannot carry the sanitizer runtime.
build_targets=(orvtype_fuzz_seeds)
for t in "${targets[@]}"; do build_targets+=("fuzz_$t" "replay_$t"); done
cmake --build "$build" -j "$(( $(nproc) < 8 ? $(nproc) : 8 ))" --target "${build_targets[@]}" >/dev/null

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

seeds="$work/seeds"
"$build/fuzz/orvtype_fuzz_seeds" "$seeds"
status=0
for t in "${targets[@]}"; do
  exe="$build/fuzz/fuzz_$t"
  dir="$work/$t"
  artifacts="$work/artifacts/$t"
  mkdir -p "$dir" "$artifacts"
  # Seeds: the shared corpus, the fixtures built in code, the kept regressions.
  if [[ -d "$corpus" ]]; then
    find "$corpus" -type f ! -name '*.md' ! -name '*.tsv' -print0 |
      while IFS= read -r -d '' f; do cp -n "$f" "$dir/corpus_$(echo "${f#"$corpus"/}" | tr / _)"; done
  fi
  cp -n "$seeds"/* "$dir"/
  [[ -d "$root/tests/fuzz_regressions/$t" ]] && cp -n "$root/tests/fuzz_regressions/$t"/* "$dir"/ 2>/dev/null || true

  log="$work/$t.log"
  echo "== fuzz $t: ${seconds}s, $jobs process(es)"
  opts=(-dict="$root/fuzz/orvtype.dict" -max_total_time="$seconds" -timeout=1 -report_slow_units=1
        -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 -artifact_prefix="$artifacts/")
  [[ "$jobs" -gt 1 ]] && opts+=(-fork="$jobs")
  if ! "$exe" "${opts[@]}" "$dir" >"$log" 2>&1; then
    echo "fuzz $t FAILED; see $log and $artifacts" >&2
    grep -E 'ERROR|SUMMARY|broken promise|Test unit written' "$log" | head -20 >&2 || true
    status=1
    continue
  fi
  # Executions: the last status line (single process: "#N DONE", fork mode: "#N: cov").
  execs="$(grep -oE '^#[0-9]+' "$log" | tail -1 | tr -d '#')"
  echo "$t: ${execs:-0} executions in ${seconds}s; $(grep -oE 'cov: [0-9]+' "$log" | tail -1)"

  # Every input of the corpus, timed one by one.
  if ! ORV_REPLAY_LIMIT_MS="$slow_ms" "$build/fuzz/replay_$t" "$dir"; then
    echo "fuzz $t: an input is slower than ${slow_ms} ms" >&2
    status=1
  fi
  # And under memcheck with a plain build (that of scripts/test.sh), which
  # sees branches on bytes never stored that the sanitizers do not.
  plain="$replay_build/fuzz/replay_$t"
  if [[ -x "$plain" ]] && command -v valgrind >/dev/null; then
    if ! valgrind -q --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=all \
         --log-file="$work/$t.memcheck.log" "$plain" "$dir" >/dev/null; then
      echo "fuzz $t: memcheck reports errors; see $work/$t.memcheck.log" >&2
      head -30 "$work/$t.memcheck.log" >&2
      status=1
    else
      echo "$t: corpus clean under memcheck"
    fi
  fi
done
exit $status
