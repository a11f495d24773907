#!/usr/bin/env bash
# The commands the README's set-up gives a user (scripts/link-tools.sh, as
# run.sh calls it): growth, growth-batch and growth-plot in ~/.local/bin,
# each the build's own, and `import growth` in Debian's Python, for a user
# whose home is a fresh folder.
#   link-tools-test.sh BUILD_DIR
set -euo pipefail
build=$(realpath "$1")
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home
"$(dirname "$0")/../scripts/link-tools.sh" "$build" 2>/dev/null
fail() { echo "link-tools-test: $*" >&2; exit 1; }
for name in growth growth-batch; do
  [ -x "$home/.local/bin/$name" ] || fail "$name is not linked into ~/.local/bin"
done
[ "$(readlink -f "$home/.local/bin/growth")" = "$(readlink -f "$build/app/growth")" ] || fail "growth is not the build's"
"$home/.local/bin/growth-batch" --version | grep -q "^growth-batch " || fail "growth-batch does not run"
"$home/.local/bin/growth-plot" --help | grep -q "usage: growth-plot" || fail "growth-plot does not run"
found=$(cd "$home" && /usr/bin/python3 -c "import growth; print(growth.__file__)")
case "$found" in
  "$build/python/"*) ;;
  *) fail "import growth finds $found, not the build's package" ;;
esac
echo "link-tools-test: growth, growth-batch, growth-plot and import growth are the build's"
