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
#   ORV_MUTATE_JOBS      build and test jobs (default 6)
#   ORV_CORPUS_DIR       the shared corpus (default: beside the project)
#
# Everything happens in a temporary worktree of HEAD with a build folder of
# its own; both are removed on exit, interrupted or not, so the tree this is
# run from is never touched. Exits 0 only when the unchanged code passes,
# every fault applies, builds and is caught.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

working=0
if [[ "${1:-}" == "-w" ]]; then working=1; shift; fi
pattern="${1:-}"
list="${ORV_MUTATIONS:-$root/scripts/mutations.txt}"
jobs="${ORV_MUTATE_JOBS:-6}"
corpus="${ORV_CORPUS_DIR:-$root/../shared/corpus}"
[[ -d "$corpus" ]] && corpus="$(cd "$corpus" && pwd)"
[[ -f "$list" ]] || { echo "mutate: no list $list" >&2; exit 2; }

"$root/scripts/install-deps.sh" >/dev/null

tmp="$(mktemp -d "${TMPDIR:-/tmp}/orv-mutate.XXXXXX")"
tree="$tmp/tree"
build="$tmp/build"
cleanup() {
  git -C "$root" worktree remove --force "$tree" >/dev/null 2>&1 || true
  rm -rf "$tmp"
  git -C "$root" worktree prune >/dev/null 2>&1 || true
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

git -C "$root" worktree add --quiet --detach "$tree" HEAD
if [[ $working -eq 1 ]]; then
  git -C "$root" diff --binary HEAD | git -C "$tree" apply --allow-empty
  git -C "$root" ls-files --others --exclude-standard -z |
    (cd "$root" && xargs -0 -r cp --parents -t "$tree")
fi

# The list's parser and the edits, in one place: "count" gives the number of
# faults, "name N" the N-th's name, "apply N" makes its edits in the tree and
# prints the files it changed (status 3, with the reason, when it does not
# apply).
faults() {
  python3 - "$list" "$tree" "$@" <<'EOF'
import sys
list_path, tree, command = sys.argv[1], sys.argv[2], sys.argv[3]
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
fault = faults[int(sys.argv[4])]
if command == "name":
    print(fault["name"])
    sys.exit(0)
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

# The JavaScript package's own dependencies, once, as the tree's lock file has them.
js_ready=0
prepare_js() {
  [[ $js_ready -eq 1 ]] && return 0
  if [[ ! -d "$tree/js/node_modules" ]]; then
    if [[ -d "$root/js/node_modules" ]]; then
      ln -s "$root/js/node_modules" "$tree/js/node_modules"
    else
      (cd "$tree/js" && npm ci --no-audit --no-fund --loglevel=error) >"$tmp/npm.log" 2>&1 ||
        { cat "$tmp/npm.log" >&2; echo "mutate: npm ci failed in js/" >&2; exit 2; }
    fi
  fi
  js_ready=1
}

# The suites against the current tree; prints what failed first. With "js",
# the WebAssembly module is rebuilt from the tree and the JavaScript tests run too.
run_suite() {
  local log="$tmp/suite.log"
  # ctest's own "python" test is left to the run below, which names the test that failed.
  if ! ctest --test-dir "$build" -j "$jobs" --timeout 120 -E '^python$' >"$log" 2>&1; then
    sed -n '/tests FAILED:/,$p' "$log" | grep -E '^[[:space:]]*[0-9]+ - ' | head -3 |
      sed -E 's/^[[:space:]]*[0-9]+ - ([^ ]+).*/\1/' | paste -sd' ' -
    return 1
  fi
  if ! ORVTYPE_LIBRARY="$build/src/liborvtype.so.1" ORV_CORPUS_DIR="$corpus" \
      timeout 1800 "$python" -m pytest -q -x -p no:cacheprovider "$tree/python/tests" >"$log" 2>&1; then
    grep -E '^FAILED|^ERROR' "$log" | head -1 | sed -E 's/^(FAILED|ERROR) ([^ ]+).*/\2/'
    return 1
  fi
  if [[ "${1:-}" == js ]]; then
    prepare_js
    if ! ORV_JS_BUILD_DIR="$tmp/js-build" ORV_JOBS="$jobs" "$tree/scripts/build-js.sh" >"$log" 2>&1; then
      echo "js build"
      return 1
    fi
    if ! (cd "$tree/js" && ORV_CORPUS_DIR="$corpus" npm test) >"$log" 2>&1; then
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

build_tree() {
  cmake --build "$build" -j "$jobs" >"$tmp/build.log" 2>&1
}

prepare_js
start=$(date +%s)
count="$(faults count)"
echo "mutate: $count faults in ${list#"$root"/}; building the unchanged code and its WebAssembly module"
cmake -S "$tree" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORV_TESTING_HOOKS=ON \
  -DORV_FAULT_INJECTION=ON -DORV_CORPUS_DIR="$corpus" >/dev/null
if ! build_tree; then cat "$tmp/build.log"; echo "mutate: the unchanged code does not build" >&2; exit 2; fi
if ! failed="$(run_suite js)"; then
  echo "mutate: the unchanged code fails its tests ($failed)" >&2
  exit 2
fi

caught=0 survived=0 stale=0 broken=0 skipped=0
survivors=()
for ((i = 0; i < count; ++i)); do
  name="$(faults name "$i")"
  if [[ -n "$pattern" && "${name,,}" != *"${pattern,,}"* ]]; then skipped=$((skipped + 1)); continue; fi
  if ! files="$(faults apply "$i")"; then
    printf 'stale     %s: %s\n' "$name" "$files"
    stale=$((stale + 1))
    continue
  fi
  if ! build_tree; then
    printf 'broken    %s: does not build\n' "$name"
    grep -m 3 -E 'error' "$tmp/build.log" | sed 's/^/          /'
    broken=$((broken + 1))
  # shellcheck disable=SC2086
  elif failed="$(run_suite "$(reaches_js $files && echo js)")"; then
    printf 'SURVIVED  %s\n' "$name"
    survived=$((survived + 1))
    survivors+=("$name")
  else
    printf 'caught    %s (%s)\n' "$name" "$failed"
    caught=$((caught + 1))
  fi
  # shellcheck disable=SC2086
  git -C "$tree" checkout --quiet -- $files
done
elapsed=$(($(date +%s) - start))
echo "mutate: $caught caught, $survived survived, $stale stale, $broken broken" \
     "of $((count - skipped)) faults, in $((elapsed / 60))m$((elapsed % 60))s"
[[ $survived -eq 0 && $stale -eq 0 && $broken -eq 0 ]]
