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
printf '%s\0' "${units[@]}" | xargs -0 -n 1 -P "$(nproc)" clang-tidy -p "$build" --quiet 2>/dev/null ||
  { echo "clang-tidy: findings above" >&2; exit 1; }
echo "lint: clean (${#sources[@]} files formatted, ${#units[@]} checked)"
