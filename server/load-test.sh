#!/usr/bin/env bash
# The score service under load, on loopback only: 10 000 reports from 100 concurrent clients,
# then Redis is killed (SIGKILL, no shutdown save) and pelko-scores stopped; both start again
# and the board must hold every acknowledged report.
#   server/load-test.sh [BUILD_DIR]
set -euo pipefail
build="${1:-$(cd "$(dirname "$0")/.." && pwd)/build/dev}"
reports="${REPORTS:-10000}"
clients="${CLIENTS:-100}"
tmp="$(mktemp -d)"
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()'; }
rport="$(free_port)"; sport="$(free_port)"
redis_pid=""; server_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  [ -n "$redis_pid" ] && kill "$redis_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT
start_redis() {
  redis-server --bind 127.0.0.1 --port "$rport" --dir "$tmp" --appendonly yes \
    --appendfsync always --save "" --daemonize no --logfile "$tmp/redis.log" &
  redis_pid=$!
  for _ in $(seq 100); do redis-cli -p "$rport" ping >/dev/null 2>&1 && return; sleep 0.05; done
  echo "redis did not start" >&2; exit 1
}
start_server() {
  "$build/server/pelko-scores" --port "$sport" --redis "127.0.0.1:$rport" --rate 0 >"$tmp/server.log" &
  server_pid=$!
  for _ in $(seq 100); do curl -sf "http://127.0.0.1:$sport/v1/health" >/dev/null && return; sleep 0.05; done
  echo "pelko-scores did not start" >&2; exit 1
}
start_redis; start_server
out="$("$build/server/pelko-scores-load" --port "$sport" --reports "$reports" --clients "$clients" --board LoadTest)"
echo "$out"
sum="$(sed -n 's/.*score_sum=\([0-9]*\).*/\1/p' <<<"$out")"
kill -9 "$redis_pid"; wait "$redis_pid" 2>/dev/null || true
kill "$server_pid"; wait "$server_pid" 2>/dev/null || true
start_redis; start_server
count="$(redis-cli -p "$rport" zcard 'pelko:{LoadTest}:scores')"
stored="$(redis-cli -p "$rport" zrange 'pelko:{LoadTest}:scores' 0 -1 withscores | awk 'NR%2==0{s+=$1} END{printf "%d", s}')"
top="$(curl -sf "http://127.0.0.1:$sport/v1/boards/LoadTest?limit=1")"
lost=$((reports - count))
echo "after SIGKILL of redis and a restart of both: members=$count lost=$lost score_sum_stored=$stored score_sum_sent=$sum top=$top"
[ "$lost" -eq 0 ] && [ "$stored" = "$sum" ]
