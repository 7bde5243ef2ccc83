#!/usr/bin/env bash
# Runs every fuzz target for a few thousand inputs from its seeds, so none can rot unnoticed.
#   fuzz/run-briefly.sh BUILD_DIR [RUNS]
# Seeds: fuzz/corpus/<target>/, plus the bundled content for the content readers. New inputs go
# to a scratch copy, never into the source tree.
set -euo pipefail
cd "$(dirname "$0")/.."
bin="${1:?usage: fuzz/run-briefly.sh BUILD_DIR [RUNS]}"
runs="${2:-3000}"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
status=0
for target in "$bin"/fuzz_*; do
  [ -x "$target" ] || continue
  name="$(basename "$target")"
  corpus="$scratch/$name"
  mkdir -p "$corpus"
  [ -d "fuzz/corpus/$name" ] && cp fuzz/corpus/"$name"/* "$corpus"/
  case "$name" in
    fuzz_gamedata) cp content/game_data.json "$corpus"/ ;;
    fuzz_questions) cp content/questions/Georgian/POLITIKA.json \
                       content/questions/Georgian/POLITIKA_boss.json "$corpus"/ ;;
  esac
  if "$target" -runs="$runs" -max_len=8192 -timeout=20 -rss_limit_mb=4096 \
       -print_final_stats=1 "$corpus" >"$scratch/$name.log" 2>&1; then
    echo "$name: $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$scratch/$name.log" |
                   grep -o '[0-9]*$') runs, no fault"
  else
    echo "$name: FAILED"
    tail -40 "$scratch/$name.log"
    status=1
  fi
done
exit $status
