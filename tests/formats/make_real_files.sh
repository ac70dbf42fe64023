#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# shellcheck disable=SC2016  # the sh -c programs expand their own arguments
# Makes small real files of the formats beyond the built-in list, each with
# Debian's own writer where Debian has one, into OUTDIR (its files from an earlier run are removed first):
#   tests/formats/make_real_files.sh OUTDIR
# A file is named for the format it holds (gzip.gz, pdf-1.7.pdf, ...). A
# missing writer skips its files with a note on stderr; the script fails
# only when OUTDIR cannot be made or python3 is missing. Formats no Debian
# package writes (or only a very large one: ffmpeg, fonttools, a JDK) are
# laid out field by field by make_struct_files.py beside this script.
set -uo pipefail

out=${1:?usage: make_real_files.sh OUTDIR}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out" && out=$(cd "$out" && pwd) || exit 1
find "$out" -mindepth 1 -maxdepth 1 -type f -delete
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
python=${PYTHON:-python3}  # the test passes its own interpreter
command -v "$python" >/dev/null || { echo "make_real_files: python3 is needed" >&2; exit 1; }

made=0
skipped=0
note() { echo "make_real_files: skipped $1: $2" >&2; skipped=$((skipped + 1)); }
# run FILE PROGRAM ARGS...: runs the writer, keeps FILE only when it was made.
run() {
    local file=$1
    shift
    if ! command -v "$1" >/dev/null; then
        note "$file" "no $1"
        return 1
    fi
    if "$@" >"$work/log" 2>&1 && [[ -s "$out/$file" ]]; then
        made=$((made + 1))
        return 0
    fi
    note "$file" "$1 failed: $(head -c 300 "$work/log" | tr '\n' ' ')"
    rm -f "$out/$file"
    return 1
}
# to FILE PROGRAM ARGS...: as run, the writer's standard output being FILE.
to() {
    local file=$1
    shift
    if ! command -v "$1" >/dev/null; then
        note "$file" "no $1"
        return 1
    fi
    run "$file" sh -c 'out=$1; shift; "$@" > "$out"' sh "$out/$file" "$@"
}

"$python" "$here/make_struct_files.py" "$out" || exit 1
made=$((made + $(find "$out" -maxdepth 1 -type f ! -name 'seed*' | wc -l)))
mv "$out"/seed* "$work/"
seed=$work/seed.txt
png=$work/seed.png
cd "$work" || exit 1

# Compressed data.
to gzip.gz gzip -9 -c "$seed"
to bzip2.bz2 bzip2 -c "$seed"
to xz.xz xz -c "$seed"
to zstd.zst zstd -q -c "$seed"
to lz4.lz4 lz4 -q -c "$seed"
to lzip.lz lzip -c "$seed"
to compress.Z compress -c "$seed"

# Archives.
mkdir -p tree/sub && cp "$seed" tree/ && cp "$png" tree/sub/
seven=$(command -v 7zz || command -v 7z || echo 7zz)
run 7z.7z "$seven" a -bd "$out/7z.7z" tree
for f in ustar gnu pax; do run "tar-$f.tar" tar --format=$f -cf "$out/tar-$f.tar" tree; done
for f in newc odc bin; do
    if command -v cpio >/dev/null; then
        run "cpio-$f.cpio" sh -c 'find tree | cpio -o --quiet -H "$0" > "$1"' "$f" "$out/cpio-$f.cpio"
    else
        note "cpio-$f.cpio" "no cpio"
    fi
done
run ar.a ar rc "$out/ar.a" "$seed"
mkdir -p pkg/DEBIAN pkg/usr/share/doc/orv-sample && cp "$seed" pkg/usr/share/doc/orv-sample/
printf 'Package: orv-sample\nVersion: 1.0\nArchitecture: all\nMaintainer: Nobody <nobody@example.org>\nDescription: sample\n' \
    >pkg/DEBIAN/control
