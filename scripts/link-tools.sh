#!/usr/bin/env bash
# Makes a build's programs the user's own commands: growth, growth-batch and
# growth-plot linked into ~/.local/bin, and `import growth` from Debian's
# Python through a .pth file in the user's site-packages that names the
# package built there (remove the file to undo).
#   link-tools.sh BUILD_DIR
set -euo pipefail
build=$(realpath "$1")
site=$(/usr/bin/python3 -m site --user-site)
bin="$HOME/.local/bin"
mkdir -p "$site" "$bin"
echo "$build/python" >"$site/growth-build-tree.pth"
ln -sf "$build/app/growth" "$bin/growth"
ln -sf "$build/batch/growth-batch" "$bin/growth-batch"
printf '#!/bin/sh\nexec /usr/bin/python3 -m growth.plot "$@"\n' >"$bin/growth-plot"
chmod +x "$bin/growth-plot"
echo "run.sh: growth, growth-batch and growth-plot are in $bin; import growth works in /usr/bin/python3" >&2
case ":$PATH:" in
  *":$bin:"*) ;;
  *) echo "run.sh: $bin is not on your PATH: export PATH=\"$bin:\$PATH\"" >&2 ;;
esac
