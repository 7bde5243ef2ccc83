#!/usr/bin/env bash
# Starts Redis (persistence on: an append-only file synced on every write, so an acknowledged
# score survives a crash of Redis or of the machine) and pelko-scores in front of it.
#   server/start.sh [--sentinel] [DATA_DIR] [PORT] [REDIS_PORT] [pelko-scores options...]
# With --sentinel: a primary on REDIS_PORT, a replica on REDIS_PORT+1 and Redis Sentinel on
# REDIS_PORT+20000 watching them; the service finds the primary through Sentinel, acknowledges
# a report only once the replica has it, and follows a failover. (After a failover the old
# primary, started again with this script's line for it, rejoins as a replica.)
# Everything listens on 127.0.0.1 only; put a TLS proxy in front to serve players (and pass
# --trusted-proxy 127.0.0.1 so each player, not the proxy, has the request limits).
# Redis is given a memory ceiling (MAXMEMORY, 1gb) and refuses writes past it rather than
# dropping scores: the service then answers 503 and the game tries again later.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
sentinel=0
if [ "${1:-}" = "--sentinel" ]; then sentinel=1; shift; fi
data="${1:-${XDG_DATA_HOME:-$HOME/.local/share}/pelko-scores}"
port="${2:-8080}"
redis_port="${3:-6379}"
bin="${PELKO_SCORES_BIN:-$here/../build/dev/server/pelko-scores}"
maxmemory="${MAXMEMORY:-1gb}"
mkdir -p "$data"
redis() {  # NAME PORT [options]
  local name="$1" p="$2"; shift 2
  mkdir -p "$data/$name"
  redis-server --bind 127.0.0.1 --port "$p" --dir "$data/$name" \
    --appendonly yes --appendfsync always --save "" --protected-mode yes \
    --maxmemory "$maxmemory" --maxmemory-policy noeviction \
    --daemonize yes --pidfile "$data/$name/redis.pid" --logfile "$data/$name/redis.log" "$@"
  for _ in $(seq 50); do redis-cli -p "$p" ping >/dev/null 2>&1 && return; sleep 0.1; done
  echo "redis ($name) did not start on $p; see $data/$name/redis.log" >&2
  exit 1
}
if [ "$sentinel" = 0 ]; then
  redis . "$redis_port"
  echo "redis: 127.0.0.1:$redis_port, data in $data (stop: redis-cli -p $redis_port shutdown)"
  exec "$bin" --bind 127.0.0.1 --port "$port" --redis "127.0.0.1:$redis_port" "${@:4}"
fi
replica_port=$((redis_port + 1))
sentinel_port=$((redis_port + 20000))
redis primary "$redis_port" --repl-diskless-sync yes --repl-diskless-sync-delay 0
redis replica "$replica_port" --replicaof 127.0.0.1 "$redis_port"
# Reports are acknowledged only once the replica has them: wait for its first sync.
for _ in $(seq 300); do
  redis-cli -p "$redis_port" info replication | grep -q 'state=online' && break
  sleep 0.1
done
conf="$data/sentinel.conf"
if [ ! -f "$conf" ]; then  # Sentinel rewrites its file with what it learns: keep it
  cat >"$conf" <<CONF
bind 127.0.0.1
port $sentinel_port
dir $data
logfile $data/sentinel.log
pidfile $data/sentinel.pid
sentinel monitor pelko 127.0.0.1 $redis_port 1
sentinel down-after-milliseconds pelko 2000
sentinel failover-timeout pelko 10000
CONF
fi
redis-sentinel "$conf" --daemonize yes
for _ in $(seq 50); do redis-cli -p "$sentinel_port" ping >/dev/null 2>&1 && break; sleep 0.1; done
echo "redis: primary 127.0.0.1:$redis_port, replica :$replica_port, sentinel :$sentinel_port; data in $data"
exec "$bin" --bind 127.0.0.1 --port "$port" --redis-sentinel "127.0.0.1:$sentinel_port" \
  --redis-master pelko "${@:4}"
