#!/usr/bin/env bash
# Runs one end-to-end case and compares the results with its expected/ tree.
# Usage: run_case.sh BINARY CASE_DIR          (see README.md)
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 BINARY CASE_DIR" >&2
  exit 2
fi
BINARY=$1
CASE_DIR=$2
. "$(dirname "$0")/lib.sh"
prepare_and_run

failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}

expected="$CASE_DIR/expected"
if [ -f "$expected/exit" ]; then
  want=$(head -n1 "$expected/exit")
  [ "$want" = "$EXIT_CODE" ] || fail "exit code $EXIT_CODE, expected $want"
fi
if [ -f "$expected/screen.txt" ]; then
  if ! cmp -s "$expected/screen.txt" "$WORK/screen.txt"; then
    fail "screen differs"
    diff -u "$expected/screen.txt" "$WORK/screen.txt" | head -n 60 || true
  fi
fi
# Standard error: as expected/stderr.txt says, or empty.
if [ -f "$expected/stderr.txt" ]; then
  if ! cmp -s "$expected/stderr.txt" "$WORK/stderr.txt"; then
    fail "stderr differs"
    diff -u "$expected/stderr.txt" "$WORK/stderr.txt" | head -n 20 || true
  fi
elif [ -s "$WORK/stderr.txt" ]; then
  fail "stderr should be empty"
fi
while IFS= read -r -d '' file; do
  rel=${file#"$expected/"}
  if [ ! -f "$BOARD/$rel" ]; then
    fail "$rel was not written"
  elif ! cmp -s "$file" "$BOARD/$rel"; then
    fail "$rel differs"
    diff -u --text "$file" "$BOARD/$rel" | head -n 40 || true
  fi
done < <(if [ -d "$expected" ]; then
  find "$expected" -type f ! -path "$expected/screen.txt" ! -path "$expected/exit" \
    ! -path "$expected/stderr.txt" -print0
fi)
if [ -f "$CASE_DIR/absent" ]; then
  while IFS= read -r rel; do
    [ -z "$rel" ] && continue
    [ ! -e "$BOARD/$rel" ] || fail "$rel should not exist"
  done <"$CASE_DIR/absent"
fi

if [ -f "$CASE_DIR/unchanged" ]; then
  original="$CASE_DIR/board"
  if [ ! -d "$original" ]; then original="$WORK/empty" && mkdir -p "$original"; fi
  if ! diff -r -q "$original" "$BOARD" >"$WORK/changes.txt"; then
    fail "the board changed"
    cat "$WORK/changes.txt"
  fi
fi

if [ -s "$WORK/stderr.txt" ]; then
  echo "--- stderr:"
  head -n 20 "$WORK/stderr.txt"
fi
if [ $failed -ne 0 ]; then
  echo "board kept in $BOARD"
  exit 1
fi
rm -rf "$WORK"
echo "ok: $(basename "$CASE_DIR")"
