#!/usr/bin/env bash
# Writes a case's expected/ tree from a run of the current binary. Review the
# result with git diff before committing it.
# Usage: bless.sh BINARY CASE_DIR [BOARD_FILE]...
#   expected/exit and expected/screen.txt are always written, expected/stderr.txt
#   when the run wrote to standard error; every other file
#   that expected/ already holds is refreshed from the board; each BOARD_FILE
#   (a path relative to the board, e.g. BBS/KOBRIX.LOG) is added to expected/.
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: $0 BINARY CASE_DIR [BOARD_FILE]..." >&2
  exit 2
fi
BINARY=$1
CASE_DIR=$2
shift 2
. "$(dirname "$0")/lib.sh"
prepare_and_run

expected="$CASE_DIR/expected"
mkdir -p "$expected"
echo "$EXIT_CODE" >"$expected/exit"
cp "$WORK/screen.txt" "$expected/screen.txt"
if [ -s "$WORK/stderr.txt" ]; then
  cp "$WORK/stderr.txt" "$expected/stderr.txt"
else
  rm -f "$expected/stderr.txt"
fi
while IFS= read -r -d '' file; do
  rel=${file#"$expected/"}
  if [ -f "$BOARD/$rel" ]; then
    cp "$BOARD/$rel" "$file"
  else
    echo "warning: $rel was not written; removed from expected/" >&2
    rm "$file"
  fi
done < <(find "$expected" -type f ! -path "$expected/screen.txt" ! -path "$expected/exit" \
  ! -path "$expected/stderr.txt" -print0)
for rel in "$@"; do
  if [ ! -f "$BOARD/$rel" ]; then
    echo "warning: $rel was not written" >&2
    continue
  fi
  mkdir -p "$(dirname "$expected/$rel")"
  cp "$BOARD/$rel" "$expected/$rel"
done
if [ -s "$WORK/stderr.txt" ]; then
  echo "--- stderr:"
  head -n 20 "$WORK/stderr.txt"
fi
rm -rf "$WORK"
echo "blessed $(basename "$CASE_DIR"): exit $EXIT_CODE"
