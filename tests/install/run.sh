#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs a release build into a temporary prefix and checks what a user
# gets there: the layout, a consumer built through find_package(orvtype
# CONFIG), one built through pkg-config, the tool and the Python module.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${ORV_INSTALL_BUILD_DIR:-$root/build/install-test}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

passed=0
ok() { echo "ok - $*"; passed=$((passed + 1)); }
fail() { echo "FAILED - $*" >&2; echo "install: $passed passed, 1 failed"; exit 1; }

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DORV_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log"
libdir="$prefix/lib"

# --- the layout
[[ -f "$libdir/liborvtype.so.1.3.0" && "$(readlink "$libdir/liborvtype.so.1")" == liborvtype.so.1.3.0 &&
   "$(readlink "$libdir/liborvtype.so")" == liborvtype.so.1 ]] || fail "shared library and its version links"
readelf -d "$libdir/liborvtype.so.1.3.0" | grep -q 'SONAME.*\[liborvtype\.so\.1\]' || fail "SONAME"
if readelf -d "$libdir/liborvtype.so.1.3.0" | grep -q 'R\(UN\)\?PATH'; then fail "installed library keeps a run path"; fi
[[ -f "$libdir/liborvtype.a" ]] || fail "static library"
[[ -f "$prefix/include/orvtype/orvtype.h" ]] || fail "header"
[[ -f "$libdir/pkgconfig/orvtype.pc" ]] || fail "pkg-config file"
for f in orvtypeConfig.cmake orvtypeConfigVersion.cmake orvtypeTargets.cmake; do
  [[ -f "$libdir/cmake/orvtype/$f" ]] || fail "CMake package file $f"
done
[[ -x "$prefix/bin/orvtype" ]] || fail "tool"
for page in "$root"/cli/*.1; do
  [[ -e "$page" ]] || continue
  name="$(basename "$page")"
  [[ -f "$prefix/share/man/man1/$name.gz" || -f "$prefix/share/man/man1/$name" ]] || fail "manual page $name"
done
# Under a prefix other than /usr, where Debian's python3 looks: lib/python3.X/dist-packages.
pymodule=("$libdir"/python3.*/dist-packages/orvtype/__init__.py)
[[ -f "${pymodule[0]}" ]] || fail "Python module"
pydir="$(dirname "$(dirname "${pymodule[0]}")")"
# Nothing outside the prefix.
if grep -v -- "-- Installing: $prefix/\|-- Install configuration\|-- Up-to-date: $prefix/" "$work/install.log"; then
  fail "installed outside the prefix"
fi
ok "layout under the prefix"

# A PNG signature is enough for the library to answer 0x6800.
sample="$work/sample.png"
printf '\x89PNG\r\n\x1a\n\0\0\0\rIHDR' >"$sample"

# --- CMake: find_package(orvtype CONFIG REQUIRED)
cmake -S "$here/consumer" -B "$work/consumer" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_BUILD_TYPE=Release >"$work/consumer.log" 2>&1 || { cat "$work/consumer.log"; fail "CMake consumer configures"; }
cmake --build "$work/consumer" >>"$work/consumer.log" 2>&1 || { cat "$work/consumer.log"; fail "CMake consumer builds"; }
"$work/consumer/identify_shared" "$sample" 0x6800 || fail "CMake consumer, shared library"
ldd "$work/consumer/identify_shared" | grep -q "liborvtype.so.1 => $libdir/" ||
  fail "CMake consumer uses the installed shared library"
"$work/consumer/identify_static" "$sample" 0x6800 || fail "CMake consumer, static library (C++)"
"$work/consumer/identify_static_c" "$sample" 0x6800 || fail "CMake consumer, static library (C)"
if ldd "$work/consumer/identify_static" | grep -q liborvtype; then fail "static consumer needs the shared library"; fi
ok "find_package consumers (shared, static)"

# --- pkg-config
export PKG_CONFIG_PATH="$libdir/pkgconfig"
[[ "$(pkg-config --modversion orvtype)" == 1.* ]] || fail "pkg-config version"
# shellcheck disable=SC2046  # the flags are words
cc -Wall -Wextra -Werror -o "$work/identify_pc" "$here/consumer/identify.c" $(pkg-config --cflags --libs orvtype) ||
  fail "pkg-config consumer builds"
LD_LIBRARY_PATH="$(pkg-config --variable=libdir orvtype)" "$work/identify_pc" "$sample" 0x6800 ||
  fail "pkg-config consumer"
ok "pkg-config consumer"

# --- the tool
out="$("$prefix/bin/orvtype" "$sample")" || fail "tool runs"
[[ "$out" == *0x6800* ]] || fail "tool answers 0x6800, got: $out"
ok "tool"

# --- the Python module, finding the library from the installed layout alone
out="$(env -u ORVTYPE_LIBRARY -u LD_LIBRARY_PATH PYTHONPATH="$pydir" \
  /usr/bin/python3 -c 'import sys, orvtype; r = orvtype.identify(sys.argv[1]); print(hex(r.code), orvtype.library_path())' \
  "$sample")" || fail "Python module imports and identifies"
[[ "$out" == "0x6800 $libdir/"* ]] || fail "Python module uses the installed library: $out"
ok "Python module"

# --- liborvtype-archive, where libarchive was found: the library, its
# header and pkg-config file, and Python walking a tarball through it
if pkg-config --exists libarchive; then
  [[ -f "$libdir/liborvtype-archive.so.1" && -f "$prefix/include/orvtype/orvtype_archive.h" ]] ||
    fail "liborvtype-archive and its header"
  [[ "$(pkg-config --modversion orvtype-archive)" == 1.* ]] || fail "orvtype-archive pkg-config version"
  (cd "$work" && tar cf sample.tar sample.png)
  out="$(env -u ORVTYPE_LIBRARY -u ORVTYPE_ARCHIVE_LIBRARY -u LD_LIBRARY_PATH PYTHONPATH="$pydir" /usr/bin/python3 -c '
import sys, orvtype
rows = list(orvtype.describe_members(sys.argv[1]))
print(rows[1]["code_hex"], orvtype._archive_calls().path)' "$work/sample.tar")" || fail "Python walks a tarball"
  [[ "$out" == "0x6800 $libdir/"* ]] || fail "Python uses the installed liborvtype-archive: $out"
  ok "liborvtype-archive"
fi

echo "install: $passed passed, 0 failed"
