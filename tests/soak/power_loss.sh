#!/bin/bash
# Power loss on a real ext4 file system. A board lives on a loop-mounted
# ext4 image; the file system is shut down the way a power cut leaves it
# (EXT4_IOC_SHUTDOWN with the no-log-flush flag: what the journal had not
# committed is gone, and data the host had not yet written is lost with it)
# ten seconds after a complete night (default mount options: the journal has
# committed the night's names and sizes by then, the data only where the run
# flushed it) and at several moments during one (mounted with commit=1, so
# that the journal holds the night's intermediate states), then mounted
# again. The next night must leave the board's listings and index exactly as
# on a board that never lost power: no description and no first-indexed day
# lost.
#
#   tests/soak/power_loss.sh [BUILD_DIR]     (needs root; BUILD_DIR has kobrix
#                                             and make_board; default build)
# Environment: POWER_FILES (board size, default 8000), POWER_POINTS (seconds
# into the night at which the power goes, default "0.05 0.1 0.15 0.2 0.25 0.3 0.35 0.4 0.5 0.6 0.8"),
# POWER_SETTLE (seconds from the end of a night to the cut, default 10).
# Skips with a message (exit 0) where it cannot run.
set -u
BUILD=$(cd "${1:-build}" 2>/dev/null && pwd) || { echo "power_loss: no build directory ${1:-build}" >&2; exit 2; }
KOBRIX=$BUILD/kobrix
MAKE_BOARD=$BUILD/make_board
FILES=${POWER_FILES:-8000}
POINTS=${POWER_POINTS:-0.05 0.1 0.15 0.2 0.25 0.3 0.35 0.4 0.5 0.6 0.8}
SETTLE=${POWER_SETTLE:-10}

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

# check BOARD: what BOARD must hold after the night that followed the cut,
# against the two clean outcomes. The index files are each as one of the two
# leaves them (a first-indexed day is never lost or reset); every description
# that both outcomes list is still in its listing (a cut during the night
# may leave the listings it had finished and put back the others, so a
# listing may be either's); no upload is lost. Prints what is missing.
check() {
  python3 - "$1" "$WORK/done" "$WORK/undone" <<'PY'
import os, sys
board, done, undone = sys.argv[1:]
def read(root, rel):
    try:
        with open(os.path.join(root, rel), "rb") as f: return f.read()
    except FileNotFoundError:
        return None
def descriptions(text):
    out = set()
    for line in (text or b"").split(b"\r\n"):
        if not line or line.startswith(b"\\FMS"): continue
        out.add((line if line[:1] == b" " else line[33:79]).strip())
    return out
problems = []
bbs = sorted(os.listdir(os.path.join(done, "BBS")))
for name in bbs:
    now, a, b = (read(r, os.path.join("BBS", name)) for r in (board, done, undone))
    if name.endswith(".DEF") and now not in (a, b):
        problems.append(f"{name} is neither outcome's: first-indexed days or entries lost")
    if name.endswith(".DIR"):
        lost = (descriptions(a) & descriptions(b)) - descriptions(now)
        for text in sorted(lost)[:5]:
            problems.append(f"{name} lost the description {text.decode('cp437')!r}")
        if len(lost) > 5: problems.append(f"{name} lost {len(lost)} descriptions")
def uploads(root):
    out = set()
    for top in ("FILES", "OFFLINE"):
        for d, _, files in os.walk(os.path.join(root, top)):
            out |= {(f, os.path.getsize(os.path.join(d, f))) for f in files}
    return out
for name, size in sorted(uploads(done) - uploads(board))[:5]:
    problems.append(f"upload {name} ({size} bytes) lost")
for p in problems: print("    " + p)
sys.exit(1 if problems else 0)
PY
}

# Whether BOARD is exactly one of the clean outcomes (for the report).
same_as() {
  diff -rq -x '*.LOG' -x '*.BAK' "$1" "$2" >/dev/null 2>&1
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

# remount [OPTIONS]: unmounts (after a cut: the journal is replayed at the
# next mount) and mounts again, with OPTIONS or the defaults.
remount() {
  local tries=0
  # A process of the cut night may still hold the file system for a moment.
  until umount "$MNT" 2>/dev/null; do
    tries=$((tries + 1))
    [ "$tries" -lt 20 ] || { echo "power_loss: cannot unmount $MNT" >&2; exit 1; }
    sleep 0.5
  done
  mount -t ext4 ${1:+-o "$1"} "$DEV" "$MNT" || { echo "power_loss: cannot mount again" >&2; exit 1; }
}

# The board after its first night, and the two outcomes a power cut during
# the second night may leave once the third has run: the second night done,
# or undone by the run file (as if it had never run).
"$MAKE_BOARD" --files "$FILES" --areas 4 "$WORK/start" >/dev/null || { echo "power_loss: make_board failed" >&2; exit 1; }
night "$NIGHT1" "$WORK/start" "$WORK/night1.out" || { echo "power_loss: first night failed" >&2; cat "$WORK/night1.out"; exit 1; }
cp -a "$WORK/start" "$WORK/done"
night "$NIGHT2" "$WORK/done" "$WORK/ref2.out" || { echo "power_loss: clean second night failed" >&2; exit 1; }
night "$NIGHT3" "$WORK/done" "$WORK/ref3.out" || { echo "power_loss: clean third night failed" >&2; exit 1; }
cp -a "$WORK/start" "$WORK/undone"
night "$NIGHT3" "$WORK/undone" "$WORK/ref3u.out" || { echo "power_loss: clean third night failed" >&2; exit 1; }

failures=0
trial() {  # trial NAME SECONDS ("after": the power goes after a complete night)
  local name=$1 when=$2 board=$MNT/board
  if [ "$when" = after ]; then remount; else remount commit=1; fi
  rm -rf "$board" && cp -a "$WORK/start" "$board" && sync ||
    { echo "power_loss: cannot set up the board on $MNT" >&2; exit 1; }
  if [ "$when" = after ]; then
    local started
    started=$(date +%s.%N)
    night "$NIGHT2" "$board" "$WORK/$name.night2" || { echo "FAIL $name: the second night failed"; failures=$((failures + 1)); return; }
    echo "     a night on this board takes $(echo "$(date +%s.%N) - $started" | bc 2>/dev/null || echo '?') s"
    sleep "$SETTLE"
    power_cut
  else
    night "$NIGHT2" "$board" "$WORK/$name.night2" &
    local pid=$!
    sleep "$when"
    power_cut
    wait "$pid"
  fi
  remount
  night "$NIGHT3" "$board" "$WORK/$name.night3"
  local code=$?
  if [ "$code" != 0 ]; then
    echo "FAIL $name: the night after the power cut exited $code"; sed 's/^/    /' "$WORK/$name.night3" | tail -5
    failures=$((failures + 1)); return
  fi
  if ! check "$board"; then
    echo "FAIL $name: the board lost data"
    failures=$((failures + 1))
  elif same_as "$board" "$WORK/done"; then
    echo "ok   $name: the second night kept"
  elif same_as "$board" "$WORK/undone"; then
    echo "ok   $name: the second night put back"
  else
    echo "ok   $name: the second night put back where unfinished"
  fi
}

trial after-complete-night after
for t in $POINTS; do trial "at-${t}s" "$t"; done

if [ "$failures" -gt 0 ]; then
  echo "power_loss: $failures trial(s) lost data"
  exit 1
fi
echo "power_loss: every trial kept the board"
