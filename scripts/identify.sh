#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds orvtype (Release) and identifies the files given: scripts/identify.sh FILE...
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
build="$root/build/release"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DORV_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target orvtype_cli -j "$(nproc)" >/dev/null
exec "$build/cli/orvtype" "$@"
