#!/bin/bash
# Power loss on a real ext4 file system. A board lives on a loop-mounted
# ext4 image (default mount options); the file system is shut down the way a
# power cut leaves it (EXT4_IOC_SHUTDOWN with the no-log-flush flag: what the
# journal had not committed is gone) right after a complete night and at
# several moments during one, then mounted again. The next night must leave
# the board's listings and index exactly as on a board that never lost power:
# no description and no first-indexed day lost.
#
#   tests/soak/power_loss.sh [BUILD_DIR]     (needs root; BUILD_DIR has kobrix
#                                             and make_board; default build)
# Environment: POWER_FILES (board size, default 3000), POWER_POINTS (seconds
# into the night at which the power goes, default "0.05 0.15 0.3 0.5 0.8 1.2 2").
# Skips with a message (exit 0) where it cannot run.
set -u
BUILD=$(cd "${1:-build}" 2>/dev/null && pwd) || { echo "power_loss: no build directory ${1:-build}" >&2; exit 2; }
KOBRIX=$BUILD/kobrix
MAKE_BOARD=$BUILD/make_board
FILES=${POWER_FILES:-3000}
POINTS=${POWER_POINTS:-0.05 0.15 0.3 0.5 0.8 1.2 2}

skip() { echo "power_loss: SKIPPED: $*"; exit 0; }
[ "$(id -u)" = 0 ] || skip "needs root (a loop device and mount)"
for tool in losetup mkfs.ext4 mount umount mountpoint python3 faketime; do
  command -v "$tool" >/dev/null 2>&1 || skip "no $tool"
done
[ -x "$KOBRIX" ] && [ -x "$MAKE_BOARD" ] || { echo "power_loss: build kobrix and make_board in $BUILD first" >&2; exit 2; }

WORK=$(mktemp -d /tmp/kobrix-power-XXXXXX)
MNT=$WORK/mnt
DEV=""
cleanup() {
  mountpoint -q "$MNT" && umount "$MNT"
  [ -n "$DEV" ] && losetup -d "$DEV"
  rm -rf "$WORK"
}
trap cleanup EXIT
mkdir "$MNT"
truncate -s 384M "$WORK/image" && mkfs.ext4 -q -F "$WORK/image" >/dev/null 2>&1 || skip "cannot make an ext4 image"
DEV=$(losetup -f --show "$WORK/image" 2>/dev/null) || { DEV=""; skip "no free loop device"; }
mount -t ext4 "$DEV" "$MNT" 2>/dev/null || skip "cannot mount a loop device here"

NIGHT1='2026-06-01 22:00:00'
NIGHT2='2026-06-02 22:00:00'
NIGHT3='2026-06-03 22:00:00'

# night DATE BOARD OUT: one run of kobrix on BOARD (drive C) at DATE.
night() {
  (cd "$2" && TZ=UTC faketime -f "$1" "$KOBRIX" --drive "C=$2" 'C:\BBS\KOBRIX.CFG' \
     </dev/null >"$3" 2>&1)
}

# What a night must not lose, as one text: every file of BBS but the log and
# the backups (listings, index files), byte for byte, and the names and sizes
# of the files in FILES (offline moves, duplicates).
state() {
  (cd "$1" && find BBS -type f ! -name '*.LOG' ! -name '*.BAK' | LC_ALL=C sort | while read -r f; do
     echo "== $f"; od -An -c "$f"
   done
   find FILES OFFLINE -type f -printf '%p %s\n' 2>/dev/null | LC_ALL=C sort)
}

# The power goes: the file system stops, nothing more reaches the disk.
power_cut() {
  python3 - "$MNT" <<'PY'
import fcntl, os, struct, sys
EXT4_IOC_SHUTDOWN = 0x8004587D        # _IOR('X', 125, __u32)
EXT4_GOING_FLAGS_NOLOGFLUSH = 0x2
fd = os.open(sys.argv[1], os.O_RDONLY)
fcntl.ioctl(fd, EXT4_IOC_SHUTDOWN, struct.pack("I", EXT4_GOING_FLAGS_NOLOGFLUSH))
PY
}

remount() {
  umount "$MNT" || { echo "power_loss: cannot unmount" >&2; exit 1; }
  mount -t ext4 "$DEV" "$MNT" || { echo "power_loss: cannot mount again" >&2; exit 1; }
}

# The board after its first night, and the two outcomes a power cut during
# the second night may leave once the third has run: the second night done,
# or undone by the run file (as if it had never run).
"$MAKE_BOARD" --files "$FILES" --areas 4 "$WORK/start" >/dev/null || { echo "power_loss: make_board failed" >&2; exit 1; }
night "$NIGHT1" "$WORK/start" "$WORK/night1.out" || { echo "power_loss: first night failed" >&2; cat "$WORK/night1.out"; exit 1; }
cp -a "$WORK/start" "$WORK/done"
night "$NIGHT2" "$WORK/done" "$WORK/ref2.out" || { echo "power_loss: clean second night failed" >&2; exit 1; }
night "$NIGHT3" "$WORK/done" "$WORK/ref3.out" || { echo "power_loss: clean third night failed" >&2; exit 1; }
state "$WORK/done" >"$WORK/done.state"
cp -a "$WORK/start" "$WORK/undone"
night "$NIGHT3" "$WORK/undone" "$WORK/ref3u.out" || { echo "power_loss: clean third night failed" >&2; exit 1; }
state "$WORK/undone" >"$WORK/undone.state"

failures=0
trial() {  # trial NAME SECONDS ("after": the power goes after a complete night)
  local name=$1 when=$2 board=$MNT/board
  rm -rf "$board"
  cp -a "$WORK/start" "$board"
  sync
  if [ "$when" = after ]; then
    night "$NIGHT2" "$board" "$WORK/$name.night2" || { echo "FAIL $name: the second night failed"; failures=$((failures + 1)); return; }
    power_cut
  else
    night "$NIGHT2" "$board" "$WORK/$name.night2" &
    local pid=$!
    sleep "$when"
    power_cut
    wait "$pid"
  fi
  remount
  if ! night "$NIGHT3" "$board" "$WORK/$name.night3"; then
    echo "FAIL $name: the night after the power cut exited $?"; sed 's/^/    /' "$WORK/$name.night3" | tail -5
    failures=$((failures + 1)); return
  fi
  state "$board" >"$WORK/$name.state"
  if cmp -s "$WORK/$name.state" "$WORK/done.state"; then
    echo "ok   $name: the second night kept"
  elif cmp -s "$WORK/$name.state" "$WORK/undone.state"; then
    echo "ok   $name: the second night put back"
  else
    echo "FAIL $name: the board differs from both clean outcomes"
    diff "$WORK/done.state" "$WORK/$name.state" | head -20 | sed 's/^/    /'
    failures=$((failures + 1))
  fi
}

trial after-complete-night after
for t in $POINTS; do trial "at-${t}s" "$t"; done

if [ "$failures" -gt 0 ]; then
  echo "power_loss: $failures trial(s) lost data"
  exit 1
fi
echo "power_loss: every trial kept the board"
