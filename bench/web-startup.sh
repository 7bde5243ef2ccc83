#!/bin/bash
# The web build in headless Chromium beside the desktop build under Xvfb, in one run:
#   - time to the first drawn frame and to the start screen (navigation start in the browser,
#     process start on the desktop);
#   - the quiz scene's frame time, p50 and p99 from requestAnimationFrame at 390 x 844.
#
#   bench/web-startup.sh [-n ROUNDS] [SITE_DIR] [PELKO]     (defaults: build/web, build/release/pelko)
#
# Rounds alternate the two so both see the same load; medians are printed with the ratio of the
# web's times to the desktop's. Both are second launches of a player who chose a language.
set -u
cd "$(dirname "$0")/.."
rounds=5
while getopts "n:" opt; do
    case $opt in
        n) rounds=$OPTARG ;;
        *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))
site=${1:-build/web}
pelko=${2:-build/release/pelko}
[ -f "$site/pelko.js" ] || { echo "$0: no web build in $site (./pelko.sh web)" >&2; exit 2; }
[ -x "$pelko" ] || { echo "$0: no desktop build at $pelko (./pelko.sh build release)" >&2; exit 2; }
if [ -z "${DISPLAY:-}" ]; then exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" -n "$rounds" "$site" "$pelko"; fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The desktop player has chosen a language once: one quick bot game stores it.
"$pelko" --headless --autoplay --games 1 --data-dir "$work/data" >/dev/null 2>&1
for ((r = 0; r < rounds; r++)); do
    log="$work/desktop.log"
    XDG_CACHE_HOME="$work/cache" "$pelko" --data-dir "$work/data" >"$log" 2>&1 &
    pid=$!
    sleep 6
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    first=$(sed -n 's/.*first frame shown \([0-9]*\) ms after start.*/\1/p' "$log" | head -1)
    scene=$(sed -n 's/.*first scene frame shown \([0-9]*\) ms after start.*/\1/p' "$log" | head -1)
    echo "${first:-NA} ${scene:-NA}" >>"$work/desktop"
    node tests/web/run.js --site "$site" --out "$work/shots" --bench >>"$work/web" 2>"$work/web.err" ||
        { cat "$work/web.err" >&2; exit 1; }
done

python3 - "$work/desktop" "$work/web" <<'PY'
import json, statistics, sys
desk = [l.split() for l in open(sys.argv[1]) if l.strip()]
web = [json.loads(l) for l in open(sys.argv[2]) if l.strip().startswith('{')]
def med(xs):
    xs = [float(x) for x in xs if x not in ('NA', None)]
    return statistics.median(xs) if xs else float('nan')
d_first, d_scene = med(r[0] for r in desk), med(r[1] for r in desk)
w_first, w_start = med(w['firstFrameMs'] for w in web), med(w['startScreenMs'] for w in web)
print(f"rounds: {len(web)}")
print(f"first frame:   desktop {d_first:.0f} ms   web {w_first:.0f} ms   web/desktop {w_first / d_first:.2f}")
print(f"start screen:  desktop {d_scene:.0f} ms   web {w_start:.0f} ms   web/desktop {w_start / d_scene:.2f}  (goal <= 2)")
print(f"quiz frame time at 390x844: p50 {med(w['frameP50Ms'] for w in web):.2f} ms  "
      f"p99 {med(w['frameP99Ms'] for w in web):.2f} ms  (goal p50 <= 16.7)")
PY
