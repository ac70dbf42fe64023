#!/bin/sh
# SPDX-License-Identifier: MIT
# check_dll.sh OBJDUMP HEADER DLL [EXE...]: the DLL's export table holds
# exactly the functions the public header declares, the programs (linked with
# the static library) export nothing, and the DLL and the programs import
# from system DLLs only (the compiler's runtime is linked in).
set -eu
objdump="$1" header="$2" dll="$3"
shift 3
want="$(sed -n 's/^ORV_API [^(]*[ *]\(ORV[A-Za-z]*\)(.*/\1/p' "$header" | sort)"
got="$("$objdump" -p "$dll" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/s/^\s*\[ *[0-9]*\] //p' | sort)"
if [ "$got" != "$want" ]; then
  echo "exports of $dll:"; echo "$got"; echo "the header declares:"; echo "$want"
  exit 1
fi
status=0
for binary in "$@"; do
  exported="$("$objdump" -p "$binary" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/s/^\s*\[ *[0-9]*\] //p')"
  [ -z "$exported" ] || { echo "$binary exports:"; echo "$exported"; status=1; }
done
for binary in "$dll" "$@"; do
  for name in $("$objdump" -p "$binary" | sed -n 's/^\s*DLL Name: //p'); do
    case "$(echo "$name" | tr 'A-Z' 'a-z')" in
      kernel32.dll|msvcrt.dll|user32.dll|advapi32.dll|shell32.dll|ws2_32.dll|api-ms-win-*) ;;
      orvtype.dll) [ "$binary" != "$dll" ] || status=1 ;;
      *) echo "$binary imports $name"; status=1 ;;
    esac
  done
done
exit $status
