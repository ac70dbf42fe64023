#!/usr/bin/env bash
# Builds the Debian package and checks its control data and contents. In CI
# (CI=true), or with ORV_DEB_INSTALL=1, it also installs the package into the
# machine with apt, checks the tool, a pkg-config consumer, a find_package
# consumer and the Python module against the system install, and purges the
# package again. It installs only as root and only where no orvtype is
# installed already, so that it never replaces or removes one it did not put
# there.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
work="$(mktemp -d)"
installed_by_us=0
cleanup() {
  if [[ $installed_by_us == 1 ]]; then
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq -o DPkg::Lock::Timeout=120 orvtype >/dev/null ||
      echo "warning: could not purge the orvtype package" >&2
  fi
  rm -rf "$work"
}
trap cleanup EXIT

passed=0
ok() { echo "ok - $*"; passed=$((passed + 1)); }
fail() { echo "FAILED - $*" >&2; echo "deb: $passed passed, 1 failed"; exit 1; }

deb="$("$root/scripts/make-deb.sh" 2>"$work/cpack.log")" || { cat "$work/cpack.log"; fail "cpack builds the package"; }
[[ -f "$deb" && "$(basename "$deb")" == orvtype_*.deb ]] || fail "package file name: $deb"

# --- control data: it needs nothing beyond the C and C++ runtimes
[[ "$(dpkg-deb -f "$deb" Package)" == orvtype ]] || fail "package name"
depends="$(dpkg-deb -f "$deb" Depends)"
IFS=',' read -ra deps <<<"$depends"
for dep in "${deps[@]}"; do
  name="$(sed 's/^ *\([^ (]*\).*/\1/' <<<"$dep")"
  [[ "$name" =~ ^(libc6|libstdc\+\+6|libgcc-s1)$ ]] || fail "depends on more than the runtimes: $depends"
done
dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -q shlibs || fail "shlibs file"
ok "control data (Depends: $depends)"

# --- contents
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$work/contents"
multiarch="$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || gcc -print-multiarch)"
for path in /usr/bin/orvtype /usr/include/orvtype/orvtype.h \
  "/usr/lib/$multiarch/liborvtype.so.1.1.0" "/usr/lib/$multiarch/liborvtype.so.1" \
  "/usr/lib/$multiarch/liborvtype.so" "/usr/lib/$multiarch/liborvtype.a" \
  "/usr/lib/$multiarch/pkgconfig/orvtype.pc" "/usr/lib/$multiarch/cmake/orvtype/orvtypeConfig.cmake" \
  /usr/lib/python3/dist-packages/orvtype/__init__.py; do
  grep -qx -- "$path" "$work/contents" || fail "package holds $path"
done
for page in "$root"/cli/*.1; do
  [[ -e "$page" ]] || continue
  grep -q "^/usr/share/man/man1/$(basename "$page")" "$work/contents" || fail "package holds the manual page"
done
ok "contents"

# --- installed into the machine
want_install=0
[[ "${CI:-}" == true || "${ORV_DEB_INSTALL:-}" == 1 ]] && want_install=1
reason=""
if [[ $want_install == 0 ]]; then
  reason="set ORV_DEB_INSTALL=1 to install it"
elif [[ $(id -u) -ne 0 ]]; then
  reason="not root"
elif dpkg-query -W -f='${Status}' orvtype 2>/dev/null | grep -q installed; then
  reason="an orvtype package is installed already"
elif compgen -G "/usr/lib/*/liborvtype*" >/dev/null || compgen -G "/usr/local/lib/liborvtype*" >/dev/null ||
  [[ -e /usr/include/orvtype || -e /usr/local/include/orvtype || -e /usr/bin/orvtype ]]; then
  reason="orvtype files are on the machine already"
fi
if [[ -n "$reason" ]]; then
  echo "skipped - installing the package ($reason)"
  echo "deb: $passed passed, 0 failed, 1 skipped"
  exit 0
fi

cp "$deb" "$work/"
installed_by_us=1
(cd "$work" && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq -o DPkg::Lock::Timeout=120 \
  "./$(basename "$deb")" >"$work/apt.log" 2>&1) || { cat "$work/apt.log"; fail "apt install ./$(basename "$deb")"; }
ok "apt install ./$(basename "$deb")"

sample="$work/sample.png"
printf '\x89PNG\r\n\x1a\n\0\0\0\rIHDR' >"$sample"
clean_env=(env -u PKG_CONFIG_PATH -u LD_LIBRARY_PATH -u ORVTYPE_LIBRARY -u PYTHONPATH -u CMAKE_PREFIX_PATH)

out="$("${clean_env[@]}" /usr/bin/orvtype "$sample")" && [[ "$out" == *0x6800* ]] || fail "installed tool: $out"
ok "installed tool"

# shellcheck disable=SC2046
"${clean_env[@]}" cc -Wall -Wextra -Werror -o "$work/identify_pc" "$here/consumer/identify.c" \
  $("${clean_env[@]}" pkg-config --cflags --libs orvtype) || fail "pkg-config consumer builds"
"${clean_env[@]}" "$work/identify_pc" "$sample" 0x6800 || fail "pkg-config consumer runs"
ldd "$work/identify_pc" | grep -Eq "liborvtype.so.1 => (/usr)?/lib/$multiarch/liborvtype.so.1" ||
  fail "pkg-config consumer uses the system library"
ok "pkg-config consumer against the package"

"${clean_env[@]}" cmake -S "$here/consumer" -B "$work/consumer" >"$work/consumer.log" 2>&1 &&
  "${clean_env[@]}" cmake --build "$work/consumer" >>"$work/consumer.log" 2>&1 ||
  { cat "$work/consumer.log"; fail "find_package consumer builds against the package"; }
"$work/consumer/identify_shared" "$sample" 0x6800 && "$work/consumer/identify_static" "$sample" 0x6800 ||
  fail "find_package consumer runs"
ok "find_package consumer against the package"

out="$("${clean_env[@]}" /usr/bin/python3 -c \
  'import sys, orvtype; print(hex(orvtype.identify(sys.argv[1]).code), orvtype.library_path())' "$sample")" ||
  fail "installed Python module"
[[ "$out" == "0x6800 /usr/lib/$multiarch/liborvtype.so.1" ]] || fail "installed Python module: $out"
ok "installed Python module"

DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq -o DPkg::Lock::Timeout=120 orvtype >/dev/null ||
  fail "apt purge"
installed_by_us=0
[[ ! -e /usr/bin/orvtype && ! -e "/usr/lib/$multiarch/liborvtype.so.1" ]] || fail "purge leaves files"
ok "apt purge"

echo "deb: $passed passed, 0 failed"
