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
#   6. orvtype -r and --files-from against the floor walk at each thread
#      count (`scripts/bench.sh walk`, below), the third panel of the plot;
#   7. orvtype -j 1 against file -b -f over files of /usr/share, alternated
#      blocks, then the tools over a folder of about 10,000 files: orvtype -r
#      against file -b, single-threaded and in parallel (hyperfine).
# `scripts/bench.sh archives [FOLDER]` measures only -z: a tarball and a ZIP
# of FOLDER (default /usr/share/doc), each read four ways in alternated
# rounds (orvtype -z; bsdtar -xOf, every member inflated; extracting to a
# temporary folder, then orvtype -r; file -z), medians and the ratios of
# each round reported, with the members spooled past the bytes held in
# memory. `scripts/bench.sh walk` measures only the tool against the floor
# walk (see walk below).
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
  local folder="${1:-${ORV_BENCH_ARCHIVE_DIR:-/usr/share/doc}}"
  [[ -d "$folder" ]] || { echo "bench: no folder $folder" >&2; exit 2; }
  folder="$(cd "$folder" && pwd)"
  local build="$root/build/bench" rounds="${ORV_BENCH_ROUNDS:-11}"
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DORV_BUILD_BENCH=ON -DORV_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build" --target orvtype_cli -j "$(( $(nproc) < 4 ? $(nproc) : 4 ))" >/dev/null
  local tool="$build/cli/orvtype"
  work="$(mktemp -d "${TMPDIR:-/tmp}/orvtype-archives.XXXXXX")"
  trap 'rm -rf "$work"' EXIT
  tar czf "$work/folder.tar.gz" -C "$folder" . 2>/dev/null || true
  (cd "$folder" && zip -qr "$work/folder.zip" . 2>/dev/null || true)
  echo "== -z over $folder ($(find "$folder" -type f | wc -l) files, $(du -sh "$folder" | cut -f1)), $(nproc) cores, $rounds rounds, load $(cut -d' ' -f1-3 /proc/loadavg)"
  local ways=(z bsdtar extract file) way t0 i r
  command -v bsdtar >/dev/null || { echo "  bsdtar is absent (libarchive-tools): its way is left out"; ways=(z extract file); }
  for archive in folder.tar.gz folder.zip; do
    local a="$work/$archive"
    local out=/dev/null
    way_z() { "$tool" -z "$a" >"$out" || true; }
    # Every member inflated and thrown away: what reading the archive costs.
    way_bsdtar() { bsdtar -xOf "$a" >"$out"; }
    way_file() { file -z "$a" >"$out"; }
    way_extract() {
      mkdir "$work/x"
      if [[ "$a" == *.zip ]]; then unzip -q "$a" -d "$work/x"; else tar xzf "$a" -C "$work/x"; fi
      "$tool" -r "$work/x" >"$out" || true
      rm -rf "$work/x"
    }
    declare -A times=()
    local -a vs_bsdtar=() vs_extract=()
    for ((r = 0; r < rounds; r++)); do
      # Each round starts with the next way: none always runs first.
      declare -A this=()
      for ((i = 0; i < ${#ways[@]}; i++)); do
        way="${ways[(r + i) % ${#ways[@]}]}"
        t0=$(date +%s%N)
        "way_$way"
        this[$way]=$(( ($(date +%s%N) - t0) / 1000 ))
        times[$way]+="${this[$way]} "
      done
      [[ -n "${this[bsdtar]:-}" ]] && vs_bsdtar+=("$(awk -v a="${this[z]}" -v b="${this[bsdtar]}" 'BEGIN { print a / b }')")
      vs_extract+=("$(awk -v a="${this[z]}" -v b="${this[extract]}" 'BEGIN { print a / b }')")
      unset this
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
        bsdtar) label="bsdtar -xOf ARCHIVE" ;;
        file) label="file -z ARCHIVE" ;;
        extract) label="extract, orvtype -r (-j $(nproc))" ;;
      esac
      printf '    %-34s median %8.1f ms, %5d lines\n' "$label" \
        "$(tr ' ' '\n' <<<"${times[$way]}" | sed '/^$/d' | median | awk '{ print $1 / 1000 }')" \
        "$(wc -l <"$out")"
    done
    ((${#vs_bsdtar[@]})) && printf '    orvtype -z ÷ bsdtar -xOf: median %.2f (worst round %.2f)\n' \
      "$(printf '%s\n' "${vs_bsdtar[@]}" | median)" "$(printf '%s\n' "${vs_bsdtar[@]}" | sort -g | tail -1)"
    printf '    orvtype -z ÷ extract, orvtype -r: median %.2f (worst round %.2f)\n' \
      "$(printf '%s\n' "${vs_extract[@]}" | median)" "$(printf '%s\n' "${vs_extract[@]}" | sort -g | tail -1)"
    printf '    file -z prints: %s\n' "$(file -z -b "$a" | cut -c1-120)"
    unset times
  done
}

# The tool against the floor walk (bench/floor_walk.c: the same tree walked
# with open + fstat + pread + close a file and nothing else) at each thread
# count, over /usr/share (ORV_BENCH_SHARE) and over a generated tree of
# ORV_BENCH_LINKS (200,000) hard links to small files of it, and
# --files-from against the floor over the same list; ORV_BENCH_ROUNDS rounds
# (default 11), the side that goes first alternating, each round one ratio:
# the median and the worst round, files per second from the median time.
# The rows go to $build/threads.csv for the plot. ORV_BENCH_TOOL measures
# another build of the tool.
walk() {
  local build="$root/build/bench" rounds="${ORV_BENCH_ROUNDS:-11}" cores
  cores="$(nproc)"
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DORV_BUILD_BENCH=ON -DORV_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build" --target orvtype_cli orvtype_floor_walk -j "$(( cores < 4 ? cores : 4 ))" >/dev/null
  # ORV_BENCH_TOOL: another build of the tool to measure (an earlier one).
  local tool="${ORV_BENCH_TOOL:-$build/cli/orvtype}" floor="$build/bench/orvtype_floor_walk"
  local share="${ORV_BENCH_SHARE:-/usr/share}" links="${ORV_BENCH_LINKS:-200000}"
  local tree="$build/links-tree"
  if [[ ! -f "$tree/.count" || "$(cat "$tree/.count")" != "$links" ]]; then
    rm -rf "$tree"
    # 100 files a folder, 100 folders a top folder; copies where the build
    # folder is on another file system than the tree linked.
    python3 - "$share" "$tree" "$links" <<'PY'
import os, shutil, sys
share, tree, want = sys.argv[1], sys.argv[2], int(sys.argv[3])
small = []
for d, _, names in os.walk(share):
    for n in names:
        p = os.path.join(d, n)
        try:
            st = os.lstat(p)
        except OSError:
            continue
        if os.path.isfile(p) and not os.path.islink(p) and 0 < st.st_size <= 16384 and os.access(p, os.R_OK):
            small.append(p)
small.sort()
for i in range(want):
    folder = os.path.join(tree, "%03d" % (i // 10000), "%02d" % (i // 100 % 100))
    if i % 100 == 0:
        os.makedirs(folder)
    src = small[i % len(small)]
    dst = os.path.join(folder, "%02d-%s" % (i % 100, os.path.basename(src)))
    try:
        os.link(src, dst)
    except OSError:
        shutil.copyfile(src, dst)
with open(os.path.join(tree, ".count"), "w") as f:
    f.write(str(want))
PY
  fi
  local csv="$build/threads.csv"
  echo "tree,jobs,floor,tool" >"$csv"
  list="$(mktemp "${TMPDIR:-/tmp}/orvtype-walk.XXXXXX")"
  trap 'rm -f "$list" "$list".[1n]' EXIT
  local jobs=(1 2 4 8) t
  ((cores > 8)) && jobs+=("$cores")
  ((cores < 8)) && jobs=($(printf '%s\n' 1 2 4 "$cores" | sort -nu))
  echo "== orvtype -r against the floor walk, $cores cores, $rounds alternated rounds, load $(cut -d' ' -f1-3 /proc/loadavg)"
  ((cores < 8)) && echo "  (fewer than 8 cores: measured up to $cores)"
  # Seconds of one run of the command, the output thrown away.
  seconds() {
    local t0
    t0=$(date +%s%N)
    "$@" >/dev/null 2>&1 || true
    awk -v t="$(( $(date +%s%N) - t0 ))" 'BEGIN { printf "%.6f", t / 1e9 }'
  }
  # Rounds of the floor and the tool, the first alternating; prints one
  # row, and appends it to the CSV when $2 (TREE,JOBS) is not empty.
  # $1: label, $2: key, $3: files, then FLOOR... -- TOOL...
  rounds_of() {
    local label="$1" key="$2" files="$3" r; shift 3
    local -a floor_cmd=() tool_cmd=() ft=() tt=() ratios=()
    while [[ "$1" != "--" ]]; do floor_cmd+=("$1"); shift; done
    shift
    tool_cmd=("$@")
    seconds "${floor_cmd[@]}" >/dev/null  # the tree in the cache
    for ((r = 0; r < rounds; r++)); do
      local a b
      if ((r % 2 == 0)); then
        a=$(seconds "${floor_cmd[@]}"); b=$(seconds "${tool_cmd[@]}")
      else
        b=$(seconds "${tool_cmd[@]}"); a=$(seconds "${floor_cmd[@]}")
      fi
      ft+=("$a"); tt+=("$b"); ratios+=("$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.3f", b / a }')")
    done
    local fm tm
    fm=$(printf '%s\n' "${ft[@]}" | median); tm=$(printf '%s\n' "${tt[@]}" | median)
    printf '  %-28s floor %7.0f files/s, orvtype %7.0f files/s, orvtype ÷ floor median %.2f (worst round %.2f)\n' \
      "$label" "$(awk -v n="$files" -v t="$fm" 'BEGIN { printf "%.0f", n / t }')" \
      "$(awk -v n="$files" -v t="$tm" 'BEGIN { printf "%.0f", n / t }')" \
      "$(printf '%s\n' "${ratios[@]}" | median)" "$(printf '%s\n' "${ratios[@]}" | sort -g | tail -1)"
    [[ -z "$key" ]] || echo "$key,$(awk -v n="$files" -v t="$fm" 'BEGIN { printf "%.0f", n / t }'),$(awk -v n="$files" -v t="$tm" 'BEGIN { printf "%.0f", n / t }')" >>"$csv"
  }
  local where count
  for where in "$share" "$tree"; do
    count=$(find "$where" -type f -readable 2>/dev/null | wc -l)
    echo " $where ($count files)"
    # The same lines at every thread count before anything is timed.
    "$tool" -r -j 1 "$where" >"$list.1" 2>&1 || true
    for t in "${jobs[@]}" default; do
      local j=(-j "$t")
      [[ $t == default ]] && j=()
      "$tool" -r "${j[@]}" "$where" >"$list.n" 2>&1 || true
      cmp -s "$list.1" "$list.n" || echo "  warning: orvtype -r ${j[*]} prints other lines than -j 1" >&2
    done
    rm -f "$list.1" "$list.n"
    for t in "${jobs[@]}"; do
      rounds_of "$(basename "$where") -j $t" "$(basename "$where"),$t" "$count" "$floor" -j "$t" "$where" -- "$tool" -r -j "$t" "$where"
    done
    rounds_of "$(basename "$where") default (-j $cores)" "" "$count" "$floor" -j "$cores" "$where" -- "$tool" -r "$where"
    find "$where" -type f -readable 2>/dev/null | sort >"$list"
    for t in 1 8; do
      rounds_of "$(basename "$where") --files-from -j $t" "" "$count" "$floor" -j "$t" --list "$list" -- \
        "$tool" -j "$t" --files-from "$list"
    done
  done
  echo "  (rows in $csv)"
}

if [[ "${1:-}" == "walk" ]]; then
  shift
  walk "$@"
  exit 0
fi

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
threads_csv=()
if [[ "${ORV_BENCH_SKIP_TOOLS:-0}" != 1 ]]; then
  echo
  (walk)
  threads_csv=("$build/threads.csv")
fi
python3 "$root/scripts/bench-plot.py" "$build/series.csv" "${ORV_BENCH_PLOT:-$root/docs/bench-plot.svg}" \
  "${threads_csv[@]}"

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
