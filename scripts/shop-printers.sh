#!/usr/bin/env bash
# The demo shop's printers: a private CUPS scheduler (the tests' one, scripts/cups-test-server.sh, without its
# test queues) with one queue for every printer name the shop's configuration uses. A queue's description is
# the back-office name (names may contain blanks), and every job it prints is kept as a PDF file in
# PRINTED, named by the printer, the time and the job. The machine's own printing is not touched.
#   shop-printers.sh start STATE CONFIG PRINTED   prints "export CUPS_SERVER=..." to eval
#   shop-printers.sh stop STATE
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cmd=${1:?start or stop}
state=${2:?scheduler folder}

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

  mkdir -p "$printed" "$state/printers"
  chmod 0755 "$state/printers"
  # Run as root, the scheduler runs the filters as lp, which must be able to write the files.
  [ "$(id -u)" -eq 0 ] && chown lp:lp "$printed"
  n=0
  for name in "${names[@]}"; do
    n=$((n + 1))
    queue=$(printf 'pellago-%02d' "$n")
    keep="$state/printers/$queue-keep"
    # The filter passes the job on unchanged and keeps a copy; the name is quoted for the shell once, here.
    file_name=${name//\//_}
    cat >"$keep" <<SH
#!/bin/bash
# job-id user title copies options [file]
umask 022
out=$(printf '%q' "$printed")/$(printf '%q' "$file_name")-\$(date +%Y%m%d-%H%M%S)-\$1.pdf
if [ -n "\${6:-}" ]; then cp "\$6" "\$out"; cat "\$6"; else tee "\$out"; fi
SH
    chmod 0755 "$keep"
    sed "s#^\*cupsFilter2:.*#*cupsFilter2: \"application/vnd.cups-pdf application/vnd.pellago-kept 0 $keep\"#" \
      "$PELLAGO_TEST_CUPS_PPD" >"$state/printers/$queue.ppd"
    lpadmin -p "$queue" -D "$name" -v file:///dev/null -P "$state/printers/$queue.ppd" -E 2>>"$state/log/lpadmin.out" \
      || { cat "$state/log/lpadmin.out" >&2; exit 1; }
    echo "Printer \"$name\": CUPS queue $queue, printing into $printed" >&2
  done
  echo "export CUPS_SERVER=$CUPS_SERVER"
  ;;
stop)
  bash "$root/scripts/cups-test-server.sh" stop "$state"
  ;;
*)
  echo "usage: $0 start STATE CONFIG PRINTED | stop STATE" >&2
  exit 2
  ;;
esac
