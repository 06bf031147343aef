#!/bin/sh
# The editor end to end: each input script of tests/e2e/ draws a scene with the editor's own
# tools and menus, from the title on, and saves it. The saved file must equal the expected
# one byte for byte, and its render (quilmap --render) the expected picture pixel for pixel.
#
#   run.sh BUILD_DIR [--xvfb] [--update]
#
# Without --xvfb the scripts run on the headless back end, as written. With --xvfb the same
# scripts drive quilmap in a real window on a virtual X server (Xvfb), typed and clicked by
# xdotool in real time, and must give the same files. --update writes the expected files
# from a headless run instead of comparing (look at the pictures before keeping them).
set -eu

if [ $# -lt 1 ]; then
    echo "usage: run.sh BUILD_DIR [--xvfb] [--update]" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
shift
mode=headless
update=no
for arg in "$@"; do
    case $arg in
        --xvfb) mode=xvfb ;;
        --update) update=yes ;;
        *) echo "run.sh: unknown argument $arg" >&2; exit 2 ;;
    esac
done
here=$(cd "$(dirname "$0")" && pwd)
expected=$here/expected
quilmap=$build/quilmap

work=$(mktemp -d "${TMPDIR:-/tmp}/qm-e2e.XXXXXX")
xvfb_pid=""
editor_pid=""
cleanup() {
    if [ -n "$editor_pid" ]; then kill "$editor_pid" 2>/dev/null || true; fi
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

if [ $mode = xvfb ]; then
    for tool in Xvfb xdotool; do
        if ! command -v $tool >/dev/null 2>&1; then
            echo "run.sh: $tool is not installed (make setup installs it)" >&2
            exit 1
        fi
    done
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    tries=0
    while [ ! -s "$work/display" ] && [ $tries -lt 100 ]; do
        sleep 0.1
        tries=$((tries + 1))
    done
    [ -s "$work/display" ] || { echo "run.sh: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
    DISPLAY=:$(head -n 1 "$work/display")
    export DISPLAY
fi

# The script's actions as xdotool commands, in real time. Screen pixels become window
# coordinates through the window's layout: the 640 x 350 screen fills the largest 4:3
# rectangle of the window, centred. A script's waits are slept; every action is followed
# by a short pause, so that the editor sees each one, as the headless back end delivers
# one action a poll.
xdotool_commands() {
    awk -v wid="$2" -v ww="$3" -v wh="$4" -v dir="$5" '
    function key(name,    k) {
        if (name in keys) return keys[name]
        if (name ~ /^(Ctrl|Alt|Shift)\+/) {
            k = name
            sub(/^Ctrl\+/, "ctrl+", k); sub(/^Alt\+/, "alt+", k); sub(/^Shift\+/, "shift+", k)
            return k
        }
        if (length(name) == 1 && name ~ /[A-Za-z0-9]/) return name
        if (length(name) == 1 && (name in punct)) return punct[name]
        return name
    }
    BEGIN {
        keys["Enter"] = "Return"; keys["Escape"] = "Escape"; keys["Space"] = "space"; keys["Tab"] = "Tab"
        keys["Backspace"] = "BackSpace"; keys["Delete"] = "Delete"; keys["Insert"] = "Insert"
        keys["Home"] = "Home"; keys["End"] = "End"; keys["PageUp"] = "Prior"; keys["PageDown"] = "Next"
        keys["Up"] = "Up"; keys["Down"] = "Down"; keys["Left"] = "Left"; keys["Right"] = "Right"
        punct["."] = "period"; punct[","] = "comma"; punct["-"] = "minus"; punct["/"] = "slash"
        punct["*"] = "asterisk"; punct["$"] = "dollar"; punct["!"] = "exclam"; punct["?"] = "question"
        punct[":"] = "colon"; punct[";"] = "semicolon"; punct["="] = "equal"; punct["+"] = "plus"
        dw = ww; dh = int(ww * 3 / 4)
        if (dh > wh) { dh = wh; dw = int(wh * 4 / 3) }
        dx = int((ww - dw) / 2); dy = int((wh - dh) / 2)
        button["left"] = 1; button["middle"] = 2; button["right"] = 3
        pause = "sleep 0.04"
    }
    /^[ \t]*(#|$)/ { next }
    $1 == "move" {
        # The smallest window coordinate that lands on the pixel.
        x = dx + int(($2 * dw + 639) / 640); y = dy + int(($3 * dh + 349) / 350)
        print "xdotool mousemove --window " wid " " x " " y; print pause; next
    }
    $1 == "press" { print "xdotool mousedown " button[$2]; print pause; next }
    $1 == "release" { print "xdotool mouseup " button[$2]; print pause; next }
    $1 == "click" { print "xdotool click " button[$2]; print pause; next }
    $1 == "key" {
        name = substr($0, index($0, "key") + 4)
        print "xdotool key " (name == " " ? "space" : key(name))
        print pause; next
    }
    $1 == "type" {
        # The text goes through a file of its own: no quoting to get wrong.
        file = dir "/type" (++typed) ".txt"
        printf "%s", substr($0, index($0, "type") + 5) > file
        close(file)
        print "xdotool type --delay 30 --file " file; print pause; next
    }
    $1 == "wait" { printf "sleep %.3f\n", $2 / 1000; next }
    $1 == "snap" { next }
    { print "echo \"run.sh: unknown script line: " $0 "\" >&2; exit 1" }
    ' "$1"
}

failures=0
for script in "$here"/*.script; do
    name=$(basename "$script" .script)
    upper=$(echo "$name" | tr '[:lower:]' '[:upper:]')
    dir=$work/$name
    mkdir -p "$dir/home"
    # A configuration of its own, so that the first run asks nothing: no icon directory,
    # lines of 79.
    printf '\r\n79\r\n' >"$dir/home/quilmap.cfg"
    cp "$here"/*.txt "$dir/" 2>/dev/null || true
    if [ $mode = headless ] || [ $update = yes ]; then
        (cd "$dir" && QUILMAP_HOME="$dir/home" QUILMAP_BACKEND=headless QUILMAP_SCRIPT="$script" \
            "$quilmap" /Q </dev/null >"$dir/out.log" 2>&1) || true
    else
        (cd "$dir" && QUILMAP_HOME="$dir/home" QUILMAP_BACKEND=window "$quilmap" /Q </dev/null >"$dir/out.log" 2>&1) &
        editor_pid=$!
        wid=$(xdotool search --sync --onlyvisible --name Quillmap 2>/dev/null | head -n 1)
        eval "$(xdotool getwindowgeometry --shell "$wid")"
        xdotool_commands "$script" "$wid" "$WIDTH" "$HEIGHT" "$dir" >"$dir/actions.sh"
        sh "$dir/actions.sh"
        # The script ends with Quit; give the editor a few seconds to end by itself.
        tries=0
        while kill -0 "$editor_pid" 2>/dev/null && [ $tries -lt 50 ]; do
            sleep 0.1
            tries=$((tries + 1))
        done
        kill "$editor_pid" 2>/dev/null || true
        wait "$editor_pid" 2>/dev/null || true
        editor_pid=""
    fi
    saved=$dir/$upper.rip
    if [ ! -f "$saved" ]; then
        echo "FAIL $name ($mode): $upper.rip was not saved" >&2
        cat "$dir/out.log" >&2
        failures=$((failures + 1))
        continue
    fi
    # Rendered with the same program directory, where icons written by the scene are.
    QUILMAP_HOME="$dir/home" "$quilmap" --render "$saved" "$dir/$upper.png" >/dev/null
    if [ $update = yes ]; then
        mkdir -p "$expected"
        cp "$saved" "$expected/$upper.RIP"
        cp "$dir/$upper.png" "$expected/$upper.png"
        echo "updated $name"
        continue
    fi
    if ! cmp -s "$saved" "$expected/$upper.RIP"; then
        echo "FAIL $name ($mode): the saved scene differs from the expected one" >&2
        diff "$expected/$upper.RIP" "$saved" >&2 || true
        failures=$((failures + 1))
    elif ! cmp -s "$dir/$upper.png" "$expected/$upper.png"; then
        echo "FAIL $name ($mode): the render differs from the expected picture" >&2
        failures=$((failures + 1))
    else
        echo "ok $name ($mode)"
    fi
done
[ $failures -eq 0 ]
