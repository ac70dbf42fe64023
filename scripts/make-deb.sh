#!/usr/bin/env bash
# Builds the Debian package: a release build for the /usr prefix, packed by
# cpack. Prints the path of the .deb. Install it with: apt install ./orvtype_*.deb
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ORV_DEB_BUILD_DIR:-$root/build/deb}"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DORV_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null
rm -f "$build"/orvtype_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/orvtype_*.deb
