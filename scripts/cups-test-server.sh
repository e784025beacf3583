#!/usr/bin/env bash
# A throw-away CUPS scheduler for the tests, with its own configuration, spool and socket, listening on
# loopback only; the machine's own printing is not touched. Its queues keep what they are sent as a PDF file
# (tests/printing/pellago-pdf.ppd, FileDevice Yes): "pellago-file" prints into $PELLAGO_TEST_CUPS_OUT/pellago-file.pdf,
# "pellago-stopped" is stopped, so jobs pile up on it. Tests add queues of their own the same way.
# The scheduler's files are under DIR. Run as root, the scheduler runs its filters as lp, which cannot enter a
# private folder (a home folder, root's, a checkout inside one): its files then go to a folder of its own under
# /tmp, which DIR names in its file "scheduler".
#   cups-test-server.sh start DIR   prints the PELLAGO_TEST_CUPS_* variables to export
#   cups-test-server.sh stop DIR
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
ppd=$root/tests/printing/pellago-pdf.ppd
cmd=${1:?start or stop}
dir=${2:?server folder}

# The folder the scheduler's files are in.
scheduler_dir() {
  if [ -f "$dir/scheduler" ]; then cat "$dir/scheduler"; else echo "$dir"; fi
}

case "$cmd" in
start)
  command -v cupsd >/dev/null && command -v lpadmin >/dev/null \
    || { echo "cupsd or lpadmin not found (packages cups-daemon, cups-client)" >&2; exit 1; }
  mkdir -p "$dir"
  user=$(id -un)
  group=$(id -gn)
  if [ "$(id -u)" -eq 0 ]; then
    user=lp
    group=lp
    sched=$(mktemp -d /tmp/pellago-cupsd.XXXXXX)
    echo "$sched" >"$dir/scheduler"
  else
    sched=$dir
  fi
  mkdir -p "$sched"/{etc/ppd,etc/ssl,spool/tmp,cache,log,run,out}
  chmod 0755 "$sched" "$sched/out"
  # Run as root, the scheduler hands jobs to the lp user, which must be able to write the output.
  if [ "$user" = lp ]; then
    chown -R lp:lp "$sched/out" "$sched/spool" "$sched/cache"
  fi
  port=""
  for attempt in 1 2 3 4 5 6 7 8; do
    candidate=$(( 20000 + (RANDOM % 20000) ))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$candidate") 2>/dev/null; then
      port=$candidate
      break
    fi
  done
  [ -n "$port" ] || { echo "no free port" >&2; exit 1; }
  cat >"$sched/etc/cups-files.conf" <<CONF
FileDevice Yes
User $user
Group $group
SystemGroup root
ServerRoot $sched/etc
RequestRoot $sched/spool
TempDir $sched/spool/tmp
CacheDir $sched/cache
StateDir $sched/run
AccessLog $sched/log/access_log
ErrorLog $sched/log/error_log
PageLog $sched/log/page_log
ServerBin /usr/lib/cups
DataDir /usr/share/cups
ConfigFilePerm 0644
LogFilePerm 0644
CONF
  cat >"$sched/etc/cupsd.conf" <<CONF
Listen 127.0.0.1:$port
Listen $sched/run/cups.sock
Browsing No
BrowseLocalProtocols none
DefaultAuthType None
LogLevel warn
PreserveJobFiles No
PreserveJobHistory Yes
MaxJobs 0
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order allow,deny
    Allow all
  </Limit>
</Policy>
CONF
  cupsd -f -c "$sched/etc/cupsd.conf" -s "$sched/etc/cups-files.conf" >"$sched/log/cupsd.out" 2>&1 &
  echo $! >"$sched/cupsd.pid"
  server="$sched/run/cups.sock"
  for attempt in $(seq 1 100); do
    [ -S "$server" ] && CUPS_SERVER=$server lpstat -r >/dev/null 2>&1 && break
    kill -0 "$(cat "$sched/cupsd.pid")" 2>/dev/null || { cat "$sched/log/cupsd.out" "$sched/log/error_log" >&2 || true; exit 1; }
    sleep 0.1
  done
  export CUPS_SERVER=$server
  lpadmin -p pellago-file -D "厨房 打印机" -v "file://$sched/out/pellago-file.pdf" -P "$ppd" -E 2>"$sched/log/lpadmin.out" \
    && lpadmin -p pellago-stopped -D "吧台 打印机" -v "file://$sched/out/pellago-stopped.pdf" -P "$ppd" -E 2>>"$sched/log/lpadmin.out" \
    && cupsdisable pellago-stopped \
    || { cat "$sched/log/lpadmin.out" "$sched/log/error_log" >&2; exit 1; }
  echo "export PELLAGO_TEST_CUPS_SERVER=$server PELLAGO_TEST_CUPS_OUT=$sched/out PELLAGO_TEST_CUPS_PPD=$ppd" \
    "PELLAGO_TEST_CUPS_DIR=$sched"
  ;;
stop)
  sched=$(scheduler_dir)
  if [ -f "$sched/cupsd.pid" ]; then
    pid=$(cat "$sched/cupsd.pid")
    kill "$pid" 2>/dev/null || true
    for attempt in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  fi
  rm -rf "$sched" "$dir"
  ;;
*)
  echo "usage: $0 start|stop DIR" >&2
  exit 2
  ;;
esac
