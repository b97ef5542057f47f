#!/bin/bash
# Makes the archives and pictures of this case's board (committed as made):
# GAME.ZIP holds FILE_ID.DIZ, TOOLS.ZIP does not; SHOT.GIF is 640x480 in 256
# colours, OLDPIC.GIF 320x200 in 16. Needs Info-ZIP zip.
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

# GIF signature, logical screen (little-endian width and height, flags), trailer.
printf 'GIF89a\x80\x02\xe0\x01\xf7\x00\x00;' > "$files/SHOT.GIF"
printf 'GIF87a\x40\x01\xc8\x00\x83\x00\x00;' > "$files/OLDPIC.GIF"
