#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the JavaScript package's WebAssembly module, js/dist/orvtype.wasm:
# the library target is configured and built by CMake under emscripten (so
# its source list is the build's own), then linked with js/glue.c.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ORV_JS_BUILD_DIR:-$root/build/js}"
dist="$root/js/dist"

# emcc's JS optimizer needs acorn, which Debian installs as a Node module here.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"

version=$(sed -n 's/^project(orvtype VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
package_version=$(node -p 'require(process.argv[1]).version' "$root/js/package.json")
if [[ "$version" != "$package_version" ]]; then
  echo "js/package.json has version $package_version, the library $version" >&2
  exit 1
fi

emcmake cmake -S "$root" -B "$build" -Wno-dev -DCMAKE_BUILD_TYPE=Release \
  -DORV_BUILD_TESTS=OFF -DORV_BUILD_CLI=OFF -DORV_INSTALL_PYTHON=OFF >/dev/null
cmake --build "$build" --target orvtype_static -j "${ORV_JOBS:-$(nproc)}"
archive=$(find "$build" -name liborvtype.a -print -quit)
[[ -n "$archive" ]] || { echo "no liborvtype.a under $build" >&2; exit 1; }

# A standalone module: no emscripten runtime JS; the package's own loader
# supplies its imports. The library never reaches the file system from here
# (every source is memory or host reads), so the few system calls it links
# are stubs on the JS side.
mkdir -p "$dist"
emcc -O3 -Wall -Wextra -Werror -I"$root/include" "$root/js/glue.c" "$archive" \
  -o "$dist/orvtype.wasm" --no-entry -sSTANDALONE_WASM -sMALLOC=emmalloc \
  -sALLOW_MEMORY_GROWTH=1 -sTOTAL_STACK=262144 -sINITIAL_MEMORY=1048576 \
  -sEXPORTED_FUNCTIONS=_malloc,_free --js-library "$root/js/imports.lib.js"
# A call over a Blob suspends at a read whose slice has not arrived and
# resumes there once it has (js/lib/core.js): binaryen's asyncify, with the
# host read as the one import that may suspend. wasm-opt is binaryen's,
# which emscripten depends on; -Oz after it, as the instrumented module grows
# by a sixth (it costs a tenth of a microsecond a call).
wasm-opt --asyncify --pass-arg=asyncify-imports@orvtype.readAt -Oz "$dist/orvtype.wasm" -o "$dist/orvtype.wasm"
echo "built $dist/orvtype.wasm ($(stat -c %s "$dist/orvtype.wasm") bytes)"
