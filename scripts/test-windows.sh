#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the Windows build's tests under wine64: the test suite and the C ABI
# test through ctest (each .exe under wine), then orvtype.exe over the shared
# corpus against its manifest, with the Windows-only cases of the tool.
# Build first with scripts/build-windows.sh.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ORV_WINDOWS_BUILD_DIR:-$root/build/windows}"
corpus="${ORV_CORPUS_DIR:-$root/../shared/corpus}"
wine=""
for dir in /usr/lib/wine /usr/lib64/wine; do
  [[ -x "$dir/wine64" ]] && { wine="$dir/wine64"; break; }
done
[[ -n "$wine" ]] || { echo "wine64 not found (scripts/install-deps.sh windows)" >&2; exit 1; }

# Quiet, headless, names passed as UTF-8, and a prefix of the build's own.
export WINEDEBUG=-all WINEPREFIX="$build/wineprefix" DISPLAY= WINEDLLOVERRIDES="mscoree,mshtml=" LANG=C.UTF-8
# One server for the whole run, started here: a server that a test's run
# starts keeps that run's output pipes open for seconds after it ends.
"$(dirname "$wine")/wineserver" -p || true  # or one is running already
trap '"$(dirname "$wine")/wineserver" -k || true' EXIT
"$wine" "$build/bin/orvtype.exe" --version

ctest --test-dir "$build" --output-on-failure -j "${ORV_JOBS:-$(nproc)}"
python3 "$root/tests/cli/windows_tool.py" "$wine" "$build/bin/orvtype.exe" "$corpus"
