#!/bin/sh
# Installs the build into a fresh prefix and checks what the desktop needs:
# the program, its menu entry that opens documents, its icon and the *.kq4
# type. Then starts the installed program on the X server and quits it: it
# keeps its files in the user's data folder and writes nothing beside itself.
set -eu
build=$1
prefix=$(mktemp -d)
data=$(mktemp -d)
pid=""
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    rm -rf "$prefix" "$data"
}
trap cleanup EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
test -x "$prefix/bin/zellaro"
entry="$prefix/share/applications/zellaro.desktop"
desktop-file-validate "$entry"
grep -qx 'Exec=zellaro %F' "$entry"
grep -qx 'MimeType=application/x-zellaro-texture;' "$entry"
grep -qx 'Icon=zellaro' "$entry"
# The icon is the about box's picture, 64 by 64.
cmp "$prefix/share/icons/hicolor/64x64/apps/zellaro.png" "$(dirname "$0")/../../resources/pictures/176.png"
update-mime-database "$prefix/share/mime"
grep -q '^[0-9]*:application/x-zellaro-texture:\*\.kq4$' "$prefix/share/mime/globs2"

if [ -z "${DISPLAY:-}" ]; then
    echo "skipped: the installation holds all it should, but starting it needs an X server (DISPLAY is not set)"
    exit 77
fi

# As root the bin folder is writable: only knowing it is installed keeps the
# program out of it.
XDG_DATA_HOME="$data" QT_QPA_PLATFORM=xcb "$prefix/bin/zellaro" &
pid=$!
window=""
for _ in $(seq 1 100); do
    window=$(xdotool search --onlyvisible --pid "$pid" --name '^Control$' 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    sleep 0.2
done
if [ -z "$window" ]; then
    echo "the installed program showed no window" >&2
    exit 1
fi
for _ in 1 2 3 4 5; do
    xdotool windowfocus --sync "$window" key --clearmodifiers ctrl+q 2>/dev/null || true
    sleep 1
    kill -0 "$pid" 2>/dev/null || break
done
wait "$pid"
pid=""
if [ "$(ls -A "$prefix/bin")" != "zellaro" ]; then
    echo "written into the bin folder:" $(ls -A "$prefix/bin") >&2
    exit 1
fi
test -f "$data/Zellaro/zellaroprfs.txt"
test -d "$data/Zellaro/Browser"
echo "installation complete"
