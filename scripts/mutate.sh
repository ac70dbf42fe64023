#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The mutation check: puts each deliberate fault of scripts/mutations.txt into
# the code, one at a time, builds, runs every suite the fault can reach, and
# prints "caught" when some test failed and "survived" when every test still
# passed. Every fault runs ctest (the C++ and the tool's tests) and the Python
# tests (Debian's /usr/bin/python3 with its pytest, dask and fsspec, against
# the fault's library); a fault in src/ or js/ also rebuilds the WebAssembly
# module (scripts/build-js.sh) and runs the JavaScript tests (npm test).
#
# When to run it: before landing a change to src/, cli/, python/ or js/, and
# after any refactor of them (a fault whose text no longer applies is
# reported, so the list is ported along with the code). CI does not run it:
# it rebuilds once per fault and takes some minutes.
#
#   scripts/mutate.sh [-w] [PATTERN]
#     PATTERN            only the faults whose name contains it (any case)
#     -w                 the working tree's uncommitted changes too, not HEAD alone
#   ORV_MUTATIONS        another list (default scripts/mutations.txt)
#   ORV_MUTATE_WORKERS   faults tried at the same time, each in a tree and
#                        build folder of its own (default: a quarter of the cores)
#   ORV_MUTATE_JOBS      build and test jobs of each worker (default: the
#                        cores shared out among the workers, at least 2)
#   ORV_CORPUS_DIR       the shared corpus (default: beside the project)
#
# Everything happens in temporary worktrees of HEAD, one a worker, with build
# folders of their own; all are removed on exit, interrupted or not, so the
# tree this is run from is never touched. A fault that one compiler refuses
# (g++ for the library and tool, clang for the WebAssembly module) is
# "broken", never "caught". Exits 0 only when the unchanged code passes,
# every fault applies, builds everywhere and is caught.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

working=0
if [[ "${1:-}" == "-w" ]]; then working=1; shift; fi
pattern="${1:-}"
list="${ORV_MUTATIONS:-$root/scripts/mutations.txt}"
cores="$(nproc)"
workers="${ORV_MUTATE_WORKERS:-$(( cores / 4 > 1 ? cores / 4 : 1 ))}"
jobs="${ORV_MUTATE_JOBS:-$(( cores / workers > 2 ? cores / workers : 2 ))}"
corpus="${ORV_CORPUS_DIR:-$root/../shared/corpus}"
[[ -d "$corpus" ]] && corpus="$(cd "$corpus" && pwd)"
[[ -f "$list" ]] || { echo "mutate: no list $list" >&2; exit 2; }

"$root/scripts/install-deps.sh" >/dev/null

tmp="$(mktemp -d "${TMPDIR:-/tmp}/orv-mutate.XXXXXX")"
# Open to all: a test drops to an unprivileged user in the workers' TMPDIR.
chmod 755 "$tmp"
cleanup() {
  local t
  for t in "$tmp"/w*/tree; do
    [[ -d "$t" ]] && git -C "$root" worktree remove --force "$t" >/dev/null 2>&1
  done
  rm -rf "$tmp"
  git -C "$root" worktree prune >/dev/null 2>&1 || true
}
trap cleanup EXIT
trap 'kill 0 2>/dev/null; exit 130' INT TERM HUP

# The list's parser and the edits, in one place: "count" gives the number of
# faults, "name N" the N-th's name, "apply N TREE" makes its edits in TREE and
# prints the files it changed (status 3, with the reason, when it does not
# apply).
faults() {  # count | name N | apply N TREE
  python3 - "$list" "$@" <<'EOF'
import sys
list_path, command = sys.argv[1], sys.argv[2]
faults = []
with open(list_path, encoding="utf-8") as f:
    for number, raw in enumerate(f, 1):
        line = raw.rstrip("\n")
        if not line.strip() or line.startswith("#"):
            continue
        key, sep, value = line.partition(": ") if not line.startswith("== ") else ("==", " ", line[3:])
        if key == "==":
            faults.append({"name": value.strip(), "edits": [], "file": None, "line": number})
        elif not faults or not sep or key not in ("file", "old", "new"):
            sys.exit(f"mutate: {list_path}:{number}: not a fault line: {line!r}")
        elif key == "file":
            faults[-1]["file"] = value
        elif key == "old":
            faults[-1]["edits"].append([faults[-1]["file"], value, None])
        else:
            if not faults[-1]["edits"] or faults[-1]["edits"][-1][2] is not None:
                sys.exit(f"mutate: {list_path}:{number}: 'new' without its 'old'")
            faults[-1]["edits"][-1][2] = value
for fault in faults:
    if not fault["edits"] or any(f is None or n is None for f, _, n in fault["edits"]):
        sys.exit(f"mutate: {list_path}:{fault['line']}: incomplete fault {fault['name']!r}")
if command == "count":
    print(len(faults))
    sys.exit(0)
fault = faults[int(sys.argv[3])]
if command == "name":
    print(fault["name"])
    sys.exit(0)
tree = sys.argv[4]
texts, changed = {}, []
for path, old, new in fault["edits"]:
    if path not in texts:
        with open(f"{tree}/{path}", encoding="utf-8") as f:
            texts[path] = f.read()
        changed.append(path)
    found = texts[path].count(old)
    if found != 1:
        print(f"{path}: the old text occurs {found} times, not once: {old!r}")
        sys.exit(3)
    texts[path] = texts[path].replace(old, new)
for path in changed:
    with open(f"{tree}/{path}", "w", encoding="utf-8") as f:
        f.write(texts[path])
print(" ".join(changed))
EOF
}

