#!/bin/bash
# Makes the archives of this case's board and of fms_further_formats_off's
# (committed as made), one per further format, each holding a FILE_ID.DIZ of
# its own: DOOR.LZH (-lh5-), GAME.LHA (-lh7-), UTIL.ARJ (method 4), TOOLS.RAR
# (RAR 5, stored), OLD.ZOO (LZW), NEW.7Z (LZMA2); CORRUPT.ARJ is UTIL.ARJ
# with a byte of its data changed (its CRC fails). This case's board also
# has COLOR.ZIP, whose FILE_ID.DIZ carries ANSI colour codes and a SAUCE
# record. Needs lha (jlha-utils), arj, 7z, zip and python3.
set -euo pipefail
cd "$(dirname "$0")"
here=$PWD
fixtures=$here/../../../fixtures/formats
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TZ=UTC

diz() {  # diz DIR TITLE: a description file for the archive in DIR
  mkdir -p "$work/$1"
  printf '%s\r\nFound inside the %s archive,\r\nwith a second line.\r\n' "$2" "$1" \
    > "$work/$1/FILE_ID.DIZ"
  printf 'MZ %s\r\n' "$1" > "$work/$1/PROGRAM.EXE"
  touch -d '1994-06-01 12:00' "$work/$1"/*
}
diz lzh 'Door of the LZH age 1.0'
diz lha 'Game in an LHA 2.5'
diz arj 'ARJ utility 3.1'
diz rar 'Tools from a RAR 4.0'
diz zoo 'ZOO archive of 1991'
diz 7z 'New 7-Zip pack'
out=$work/out
mkdir "$out"
(cd "$work/lzh" && lha a2o5q "$out/DOOR.LZH" PROGRAM.EXE FILE_ID.DIZ > /dev/null)
(cd "$work/lha" && lha a1o7q "$out/GAME.LHA" PROGRAM.EXE FILE_ID.DIZ > /dev/null)
(cd "$work/arj" && arj a -m4 -y "$out/UTIL.ARJ" PROGRAM.EXE FILE_ID.DIZ > /dev/null)
(cd "$work/7z" && 7z a -bd -m0=LZMA2 "$out/NEW.7Z" PROGRAM.EXE FILE_ID.DIZ > /dev/null)
(
  cd "$work"
  PYTHONPATH=$fixtures python3 - <<'PY'
import make_rar_zoo as w
def read(name):
    return open(name, 'rb').read()
rar = [(b'PROGRAM.EXE', read('rar/PROGRAM.EXE')), (b'FILE_ID.DIZ', read('rar/FILE_ID.DIZ'))]
open('out/TOOLS.RAR', 'wb').write(w.rar5(rar))
zoo = [(n, 1, read('zoo/' + n.decode()), w.zoo_lzw(read('zoo/' + n.decode())))
       for n in (b'PROGRAM.EXE', b'FILE_ID.DIZ')]
open('out/OLD.ZOO', 'wb').write(w.zoo(zoo))
# CORRUPT.ARJ: the last byte of FILE_ID.DIZ's data changed, headers intact.
arj = bytearray(read('out/UTIL.ARJ'))
arj[-5] ^= 0x55
open('out/CORRUPT.ARJ', 'wb').write(bytes(arj))
PY
)
mkdir -p "$work/color"
# COLOR.ZIP's description: colours and a cursor move, then a comment block
# and a SAUCE record with no Ctrl-Z before them.
python3 - "$work/color/FILE_ID.DIZ" <<'PY'
import sys
sauce = bytearray(b'SAUCE00' + b'Colour Game'.ljust(35) + b'Artist'.ljust(20))
sauce = sauce.ljust(128, b' ')
sauce[104] = 1
text = (b'\x1b[1;33mColour Game\x1b[0m 3.0 \x1b[5Cdeluxe\r\n'
        b'\x1b[36mBright\x1b[0m and \x1b[31mred\x1b[0m, a \x1b[1;44mgame\x1b[0m.\r\n'
        b'COMNT' + b'A comment line\r\n'.ljust(64) + bytes(sauce))
open(sys.argv[1], 'wb').write(text)
PY
touch -d '1994-06-01 12:00' "$work/color/FILE_ID.DIZ"
(cd "$work/color" && zip -X -q -D "$out/COLOR.ZIP" FILE_ID.DIZ)
for board in board ../fms_further_formats_off/board; do
  mkdir -p "$board/FILES"
  rm -f "$board"/FILES/*
  cp "$out"/DOOR.LZH "$out"/GAME.LHA "$out"/UTIL.ARJ "$out"/CORRUPT.ARJ "$out"/TOOLS.RAR \
    "$out"/OLD.ZOO "$out"/NEW.7Z "$board/FILES/"
done
cp "$out/COLOR.ZIP" board/FILES/
