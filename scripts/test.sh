#!/usr/bin/env bash
# Installs what is missing, builds, starts a private PostgreSQL cluster, runs every test on both database
# engines, and stops the cluster.   scripts/test.sh [--bench]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PELLAGO_BUILD_DIR:-$root/build}

bash "$root/scripts/setup-debian.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --parallel "$(nproc)"

cluster=$(mktemp -d /tmp/pellago-pg.XXXXXX)
cups=$(mktemp -d /tmp/pellago-cups.XXXXXX)
trap 'bash "$root/scripts/pg-test-cluster.sh" stop "$cluster"; bash "$root/scripts/cups-test-server.sh" stop "$cups"' EXIT
eval "$(bash "$root/scripts/pg-test-cluster.sh" start "$cluster")"
eval "$(bash "$root/scripts/cups-test-server.sh" start "$cups")"

if [ "${1:-}" = "--bench" ]; then
  for bench in "$build"/bench/*_bench; do
    echo "== $(basename "$bench")"
    "$bench"
  done
  exit 0
fi
# Without a server the PostgreSQL cases would be skipped; the cluster above is required, so fail instead.
export CI=${CI:-true}
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" --timeout 300
