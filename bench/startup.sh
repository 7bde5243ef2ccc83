#!/bin/bash
# Start-up and windowed memory of the game against a blank SDL2 window, in one X server.
#
#   bench/startup.sh [-n RUNS] [-w SECONDS] BLANK_WINDOW PELKO [PELKO...]
#
# Each round launches the blank window, then every given pelko, one after the other (so two
# builds alternate under the same load). For each launch it reads
#   - the first drawn frame, "first frame shown N ms after start" (the game's log line; the
#     blank window prints the same words), and the game's "first scene frame shown" line;
#   - VmRSS from /proc/PID/status SECONDS after the start (default 5),
# then ends that process by its id. At the end it prints the median of each and the ratio of
# each program to the blank window. Every counted launch is a "second launch" of a player who
# has chosen a language: its caches (sounds, Mesa's shaders) are warm and it opens on the
# start screen. Each program has caches of its own, so builds that keep them differently do not
# spoil each other's.
# Run it under xvfb-run -a, or on a desktop; the game's data goes to a temporary folder.
set -u
runs=9
wait_s=5
while getopts "n:w:" opt; do
    case $opt in
        n) runs=$OPTARG ;;
        w) wait_s=$OPTARG ;;
        *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))
if [ $# -lt 2 ]; then
    echo "usage: $0 [-n RUNS] [-w SECONDS] BLANK_WINDOW PELKO [PELKO...]" >&2
    exit 2
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "$0: no display; run it under xvfb-run -a" >&2
    exit 2
fi
programs=("$@")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# launch INDEX: starts program INDEX, waits, records its figures.
launch() {
    local i=$1 prog=${programs[$1]} log="$work/log" pid
    if [ "$i" -eq 0 ]; then
        "$prog" $((wait_s + 1)) > "$log" 2>&1 &
    else
        XDG_CACHE_HOME="$work/cache$i" "$prog" --data-dir "$work/data$i" > "$log" 2>&1 &
    fi
    pid=$!
    sleep "$wait_s"
    local rss
    rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" 2>/dev/null)
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    local first scene
    first=$(sed -n 's/.*first frame shown \([0-9]*\) ms after start.*/\1/p' "$log" | head -1)
    scene=$(sed -n 's/.*first scene frame shown \([0-9]*\) ms after start.*/\1/p' "$log" | head -1)
    echo "${first:-NA} ${scene:-${first:-NA}} ${rss:-NA}" >> "$work/figures$i"
}

# A player who has chosen a language (one quick game by the bot stores it), then one launch
# of each game to warm its caches; neither is counted.
for ((i = 1; i < ${#programs[@]}; ++i)); do
    mkdir -p "$work/data$i"
    XDG_CACHE_HOME="$work/cache$i" "${programs[$i]}" --headless --autoplay --games 1 \
        --accuracy 0 --language Georgian --data-dir "$work/data$i" > /dev/null 2>&1
    launch "$i"
done
for ((i = 1; i < ${#programs[@]}; ++i)); do : > "$work/figures$i"; done

for ((r = 0; r < runs; ++r)); do
    for ((i = 0; i < ${#programs[@]}; ++i)); do launch "$i"; done
done

median() { sort -n | awk '{v[NR] = $1} END {if (NR == 0) print "NA"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
column_median() { awk -v c="$2" '$c != "NA" {print $c}' "$1" | median; }

blank_first=$(column_median "$work/figures0" 1)
blank_rss=$(column_median "$work/figures0" 3)
echo "runs: $runs, memory read ${wait_s} s after start; medians"
printf "%-40s %12s %12s %12s %10s %12s\n" program "first (ms)" "scene (ms)" "VmRSS (MB)" "first/bl." "RSS-blank"
printf "%-40s %12s %12s %12.1f %10s %12s\n" "${programs[0]}" "$blank_first" "-" \
    "$(echo "$blank_rss / 1024" | bc -l)" "1.00" "0.0"
for ((i = 1; i < ${#programs[@]}; ++i)); do
    f=$(column_median "$work/figures$i" 1)
    s=$(column_median "$work/figures$i" 2)
    m=$(column_median "$work/figures$i" 3)
    printf "%-40s %12s %12s %12.1f %10.2f %12.1f\n" "${programs[$i]}" "$f" "$s" \
        "$(echo "$m / 1024" | bc -l)" "$(echo "$f / $blank_first" | bc -l)" \
        "$(echo "($m - $blank_rss) / 1024" | bc -l)"
done
