#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the benchmark in Release and measures orvtype against the floor (open,
# read the first 12288 bytes, close) and against libmagic, over the corpus:
#   1. the library, file by file and over the whole corpus (Google Benchmark);
#   2. the system calls of one identification (counters and strace);
#   3. by path against the floor, alternated in one process;
#   4. from memory against libmagic's magic_buffer, alternated blocks in one
#      process, over the corpus and over files of /usr/share;
#   5. the plot of per-file time against file size and list length
#      (docs/bench-plot.svg, or ORV_BENCH_PLOT);
#   6. orvtype -j 1 against file -b -f over files of /usr/share, alternated
#      blocks, then the tools over a folder of about 10,000 files: orvtype -r
#      against file -b, single-threaded and in parallel (hyperfine).
# `scripts/bench.sh archives [CORPUS]` measures only -z: a tarball and a ZIP
# of the corpus, each read three ways in alternated rounds (orvtype -z;
# file -z; extracting to a temporary folder, then orvtype -r), medians
# reported, with the members spooled past the bytes held in memory.
# Options after the script's name go to the benchmark program, e.g.
#   scripts/bench.sh --benchmark_repetitions=3
# Settings: ORV_CORPUS_DIR (default ../shared/corpus beside the project),
# ORV_BENCH_JOBS (parallelism of the tool runs, default 4),
# ORV_BENCH_FILES (size of the folder, default 10000), ORV_BENCH_SKIP_TOOLS=1.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

# The median of the numbers on standard input.
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

archives() {
  "$root/scripts/install-deps.sh"
  local corpus="${1:-${ORV_CORPUS_DIR:-$root/../shared/corpus}}"
  [[ -d "$corpus" ]] || { echo "bench: no corpus at $corpus" >&2; exit 2; }
  corpus="$(cd "$corpus" && pwd)"
  local build="$root/build/bench" rounds="${ORV_BENCH_ROUNDS:-11}"
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DORV_BUILD_BENCH=ON -DORV_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build" --target orvtype_cli -j "$(( $(nproc) < 4 ? $(nproc) : 4 ))" >/dev/null
  local tool="$build/cli/orvtype"
  work="$(mktemp -d "${TMPDIR:-/tmp}/orvtype-archives.XXXXXX")"
  trap 'rm -rf "$work"' EXIT
  tar czf "$work/corpus.tar.gz" -C "$corpus" .
  (cd "$corpus" && zip -qr "$work/corpus.zip" .)
  echo "== -z over the corpus ($(find "$corpus" -type f | wc -l) files, $(du -sh "$corpus" | cut -f1)), $(nproc) cores, $rounds rounds"
  local archive ways way t0 i r
  for archive in corpus.tar.gz corpus.zip; do
    local a="$work/$archive"
    local out=/dev/null
    way_z() { "$tool" -z "$a" >"$out" || true; }
    way_file() { file -z "$a" >"$out"; }
    way_extract() {
      mkdir "$work/x"
      if [[ "$a" == *.zip ]]; then unzip -q "$a" -d "$work/x"; else tar xzf "$a" -C "$work/x"; fi
      "$tool" -r "$work/x" >"$out" || true
      rm -rf "$work/x"
    }
    ways=(z file extract)
    declare -A times=([z]="" [file]="" [extract]="")
    for ((r = 0; r < rounds; r++)); do
      # Each round starts with the next way: none always runs first.
      for ((i = 0; i < 3; i++)); do
        way="${ways[(r + i) % 3]}"
        t0=$(date +%s%N)
        "way_$way"
        times[$way]+="$(( ($(date +%s%N) - t0) / 1000 )) "
      done
    done
    local stats
    stats="$({ "$tool" -z --stats "$a" 2>&1 >/dev/null || true; } | sed "s/^orvtype: //")"
    printf '  %s (%s): %s\n' "$archive" "$(du -h "$a" | cut -f1)" "$stats"
    for way in "${ways[@]}"; do
      out="$work/lines"
      "way_$way"
      local label
      case $way in
        z) label="orvtype -z ARCHIVE" ;;
        file) label="file -z ARCHIVE" ;;
        extract) label="extract, orvtype -r (-j $(nproc))" ;;
      esac
      printf '    %-34s median %8.1f ms, %5d lines\n' "$label" \
        "$(tr ' ' '\n' <<<"${times[$way]}" | sed '/^$/d' | median | awk '{ print $1 / 1000 }')" \
        "$(wc -l <"$out")"
    done
    printf '    file -z prints: %s\n' "$(file -z -b "$a")"
    [[ "$archive" == *.zip ]] &&
      echo "    (file -z looks into compressed data only, never into an archive: it names the tarball's" \
        "tar, and the ZIP after gzip's complaint, each in one line)"
    unset times
  done
}

