#!/usr/bin/env bash
# A throw-away PostgreSQL cluster for the tests, run as an unprivileged user (PostgreSQL refuses root),
# listening on loopback only.
#   pg-test-cluster.sh start DIR   prints the PELLAGO_TEST_PG_* variables to export
#   pg-test-cluster.sh stop DIR    stops the server and removes the cluster
#   pg-test-cluster.sh down DIR    stops the server, keeping the cluster (a test of a server that went away)
#   pg-test-cluster.sh up DIR      starts it again on its port
set -euo pipefail

cmd=${1:?start or stop}
dir=${2:?cluster folder}
pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -x "$pgbin/initdb" ] || { echo "PostgreSQL server binaries not found" >&2; exit 1; }

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

# Starts the server of DIR on the port; false when it did not come up.
serve() {
  as_owner "$pgbin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 start \
    -o "-c listen_addresses=127.0.0.1 -p $1 -k $dir -c fsync=off -c synchronous_commit=off \
        -c full_page_writes=off -c max_connections=300" >/dev/null 2>&1
}

case "$cmd" in
start)
  mkdir -p "$dir"
  [ "$(id -u)" -eq 0 ] && chown postgres "$dir"
  password=pellago-test
  as_owner sh -c "umask 077; printf '%s\n' '$password' > '$dir/pw'"
  as_owner "$pgbin/initdb" -D "$dir/data" -U pellago --pwfile="$dir/pw" -E UTF8 --locale=C.UTF-8 \
    --auth-local=trust --auth-host=scram-sha-256 >"$dir/initdb.log" 2>&1 \
    || { cat "$dir/initdb.log" >&2; exit 1; }
  for attempt in 1 2 3 4 5 6 7 8; do
    port=$(( 20000 + (RANDOM % 20000) ))
    if serve "$port"; then
      echo "$port" > "$dir/port"
      echo "export PELLAGO_TEST_PG_HOST=127.0.0.1 PELLAGO_TEST_PG_PORT=$port PELLAGO_TEST_PG_USER=pellago PELLAGO_TEST_PG_PASSWORD=$password"
      exit 0
    fi
  done
  cat "$dir/server.log" >&2
  exit 1
  ;;
stop)
  [ -d "$dir/data" ] && as_owner "$pgbin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
  rm -rf "$dir"
  ;;
down)
  as_owner "$pgbin/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null
  ;;
up)
  serve "$(cat "$dir/port")" || { cat "$dir/server.log" >&2; exit 1; }
  ;;
*)
  echo "usage: $0 start|stop|down|up DIR" >&2
  exit 2
  ;;
esac
