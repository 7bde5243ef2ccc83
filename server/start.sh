#!/usr/bin/env bash
# Starts Redis (persistence on: an append-only file synced on every write, so an acknowledged
# score survives a crash of Redis or of the machine) and pelko-scores in front of it.
#   server/start.sh [DATA_DIR] [PORT] [REDIS_PORT] [pelko-scores options...]
# Both listen on 127.0.0.1 only; put a TLS proxy in front to serve players (and pass
# --trusted-proxy 127.0.0.1 so each player, not the proxy, has the request limit).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
data="${1:-${XDG_DATA_HOME:-$HOME/.local/share}/pelko-scores}"
port="${2:-8080}"
redis_port="${3:-6379}"
bin="${PELKO_SCORES_BIN:-$here/../build/dev/server/pelko-scores}"
mkdir -p "$data"
redis-server --bind 127.0.0.1 --port "$redis_port" --dir "$data" \
  --appendonly yes --appendfsync always --save "" --protected-mode yes \
  --daemonize yes --pidfile "$data/redis.pid" --logfile "$data/redis.log"
for _ in $(seq 50); do redis-cli -p "$redis_port" ping >/dev/null 2>&1 && break; sleep 0.1; done
echo "redis: 127.0.0.1:$redis_port, data in $data (stop: redis-cli -p $redis_port shutdown)"
exec "$bin" --bind 127.0.0.1 --port "$port" --redis "127.0.0.1:$redis_port" "${@:4}"