if [[ "${1:-}" == "archives" ]]; then
  shift
  archives "$@"
  exit 0
fi

"$root/scripts/install-deps.sh" ci

corpus="${ORV_CORPUS_DIR:-$root/../shared/corpus}"
[[ -f "$corpus/manifest.tsv" ]] || { echo "bench: no corpus at $corpus (set ORV_CORPUS_DIR)" >&2; exit 2; }
corpus="$(cd "$corpus" && pwd)"
export ORV_CORPUS_DIR="$corpus"
jobs="${ORV_BENCH_JOBS:-4}"
build_jobs=$(( $(nproc) < 8 ? $(nproc) : 8 ))

build="$root/build/bench"
counts="$root/build/bench-counts"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DORV_BUILD_BENCH=ON -DORV_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target orvtype_bench orvtype_path_vs_floor orvtype_alternate orvtype_cli -j "$build_jobs" >/dev/null
# The counters cost a little, so they live in a build of their own.
cmake -S "$root" -B "$counts" -DCMAKE_BUILD_TYPE=Release -DORV_BUILD_BENCH=ON -DORV_BUILD_TESTS=OFF \
  -DORV_BUILD_CLI=OFF -DORV_TESTING_HOOKS=ON >/dev/null
cmake --build "$counts" --target orvtype_bench -j "$build_jobs" >/dev/null

echo "== System calls of one identification"
"$counts/bench/orvtype_bench" --counts-only
if command -v strace >/dev/null; then
  for rel in png/plotutils_graph.png xpm/fig2dev_xpm.xpm ole/libreoffice_impress.ppt; do
    [[ -f "$corpus/$rel" ]] || continue
    trace="$(strace -e trace=%file,%desc,lseek -o /dev/stdout "$build/bench/orvtype_bench" --trace "$corpus/$rel" 2>/dev/null |
      sed -n '/orvtype-begin/,/orvtype-end/p' | sed '1d;$d')"
    printf '  strace, %s: %s\n' "$rel" \
      "$(sed -E 's/^([a-z0-9_]+)\(.*/\1/' <<<"$trace" | sort | uniq -c | awk '{printf "%s %s, ", $1, $2}' | sed 's/, $//')"
  done
fi

echo
echo "== The library over the corpus"
"$build/bench/orvtype_bench" "$@"

echo
echo "== By path against the floor, alternated in one process"
mapfile -t corpus_files < <(cut -f1 "$corpus/manifest.tsv" | tail -n +2 | sed "s|^|$corpus/|")
"$build/bench/orvtype_path_vs_floor" 40 "${corpus_files[@]}"

# Files of /usr/share (ORV_BENCH_SHARE), the first ORV_BENCH_FILES of them in
# sorted order: what a desktop holds, beside the corpus of known formats.
share="${ORV_BENCH_SHARE:-/usr/share}"
want="${ORV_BENCH_FILES:-10000}"
share_list="$(mktemp "${TMPDIR:-/tmp}/orvtype-share.XXXXXX")"
trap 'rm -f "$share_list"' EXIT
{ find "$share" -type f -size +0 -readable 2>/dev/null || true; } | sort | awk -v n="$want" 'NR <= n' >"$share_list"
mapfile -t share_files <"$share_list"

echo
echo "== From memory against libmagic's magic_buffer, alternated blocks in one process"
"$build/bench/orvtype_alternate" magic 11 "${corpus_files[@]}"
"$build/bench/orvtype_alternate" magic 5 "${share_files[@]}"

