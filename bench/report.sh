#!/bin/sh
# Runs every benchmark of a built tree and writes the report, bench/README.md:
#
#   sh bench/report.sh BUILD_DIR OUTPUT.md
#
# `make bench-report` builds the Release tree first and calls this. The benchmarks print
# machine-readable lines with --report (bench/bench_report.h); the processor use of a
# waiting program is measured here, with qm-window-demo under a virtual X server. Needs a
# POSIX shell, awk and, for that last measurement, Xvfb.
set -eu

if [ $# -ne 2 ]; then
    echo "usage: sh bench/report.sh BUILD_DIR OUTPUT.md" >&2
    exit 2
fi
build=$1
output=$2
for program in graphics-bench scene-bench replay-bench editor-bench qm-window-demo quilmap; do
    if [ ! -x "$build/$program" ]; then
        echo "bench-report: $build/$program is missing; build the tree first" >&2
        exit 1
    fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/qm-bench-report.XXXXXX")
xvfb_pid=""
demo_pid=""
# Only what this script started is stopped, by its process id.
cleanup() {
    if [ -n "$demo_pid" ]; then kill "$demo_pid" 2>/dev/null || true; fi
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

tab=$(printf '\t')
results=$work/results

info() {
    printf 'INFO\t%s\t%s\n' "$1" "$2" >>"$results"
}

# --- the machine ---------------------------------------------------------------------------
: >"$results"
info "Date" "$(date -u '+%Y-%m-%d %H:%M UTC')"
cpu=$(awk -F': *' '/^model name/ { print $2; exit }' /proc/cpuinfo 2>/dev/null || true)
info "Machine" "$(nproc) processors, ${cpu:-unknown CPU model}"
info "System" "$(uname -sr)"
compiler=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
if [ -n "$compiler" ] && "$compiler" --version >/dev/null 2>&1; then
    info "Compiler" "$("$compiler" --version | head -n 1)"
fi
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
info "Build" "${build_type:-unknown} ($build)"
info "Load average at the start" "$(cut -d ' ' -f 1-3 /proc/loadavg 2>/dev/null || echo unknown)"

# --- the benchmarks ------------------------------------------------------------------------
run() {
    name=$1
    shift
    echo "bench-report: $name"
    if ! "$@" --report >"$work/$name.log" 2>&1; then
        cat "$work/$name.log" >&2
        echo "bench-report: $name failed" >&2
        exit 1
    fi
    grep -E "^(RESULT|ROW|NOTE)$tab" "$work/$name.log" >>"$results" || true
}
run graphics-bench "$build/graphics-bench"
run scene-bench "$build/scene-bench"
run replay-bench "$build/replay-bench"
run editor-bench "$build/editor-bench"

# --- a waiting program's processor use -----------------------------------------------------
# qm-window-demo opens its window, draws and waits for a key. Its user and system time are
# read from /proc over ten seconds, two seconds after it started.
note_idle() {
    printf 'NOTE\tidle\t%s\n' "$1" >>"$results"
}

cpu_ticks() {
    # Fields 14 and 15 of /proc/PID/stat, counted after the command name in parentheses.
    sed 's/^.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'
}

now() {
    date +%s.%N
}

measure_idle() {
    if ! command -v Xvfb >/dev/null 2>&1; then
        note_idle "Not measured: Xvfb is not installed (make setup installs it)."
        return 0
    fi
    echo "bench-report: qm-window-demo waiting under Xvfb (12 s)"
    # A virtual X server on a free display; it writes the display's number to fd 3.
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    tries=0
    while [ ! -s "$work/display" ] && [ $tries -lt 100 ]; do
        sleep 0.1
        tries=$((tries + 1))
    done
    display=$(head -n 1 "$work/display" 2>/dev/null || true)
    if [ -z "$display" ]; then
        note_idle "Not measured: Xvfb did not start."
        return 0
    fi
    DISPLAY=":$display" QUILMAP_BACKEND=window "$build/qm-window-demo" >"$work/demo.log" 2>&1 &
    demo_pid=$!
    sleep 2
    if [ ! -r "/proc/$demo_pid/stat" ]; then
        note_idle "Not measured: qm-window-demo ended early ($(head -n 1 "$work/demo.log"))."
        return 0
    fi
    if ! sample_ticks "$demo_pid"; then
        note_idle "Not measured: qm-window-demo ended during the measurement ($(head -n 1 "$work/demo.log"))."
        return 0
    fi
    kill "$demo_pid" 2>/dev/null || true
    wait "$demo_pid" 2>/dev/null || true
    demo_pid=""
    idle_result "qm-window-demo waiting for a key in its window (SDL under Xvfb), over %.1f s after 2 s of start-up" \
        "$ticks0" "$ticks1" "$t0" "$t1"
    measure_editor_idle "$display"
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
}

# A program's ticks and the time, read twice ten seconds apart (ticks0, t0, ticks1, t1);
# false when the program was gone at either reading.
sample_ticks() {
    ticks0=$(cpu_ticks "$1" 2>/dev/null || true)
    t0=$(now)
    sleep 10
    ticks1=$(cpu_ticks "$1" 2>/dev/null || true)
    t1=$(now)
    [ -n "$ticks0" ] && [ -n "$ticks1" ]
}

# One result line: the share of a core between two readings of a program's ticks.
idle_result() {
    hz=$(getconf CLK_TCK)
    awk -v what="$1" -v a="$2" -v b="$3" -v t0="$4" -v t1="$5" -v hz="$hz" 'BEGIN {
        share = (b - a) / hz / (t1 - t0) * 100
        printf "RESULT\tidle\t" what "\t%.2f\t%% of a core\t<= 1\t%s\n", t1 - t0, share, share <= 1 ? "ok" : "MISSED"
        printf "NOTE\tidle\t" what ": user and system time from /proc, counted in ticks of 1/%d s: %d ticks.\n", t1 - t0, hz, b - a
    }' >>"$results"
}

# The editor itself, waiting on each of its screens: started in its window on the same
# virtual X server (with a configuration of its own, so that it asks nothing), taken past
# the title by a click and to the drawing screen by T, with xdotool.
measure_editor_idle() {
    if ! command -v xdotool >/dev/null 2>&1; then
        note_idle "The editor was not measured: xdotool is not installed (make setup installs it)."
        return 0
    fi
    mkdir -p "$work/home"
    printf '\r\n79\r\n' >"$work/home/quilmap.cfg"
    echo "bench-report: the editor waiting on its menu and drawing screens under Xvfb (30 s)"
    DISPLAY=":$1" QUILMAP_HOME="$work/home" QUILMAP_BACKEND=window "$build/quilmap" /Q >"$work/editor.log" 2>&1 &
    demo_pid=$!
    sleep 3
    DISPLAY=":$1" xdotool mousemove 10 10 click 1 >/dev/null 2>&1 || true
    for screen in "menu screen" "drawing screen"; do
        sleep 2
        if [ ! -r "/proc/$demo_pid/stat" ]; then
            note_idle "The editor was not measured: it ended early ($(head -n 1 "$work/editor.log"))."
            demo_pid=""
            return 0
        fi
        if ! sample_ticks "$demo_pid"; then
            note_idle "The editor was not measured: it ended during the measurement."
            demo_pid=""
            return 0
        fi
        idle_result "The editor waiting on its $screen (SDL under Xvfb), over %.1f s" "$ticks0" "$ticks1" "$t0" "$t1"
        DISPLAY=":$1" xdotool key t >/dev/null 2>&1 || true
    done
    kill "$demo_pid" 2>/dev/null || true
    wait "$demo_pid" 2>/dev/null || true
    demo_pid=""
}
measure_idle
# Other work on the machine shows in the figures; the load at both ends says whether there was any.
info "Load average at the end" "$(cut -d ' ' -f 1-3 /proc/loadavg 2>/dev/null || echo unknown)"

# --- the report ------------------------------------------------------------------------------
awk -F '\t' '
function cell(s) { gsub(/\|/, "\\|", s); return s }
function with_unit(v, u) {
    if (u == "" || u == "-") return v
    if (u == "x" || substr(u, 1, 1) == "%") return v u
    return v " " u
}
function verdict(v) { return v == "MISSED" ? "**MISSED**" : (v == "-" ? "" : v) }
function goal(g, u) { return g == "-" ? "" : with_unit(g, u) }
$1 == "INFO" { infos[++ninfo] = $2; infov[ninfo] = $3; next }
$1 == "RESULT" {
    n = ++nres[$2]
    rname[$2, n] = $3; rval[$2, n] = $4; runit[$2, n] = $5; rgoal[$2, n] = $6; rverd[$2, n] = $7
    next
}
$1 == "ROW" {
    n = ++nrow[$2]
    line = "|"
    for (i = 3; i <= NF; ++i) line = line " " cell($i == "-" ? "" : (i == NF ? verdict($i) : $i)) " |"
    rows[$2, n] = line
    next
}
$1 == "NOTE" { notes[$2, ++nnote[$2]] = $3; next }
function results_table(s,    i) {
    if (nres[s] == 0) return
    print "| Measurement | Result | Goal | |"
    print "|---|---:|---|---|"
    for (i = 1; i <= nres[s]; ++i)
        print "| " cell(rname[s, i]) " | " with_unit(rval[s, i], runit[s, i]) " | " goal(rgoal[s, i], runit[s, i]) " | " verdict(rverd[s, i]) " |"
    print ""
}
function notes_of(s,    i) {
    for (i = 1; i <= nnote[s]; ++i) { print notes[s, i]; print "" }
}
function section(s, title, intro) {
    print "## " title
    print ""
    if (intro != "") { print intro; print "" }
    notes_of(s)
    results_table(s)
}
END {
    print "# Benchmarks"
    print ""
    print "Written by `make bench-report`, which builds the Release tree, runs every benchmark and"
    print "collects the results here; run it again rather than editing this file. Every figure with"
    print "a goal is marked ok or **MISSED**."
    print ""
    print "| | |"
    print "|---|---|"
    for (i = 1; i <= ninfo; ++i) print "| " cell(infos[i]) " | " cell(infov[i]) " |"
    print ""

    print "## Summary"
    print ""
    print "| Measurement | Result | Goal | |"
    print "|---|---:|---|---|"
    split("graphics scene memory replay editor idle", order, " ")
    met = 0; missed = 0
    for (k = 1; k <= 6; ++k) {
        s = order[k]
        for (i = 1; i <= nres[s]; ++i) {
            if (rgoal[s, i] == "-") continue
            if (rverd[s, i] == "ok") ++met; else ++missed
            print "| " cell(rname[s, i]) " | " with_unit(rval[s, i], runit[s, i]) " | " goal(rgoal[s, i], runit[s, i]) " | " verdict(rverd[s, i]) " |"
        }
    }
    print ""
    print met " goals met, " missed " missed."
    print ""

    section("graphics", "Graphics device", \
        "`bench/graphics_bench.cpp`: the median time of one call over several rounds. The baseline, a memset of the 224,000 bytes of a page, is measured in the same run, and the full-screen solid Bar is held to at most three times it.")
    section("scene", "Loading and saving scenes", \
        "`bench/scene_bench.cpp`: the median throughput over several rounds, for the corpus and for a generated 10 MB scene in the corpus'"'"'s style. Goal: at least 50 MB/s each.")
    section("memory", "Memory of a loaded scene", \
        "`bench/scene_bench.cpp`: the heap the generated scene takes once loaded (mallinfo2), less the bytes of its text, per node. Goal: at most 48 bytes a node.")
    section("replay", "Replay of the corpus", \
        "`bench/replay_bench.cpp`: every corpus scene replayed headless, as view mode and `--render` replay it (the virtual clock makes its pauses free). Goals: a scene under 10 KB within 1 ms (its median), the whole corpus within 50 ms (the sum of the medians).")
    if (nrow["replay"] > 0) {
        print "| Scene | Bytes | Median (ms) | Maximum (ms) | Goal (ms) | |"
        print "|---|---:|---:|---:|---|---|"
        for (i = 1; i <= nrow["replay"]; ++i) print rows["replay", i]
        print ""
    }
    section("editor", "The editor", \
        "`bench/editor_bench.cpp`: the editor driven headless by input scripts, as a user works it. One rubber-band step of each tool (the band taken away and drawn again where the pointer moved), the menu screen drawn, and Load and Undo of a 100 KB scene with its replay. Goals: a step within 1 ms, the menu screen within 5 ms, Load and Undo within 10 ms.")
    section("idle", "A waiting program", \
        "The processor time of programs that wait: `qm-window-demo` opens its window through the window back end (SDL) on a virtual X server, draws a picture and waits for a key; the editor waits on its menu screen and on its drawing screen. Goal: at most 1% of one core.")
}
' "$results" >"$work/README.md"

mv "$work/README.md" "$output"
echo "bench-report: wrote $output"
