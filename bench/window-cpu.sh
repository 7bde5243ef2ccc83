#!/bin/bash
# CPU in a window, per screen, beside a blank SDL2 window and a blank Godot 3 project, in one
# X server and one run.
#
#   bench/window-cpu.sh [-s SECONDS] [-w WARMUP] [-S "SCREEN..."] BLANK_WINDOW PELKO [PELKO...]
#
# Every program is launched in turn (each pelko once per screen, builds alternating under the
# same load), left WARMUP seconds (default 3) to settle, then measured over SECONDS (default
# 10) once it shows its screen: the CPU time it used (user + system, from /proc/PID/stat) and the frames it presented
# (the "fps:" lines of --print-fps, once a second). It prints, per program and screen, the share
# of one core, the frames presented a second and the CPU per presented frame, and VmRSS at the
# end. A pelko is opened on a screen with --play-from (default screens: the start screen, a
# statement, a boss fight, a paused game, the language and the login cards).
# A blank Godot 3 project (540 x 960, one empty node) is measured too where `godot3` is on the
# PATH. Run it under xvfb-run -a (-s "-screen 0 1280x1024x24"), or on a desktop.
set -u
seconds=10
warmup=3
screens="menu question bossquestion pause language login"
while getopts "s:w:S:" opt; do
    case $opt in
        s) seconds=$OPTARG ;;
        w) warmup=$OPTARG ;;
        S) screens=$OPTARG ;;
        *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))
if [ $# -lt 2 ]; then
    echo "usage: $0 [-s SECONDS] [-w WARMUP] [-S \"SCREEN...\"] BLANK_WINDOW PELKO [PELKO...]" >&2
    exit 2
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "$0: no display; run it under xvfb-run -a" >&2
    exit 2
fi
blank=$1
shift
pelkos=("$@")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tck=$(getconf CLK_TCK)

# cpu_ticks PID: user + system time of the process so far, in clock ticks.
cpu_ticks() {
    # The command name may hold spaces: the fields after its closing parenthesis are counted.
    sed 's/^.*) //' "/proc/$1/stat" 2>/dev/null | awk '{print $12 + $13}'
}

# measure LABEL COMMAND...: runs it, measures, prints one row.
measure() {
    local label=$1
    shift
    local log="$work/log"
    : > "$log"
    "$@" > "$log" 2>&1 &
    local pid=$!
    # A pelko first drives its scene to the screen (a minute at most), then settles.
    if [[ " $* " == *" --play-from "* ]]; then
        local waited=0
        while ! grep -q "is shown" "$log" && [ $waited -lt 120 ] && kill -0 "$pid" 2>/dev/null; do
            sleep 1
            waited=$((waited + 1))
        done
    fi
    sleep "$warmup"
    local t0 lines0
    t0=$(cpu_ticks "$pid")
    lines0=$(grep -c 'FPS: \|fps: ' "$log")
    sleep "$seconds"
    local t1 lines1 rss
    t1=$(cpu_ticks "$pid")
    lines1=$(grep -c 'FPS: \|fps: ' "$log")
    rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" 2>/dev/null)
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    if [ -z "$t0" ] || [ -z "$t1" ]; then
        printf '%-34s did not run (see its output below)\n' "$label"
        tail -n 5 "$log" | sed 's/^/    /'
        return
    fi
    # The frame rate over the measured seconds: the mean of the lines printed in them.
    local fps
    fps=$(grep 'FPS: \|fps: ' "$log" | sed -n "$((lines0 + 1)),${lines1}p" |
        sed 's/.*\(FPS\|fps\): *\([0-9.]*\).*/\2/' |
        awk '{s += $1; n++} END {if (n) printf "%.1f", s / n; else print "NA"}')
    awk -v l="$label" -v t0="$t0" -v t1="$t1" -v tck="$tck" -v s="$seconds" -v fps="$fps" \
        -v rss="${rss:-NA}" 'BEGIN {
            cpu = (t1 - t0) / tck
            per = (fps != "NA" && fps > 0) ? sprintf("%.2f", 1000 * cpu / (fps * s)) : "NA"
            printf "%-34s %6.1f %% of a core  %7s fps  %7s ms CPU/frame  %7s kB RSS\n",
                l, 100 * cpu / s, fps, per, rss
        }'
}

godot_project() {
    local dir="$work/godot"
    mkdir -p "$dir"
    cat > "$dir/project.godot" <<'EOF'
config_version=4

[application]
config/name="Blank"
run/main_scene="res://main.tscn"

[display]
window/size/width=540
window/size/height=960
EOF
    cat > "$dir/main.tscn" <<'EOF'
[gd_scene format=2]

[node name="Main" type="Node2D"]
EOF
    echo "$dir"
}

echo "window-cpu: ${seconds} s measured after ${warmup} s, $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
measure "blank SDL2 window" "$blank" $((warmup + seconds + 5)) --print-fps
if command -v godot3 > /dev/null 2>&1; then
    dir=$(godot_project)
    # The first start imports the project; measured from the second.
    timeout 20 godot3 --path "$dir" --quit > /dev/null 2>&1
    HOME="$work/godot-home" measure "blank Godot 3 project" godot3 --path "$dir" --print-fps
else
    echo "blank Godot 3 project              not measured: no godot3 on the PATH"
fi
for screen in $screens; do
    for i in "${!pelkos[@]}"; do
        p=${pelkos[$i]}
        XDG_CACHE_HOME="$work/cache$i" measure "$(basename "$(dirname "$p")")/pelko $screen" \
            "$p" --play-from "$screen" --print-fps
    done
done