echo
echo "== Per-file time against file size and against list length (docs/bench-plot.svg)"
"$build/bench/orvtype_alternate" series "$build/series.csv" "${corpus_files[@]}"
python3 "$root/scripts/bench-plot.py" "$build/series.csv" "${ORV_BENCH_PLOT:-$root/docs/bench-plot.svg}"

[[ "${ORV_BENCH_SKIP_TOOLS:-0}" == 1 ]] && exit 0
echo
echo "== orvtype -j 1 against file -b -f over ${#share_files[@]} files of $share, alternated blocks"
# Each block runs both tools over the whole list, the one that goes first
# alternating; the speed-up of each block, then the median and the worst.
tool="$build/cli/orvtype"
now() { date +%s%N; }
ratios=()
for ((b = 0; b < ${ORV_BENCH_BLOCKS:-7}; b++)); do
  if ((b % 2 == 0)); then
    t0=$(now); "$tool" -j 1 --files-from "$share_list" >/dev/null || true; t1=$(now)
    file -b -f "$share_list" >/dev/null; t2=$(now)
    orv=$((t1 - t0)) other=$((t2 - t1))
  else
    t0=$(now); file -b -f "$share_list" >/dev/null; t1=$(now)
    "$tool" -j 1 --files-from "$share_list" >/dev/null || true; t2=$(now)
    other=$((t1 - t0)) orv=$((t2 - t1))
  fi
  ratios+=("$(awk -v a="$other" -v b="$orv" 'BEGIN { printf "%.1f", a / b }')")
  printf '  block %d: orvtype %.0f ms, file %.0f ms, %sx\n' "$b" "$((orv / 1000000))" "$((other / 1000000))" "${ratios[-1]}"
done
printf '%s\n' "${ratios[@]}" | sort -g | awk '{ v[NR] = $1 } END {
  printf "  orvtype -j 1 over file -b -f: median %.1fx, worst block %.1fx\n", v[int((NR + 1) / 2)], v[1] }'

echo
echo "== The tools over a folder made from the corpus"
tool="$build/cli/orvtype"
if ! "$tool" --help 2>&1 | grep -q -- '--jobs'; then
  echo "  skipped: this orvtype has no -r/-j yet"
  exit 0
fi
command -v hyperfine >/dev/null || { echo "  skipped: hyperfine is not installed"; exit 0; }
folder="$(mktemp -d "${TMPDIR:-/tmp}/orvtype-bench.XXXXXX")"
trap 'rm -rf "$folder" "$share_list"' EXIT
want="${ORV_BENCH_FILES:-10000}"
mapfile -t files < <(cut -f1 "$corpus/manifest.tsv" | tail -n +2)
copies=$(( (want + ${#files[@]} - 1) / ${#files[@]} ))
for ((i = 0; i < copies; i++)); do
  for rel in "${files[@]}"; do
    mkdir -p "$folder/tree/$i/$(dirname "$rel")"
    cp "$corpus/$rel" "$folder/tree/$i/$rel"
  done
done
find "$folder/tree" -type f | sort >"$folder/list"
echo "  $(wc -l <"$folder/list") files, $(du -sh "$folder/tree" | cut -f1) in $folder/tree"
# Same answers single-threaded and in parallel before timing anything.
if ! cmp -s <("$tool" -r -j 1 "$folder/tree") <("$tool" -r -j "$jobs" "$folder/tree"); then
  echo "  warning: orvtype -r -j 1 and -j $jobs print different lines" >&2
fi
hyperfine --style basic --warmup 1 --min-runs 5 --export-markdown "$folder/tools.md" \
  -n "orvtype -r -j 1" "$tool -r -j 1 $folder/tree >/dev/null" \
  -n "file -b -f LIST" "file -b -f $folder/list >/dev/null" \
  -n "orvtype -r -j 2" "$tool -r -j 2 $folder/tree >/dev/null" \
  -n "orvtype -r -j $jobs" "$tool -r -j $jobs $folder/tree >/dev/null" \
  -n "file -b, xargs -P $jobs" "xargs -a $folder/list -d '\n' -P $jobs -n 500 file -b >/dev/null"
echo
cat "$folder/tools.md"
