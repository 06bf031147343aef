#!/bin/sh
# The screenshots of the user guide (docs/guide.md), made by the programs themselves on the
# headless back end: input scripts drive quilmap and glyphput as a user would, and "snap"
# lines take the pictures (the visible page, pointer included).
#
#   sh docs/guide/screens.sh BUILD_DIR OUTDIR
#
# `make guide-screens` writes them into docs/guide/; the test suite makes them again and
# compares, so that the guide's pictures stay current.
set -eu

if [ $# -ne 2 ]; then
    echo "usage: sh docs/guide/screens.sh BUILD_DIR OUTDIR" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
mkdir -p "$2"
out=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
examples=$(cd "$here/../../examples" && pwd)

# Always under /tmp: the file selector shows the start of the path in its Path field.
work=$(mktemp -d /tmp/qm-guide.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home"
printf '\r\n79\r\n' >"$work/home/quilmap.cfg"
cp "$examples"/*.rip "$examples"/*.ICN "$work/"

# run SCRIPT-NAME PROGRAM [ARGS...]: the script comes on standard input; SNAP in it stands
# for the output directory.
run() {
    name=$1
    shift
    sed "s|SNAP|$out|g" >"$work/$name.script"
    (cd "$work" && QUILMAP_HOME="$work/home" QUILMAP_BACKEND=headless QUILMAP_SCRIPT="$work/$name.script" \
        QUILMAP_CLOCK='1994-06-01 12:00:00' "$@" </dev/null >"$work/$name.log" 2>&1) || {
        echo "guide screens: $name failed" >&2
        cat "$work/$name.log" >&2
        exit 1
    }
}

# Starting: the title, the menu screen with a hint, the help panel.
run start "$build/quilmap" /Q <<'EOF'
wait 2500
move 420 200
wait 50
snap SNAP/title.png
click left
wait 2000
move 18 18
wait 100
snap SNAP/menu.png
key F1
wait 300
snap SNAP/help.png
key Space
wait 300
key Q
wait 200
key Y
wait 300
EOF

# Files: the file selector of Load; the landscape loaded.
run files "$build/quilmap" /Q <<'EOF'
wait 2500
click left
wait 2000
key L
wait 300
snap SNAP/file-selector.png
type 04-landscape
key Enter
wait 3000
key T
wait 200
snap SNAP/loaded.png
key Escape
wait 100
key Q
wait 200
key Y
wait 300
EOF

# Tools, half-way through their gestures, over the landscape.
run tools "$build/quilmap" /Q <<'EOF'
wait 2500
click left
wait 2000
key L
wait 200
type 04-landscape
key Enter
wait 3000
# White, then the line tool: a line dragged.
move 64 79
click left
wait 100
move 27 295
click left
wait 100
key T
wait 100
move 100 60
press left
wait 50
move 260 120
wait 50
snap SNAP/tool-line.png
release left
wait 100
key Escape
wait 100
# The arc tool: the size dragged, then the start angle pointed at.
move 302 295
click left
wait 100
key T
wait 100
move 450 100
press left
wait 50
move 500 100
wait 50
release left
wait 100
move 520 70
wait 100
snap SNAP/tool-arc.png
click left
wait 100
move 400 100
wait 50
click left
wait 200
key Escape
wait 100
# The curve tool: the chord dragged, then its handles.
move 412 330
click left
wait 100
key T
wait 100
move 60 300
press left
wait 50
move 300 260
wait 50
release left
wait 100
move 140 287
press left
wait 50
move 140 230
wait 50
release left
wait 100
snap SNAP/tool-curve.png
click right
wait 200
key Escape
wait 100
# The polygon tool: three vertices, the pointer at the fourth.
move 137 295
click left
wait 100
key T
wait 100
move 480 200
click left
wait 100
move 600 190
click left
wait 100
move 610 300
click left
wait 100
move 500 320
wait 100
snap SNAP/tool-polygon.png
click right
wait 200
key Escape
wait 100
# The text tool: the text typed on the menu, its outline following the pointer while the
# button is down.
move 467 295
click left
wait 100
type Quillmap
key Enter
wait 100
key T
wait 100
move 230 150
wait 50
press left
wait 50
move 250 160
wait 100
snap SNAP/tool-text.png
release left
wait 100
key Escape
wait 100
# The command list editor on the last command.
key E
wait 300
key P
wait 200
snap SNAP/command-list.png
key Escape
wait 300
key Q
wait 200
key Y
wait 300
EOF

# Objects: the button panel's colour picker, a button dragged, the text window's bar.
run objects "$build/quilmap" /Q <<'EOF'
wait 2500
click left
wait 2000
move 452 82
click left
wait 200
snap SNAP/colour-picker.png
click right
wait 200
move 247 62
click left
wait 100
move 612 165
click left
wait 200
move 100 100
press left
wait 50
move 260 130
wait 50
snap SNAP/button-drag.png
release left
wait 100
type Files
key Enter
wait 300
move 612 60
click left
wait 300
snap SNAP/text-window-bar.png
move 190 5
press left
wait 20
release left
wait 200
move 120 5
press left
wait 20
release left
wait 200
move 40 200
press left
wait 50
move 600 320
wait 50
release left
wait 100
click right
wait 200
key T
wait 200
snap SNAP/button-made.png
key Escape
wait 100
key Q
wait 200
key Y
wait 300
EOF

# View mode: the shapes example in the slide show.
run view "$build/quilmap" /V 02-shapes.rip <<'EOF'
wait 3000
snap SNAP/view-mode.png
key Escape
EOF

# Rendering: the landscape as --render writes it.
(cd "$work" && QUILMAP_HOME="$work/home" "$build/quilmap" --render 04-landscape.rip "$out/render.png" >/dev/null)

# glyphput: the sun icon.
run glyphput "$build/glyphput" SUN.ICN <<'EOF'
wait 300
snap SNAP/glyphput.png
key Escape
EOF

echo "guide screens: written to $out"
