#!/bin/bash
# Makes this case's BIG.ZIP (committed as made): its FILE_ID.DIZ holds a
# description line and 150 lines of about 100 characters, more than the 199
# lines an entry can hold once they are wrapped to 74. Needs Info-ZIP zip.
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TZ=UTC

{
  printf 'Big Manual 1.0\r\n'
  for n in $(seq 1 150); do
    printf 'Line %03d of the manual: every line runs on well past the width of the listing column here, on and on and on.\r\n' "$n"
  done
} > "$work/FILE_ID.DIZ"
printf 'MZ big\r\n' > "$work/BIG.EXE"
touch -d '1994-06-01 12:00' "$work"/*
rm -f board/FILES/BIG.ZIP
(cd "$work" && zip -X -q -D BIG.ZIP BIG.EXE FILE_ID.DIZ)
cp "$work/BIG.ZIP" board/FILES/
