#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The mutation check: puts each deliberate fault of scripts/mutations.txt into
# the code, one at a time, builds, runs the whole suite (ctest, which holds
# the C++ and the tool's tests, then the Python tests), and prints "caught"
# when some test failed and "survived" when every test still passed.
#
# When to run it: before landing a change to src/ or cli/, and after any
# refactor of them (a fault whose text no longer applies is reported, so the
# list is ported along with the code). CI does not run it: it rebuilds once
# per fault and takes some minutes.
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

pytest=(python3 -m pytest)
command -v pytest-3 >/dev/null && pytest=(pytest-3)

# The whole suite against the current tree; prints what failed first.
run_suite() {
  local log="$tmp/suite.log"
  if ! ctest --test-dir "$build" -j "$jobs" --timeout 120 >"$log" 2>&1; then
    sed -n '/tests FAILED:/,$p' "$log" | grep -E '^[[:space:]]*[0-9]+ - ' | head -3 |
      sed -E 's/^[[:space:]]*[0-9]+ - ([^ ]+).*/\1/' | paste -sd' ' -
    return 1
  fi
  if ! ORVTYPE_LIBRARY="$build/src/liborvtype.so.1" ORV_CORPUS_DIR="$corpus" \
      "${pytest[@]}" -q -x -p no:cacheprovider "$tree/python/tests" >"$log" 2>&1; then
    grep -E '^FAILED' "$log" | head -1 | sed -E 's/^FAILED ([^ ]+).*/\1/'
    return 1
  fi
  return 0
}

build_tree() {
  cmake --build "$build" -j "$jobs" >"$tmp/build.log" 2>&1
}

start=$(date +%s)
count="$(faults count)"
echo "mutate: $count faults in ${list#"$root"/}; building the unchanged code"
cmake -S "$tree" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORV_TESTING_HOOKS=ON \
  -DORV_FAULT_INJECTION=ON -DORV_CORPUS_DIR="$corpus" >/dev/null
if ! build_tree; then cat "$tmp/build.log"; echo "mutate: the unchanged code does not build" >&2; exit 2; fi
if ! failed="$(run_suite)"; then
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
  elif failed="$(run_suite)"; then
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
