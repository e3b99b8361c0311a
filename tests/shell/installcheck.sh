#!/bin/sh
# Installs the build into a fresh prefix and checks what the desktop needs:
# the program, its menu entry that opens documents, and the *.kq4 type.
set -eu
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
test -x "$prefix/bin/zellaro"
entry="$prefix/share/applications/zellaro.desktop"
desktop-file-validate "$entry"
grep -qx 'Exec=zellaro %F' "$entry"
grep -qx 'MimeType=application/x-zellaro-texture;' "$entry"
update-mime-database "$prefix/share/mime"
grep -q '^[0-9]*:application/x-zellaro-texture:\*\.kq4$' "$prefix/share/mime/globs2"
echo "installation complete"
