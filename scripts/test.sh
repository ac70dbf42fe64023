#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the library, the tool and the tests, and runs the tests: the
# library's, the tool's and the Python module's (all through ctest).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
build="${ORV_BUILD_DIR:-$root/build/test}"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORV_TESTING_HOOKS=ON -DORV_FAULT_INJECTION=ON "$@" >/dev/null
cmake --build "$build" -j "${ORV_JOBS:-$(nproc)}"
ctest --test-dir "$build" --output-on-failure -j "${ORV_JOBS:-$(nproc)}"