run deb.deb dpkg-deb --root-owner-group -Zgzip --build pkg "$out/deb.deb"
if command -v rpmbuild >/dev/null; then
    mkdir -p rpm
    printf '%s\n' 'Name: orv-sample' 'Version: 1.0' 'Release: 1' 'Summary: sample' 'License: MIT' \
        'BuildArch: noarch' '%description' 'sample' '%files' >rpm/orv-sample.build
    run rpm.rpm sh -c 'rpmbuild --quiet --define "_topdir $0/rpm" -bb rpm/orv-sample.build &&
        cp rpm/RPMS/noarch/*.rpm "$1"' "$work" "$out/rpm.rpm"
else
    note rpm.rpm "no rpmbuild"
fi
run cab.cab gcab -c "$out/cab.cab" "$seed"
run iso9660.iso xorriso -as mkisofs -quiet -o "$out/iso9660.iso" tree
run iso9660-boot.iso xorriso -as mkisofs -quiet -G "$work/seed-system-area.bin" -o "$out/iso9660-boot.iso" tree
run squashfs.sqsh mksquashfs tree "$out/squashfs.sqsh" -quiet -noappend -no-progress

# Executables and code.
printf 'int answer(void) { return 42; }\nint main(void) { return answer() - 42; }\n' >hello.c
run elf-object.o cc -c hello.c -o "$out/elf-object.o"
run elf-executable cc hello.c -o "$out/elf-executable"
run elf-shared.so cc -shared -fPIC hello.c -o "$out/elf-shared.so"
run pe-exe.exe x86_64-w64-mingw32-gcc hello.c -o "$out/pe-exe.exe"
run pe-dll.dll x86_64-w64-mingw32-gcc -shared hello.c -o "$out/pe-dll.dll"
run macho.o clang -target x86_64-apple-macos11 -c hello.c -o "$out/macho.o"
lipo=$(command -v llvm-lipo || compgen -c llvm-lipo- | sort -V | tail -n 1)
if [[ -n "$lipo" ]] && clang -target arm64-apple-macos11 -c hello.c -o arm64.o 2>/dev/null; then
    run macho-universal "$lipo" -create "$out/macho.o" arm64.o -output "$out/macho-universal"
else
    note macho-universal "no llvm-lipo, or clang without the arm64 target"
fi
run wasm.wasm clang --target=wasm32 -c hello.c -o "$out/wasm.wasm"
run llvm-bitcode.bc clang -c -emit-llvm hello.c -o "$out/llvm-bitcode.bc"
printf 'print("hello")\n' >hello.py
run pyc.pyc "$python" -c 'import py_compile, sys; py_compile.compile(sys.argv[1], cfile=sys.argv[2], doraise=True)' \
    hello.py "$out/pyc.pyc"
mkdir -p jar/META-INF && printf 'Manifest-Version: 1.0\r\nMain-Class: A\r\n\r\n' >jar/META-INF/MANIFEST.MF
cp "$out/java-class.class" jar/A.class 2>/dev/null
run jar.jar sh -c 'cd jar && zip -q -X -r "$0" META-INF A.class' "$out/jar.jar"

# Documents.
printf '{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times;}}\\f0 A small document.\\par}\n' >"$out/rtf.rtf" && made=$((made + 1))
if command -v convert >/dev/null && convert "$png" seed.pbm 2>/dev/null && convert "$png" seed.ppm 2>/dev/null; then
    run djvu-bitonal.djvu cjb2 seed.pbm "$out/djvu-bitonal.djvu"
    run djvu-photo.djvu c44 seed.ppm "$out/djvu-photo.djvu"
else
    note djvu "no convert to make its input"
fi
run msi.msi msibuild "$out/msi.msi" -s "Sample" "Nobody" "x64;1033" "{12345678-1234-1234-1234-123456789012}"

# Images.
run webp-lossy.webp cwebp -quiet "$png" -o "$out/webp-lossy.webp"
run webp-lossless.webp cwebp -quiet -lossless "$png" -o "$out/webp-lossless.webp"
run avif.avif avifenc -j 1 "$png" "$out/avif.avif"
run heic.heic heif-enc "$png" -o "$out/heic.heic"
run jxl-codestream.jxl cjxl --quiet "$png" "$out/jxl-codestream.jxl"
run jxl-container.jxl cjxl --quiet --container=1 "$png" "$out/jxl-container.jxl"
run jp2.jp2 opj_compress -n 2 -i "$png" -o "$out/jp2.jp2"
run j2k.j2k opj_compress -n 2 -i "$png" -o "$out/j2k.j2k"
run icns.icns png2icns "$out/icns.icns" "$work/seed-16.png" "$work/seed-32.png" "$work/seed-48.png" "$work/seed-128.png"
# The field-by-field EXR, rewritten by OpenEXR's own library where its tools are present.
if command -v exrstdattr >/dev/null; then
    exrstdattr -owner orvtype "$out/exr.exr" "$work/exr.exr" >/dev/null 2>&1 && cp "$work/exr.exr" "$out/exr.exr" ||
        echo "make_real_files: exrstdattr could not rewrite exr.exr; kept as laid out" >&2
fi
run dds.dds convert "$png" "$out/dds.dds"
run fits.fits convert "$png" "$out/fits.fits"
for kind in pbm pgm ppm pam; do run "$kind.$kind" convert "$png" "$out/$kind.$kind"; done
for kind in pbm pgm ppm; do run "$kind-plain.$kind" convert "$png" -compress none "$out/$kind-plain.$kind"; done
printf '<?xml version="1.0" encoding="UTF-8"?>\n<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"><rect width="8" height="8"/></svg>\n' \
    >"$out/svg.svg" && made=$((made + 1))

# Fonts: WOFF 2 from the field-by-field TrueType font.
run woff2.woff2 sh -c 'cp "$0/ttf.ttf" s.ttf && woff2_compress s.ttf && cp s.woff2 "$1"' "$out" "$out/woff2.woff2"

# Audio: a tenth of a second of a tone, in each container sox writes.
for f in wav:wav aiff:aiff au:au flac:flac ogg:ogg mp3:mp3; do
    run "${f%%:*}.${f##*:}" sox -q -n -r 8000 -c 1 "$out/${f%%:*}.${f##*:}" synth 0.1 sine 440
done

if command -v sox >/dev/null && sox -q -n -r 8000 -c 1 -b 16 s16.wav synth 0.1 sine 440; then
    run opus.opus opusenc --quiet s16.wav "$out/opus.opus"
else
    note opus.opus "no sox to make its 16-bit input"
fi

# Data files.
run sqlite.sqlite sqlite3 "$out/sqlite.sqlite" 'CREATE TABLE t(a INTEGER, b TEXT); INSERT INTO t VALUES (1, "one");'
printf '1 2 3 4\n' >h5.txt
printf 'PATH data\nINPUT-CLASS TEXTIN\nRANK 1\nDIMENSION-SIZES 4\n' >h5.conf
run hdf5.h5 h5import h5.txt -c h5.conf -o "$out/hdf5.h5"
printf 'netcdf s {\ndimensions:\n  x = 2 ;\nvariables:\n  int v(x) ;\ndata:\n  v = 1, 2 ;\n}\n' >s.cdl
run netcdf-classic.nc ncgen -k classic -o "$out/netcdf-classic.nc" s.cdl
run netcdf-64bit.nc ncgen -k 64-bit-offset -o "$out/netcdf-64bit.nc" s.cdl
if command -v convert >/dev/null && convert "$png" seed.jpg 2>/dev/null; then
    run dicom.dcm img2dcm seed.jpg "$out/dicom.dcm"
else
    note dicom.dcm "no convert to make its JPEG input"
fi
if command -v openssl >/dev/null; then
    run pem-private-key.pem openssl genpkey -algorithm ed25519 -out "$out/pem-private-key.pem"
    run pem-public-key.pem openssl pkey -in "$out/pem-private-key.pem" -pubout -out "$out/pem-public-key.pem"
    run pem-certificate.pem openssl req -x509 -key "$out/pem-private-key.pem" -subj /CN=sample -days 1 \
        -out "$out/pem-certificate.pem"
    run pem-request.pem openssl req -new -key "$out/pem-private-key.pem" -subj /CN=sample -out "$out/pem-request.pem"
else
    note pem "no openssl"
fi
if command -v openssl >/dev/null; then
    run pem-ec-parameters.pem openssl ecparam -name prime256v1 -out "$out/pem-ec-parameters.pem"
fi
# OpenPGP's armoured kinds, from a key made for the purpose (no passphrase) in a home of our own.
if command -v gpg >/dev/null; then
    mkdir -m 700 gnupg
    g=(gpg --homedir "$work/gnupg" --batch --quiet --pinentry-mode loopback --passphrase "")
    if "${g[@]}" --quick-gen-key "Sample <sample@example.org>" ed25519 sign never >/dev/null 2>&1; then
        run pgp-public-key.asc "${g[@]}" --armor --export -o "$out/pgp-public-key.asc"
        run pgp-private-key.asc "${g[@]}" --armor --export-secret-keys -o "$out/pgp-private-key.asc"
        run pgp-signature.asc "${g[@]}" --armor --detach-sign -o "$out/pgp-signature.asc" "$seed"
        run pgp-signed-message.asc "${g[@]}" --clearsign -o "$out/pgp-signed-message.asc" "$seed"
    else
        note pgp "gpg could not make a key"
    fi
    run pgp-message.asc "${g[@]}" --passphrase x --symmetric --armor -o "$out/pgp-message.asc" "$seed"
else
    note pgp "no gpg"
fi

# Disk images, firmware, system files and keys, by Debian's own writers.
run ext2.img sh -c 'truncate -s 1M "$0" && mke2fs -q -F -t ext2 "$0"' "$out/ext2.img"
run ext4.img sh -c 'truncate -s 2M "$0" && mke2fs -q -F -t ext4 "$0"' "$out/ext4.img"
run ihex.hex objcopy -I binary -O ihex "$png" "$out/ihex.hex"
run srec.srec objcopy -I binary -O srec "$png" "$out/srec.srec"
to lzma.lzma xz --format=lzma -c "$seed"
to lzop.lzo lzop -c "$seed"
run coff.obj sh -c 'echo "int f(void) { return 1; }" | x86_64-w64-mingw32-gcc -c -x c - -o "$0"' "$out/coff.obj"
printf 'sample|a terminal for the tests,\n\tam,\n\tcols#80,\n\tbel=^G, cr=\\r, cud1=\\n,\n' >sample.ti
run terminfo sh -c 'tic -o ti "$1" && cp ti/*/sample "$0"' "$out/terminfo" sample.ti
printf 'Zone Sample 0 - SMP\n' >sample.zone
run tzif sh -c 'zic -d zi "$1" && cp zi/Sample "$0"' "$out/tzif" sample.zone
run openssh-key sh -c 'ssh-keygen -q -t ed25519 -N "" -C sample -f "$0"' "$out/openssh-key"
if command -v openssl >/dev/null && [[ -s "$out/pem-certificate.pem" ]]; then
    run der-certificate.der openssl x509 -in "$out/pem-certificate.pem" -outform DER -out "$out/der-certificate.der"
    run der-pkcs8.der openssl pkcs8 -topk8 -nocrypt -in "$out/pem-private-key.pem" -outform DER \
        -out "$out/der-pkcs8.der"
    run pkcs12.p12 openssl pkcs12 -export -in "$out/pem-certificate.pem" -inkey "$out/pem-private-key.pem" \
        -passout pass:sample -out "$out/pkcs12.p12"
