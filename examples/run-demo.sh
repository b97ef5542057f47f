#!/usr/bin/env bash
# Runs kobrix twice on a fresh copy of the demo board, as on two nights, and
# shows what it wrote. The first night indexes the files and adds the new ones
# to the listing with the default description; the second takes descriptions
# from FILE_ID.DIZ inside the archives and picture sizes from GIF headers.
# Usage: examples/run-demo.sh BUILD_DIR
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-build}" && pwd)
board="$build/demo-board"

rm -rf "$board"
mkdir -p "$board"
cp -R "$here/board/." "$board/"
cp "$here/kobrix.cfg" "$board/BBS/KOBRIX.CFG"
# The uploads are dated as they would be on an old board (a copy would give
# them today's date).
find "$board/FILES" -type f -exec touch -d "1995-03-01 12:00" {} +

show() {
  local file=$1
  if [ -f "$board/$file" ]; then
    echo "--- C:\\${file//\//\\}"
    tr -d '\r' <"$board/$file"
  fi
}

rc=0
for night in 1 2; do
  echo "=== Night $night: kobrix --drive C=$board 'C:\\BBS\\KOBRIX.CFG'"
  "$build/kobrix" --drive "C=$board" 'C:\BBS\KOBRIX.CFG'
  rc=$?
  echo
  echo "kobrix ended with exit code $rc."
  show BBS/FILES.DIR
  echo
  [ $rc -eq 0 ] || break
done

show BBS/ALLFILES.DIR
show BBS/KOBRIX.LOG
echo "--- C:\\BBS after the runs"
ls -l "$board/BBS"
exit $rc
