#!/usr/bin/env bash
# Builds the fuzz targets (clang++, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for SECONDS on a scratch copy of
# its seed corpus in fuzz/corpus/<target>/, so the committed corpus does not
# grow; JOBS targets (default 2) run at a time. Each target's output goes to
# BUILD/fuzz-work/<target>/log and its findings to .../findings/; a summary
# line per target follows, in the order given; any finding makes the script fail.
#   usage: fuzz/run.sh BUILD_DIR SECONDS [TARGET...]   (TARGET: config, qsort, ...)
# A new BUILD_DIR is configured for fuzzing (the unit tests can be built there too:
# make sanitize); an existing one must have been configured with -DKOBRIX_FUZZ=ON.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-sanitize}
seconds=${2:-60}
shift $(($# < 2 ? $# : 2))
jobs=${JOBS:-2}

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DKOBRIX_FUZZ=ON >/dev/null
elif ! grep -q '^KOBRIX_FUZZ:BOOL=ON$' "$build/CMakeCache.txt"; then
  echo "$build was not configured for fuzzing: remove it, or pick another directory" >&2
  exit 1
fi
cmake --build "$build" -j "$jobs" --target fuzzers

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for source in fuzz/*_fuzzer.cc; do
    name=$(basename "$source" .cc)
    targets+=("${name%_fuzzer}")
  done
fi
for target in "${targets[@]}"; do
  if [ ! -x "$build/fuzz/${target}_fuzzer" ]; then
    echo "no fuzz target $target (fuzz/${target}_fuzzer.cc)" >&2
    exit 1
  fi
done

work="$build/fuzz-work"

# fuzz TARGET: one target's run; its exit status is left in the file status.
fuzz() {
  local target=$1
  local dir="$work/$target"
  rm -rf "$dir"
  mkdir -p "$dir/corpus" "$dir/findings"
  cp fuzz/corpus/"$target"/* "$dir/corpus/"
  local dict=fuzz/$target.dict
  case $target in zip_extract | archive_listing | fms_analysis) dict=fuzz/archive.dict ;; esac
  local options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
    -artifact_prefix="$dir/findings/")
  [ -f "$dict" ] && options+=(-dict="$dict")
  # libarchive's 7-Zip reader callocs a table sized by the archive's file
  # count before it reads a file's data; the pages stay untouched (resident
  # memory stays small), so only the size of one allocation is let go further.
  [ "$target" = sevenzip_extract ] && options+=(-malloc_limit_mb=16384)
  local status=0
  "$build/fuzz/${target}_fuzzer" "${options[@]}" "$dir/corpus" >"$dir/log" 2>&1 || status=$?
  echo "$status" >"$dir/status"
}

for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  fuzz "$target" &
done
wait

status=0
for target in "${targets[@]}"; do
  dir="$work/$target"
  result=ok
  if [ "$(cat "$dir/status" 2>/dev/null)" != 0 ]; then
    result=FAILED
    status=1
  fi
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/log")
  last=$(grep -E '^#[0-9]+' "$dir/log" | tail -1 || true)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
  corpus=$(find "$dir/corpus" -type f | wc -l)
  printf '%-16s %s: %s runs in %ss, cov %s, ft %s, corpus %s files\n' \
    "$target" "$result" "${execs:-?}" "$seconds" "${cov:-?}" "${ft:-?}" "$corpus"
  if [ "$result" != ok ]; then
    tail -n 60 "$dir/log"
    ls -l "$dir/findings"
  fi
done
exit $status
