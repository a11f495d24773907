#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and UBSan) and
# runs each for FUZZ_SECONDS (default 60) from its committed corpus. New
# inputs go to a scratch folder, so the committed corpus stays as it is.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-60}
CXX=clang++ ./scripts/build.sh build-fuzz -DGROWTH_FUZZ=ON -DGROWTH_WARNINGS_AS_ERRORS=ON -DGROWTH_TESTS=OFF -DGROWTH_BENCHMARKS=OFF >/dev/null
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for target in text_to_float:text growth_step:step extended:extended kernel:kernel; do
  name=${target%%:*}; corpus=${target#*:}
  mkdir -p "$scratch/$corpus"
  echo "fuzzing $name for $seconds s"
  if ! QT_QPA_PLATFORM=offscreen LSAN_OPTIONS=suppressions=$PWD/fuzz/lsan.supp \
      ./build-fuzz/fuzz/${name}_fuzz -max_total_time="$seconds" -artifact_prefix="$scratch/" \
      "$scratch/$corpus" "fuzz/corpus/$corpus" >"$scratch/$name.log" 2>&1; then
    grep -v -E 'OpenType support missing' "$scratch/$name.log" | tail -40
    echo "fuzz: $name found a failing input"
    exit 1
  fi
  grep -E '^Done [0-9]+ runs' "$scratch/$name.log"
done
