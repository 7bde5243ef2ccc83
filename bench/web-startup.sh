#!/bin/bash
# The web build in headless Chromium beside the desktop build under Xvfb, in one run:
#   - time to the first drawn frame and to the start screen (navigation start in the browser,
#     process start on the desktop);
#   - the quiz scene's frame time, p50 and p99 from requestAnimationFrame at 390 x 844, at pixel
#     ratio 1 and 2, with the script's own time per frame and the draw calls.
#
#   bench/web-startup.sh [-n ROUNDS] [SITE_DIR] [PELKO]     (defaults: 3, build/web, build/release/pelko)
#
# Rounds alternate the two so both see the same load; each figure is the median of the rounds
# with their spread (lowest-highest), and the ratio of the web's times to the desktop's. Both are
# second launches of a player who chose a language.
set -u
cd "$(dirname "$0")/.."
rounds=3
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
    for dpr in 1 2; do
        PELKO_BENCH_DPR=$dpr node tests/web/run.js --site "$site" --out "$work/shots" --bench \
            >>"$work/web" 2>"$work/web.err" || { cat "$work/web.err" >&2; exit 1; }
    done
done

python3 - "$work/desktop" "$work/web" <<'PY'
import json, statistics, sys
desk = [l.split() for l in open(sys.argv[1]) if l.strip()]
web = [json.loads(l) for l in open(sys.argv[2]) if l.strip().startswith('{')]
def nums(xs):
    return [float(x) for x in xs if x not in ('NA', None)]
def med(xs):
    xs = nums(xs)
    return statistics.median(xs) if xs else float('nan')
def fig(xs, unit=' ms', digits=0):
    xs = nums(xs)
    if not xs:
        return 'NA'
    return f"{statistics.median(xs):.{digits}f}{unit} ({min(xs):.{digits}f}-{max(xs):.{digits}f})"
print(f"rounds: {len(desk)}   figures: median (lowest-highest)")
d_first, d_scene = [r[0] for r in desk], [r[1] for r in desk]
w_first, w_start = [w['firstFrameMs'] for w in web], [w['startScreenMs'] for w in web]
print(f"first frame:   desktop {fig(d_first)}   web {fig(w_first)}   web/desktop {med(w_first) / med(d_first):.2f}")
print(f"start screen:  desktop {fig(d_scene)}   web {fig(w_start)}   web/desktop {med(w_start) / med(d_scene):.2f}  (goal <= 2)")
for dpr in (1, 2):
    rows = [w for w in web if w.get('deviceScaleFactor') == dpr]
    if not rows:
        continue
    get = lambda k: [w.get(k) for w in rows]
    print(f"quiz frame at 390x844, pixel ratio {dpr}: p50 {fig(get('frameP50Ms'), digits=1)}  "
          f"p99 {fig(get('frameP99Ms'), digits=1)}  (goal p50 <= 16.7)")
    print(f"    script per frame p50 {fig(get('stepP50Ms'), digits=1)}  draw calls {fig(get('drawCallsPerFrame'), '', 1)}  "
          f"texture uploads {fig(get('uploadsPerFrame'), '', 1)}")
PY
