#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages the build, the tests and the tools need.
# Does nothing when they are all present; needs root (or sudo) otherwise.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libgtest-dev libgmock-dev
  libcli11-dev nlohmann-json3-dev
  libarchive-dev zlib1g-dev zip cpio p7zip-full  # liborvtype-archive (-z, describe_members) and its tests
  python3 python3-pytest  # the tests of the tool and of the Python module
  python3-setuptools python3-wheel python3-build python3-venv  # pip install . offline
)
# Extra groups: "windows" adds the cross build and wine (scripts/build-windows.sh,
# scripts/test-windows.sh); "ci" adds those and whatever else the full CI run uses.
if [[ "${1:-}" == "windows" || "${1:-}" == "ci" ]]; then
  packages+=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix wine64 googletest)
fi
if [[ "${1:-}" == "ci" ]]; then
  packages+=(clang libclang-rt-14-dev valgrind libbenchmark-dev libmagic-dev file)
  packages+=(dpkg-dev debhelper dh-python lintian gzip)  # scripts/make-deb.sh and its check
  packages+=(clang-format clang-tidy)  # scripts/lint.sh
  # orvtype.dask and its test: Dask's workers, fsspec over HTTP, dataframes
  packages+=(python3-dask python3-distributed python3-fsspec python3-aiohttp python3-requests python3-pandas)
  packages+=(hyperfine strace libarchive-tools)  # scripts/bench.sh: the tools side by side, system calls, bsdtar
  # tests/formats/make_real_files.sh: Debian's writers of the formats beyond the
  # built-in list (ffmpeg, fonttools, wabt and a JDK are left out for their size;
  # those files are laid out field by field instead)
  packages+=(bzip2 xz-utils zstd lz4 lzip ncompress 7zip cpio binutils rpm gcab xorriso squashfs-tools)
  packages+=(imagemagick webp libavif-bin libheif-examples libjxl-tools libopenjp2-tools icnsutils openexr)
  packages+=(djvulibre-bin msitools woff2 sox libsox-fmt-mp3 opus-tools sqlite3 hdf5-tools netcdf-bin dcmtk)
  packages+=(zip openssl gnupg llvm-14)  # llvm-lipo: a universal Mach-O
  # The JavaScript package: emscripten (its JS optimizer needs acorn),
  # binaryen's wasm-opt (asyncify) and the browser its demo page is tested
  # in. Node and npm come with the machine's Node; Debian's are added only
  # where there is none.
  packages+=(emscripten binaryen node-acorn chromium)
  command -v node >/dev/null || packages+=(nodejs)
  command -v npm >/dev/null || packages+=(npm)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=""
[[ $(id -u) -ne 0 ]] && sudo="sudo"
echo "Installing: ${missing[*]}" >&2
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
