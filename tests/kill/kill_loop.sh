#!/usr/bin/env bash
# The kill loop: the real binary on a board with RFM aging, two FMS files with
# archives and an alphabetical listing is killed outright (SIGKILL) at many
# moments spread over a night, each time on a fresh copy of the board. After
# each kill the next run must end with exit code 0 and leave the board exactly
# as clean runs leave it (byte for byte, the log aside), with no run file and
# no scratch directory left.
#
# The moments are system calls: strace kills the process when it enters the
# n-th call of one kind (opening a file, writing, renaming, deleting, making a
# directory), for n spread evenly over what a clean night makes of each kind.
#
#   kill_loop.sh BINARY [POINTS]     POINTS moments in all (default 36)
#
# Exit code 77 (skipped) when strace or faketime is missing or cannot trace.
set -u
KOBRIX=$(realpath "$1")
POINTS=${2:-36}
HERE=$(cd "$(dirname "$0")" && pwd)
FIXTURE="$HERE/../e2e/cases/fms_analysis_two_files/board"

for tool in strace faketime; do
  if ! command -v "$tool" >/dev/null; then
    echo "kill loop skipped: $tool is not installed"
    exit 77
  fi
done
if ! strace -f -o /dev/null true 2>/dev/null; then
  echo "kill loop skipped: strace cannot trace here"
  exit 77
fi

WORK=$(mktemp -d)
trap '[ -n "${KEEP_WORK:-}" ] || rm -rf "$WORK"' EXIT
NIGHT='2026-06-02 22:14:03'

night() {  # night BOARD DATE [strace words...]: runs kobrix, prints its exit code
  local board=$1 date=$2
  shift 2
  (cd "$board" && TZ=UTC faketime -f "$date" "$@" "$KOBRIX" --drive "C=$board" \
    'C:\BBS\KOBRIX.CFG' </dev/null >>"$WORK/out.txt" 2>&1)
  echo $?
}

# The board before its night: an index from a night 32 days earlier, so that
# OLD.ZIP goes offline tonight, two FMS files, archives, GIFs, a listing.
make_board() {
  local board=$1
  mkdir -p "$board"
  cp -r "$FIXTURE/." "$board/"
  mkdir -p "$board/OLD" "$board/OFFLINE"
  printf 'old upload\r\n' >"$board/OLD/OLD.ZIP"
  printf 'kept\r\n' >"$board/OLD/KEEP.ZIP"
  cat >"$board/BBS/KOBRIX.CFG" <<'CFG'
LOGFILE C:\BBS\KOBRIX.LOG
LOGLEVEL 2
MAKERFM
NAMEFILE C:\BBS\FIDX.DEF
LOCATIONFILE C:\BBS\LIDX.DEF
TABFILE C:\BBS\FIDXT.DEF
FILESPEC C:\OLD\*.* C:\OFFLINE 30
FILESPEC C:\FILES\*.*
NEVERDELETE C:\OLD\KEEP.ZIP
BULLETINFILE C:\BBS\OFFLINE.TXT 7
FMSFILE C:\BBS\DIR1.DIR
FMSFILE C:\BBS\DIR2.DIR
FMSALPHA C:\BBS\ALL.DIR
FILEID FILE_ID.DIZ
GIF
CFG
  find "$board" -exec touch -d '2026-05-01 12:00' {} +
  [ "$(night "$board" '2026-05-01 22:14:03')" = 0 ] || { echo "setup night failed"; exit 1; }
  find "$board" -exec touch -d '2026-05-02 12:00' {} +
}

# The board without its log, as a listing of every path with its contents'
# checksum.
state() {
  (cd "$1" && find . -path ./BBS/KOBRIX.LOG -prune -o -print | LC_ALL=C sort |
    while read -r path; do
      if [ -f "$path" ]; then echo "$path $(md5sum <"$path" | cut -c1-32)"; else echo "$path/ -"; fi
    done)
}

