#!/bin/sh
# Installs the build tree into a fresh prefix and uses the installed programs as a user
# who has never run them: a first render, a first slide show, a first drawing saved.
# The installed quilmap must keep its files in the user's data directory and write
# nothing beside its binary.
# Usage: fresh_prefix.sh BUILD_DIR
set -eu
build=$1
root=$(mktemp -d "${TMPDIR:-/tmp}/qm-install.XXXXXX")
trap 'rm -rf "$root"' EXIT
prefix=$root/prefix
mkdir -p "$root/home" "$root/work"
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/quilmap bin/glyphput share/man/man1/quilmap.1 share/man/man1/glyphput.1 \
         share/applications/quilmap.desktop share/icons/hicolor/scalable/apps/quilmap.svg \
         share/quilmap/examples/01-welcome.rip; do
    [ -e "$prefix/$f" ] || fail "$f not installed"
done
grep -q '^Exec=quilmap$' "$prefix/share/applications/quilmap.desktop" || fail "desktop entry"
before=$(ls "$prefix/bin" | tr '\n' ' ')

cd "$root/work"
run() {
    env -u QUILMAP_HOME -u XDG_DATA_HOME HOME="$root/home" QUILMAP_BACKEND=headless "$@" </dev/null
}
data=$root/home/.local/share/quilmap

# A first render.
run "$prefix/bin/quilmap" --render "$prefix/share/quilmap/examples/01-welcome.rip" first.png >/dev/null
[ "$(head -c 8 first.png | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "render wrote no PNG"

# A first slide show: the first run asks its two questions (no answers: the defaults)
# and keeps them in the data directory.
printf 'wait 1000\nkey Escape\n' >show.script
run QUILMAP_SCRIPT=show.script "$prefix/bin/quilmap" /V "$prefix/share/quilmap/examples/*.rip" >/dev/null
[ -f "$data/quilmap.cfg" ] || fail "quilmap.cfg not in $data"

# A first drawing: past the title, a bar dragged on the drawing screen, saved as FIRST.
cat >draw.script <<'SCRIPT'
wait 2000
click left
wait 500
key T
wait 100
move 100 100
press left
wait 50
move 250 180
wait 50
release left
wait 100
key Escape
wait 100
key S
wait 50
type first
key Enter
wait 200
SCRIPT
run QUILMAP_SCRIPT=draw.script "$prefix/bin/quilmap" >/dev/null
[ "$(cat FIRST.rip)" = '!|*|S01F|B2S2S6Y50|#|#|#' ] || fail "FIRST.rip: $(cat FIRST.rip 2>&1)"

[ "$(ls "$prefix/bin" | tr '\n' ' ')" = "$before" ] || fail "something was written beside the binaries"
echo "installed into a fresh prefix: render, slide show and drawing work"