fi
if [[ -d "$work/gnupg" ]]; then
    g=(gpg --homedir "$work/gnupg" --batch --quiet --pinentry-mode loopback --passphrase "")
    run pgp-keyring.gpg "${g[@]}" --export -o "$out/pgp-keyring.gpg"
    run pgp-secret-keyring.gpg "${g[@]}" --export-secret-keys -o "$out/pgp-secret-keyring.gpg"
    run gpg-keybox.kbx cp "$work/gnupg/pubring.kbx" "$out/gpg-keybox.kbx"
fi
run pickle-2.pkl "$python" -c 'import pickle, sys; open(sys.argv[1], "wb").write(pickle.dumps([1, "a"], protocol=2))' \
    "$out/pickle-2.pkl"
run pickle-5.pkl "$python" -c 'import pickle, sys; open(sys.argv[1], "wb").write(pickle.dumps({"a": [1]}, protocol=5))' \
    "$out/pickle-5.pkl"

# Kinds of text.
printf '<?xml version="1.0" encoding="UTF-8"?>\n<list><item>one</item></list>\n' >"$out/xml.xml"
printf '<!DOCTYPE html>\n<html><head><title>t</title></head><body><p>one</p></body></html>\n' >"$out/html.html"
printf '{"one": 1, "two": [2, 2.5, true, null], "three": {"x": "y"}}\n' >"$out/json.json"
for script in sh:/bin/sh python:/usr/bin/python3 perl:/usr/bin/perl ruby:"/usr/bin/env ruby" \
    node:"/usr/bin/env node" awk:"/usr/bin/awk -f" tcl:/usr/bin/tclsh php:/usr/bin/php lua:"/usr/bin/env lua"; do
    printf '#!%s\n# a script\n' "${script#*:}" >"$out/script-${script%%:*}"
done
made=$((made + 12))

echo "make_real_files: made $made files in $out, skipped $skipped" >&2
exit 0
