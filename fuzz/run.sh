#!/usr/bin/env bash
# Builds the fuzz targets (clang++, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for SECONDS on a scratch copy of
# its seed corpus in fuzz/corpus/<target>/, so the committed corpus does not
# grow. Findings are written to BUILD/fuzz-work/<target>/findings/; any
# finding makes the script fail.
#   usage: fuzz/run.sh BUILD_DIR SECONDS [TARGET...]   (TARGET: config, qsort, ...)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-fuzz}
seconds=${2:-60}
shift $(($# < 2 ? $# : 2))
jobs=${JOBS:-$(nproc)}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DKOBRIX_FUZZ=ON >/dev/null
cmake --build "$build" -j "$jobs" --target fuzzers

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for source in fuzz/*_fuzzer.cc; do
    name=$(basename "$source" .cc)
    targets+=("${name%_fuzzer}")
  done
fi

work="$build/fuzz-work"
status=0
for target in "${targets[@]}"; do
  dir="$work/$target"
  rm -rf "$dir"
  mkdir -p "$dir/corpus" "$dir/findings"
  cp fuzz/corpus/"$target"/* "$dir/corpus/"
  dict=fuzz/$target.dict
  case $target in zip_extract | archive_listing | fms_analysis) dict=fuzz/archive.dict ;; esac
  options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
    -artifact_prefix="$dir/findings/")
  [ -f "$dict" ] && options+=(-dict="$dict")
  if "$build/fuzz/${target}_fuzzer" "${options[@]}" "$dir/corpus" >"$dir/log" 2>&1; then
    result=ok
  else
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
