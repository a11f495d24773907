#!/usr/bin/env bash
# The machine's proofs of the fast kernel's bounds (proofs/: the tables'
# values in exact rationals, Sollya for the series' truncations, Gappa for
# their evaluation, the other chains of roundings in exact rationals, the
# rounding decisions on every input of a scaled-down model), held against
# the figures the kernel's comments state; then the same check on a copy
# of the source with a figure changed, which it must refuse.
set -euo pipefail
cd "$(dirname "$0")/.."
for tool in sollya gappa; do
  command -v "$tool" >/dev/null || { echo "proofs: $tool is missing (./scripts/install-deps.sh test installs it)" >&2; exit 1; }
done
/usr/bin/python3 proofs/check.py
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/model" "$scratch/platform/rtl"
cp -r proofs "$scratch/"
cp platform/rtl/ElementaryTables.h "$scratch/platform/rtl/"
sed 's/2^-15.99 \[ln-r\]/2^-16.00 [ln-r]/' model/StepArithmetic.inc > "$scratch/model/StepArithmetic.inc"
if /usr/bin/python3 "$scratch/proofs/check.py" "$scratch" >/dev/null 2>&1; then
  echo "proofs: a comment's figure changed and the check passed" >&2
  exit 1
fi
echo "proofs: every stated figure is the one proven"
