#!/usr/bin/env bash
# Runs kobrix on a fresh copy of the demo board and shows what it wrote.
# Usage: examples/run-demo.sh BUILD_DIR
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-build}" && pwd)
board="$build/demo-board"

rm -rf "$board"
mkdir -p "$board"
cp -R "$here/board/." "$board/"
cp "$here/kobrix.cfg" "$board/BBS/KOBRIX.CFG"

echo "Running: kobrix --drive C=$board 'C:\\BBS\\KOBRIX.CFG'"
"$build/kobrix" --drive "C=$board" 'C:\BBS\KOBRIX.CFG'
rc=$?
echo
echo "kobrix ended with exit code $rc."
echo
echo "--- C:\\BBS\\KOBRIX.LOG"
if [ -f "$board/BBS/KOBRIX.LOG" ]; then tr -d '\r' <"$board/BBS/KOBRIX.LOG"; fi
echo "--- C:\\BBS after the run"
ls -l "$board/BBS"
for listing in FILES.DIR ALLFILES.DIR; do
  if [ -f "$board/BBS/$listing" ]; then
    echo "--- C:\\BBS\\$listing"
    tr -d '\r' <"$board/BBS/$listing"
  fi
done
exit $rc
