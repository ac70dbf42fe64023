#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Formatting and static checks: the licence line in every source file,
# clang-format in check mode over the C and C++ sources (.clang-format), and
# clang-tidy (.clang-tidy) over src/ and cli/ with the compile_commands.json
# of a build configured here. Any difference or warning fails it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ORV_LINT_BUILD_DIR:-$root/build/lint}"
cd "$root"

echo "-- licence lines"
# Every C, C++, JavaScript, Python, shell and CMake file names its licence in
# its first lines (after a #! line); fixtures and data do not.
missing="$(git ls-files '*.c' '*.cpp' '*.h' '*.js' '*.mjs' '*.ts' '*.py' '*.py.in' '*.sh' \
  'CMakeLists.txt' '*.cmake' '*.cmake.in' .ci/run | grep -v '^tests/fuzz_regressions/' |
  while read -r f; do head -n 3 "$f" | grep -q 'SPDX-License-Identifier: MIT' || echo "$f"; done)"
if [[ -n "$missing" ]]; then
  echo "no SPDX-License-Identifier line in:" >&2
  echo "$missing" >&2
  exit 1
fi

echo "-- include directions"
# src/front > src/detect > src/compound > src/stream > src/platform: a file
# of src/ includes its own folder's headers and those below it; cli/ reaches
# the library through the public headers alone.
python3 - <<'PY'
import re, subprocess, sys
order = ["front", "detect", "compound", "stream", "platform"]
wrong = []
for path in subprocess.run(["git", "ls-files", "src", "cli"], capture_output=True, text=True,
                           check=True).stdout.split():
    if not path.endswith((".cpp", ".h")):
        continue
    parts = path.split("/")
    for n, line in enumerate(open(path, encoding="utf-8"), 1):
        m = re.match(r'\s*#\s*include\s+"([^"]+)"', line)
        if not m:
            continue
        target = m.group(1).split("/")
        if parts[0] == "cli":
            ok = len(target) == 1 or target[0] == "orvtype"
        elif target[0] == "orvtype" or len(target) == 1:
            ok = True
        else:
            ok = target[0] in order and order.index(target[0]) >= order.index(parts[1])
        if not ok:
            wrong.append(f"{path}:{n}: includes {m.group(1)}")
if wrong:
    print("includes that run upward or across (src: front > detect > compound > stream > platform; "
          "cli: the public headers only):", *wrong, sep="\n", file=sys.stderr)
    sys.exit(1)
PY

echo "-- clang-format"
mapfile -t sources < <(git ls-files '*.c' '*.cpp' '*.h' 2>/dev/null ||
  find src cli include tests fuzz bench js -name '*.c' -o -name '*.cpp' -o -name '*.h')
clang-format --dry-run --Werror "${sources[@]}" || { echo "clang-format: differences above" >&2; exit 1; }

echo "-- clang-tidy"
# The testing hooks on, so that the code they guard is checked too.
cmake -S "$root" -B "$build" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DORV_BUILD_TESTS=OFF \
  -DORV_TESTING_HOOKS=ON -DORV_FAULT_INJECTION=ON >/dev/null
mapfile -t units < <(python3 -c '
import json, os, sys
root = os.path.realpath(sys.argv[2])
for entry in json.load(open(sys.argv[1])):
    path = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
    if os.path.relpath(path, root).split(os.sep)[0] in ("src", "cli", "archive"):
        print(path)' "$build/compile_commands.json" "$root" | sort -u)
# One clang-tidy a file, in parallel; its count of warnings on stderr is noise.
printf '%s\0' "${units[@]}" | xargs -0 -n 1 -P "${ORV_JOBS:-$(nproc)}" clang-tidy -p "$build" --quiet 2>/dev/null ||
  { echo "clang-tidy: findings above" >&2; exit 1; }
echo "-- the tool calls only ORV* functions of the library"
# Every symbol the tool's objects take from the library must be of its C
# ABI (ORV...), or orvtype::StreamCallback's inline adapter, which compiles
# into the tool itself.
cmake --build "$build" --target orvtype_cli -j "${ORV_JOBS:-$(nproc)}" >/dev/null
library="$(find "$build/src" -name 'liborvtype.a' | head -n 1)"
objects="$(find "$build/cli" -name '*.o')"
taken="$(comm -12 <(nm -u $objects | awk '{print $2}' | sort -u) \
  <(nm --defined-only "$library" 2>/dev/null | awk 'NF == 3 && $2 ~ /[TDBR]/ {print $3}' | sort -u))"
outside="$(grep -v '^ORV' <<<"$taken" || true)"
if [[ -z "$taken" || -n "$outside" ]]; then
  echo "the tool takes from the library symbols that are not ORV... calls:" >&2
  c++filt <<<"${outside:-(none found: the check saw no symbol at all)}" >&2
  exit 1
fi

echo "lint: clean (${#sources[@]} files formatted, ${#units[@]} checked)"
