#!/usr/bin/env bash
# Benchmarks kobrix against the file system's own speed on synthetic boards.
#
#   bench/run.sh BUILD_DIR [SIZES...]      (default sizes: 20000 200000)
#
# For each board and size it generates a board, then measures on the same
# tree:
#   baseline  find listing and stat-ing every file, piped to LC_ALL=C sort
#   reader    (real board) one python3 process reading the FILE_ID.DIZ of
#             every ZIP and ARC (bench/read_descriptions.py)
#   first     kobrix's first run (no index, no listings written by it yet)
#   second    kobrix's second run (index and listings exist)
# and prints wall time, CPU time, peak resident memory and the ratio of the
# wall time to the baseline's (and, for the real board, kobrix's to the
# reader's), then the growth between the first two sizes. The boards:
#   synthetic  make_board's default: few archives, listings with descriptions
#   real       make_board --real: half ZIPs, a tenth ARCs, a twentieth GIFs
# BENCH_BOARDS="real" measures only that one.
set -euo pipefail

build=$(realpath "${1:?usage: bench/run.sh BUILD_DIR [SIZES...]}")
shift
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(20000 200000)

kobrix=$build/kobrix
make_board=$build/make_board
reader=$(dirname "$(realpath "$0")")/read_descriptions.py
boards=(${BENCH_BOARDS:-synthetic real})
work=$build/bench
rm -rf "$work"
mkdir -p "$work"

# measure NAME DIR COMMAND...: runs COMMAND in DIR under GNU time and prints
# "wall cpu maxrss_kib".
measure() {
  local dir=$1
  shift
  local out status=0
  out=$(cd "$dir" && /usr/bin/time -f '%e %U %S %M' "$@" 2>&1 >/dev/null) || status=$?
  if [ "$status" -ne 0 ]; then
    echo "bench: '$*' in $dir failed (exit $status):" >&2
    echo "$out" >&2
    exit 1
  fi
  out=$(tail -n 1 <<<"$out")
  awk '{ printf "%.2f %.2f %d\n", $1, $2 + $3, $4 }' <<<"$out"
}

declare -A result
printf '%-9s %-8s %-9s %9s %9s %10s %8s %8s\n' board files run wall_s cpu_s peak_MiB ratio vs_reader
for kind in "${boards[@]}"; do
  runs=(baseline first second)
  [ "$kind" = real ] && runs=(baseline reader first second)
  for n in "${sizes[@]}"; do
    board=$work/$kind-$n
    flags=()
    [ "$kind" = real ] && flags=(--real)
    "$make_board" --files "$n" --seed 42 "${flags[@]}" "$board"
    # Drop what the generator left in the page cache from the comparison: all
    # measurements run on a warm tree, the baseline first.
    find "$board" -printf '%s %T@ %p\n' >/dev/null
    res=$(measure "$board" sh -c "find . -printf '%s %T@ %p\n' | LC_ALL=C sort > /dev/null")
    read -r bw bc bm <<<"$res"
    rw=0
    if [ "$kind" = real ]; then
      res=$(measure "$board" python3 "$reader" FILES)
      read -r rw rc rm <<<"$res"
    fi
    res=$(measure "$board/BBS" "$kobrix" --drive "C=$board" KOBRIX.CFG)
    read -r fw fc fm <<<"$res"
    res=$(measure "$board/BBS" "$kobrix" --drive "C=$board" KOBRIX.CFG)
    read -r sw sc sm <<<"$res"
    for run in "${runs[@]}"; do
      case $run in
        baseline) w=$bw c=$bc m=$bm ;;
        reader) w=$rw c=$rc m=$rm ;;
        first) w=$fw c=$fc m=$fm ;;
        second) w=$sw c=$sc m=$sm ;;
      esac
      ratio=$(awk -v w="$w" -v b="$bw" 'BEGIN { printf "%.2f", (b > 0 ? w / b : 0) }')
      versus=-
      case $run in
        first | second)
          [ "$kind" = real ] && versus=$(awk -v w="$w" -v r="$rw" 'BEGIN { printf "%.2f", (r > 0 ? w / r : 0) }') ;;
      esac
      printf '%-9s %-8s %-9s %9s %9s %10.1f %8s %8s\n' "$kind" "$n" "$run" "$w" "$c" \
        "$(awk -v m="$m" 'BEGIN{print m/1024}')" "$ratio" "$versus"
      result[$kind.$n.$run.w]=$w result[$kind.$n.$run.c]=$c result[$kind.$n.$run.m]=$m
    done
    rm -rf "$board"
  done

  if [ ${#sizes[@]} -ge 2 ]; then
    a=${sizes[0]} b=${sizes[1]}
    echo
    echo "$kind board, growth from $a to $b files:"
    for run in "${runs[@]}"; do
      awk -v r="$run" -v w1="${result[$kind.$a.$run.w]}" -v w2="${result[$kind.$b.$run.w]}" \
          -v c1="${result[$kind.$a.$run.c]}" -v c2="${result[$kind.$b.$run.c]}" \
          -v m1="${result[$kind.$a.$run.m]}" -v m2="${result[$kind.$b.$run.m]}" \
          'function g(x, y) { return x > 0 ? sprintf("%.1fx", y / x) : "-" }
           BEGIN { printf "  %-9s wall %s  cpu %s  memory %s\n", r, g(w1, w2), g(c1, c2), g(m1, m2) }'
    done
    echo
  fi
done
