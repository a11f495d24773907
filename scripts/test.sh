#!/usr/bin/env bash
# Installs what is missing, checks the machine's proofs of the fast
# kernel's bounds against the figures its comments state, builds, and runs
# every test: the normal build,
# Release builds with GCC and Clang as packagers make them, the Windows
# build cross-compiled with mingw-w64 and tested under Wine, the ARM64 build
# cross-compiled against Debian's arm64 Qt and tested under qemu, the page for
# the browser tested in node and in headless Chromium, the fuzz targets
# for a bounded time, the Debian package (made, checked, installed, started,
# removed), then the same tests built with AddressSanitizer and UBSan.
# Warnings are errors in every build here. At the end, or at the first
# stage that fails, one line per stage: what ran, how many tests passed,
# how long it took.
set -euo pipefail
cd "$(dirname "$0")/.."
werror=-DGROWTH_WARNINGS_AS_ERRORS=ON

summary=()
log=$(mktemp)
print_summary() {
  local status=$?
  rm -f "$log"
  [ "${#summary[@]}" -gt 0 ] || exit "$status"
  echo
  echo "== what ran =="
  printf '%s\n' "${summary[@]}"
  exit "$status"
}
trap print_summary EXIT

# What a stage's output says passed: ctest's totals, or the fuzz targets
# that ran, or the package test's checks.
passed_in_log() {
  local ctest
  ctest=$(sed -n 's/.*tests passed, \([0-9]*\) tests\{0,1\} failed out of \([0-9]*\).*/\1 \2/p' "$log" |
    awk '{ failed += $1; total += $2 } END { if (NR) printf "%d of %d tests passed", total - failed, total }')
  if [ -n "$ctest" ]; then
    echo "$ctest"
  elif grep -q '^fuzzing ' "$log"; then
    echo "$(grep -c '^fuzzing ' "$log") fuzz targets run"
  elif grep -q '^package-test: ' "$log"; then
    echo "$(grep -c '^package-test: ' "$log") package checks reported"
  else
    echo "no test count"
  fi
}

# stage NAME COMMAND...: runs the command with its output shown and kept,
# and adds its line to the summary.
stage() {
  local name=$1 start=$SECONDS status=0
  shift
  echo "== $name =="
  "$@" 2>&1 | tee "$log" || status=$?
  local seconds=$((SECONDS - start)) outcome=passed
  [ "$status" -eq 0 ] || outcome="FAILED ($status)"
  summary+=("$(printf '%-58s %-11s %-30s %3d min %02d s' "$name" "$outcome" "$(passed_in_log)" $((seconds / 60)) $((seconds % 60)))")
  return "$status"
}

in_dir() {
  local dir=$1
  shift
  (cd "$dir" && "$@")
}

sanitized_tests() {
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    in_dir build-sanitize ctest --output-on-failure -j "$(nproc)"
}

stage "what the tests need, installed" ./scripts/install-deps.sh test
stage "the proofs of the kernel's bounds" ./scripts/proofs.sh
stage "the normal build" ./scripts/build.sh build $werror
stage "its tests" in_dir build ctest --output-on-failure -j "$(nproc)"
for compiler in g++ clang++; do
  stage "Release with $compiler, built" env CXX=$compiler ./scripts/build.sh "build-release-$compiler" -DCMAKE_BUILD_TYPE=Release $werror
  stage "Release with $compiler, its tests" in_dir "build-release-$compiler" ctest --output-on-failure -j "$(nproc)"
done
stage "the Windows build, its tests under Wine" ./scripts/windows.sh --test $werror
stage "the ARM64 build, its tests under qemu" ./scripts/arm64.sh --test $werror
stage "the page, its tests in node and headless Chromium" ./scripts/web.sh --test $werror
stage "libFuzzer targets, about a minute each" ./scripts/fuzz.sh
stage "the Debian package" ./tests/package/package-test.sh
stage "the Debian package for ARM64" ./tests/package/package-test.sh --arm64
stage "AddressSanitizer and UBSan, built" ./scripts/build.sh build-sanitize -DGROWTH_SANITIZE=ON -DGROWTH_BENCHMARKS=OFF $werror
stage "AddressSanitizer and UBSan, the same tests" sanitized_tests
