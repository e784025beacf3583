#!/usr/bin/env bash
# The demo shop's printers: a private CUPS scheduler (the tests' one, scripts/cups-test-server.sh, without its
# test queues) with one queue for every printer name the shop's configuration uses. A queue's description is
# the back-office name (names may contain blanks), and every job it prints is kept as a PDF file named by the
# printer, the time and the job. The scheduler's filters keep the files in the scheduler's own folder, which
# they can always write (run as root, they run as lp, which cannot enter a private folder); a mover of the
# invoking user moves each finished file into PRINTED. The machine's own printing is not touched.
#   shop-printers.sh start STATE CONFIG PRINTED   prints "export CUPS_SERVER=..." to eval
#   shop-printers.sh stop STATE
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cmd=${1:?start or stop}
state=${2:?scheduler folder}

# Moves the finished files from the scheduler's folder into the printed folder, each complete or not at all.
move_kept() {
  local kept=$1 printed=$2 file name
  for file in "$kept"/*.pdf; do
    [ -e "$file" ] || continue
    name=$(basename "$file")
    cp "$file" "$printed/.$name.part" && mv "$printed/.$name.part" "$printed/$name" && rm -f "$file"
  done
}

case "$cmd" in
start)
  config=${3:?shop configuration (demo-shop.json)}
  printed=${4:?folder for the printed files}
  command -v jq >/dev/null || { echo "jq not found (package jq)" >&2; exit 1; }
  # Every printer the back office names: printers, the tables' bill printers, the workstations' bill printers
  # and the dishes' kitchen printers; trimmed as the front desk trims them.
  mapfile -t names < <(jq -r '.config | [(.dyjConfig // [])[][1], (.zzdyjConfig // [])[][2],
      (.workstationInfo // [])[][5], (.spConfig // [])[][27]]
    | map(select(type == "string") | gsub("^[[:space:]]+|[[:space:]]+$"; "")) | map(select(length > 0))
    | unique[]' "$config")

  eval "$(bash "$root/scripts/cups-test-server.sh" start "$state")"
  export CUPS_SERVER=$PELLAGO_TEST_CUPS_SERVER
  lpadmin -x pellago-file && lpadmin -x pellago-stopped

  sched=$PELLAGO_TEST_CUPS_DIR
  kept=$PELLAGO_TEST_CUPS_OUT/kept
  mkdir -p "$printed" "$kept" "$sched/printers"
  chmod 0755 "$sched/printers" "$kept"
  # Run as root, the scheduler runs the filters as lp.
  [ "$(id -u)" -ne 0 ] || chown lp:lp "$kept"
  n=0
  for name in "${names[@]}"; do
    n=$((n + 1))
    queue=$(printf 'pellago-%02d' "$n")
    keep="$sched/printers/$queue-keep"
    # The filter passes the job on unchanged and keeps a copy, renamed into place once complete; the names are
    # quoted for the shell once, here.
    file_name=${name//\//_}
    cat >"$keep" <<SH
#!/bin/bash
# job-id user title copies options [file]
umask 022
name=$(printf '%q' "$file_name")-\$(date +%Y%m%d-%H%M%S)-\$1.pdf
part=$(printf '%q' "$kept")/.\$name.part
if [ -n "\${6:-}" ]; then cp "\$6" "\$part"; cat "\$6"; else tee "\$part"; fi
mv "\$part" $(printf '%q' "$kept")/"\$name"
SH
    chmod 0755 "$keep"
    sed "s#^\*cupsFilter2:.*#*cupsFilter2: \"application/vnd.cups-pdf application/vnd.pellago-kept 0 $keep\"#" \
      "$PELLAGO_TEST_CUPS_PPD" >"$sched/printers/$queue.ppd"
    lpadmin -p "$queue" -D "$name" -v file:///dev/null -P "$sched/printers/$queue.ppd" -E 2>>"$sched/log/lpadmin.out" \
      || { cat "$sched/log/lpadmin.out" >&2; exit 1; }
    echo "Printer \"$name\": CUPS queue $queue, printing into $printed" >&2
  done

  # The mover, detached from the caller's output; stop ends it and moves what is left.
  printf '%s\n%s\n' "$kept" "$printed" >"$state/printed"
  (
    trap 'exit 0' TERM
    while sleep 0.5; do move_kept "$kept" "$printed"; done
  ) </dev/null >/dev/null 2>&1 &
  echo $! >"$state/mover.pid"
  echo "export CUPS_SERVER=$CUPS_SERVER"
  ;;
stop)
  if [ -f "$state/mover.pid" ]; then
    mover=$(cat "$state/mover.pid")
    kill "$mover" 2>/dev/null || true
    for attempt in $(seq 1 20); do kill -0 "$mover" 2>/dev/null || break; sleep 0.1; done
  fi
  if [ -f "$state/printed" ]; then
    { read -r kept; read -r printed; } <"$state/printed"
    move_kept "$kept" "$printed" || true
  fi
  bash "$root/scripts/cups-test-server.sh" stop "$state"
  ;;
*)
  echo "usage: $0 start STATE CONFIG PRINTED | stop STATE" >&2
  exit 2
  ;;
esac
