#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The attacks on the sources (tests/support/hostile_inputs.h) through the
# tool: by path, by standard input (the library's callback source, a host's
# reads) and as a -z member (spooled, then read through the callback). For
# each: the answer, the peak resident memory, the calls that read (read and
# pread64, strace -c, the loader's few included), the seconds, and the
# answer under a limit of 256 MB of address space (ulimit -v 262144).
#   scripts/bench-hostile.sh [BUILD_DIR [TOOL]]
# BUILD_DIR (default build/test) holds tests/orvtype_hostile_inputs; TOOL is
# the orvtype to measure (default BUILD_DIR/cli/orvtype). The -z member of
# the sparse presentation is a 512 MiB copy: a member is spooled whole, and
# the archive holds it whole (the tool's reading of a sparse member is not
# measured here).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/test}"
tool="${2:-$build/cli/orvtype}"
work="$(mktemp -d "${TMPDIR:-/tmp}/orv-hostile.XXXXXX")"
trap 'rm -rf "$work"' EXIT
mkdir "$work/z"
"$build/tests/orvtype_hostile_inputs" "$work"
"$build/tests/orvtype_hostile_inputs" "$work/z" $((512 << 20))
tar -C "$work/z" -cf "$work/sparse-presentation.ppt.tar" sparse-presentation.ppt
for f in wide-directory.ppt large-central-directory.zip; do tar -C "$work" -cf "$work/$f.tar" "$f"; done

# One run: "answer|peak MB|reads|seconds|answer under 256 MB".
measure() {  # how (path, stdin, member), file
  local how="$1" file="$2" cmd
  case "$how" in
    path) cmd=("$tool" -b "$file") ;;
    stdin) cmd=(sh -c 'exec "$0" -b - < "$1"' "$tool" "$file") ;;
    member) cmd=(sh -c '"$0" -b -z "$1" | sed -n 2p' "$tool" "$file.tar") ;;
  esac
  local answer limited
  answer="$(/usr/bin/time -f '%M %e' -o "$work/time" "${cmd[@]}" 2>/dev/null | head -n 1 || true)"
  strace -f -c -e trace=read,pread64 -o "$work/strace" "${cmd[@]}" >/dev/null 2>&1 || true
  limited="$( (ulimit -v 262144; "${cmd[@]}" 2>&1) | head -n 1 || true)"
  read -r kb seconds <"$work/time"
  local reads
  reads="$(awk '$NF == "read" || $NF == "pread64" { s += $4 } END { print s + 0 }' "$work/strace")"
  printf '%s|%s|%s|%s|%s\n' "$answer" "$((kb / 1024))" "$reads" "$seconds" "$limited"
}

echo "| attack | source | answer | peak MB | reads | seconds | under 256 MB |"
echo "|---|---|---|---:|---:|---:|---|"
for f in sparse-presentation.ppt wide-directory.ppt large-central-directory.zip; do
  for how in path stdin member; do
    IFS='|' read -r answer mb reads seconds limited < <(measure "$how" "$work/$f")
    same="same"
    [[ "$limited" == "$answer" ]] || same="$limited"
    echo "| $f | $how | $answer | $mb | $reads | $seconds | $same |"
  done
done
