#!/bin/bash
# Makes the archives and pictures of this case's board (committed as made):
# GAME.ZIP holds FILE_ID.DIZ, TOOLS.ZIP does not; DOOR.ARC and UTIL.PAK (an
# ARC archive under the PAK name) hold one each; SHOT.GIF is 640x480 in 256
# colours, OLDPIC.GIF 320x200 in 16. Needs Info-ZIP zip and Debian's arc.
set -euo pipefail
cd "$(dirname "$0")"
files=board/FILES
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TZ=UTC

printf 'MZ game\r\n' > "$work/GAME.EXE"
printf '\xfe Great Game v2.0 \xfe\r\nA fine game\r\nfor the whole family.\r\n\r\n> Quoted text from the author that runs on and on, far beyond the width of the column\r\n>> nested quote\r\n  indented line\r\nAVeryLongWordWithoutAnyBlankThatCannotBeWrappedAtABlankAndSoIsCutWithAHyphenHere\r\n\x1a' > "$work/FILE_ID.DIZ"
printf 'Tools readme\r\n' > "$work/README.TXT"
touch -d '1994-06-01 12:00' "$work"/*
rm -f "$files/GAME.ZIP" "$files/TOOLS.ZIP"
(cd "$work" && zip -X -q -D GAME.ZIP GAME.EXE FILE_ID.DIZ && zip -X -q -D TOOLS.ZIP README.TXT)
cp "$work/GAME.ZIP" "$work/TOOLS.ZIP" "$files/"

# DOOR.ARC's description: a long line before a line indented by two blanks
# (made by joining the two empty lines to it), a quote prefix in columns 1-3,
# and a row of 140 "=" that is cut with hyphens over three lines.
mkdir "$work/arc" "$work/pak"
{
  printf 'Door of Doom 1.1\r\n'
  printf 'The best door game of the year, written for every board that runs the host.\r\n\r\n\r\n'
  printf 'Runs on any machine and needs no setup at all, just copy it in place.\r\n'
  printf 'SY> The sysop of the year says: this door is a must for every board in town.\r\n'
  printf 'SY> Play it.\r\n'
  printf '%0140d\r\n' 0 | tr 0 =
} > "$work/arc/FILE_ID.DIZ"
printf 'MZ door\r\n' > "$work/arc/DOOR.EXE"
printf 'Utility Pack 2\r\nSmall tools\r\nfor sysops.\r\n' > "$work/pak/FILE_ID.DIZ"
printf 'MZ util\r\n' > "$work/pak/UTIL.COM"
touch -d '1994-06-01 12:00' "$work"/arc/* "$work"/pak/*
rm -f "$files/DOOR.ARC" "$files/UTIL.PAK"
(cd "$work/arc" && arc a ../DOOR.ARC DOOR.EXE FILE_ID.DIZ && arc v ../DOOR.ARC)
(cd "$work/pak" && arc a ../UTIL.ARC UTIL.COM FILE_ID.DIZ && arc v ../UTIL.ARC)
cp "$work/DOOR.ARC" "$files/DOOR.ARC"
cp "$work/UTIL.ARC" "$files/UTIL.PAK"

# GIF signature, logical screen (little-endian width and height, flags), trailer.
printf 'GIF89a\x80\x02\xe0\x01\xf7\x00\x00;' > "$files/SHOT.GIF"
printf 'GIF87a\x40\x01\xc8\x00\x83\x00\x00;' > "$files/OLDPIC.GIF"