# The Python tests run under Debian's interpreter, which has the packages
# they need (pytest, dask, fsspec): another python3 first on PATH would skip
# some of them, or all.
python=/usr/bin/python3
if ! "$python" -c 'import pytest, dask.bag, distributed, fsspec' 2>/dev/null; then
  echo "mutate: $python lacks pytest, dask, distributed or fsspec (scripts/install-deps.sh):" \
       "the Python tests would not all run" >&2
  exit 2
fi
for tool in emcc node npm; do
  command -v "$tool" >/dev/null || { echo "mutate: no $tool: the JavaScript tests cannot run" >&2; exit 2; }
done

# The JavaScript package's own dependencies, once, as the tree's lock file has
# them; every worker's tree links to them.
modules=""
prepare_modules() {
  if [[ -d "$root/js/node_modules" ]]; then
    modules="$root/js/node_modules"
  else
    mkdir -p "$tmp/js-deps"
    cp "$root/js/package.json" "$root/js/package-lock.json" "$tmp/js-deps/"
    (cd "$tmp/js-deps" && npm ci --no-audit --no-fund --loglevel=error) >"$tmp/npm.log" 2>&1 ||
      { cat "$tmp/npm.log" >&2; echo "mutate: npm ci failed in js/" >&2; exit 2; }
    modules="$tmp/js-deps/node_modules"
  fi
}

# A worker owns a tree, a build folder and a temporary folder of its own, so
# that workers never share a file: $tmp/wN/{tree,build,js-build,tmp}.
tree_of() { echo "$tmp/w$1/tree"; }

make_worker() {  # worker
  local dir="$tmp/w$1" tree
  tree="$(tree_of "$1")"
  mkdir -p -m 755 "$dir" "$dir/tmp"
  git -C "$root" worktree add --quiet --detach "$tree" HEAD
  if [[ $working -eq 1 ]]; then
    git -C "$root" diff --binary HEAD | git -C "$tree" apply --allow-empty
    git -C "$root" ls-files --others --exclude-standard -z |
      (cd "$root" && xargs -0 -r cp --parents -t "$tree")
  fi
  ln -s "$modules" "$tree/js/node_modules"
  cmake -S "$tree" -B "$dir/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORV_TESTING_HOOKS=ON \
    -DORV_FAULT_INJECTION=ON -DORV_CORPUS_DIR="$corpus" >/dev/null
}

# The suites against a worker's tree; prints what failed first and returns 1
# (a test failed: caught) or 2 (the WebAssembly build failed: broken, since
# clang may refuse what g++ took). With "js", the WebAssembly module is
# rebuilt from the tree and the JavaScript tests run too.
run_suite() {  # worker [js]
  local dir="$tmp/w$1" tree log
  tree="$(tree_of "$1")"
  log="$dir/suite.log"
  # ctest's own "python" test is left to the run below, which names the test that failed.
  if ! TMPDIR="$dir/tmp" ctest --test-dir "$dir/build" -j "$jobs" --timeout 120 -E '^python$' >"$log" 2>&1; then
    sed -n '/tests FAILED:/,$p' "$log" | grep -E '^[[:space:]]*[0-9]+ - ' | head -3 |
      sed -E 's/^[[:space:]]*[0-9]+ - ([^ ]+).*/\1/' | paste -sd' ' -
    return 1
  fi
  if ! TMPDIR="$dir/tmp" ORVTYPE_LIBRARY="$dir/build/src/liborvtype.so.1" ORV_CORPUS_DIR="$corpus" \
      timeout 1800 "$python" -m pytest -q -x -p no:cacheprovider "$tree/python/tests" >"$log" 2>&1; then
    grep -E '^FAILED|^ERROR' "$log" | head -1 | sed -E 's/^(FAILED|ERROR) ([^ ]+).*/\2/'
    return 1
  fi
  if [[ "${2:-}" == js ]]; then
    if ! ORV_JS_BUILD_DIR="$dir/js-build" ORV_JOBS="$jobs" "$tree/scripts/build-js.sh" >"$log" 2>&1; then
      grep -m 3 -E 'error' "$log" | sed 's/^/          /'
      return 2
    fi
    if ! (cd "$tree/js" && TMPDIR="$dir/tmp" ORV_CORPUS_DIR="$corpus" npm test) >"$log" 2>&1; then
      echo "js: $(grep -m 1 -E '^not ok|# fail' "$log" || echo 'npm test')"
      return 1
    fi
  fi
  return 0
}

