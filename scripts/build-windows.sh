#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Cross-builds the library (orvtype.dll, its import library, the static
# library), the tool (orvtype.exe) and the tests for 64-bit Windows with
# mingw-w64, into build/windows (or ORV_WINDOWS_BUILD_DIR). GoogleTest is
# built from Debian's sources with the same compiler; the header-only CLI11
# and nlohmann_json are taken from Debian's packages. Further arguments go to
# the project's cmake configure. Building needs no wine: scripts/test-windows.sh
# runs the tests under it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh" windows
build="${ORV_WINDOWS_BUILD_DIR:-$root/build/windows}"
toolchain="$root/cmake/mingw-w64-x86_64.cmake"
deps="$build/deps"
jobs="${ORV_JOBS:-$(nproc)}"

# GoogleTest for the cross compiler, installed into the build's own prefix.
if [[ ! -f "$deps/lib/cmake/GTest/GTestConfig.cmake" ]]; then
  cmake -S /usr/src/googletest -B "$build/googletest" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$deps" -DBUILD_GMOCK=ON >/dev/null
  cmake --build "$build/googletest" -j "$jobs" >/dev/null
  cmake --install "$build/googletest" >/dev/null
fi

# The header-only packages: their CMake files copied under the prefix (they
# find their headers relative to themselves) and the headers linked there,
# so that the cross build never searches the host's /usr/include.
for pkg in CLI11:CLI nlohmann_json:nlohmann; do
  name="${pkg%%:*}" headers="${pkg##*:}"
  mkdir -p "$deps/share/cmake" "$deps/include"
  rm -rf "$deps/share/cmake/$name"
  cp -r "/usr/share/cmake/$name" "$deps/share/cmake/$name"
  ln -sfn "/usr/include/$headers" "$deps/include/$headers"
done

cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DORV_WINDOWS_PREFIX="$deps" -DORV_TESTING_HOOKS=ON -DORV_FAULT_INJECTION=ON "$@" >/dev/null
cmake --build "$build" -j "$jobs"
