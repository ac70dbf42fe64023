#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian packages from debian/ with dpkg-buildpackage, in a copy
# of the tree under build/deb (dpkg-buildpackage writes beside the tree it
# builds, and debhelper into its debian/). Prints the paths of the .debs and
# of the .changes, last. Install them with: apt install ./build/deb/*.deb
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${ORV_DEB_BUILD_DIR:-$root/build/deb}"
src="$out/orvtype"
rm -rf "$out"
mkdir -p "$src"
# The files the checkout holds (tracked, or new and not ignored), as they
# are in the working tree.
if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$root" && git ls-files -z --cached --others --exclude-standard |
    xargs -0 -r sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' sh |
    tar --null -T - -cf -) | tar -xf - -C "$src"
else
  (cd "$root" && tar --exclude=./build --exclude='./build-*' --exclude=./js/node_modules -cf - .) |
    tar -xf - -C "$src"
fi
jobs="$(nproc)"
((jobs > 8)) && jobs=8
(cd "$src" && dpkg-buildpackage -us -uc -b -j"$jobs" >"$out/build.log" 2>&1) ||
  { tail -n 60 "$out/build.log" >&2; echo "dpkg-buildpackage failed: $out/build.log" >&2; exit 1; }
ls "$out"/*.deb "$out"/*.changes
