#!/usr/bin/env bash
# The score service under load, on loopback only, in three phases:
#   clean     REPORTS reports (10 000) from CLIENTS (100) concurrent clients, each from a player
#             of its own; then Redis is killed (SIGKILL, no shutdown save) and the service
#             stopped, both start again and every acknowledged report must be on the board.
#   slow      the same while 130 half-open connections from four other loopback addresses
#             trickle their heads a byte every 2 s and impossible lengths are sent: the health
#             check must answer every probe and honest reports keep >= 80 % of the clean rate.
#   failover  a primary, two replicas and Sentinel; 100 clients report for FAILOVER_SECONDS
#             (12) while the primary is SIGKILLed after 4 s: no acknowledged report may be
#             lost, and the longest stretch without an acknowledgement is printed.
# SPREAD_RUNS=N (0) also repeats a short clean run N times and prints the spread of its rate.
#   server/load-test.sh [BUILD_DIR]      PHASES="clean slow failover" by default
set -euo pipefail
build="${1:-$(cd "$(dirname "$0")/.." && pwd)/build/dev}"
reports="${REPORTS:-10000}"
clients="${CLIENTS:-100}"
phases="${PHASES:-clean slow failover}"
failover_seconds="${FAILOVER_SECONDS:-12}"
spread_runs="${SPREAD_RUNS:-0}"
tmp="$(mktemp -d)"
load="$build/server/pelko-scores-load"
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()'; }
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT
wait_redis() { for _ in $(seq 200); do redis-cli -p "$1" ping >/dev/null 2>&1 && return; sleep 0.05; done; echo "redis on $1 did not start" >&2; exit 1; }
start_redis() {  # PORT DIR [more options]
  local port="$1" dir="$2"; shift 2
  mkdir -p "$dir"
  redis-server --bind 127.0.0.1 --port "$port" --dir "$dir" --appendonly yes \
    --appendfsync always --save "" --daemonize no --logfile "$dir/redis.log" "$@" &
  last_pid=$!; pids+=("$last_pid")
  wait_redis "$port"
}
start_server() {  # PORT store-options...
  local port="$1"; shift
  "$build/server/pelko-scores" --port "$port" --rate 0 --trusted-proxy 127.0.0.1 \
    --new-players-per-hour 1000000000 --new-players-per-hour-total 1000000000 \
    --boards LoadTest,LoadSlow,LoadFailover,LoadSpread --log off "$@" >>"$tmp/server.log" 2>&1 &
  server_pid=$!; pids+=("$server_pid")
  for _ in $(seq 200); do curl -sf "http://127.0.0.1:$port/v1/health" >/dev/null && return; sleep 0.05; done
  echo "pelko-scores did not start" >&2; exit 1
}
field() { sed -n "s/.*$1=\([0-9.]*\).*/\1/p" <<<"$2"; }
ok=1

if [[ " $phases " == *" clean "* || " $phases " == *" slow "* ]]; then
  rport="$(free_port)"; sport="$(free_port)"
  start_redis "$rport" "$tmp/single"; redis_pid=$last_pid
  start_server "$sport" --redis "127.0.0.1:$rport"
fi

clean_rate=""
if [[ " $phases " == *" clean "* ]]; then
  out="$("$load" --port "$sport" --reports "$reports" --clients "$clients" --board LoadTest --acked "$tmp/acked-clean")" || ok=0
  echo "clean:    $out"
  clean_rate="$(field reports_per_second "$out")"
  kill -9 "$redis_pid"; wait "$redis_pid" 2>/dev/null || true
  kill "$server_pid"; wait "$server_pid" 2>/dev/null || true
  start_redis "$rport" "$tmp/single"; redis_pid=$last_pid
  start_server "$sport" --redis "127.0.0.1:$rport"
  v="$("$load" --port "$sport" --board LoadTest --verify "$tmp/acked-clean")" || ok=0
  echo "clean:    after SIGKILL of redis and a restart of both: $v (sent $(field score_sum "$out"))"
  [ "$(field acked_score_sum "$v")" = "$(field score_sum "$out")" ] || ok=0
fi

if [[ " $phases " == *" slow "* ]]; then
  out="$("$load" --port "$sport" --reports "$reports" --clients "$clients" --board LoadSlow --slow-attack 130)" || ok=0
  echo "slow:     $out"
  answered="$(sed -n 's/.*health_answered=\([0-9]*\)\/\([0-9]*\).*/\1 \2/p' <<<"$out")"
  read -r got asked <<<"$answered"
  [ "$got" = "$asked" ] && [ "$asked" -gt 0 ] || { echo "slow: health went unanswered" >&2; ok=0; }
  if [ -n "$clean_rate" ]; then
    rate="$(field reports_per_second "$out")"
    pct="$(python3 -c "print(round(100*$rate/$clean_rate))")"
    echo "slow:     honest reports at $pct % of the clean rate"
    [ "$pct" -ge 80 ] || ok=0
  fi
fi

if [ "$spread_runs" -gt 0 ]; then
  rates=()
  for i in $(seq "$spread_runs"); do
    o="$("$load" --port "$sport" --reports 2000 --clients "$clients" --board LoadSpread)" || ok=0
    rates+=("$(field reports_per_second "$o")")
  done
  echo "spread:   $spread_runs runs of 2000 reports: ${rates[*]} reports/s ($(python3 -c "r=[float(x) for x in '${rates[*]}'.split()]; print(f'min {min(r):.0f} max {max(r):.0f} max/min {max(r)/min(r):.2f}')"))"
fi

if [[ " $phases " == *" failover "* ]]; then
  p1="$(free_port)"; p2="$(free_port)"; p3="$(free_port)"; sen="$(free_port)"; fport="$(free_port)"
  start_redis "$p1" "$tmp/p1"; primary_pid=$last_pid
  start_redis "$p2" "$tmp/p2" --replicaof 127.0.0.1 "$p1"
  start_redis "$p3" "$tmp/p3" --replicaof 127.0.0.1 "$p1"
  cat >"$tmp/sentinel.conf" <<CONF
bind 127.0.0.1
port $sen
daemonize no
dir $tmp
logfile $tmp/sentinel.log
sentinel monitor pelko 127.0.0.1 $p1 1
sentinel down-after-milliseconds pelko 1000
sentinel failover-timeout pelko 5000
sentinel parallel-syncs pelko 2
CONF
  redis-sentinel "$tmp/sentinel.conf" & pids+=("$!")
  wait_redis "$sen"
  for _ in $(seq 100); do [ "$(redis-cli -p "$p1" info replication | grep -c '^slave[0-9]*:.*state=online')" -ge 2 ] && break; sleep 0.1; done
  start_server "$fport" --redis-sentinel "127.0.0.1:$sen" --redis-master pelko --replica-wait-ms 500
  ( sleep 4; kill -9 "$primary_pid" ) &
  out="$("$load" --port "$fport" --seconds "$failover_seconds" --clients 100 --ids-per-client 5 --board LoadFailover --acked "$tmp/acked-failover")" || ok=0
  echo "failover: $out"
  now="$(redis-cli -p "$sen" sentinel get-master-addr-by-name pelko | tail -1)"
  v="$("$load" --port "$fport" --board LoadFailover --verify "$tmp/acked-failover")" || ok=0
  echo "failover: primary was :$p1, now :$now; $v; seconds without service: $(field longest_gap_s "$out")"
  [ "$now" != "$p1" ] || ok=0
fi

[ "$ok" = 1 ] && echo "load test: passed" || { echo "load test: FAILED"; exit 1; }
