#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian packages (scripts/make-deb.sh) and checks them with
# lintian: no error and no warning. In CI (CI=true), or with
# ORV_DEB_INSTALL=1, it also installs them into the machine with apt, checks
# the tool, a pkg-config consumer, a find_package consumer and the Python
# module against the system install, and purges them again. It installs
# only as root and only where no orvtype is installed already, so that it
# never replaces or removes one it did not put there.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
work="$(mktemp -d)"
packages=(liborvtype1 liborvtype-dev liborvtype-archive1 liborvtype-archive-dev orvtype python3-orvtype)
installed_by_us=0
purge() {
  DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq -o DPkg::Lock::Timeout=120 "${packages[@]}" >/dev/null
}
cleanup() {
  if [[ $installed_by_us == 1 ]]; then
    purge || echo "warning: could not purge the orvtype packages" >&2
  fi
  rm -rf "$work"
}
trap cleanup EXIT

passed=0
ok() { echo "ok - $*"; passed=$((passed + 1)); }
fail() { echo "FAILED - $*" >&2; echo "deb: $passed passed, 1 failed"; exit 1; }

built="$("$root/scripts/make-deb.sh")" || fail "dpkg-buildpackage builds the packages"
changes="$(grep '\.changes$' <<<"$built")"
debs=()
for p in "${packages[@]}"; do
  deb="$(grep "/${p}_[^/]*\.deb$" <<<"$built")" || fail "a $p package is built"
  debs+=("$deb")
done
ok "dpkg-buildpackage: ${packages[*]}"

# Errors and warnings only; lintian's notes below that are for information.
lintian --fail-on error,warning "$changes" >"$work/lintian.log" 2>&1 ||
  { cat "$work/lintian.log"; fail "lintian"; }
ok "lintian: no errors, no warnings"

# The library needs nothing beyond the C and C++ runtimes.
depends="$(dpkg-deb -f "${debs[0]}" Depends)"
IFS=',' read -ra deps <<<"$depends"
for dep in "${deps[@]}"; do
  name="$(sed 's/^ *\([^ (]*\).*/\1/' <<<"$dep")"
  [[ "$name" =~ ^(libc6|libstdc\+\+6|libgcc-s1)$ ]] || fail "liborvtype1 depends on more than the runtimes: $depends"
done
ok "liborvtype1 Depends: $depends"

# --- installed into the machine
want_install=0
[[ "${CI:-}" == true || "${ORV_DEB_INSTALL:-}" == 1 ]] && want_install=1
reason=""
if [[ $want_install == 0 ]]; then
  reason="set ORV_DEB_INSTALL=1 to install them"
elif [[ $(id -u) -ne 0 ]]; then
  reason="not root"
elif dpkg-query -W -f='${Status}\n' "${packages[@]}" 2>/dev/null | grep -q installed; then
  reason="an orvtype package is installed already"
elif compgen -G "/usr/lib/*/liborvtype*" >/dev/null || compgen -G "/usr/local/lib/liborvtype*" >/dev/null ||
  [[ -e /usr/include/orvtype || -e /usr/local/include/orvtype || -e /usr/bin/orvtype ||
     -e /usr/lib/python3/dist-packages/orvtype ]]; then
  reason="orvtype files are on the machine already"
fi
if [[ -n "$reason" ]]; then
  echo "skipped - installing the packages ($reason)"
  echo "deb: $passed passed, 0 failed, 1 skipped"
  exit 0
fi

cp "${debs[@]}" "$work/"
installed_by_us=1
(cd "$work" && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq -o DPkg::Lock::Timeout=120 \
  "${debs[@]/#*\//./}" >"$work/apt.log" 2>&1) || { cat "$work/apt.log"; fail "apt install of the packages"; }
ok "apt install of the packages"

sample="$work/sample.png"
printf '\x89PNG\r\n\x1a\n\0\0\0\rIHDR' >"$sample"
clean_env=(env -u PKG_CONFIG_PATH -u LD_LIBRARY_PATH -u ORVTYPE_LIBRARY -u PYTHONPATH -u CMAKE_PREFIX_PATH)
multiarch="$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || gcc -print-multiarch)"
system_lib="/usr/lib/$multiarch/liborvtype.so.1"

out="$("${clean_env[@]}" /usr/bin/orvtype "$sample")" && [[ "$out" == *0x6800* ]] || fail "installed tool: $out"
[[ -f /usr/share/man/man1/orvtype.1.gz ]] || fail "the tool's manual page"
ok "installed tool and its manual page"

# shellcheck disable=SC2046
"${clean_env[@]}" cc -Wall -Wextra -Werror -o "$work/identify_pc" "$here/consumer/identify.c" \
  $("${clean_env[@]}" pkg-config --cflags --libs orvtype) || fail "pkg-config consumer builds"
"${clean_env[@]}" "$work/identify_pc" "$sample" 0x6800 || fail "pkg-config consumer runs"
ldd "$work/identify_pc" | grep -Eq "liborvtype.so.1 => (/usr)?/lib/$multiarch/liborvtype.so.1" ||
  fail "pkg-config consumer uses the system library"
ok "pkg-config consumer against the packages"

"${clean_env[@]}" cmake -S "$here/consumer" -B "$work/consumer" >"$work/consumer.log" 2>&1 &&
  "${clean_env[@]}" cmake --build "$work/consumer" >>"$work/consumer.log" 2>&1 ||
  { cat "$work/consumer.log"; fail "find_package consumer builds against the packages"; }
"$work/consumer/identify_shared" "$sample" 0x6800 && "$work/consumer/identify_static" "$sample" 0x6800 ||
  fail "find_package consumer runs"
ok "find_package consumer against the packages"

# The module finds the library through the loader, in liborvtype1.
out="$("${clean_env[@]}" /usr/bin/python3 -c '
import os, sys, orvtype
code = orvtype.identify(sys.argv[1]).code
maps = open("/proc/self/maps").read().split()
print(hex(code), *sorted({os.path.realpath(p) for p in maps if "liborvtype" in p}))' "$sample")" ||
  fail "installed Python module"
[[ "$out" == "0x6800 $(realpath "$system_lib")" ]] || fail "installed Python module: $out"
ok "installed Python module, with liborvtype1's library"

purge || fail "apt purge"
installed_by_us=0
for path in /usr/bin/orvtype "$system_lib" /usr/include/orvtype /usr/lib/python3/dist-packages/orvtype; do
  [[ ! -e "$path" ]] || fail "purge leaves $path"
done
ok "apt purge"

echo "deb: $passed passed, 0 failed"