make_board "$WORK/base"
cp -a "$WORK/base" "$WORK/one"
[ "$(night "$WORK/one" "$NIGHT")" = 0 ] || { echo "clean night failed"; exit 1; }
cp -a "$WORK/one" "$WORK/two"
[ "$(night "$WORK/two" "$NIGHT")" = 0 ] || { echo "second clean night failed"; exit 1; }
state "$WORK/one" >"$WORK/one.state"
state "$WORK/two" >"$WORK/two.state"

# Whether the state on standard input has the paths of the clean runs and
# every file as one of them leaves it. A run killed once its first FMS file
# or its moves were done leaves them done: its next run makes the second run
# for them (their backups, the bulletin of a night without moves).
as_clean_runs_leave_it() {
  LC_ALL=C join -a 1 -a 2 -e MISSING -o 0,1.2,2.2 "$WORK/one.state" "$WORK/two.state" >"$WORK/clean.state"
  awk 'NR == FNR { one[$1] = $2; two[$1] = $3; next }
       { seen[$1] = 1
         if (!($1 in one)) { print "extra " $1; bad = 1 }
         else if ($2 != one[$1] && $2 != two[$1]) { print "differs " $1; bad = 1 } }
       END { for (p in one) if (!(p in seen)) { print "missing " p; bad = 1 }
             exit bad }' "$WORK/clean.state" -
}

# How many calls of each kind a clean night makes.
KINDS="openat write rename unlink mkdir"
cp -a "$WORK/base" "$WORK/count"
(cd "$WORK/count" && TZ=UTC faketime -f "$NIGHT" strace -f -c -o "$WORK/count.txt" \
  -e trace=openat,write,rename,renameat,renameat2,unlink,unlinkat,mkdir,mkdirat \
  "$KOBRIX" --drive "C=$WORK/count" 'C:\BBS\KOBRIX.CFG' </dev/null >/dev/null 2>&1)
calls() {  # calls KIND: the count of the kind's system calls
  awk -v kind="$1" '$NF ~ "^" kind { n += $4 } END { print n + 0 }' "$WORK/count.txt"
}
syscalls() {  # the system calls of a kind
  case $1 in
    rename) echo rename,renameat,renameat2 ;;
    unlink) echo unlink,unlinkat ;;
    mkdir) echo mkdir,mkdirat ;;
    *) echo "$1" ;;
  esac
}

total=0
for kind in $KINDS; do total=$((total + $(calls "$kind"))); done
[ "$total" -gt 0 ] || { echo "no system calls counted"; cat "$WORK/count.txt"; exit 1; }

moments=0 failures=0
for kind in $KINDS; do
  count=$(calls "$kind")
  [ "$count" -gt 0 ] || continue
  # This kind's share of the moments, at least two, spread over its calls.
  share=$(((POINTS * count + total - 1) / total))
  [ "$share" -ge 2 ] || share=2
  [ "$share" -le "$count" ] || share=$count
  for ((i = 1; i <= share; i++)); do
    n=$(((count * i + share / 2) / share))
    [ "$n" -ge 1 ] || n=1
    moments=$((moments + 1))
    trial="$WORK/trial"
    rm -rf "$trial"
    cp -a "$WORK/base" "$trial"
    set -- $(syscalls "$kind")
    killed=$(night "$trial" "$NIGHT" strace -f -o /dev/null -e "trace=$1" \
      -e "inject=$1:signal=KILL:when=$n")
    code=$(night "$trial" "$NIGHT")
    now=$(state "$trial")
    where="$kind call $n of $count (strace exit $killed)"
    if [ "$code" != 0 ]; then
      echo "FAIL $where: the next run exited $code"
      tail -5 "$WORK/out.txt"
      failures=$((failures + 1))
    elif ! echo "$now" | as_clean_runs_leave_it; then
      echo "FAIL $where: the board is not as clean runs leave it"
      diff <(echo "$now") "$WORK/one.state" | head -20
      failures=$((failures + 1))
    fi
    : >"$WORK/out.txt"
  done
done
echo "kill loop: $moments moments, $failures failures"
[ "$moments" -ge 30 ] || { echo "fewer than 30 moments"; exit 1; }
[ "$failures" -eq 0 ]