# Whether a fault's files reach the JavaScript package (its sources are the library's).
reaches_js() {
  local file
  for file in "$@"; do [[ "$file" == src/* || "$file" == js/* ]] && return 0; done
  return 1
}

build_tree() {  # worker
  cmake --build "$tmp/w$1/build" -j "$jobs" >"$tmp/w$1/build.log" 2>&1
}

# One fault in a worker's tree: its verdict line in $tmp/result-N, its
# tree put back afterwards.
run_fault() {  # worker index
  local w="$1" i="$2" name files failed rc out="$tmp/result-$2" tree
  tree="$(tree_of "$w")"
  name="$(faults name "$i")"
  if ! files="$(faults apply "$i" "$tree")"; then
    printf 'stale     %s: %s\n' "$name" "$files" >"$out"
    return
  fi
  rc=0
  if ! build_tree "$w"; then
    { printf 'broken    %s: does not build\n' "$name"
      grep -m 3 -E 'error' "$tmp/w$w/build.log" | sed 's/^/          /'; } >"$out"
  else
    # shellcheck disable=SC2086
    failed="$(run_suite "$w" "$(reaches_js $files && echo js)")" || rc=$?
    case $rc in
      0) printf 'SURVIVED  %s\n' "$name" >"$out" ;;
      2) { printf 'broken    %s: the WebAssembly build refuses it\n' "$name"; echo "$failed"; } >"$out" ;;
      *) printf 'caught    %s (%s)\n' "$name" "$failed" >"$out" ;;
    esac
  fi
  # shellcheck disable=SC2086
  git -C "$tree" checkout --quiet -- $files
}

prepare_modules
start=$(date +%s)
count="$(faults count)"
selected=()
for ((i = 0; i < count; ++i)); do
  name="$(faults name "$i")"
  [[ -n "$pattern" && "${name,,}" != *"${pattern,,}"* ]] && continue
  selected+=("$i")
done
(( workers > ${#selected[@]} )) && workers=${#selected[@]}
(( workers < 1 )) && workers=1
echo "mutate: ${#selected[@]} of $count faults in ${list#"$root"/}, $workers workers of $jobs jobs;" \
     "building the unchanged code and its WebAssembly module"
for ((w = 0; w < workers; ++w)); do make_worker "$w"; done
# Every worker's tree builds; the first also passes its suites unchanged.
for ((w = 0; w < workers; ++w)); do build_tree "$w" & done
for ((w = 0; w < workers; ++w)); do
  if ! wait -n; then echo "mutate: the unchanged code does not build" >&2; cat "$tmp"/w*/build.log | grep -m 5 error >&2; exit 2; fi
done
rc=0
failed="$(run_suite 0 js)" || rc=$?
if [[ $rc -ne 0 ]]; then
  echo "mutate: the unchanged code fails its tests ($failed)" >&2
  exit 2
fi

# Worker w takes the faults w, w + workers, w + 2 workers ... of the selection.
for ((w = 0; w < workers; ++w)); do
  (
    for ((k = w; k < ${#selected[@]}; k += workers)); do
      run_fault "$w" "${selected[$k]}"
      cat "$tmp/result-${selected[$k]}" >&2
    done
  ) 2>"$tmp/w$w/progress" &
done
wait

caught=0 survived=0 stale=0 broken=0
for i in "${selected[@]}"; do
  line="$(cat "$tmp/result-$i")"
  echo "$line"
  case "$line" in
    caught*) caught=$((caught + 1)) ;;
    SURVIVED*) survived=$((survived + 1)) ;;
    stale*) stale=$((stale + 1)) ;;
    broken*) broken=$((broken + 1)) ;;
  esac
done
elapsed=$(($(date +%s) - start))
echo "mutate: $caught caught, $survived survived, $stale stale, $broken broken" \
     "of ${#selected[@]} faults, in $((elapsed / 60))m$((elapsed % 60))s"
if [[ $broken -gt 0 ]]; then
  echo "broken (not counted as caught: some compiler refuses them; rewrite each so that every build takes it):"
  for i in "${selected[@]}"; do grep '^broken' "$tmp/result-$i" || true; done
fi
[[ $survived -eq 0 && $stale -eq 0 && $broken -eq 0 ]]
