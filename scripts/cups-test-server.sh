#!/usr/bin/env bash
# A throw-away CUPS scheduler for the tests, with its own configuration, spool and socket under DIR, listening
# on loopback only; the machine's own printing is not touched. Its queues keep what they are sent as a PDF file
# (tests/printing/pellago-pdf.ppd, FileDevice Yes): "pellago-file" prints into DIR/out/pellago-file.pdf,
# "pellago-stopped" is stopped, so jobs pile up on it. Tests add queues of their own the same way.
#   cups-test-server.sh start DIR   prints the PELLAGO_TEST_CUPS_* variables to export
#   cups-test-server.sh stop DIR
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
ppd=$root/tests/printing/pellago-pdf.ppd
cmd=${1:?start or stop}
dir=${2:?server folder}

case "$cmd" in
start)
  command -v cupsd >/dev/null && command -v lpadmin >/dev/null \
    || { echo "cupsd or lpadmin not found (packages cups-daemon, cups-client)" >&2; exit 1; }
  mkdir -p "$dir"/{etc/ppd,etc/ssl,spool/tmp,cache,log,run,out}
  chmod 0755 "$dir" "$dir/out"
  user=$(id -un)
  group=$(id -gn)
  # Run as root, the scheduler hands jobs to the lp user, which must be able to write the output.
  if [ "$(id -u)" -eq 0 ]; then
    user=lp
    group=lp
    chown -R lp:lp "$dir/out" "$dir/spool" "$dir/cache"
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
  cat >"$dir/etc/cups-files.conf" <<CONF
FileDevice Yes
User $user
Group $group
SystemGroup root
ServerRoot $dir/etc
RequestRoot $dir/spool
TempDir $dir/spool/tmp
CacheDir $dir/cache
StateDir $dir/run
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
ServerBin /usr/lib/cups
DataDir /usr/share/cups
ConfigFilePerm 0644
LogFilePerm 0644
CONF
  cat >"$dir/etc/cupsd.conf" <<CONF
Listen 127.0.0.1:$port
Listen $dir/run/cups.sock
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
  cupsd -f -c "$dir/etc/cupsd.conf" -s "$dir/etc/cups-files.conf" >"$dir/log/cupsd.out" 2>&1 &
  echo $! >"$dir/cupsd.pid"
  server="$dir/run/cups.sock"
  for attempt in $(seq 1 100); do
    [ -S "$server" ] && CUPS_SERVER=$server lpstat -r >/dev/null 2>&1 && break
    kill -0 "$(cat "$dir/cupsd.pid")" 2>/dev/null || { cat "$dir/log/cupsd.out" "$dir/log/error_log" >&2 || true; exit 1; }
    sleep 0.1
  done
  export CUPS_SERVER=$server
  lpadmin -p pellago-file -D "厨房 打印机" -v "file://$dir/out/pellago-file.pdf" -P "$ppd" -E 2>"$dir/log/lpadmin.out" \
    && lpadmin -p pellago-stopped -D "吧台 打印机" -v "file://$dir/out/pellago-stopped.pdf" -P "$ppd" -E 2>>"$dir/log/lpadmin.out" \
    && cupsdisable pellago-stopped \
    || { cat "$dir/log/lpadmin.out" "$dir/log/error_log" >&2; exit 1; }
  echo "export PELLAGO_TEST_CUPS_SERVER=$server PELLAGO_TEST_CUPS_OUT=$dir/out PELLAGO_TEST_CUPS_PPD=$ppd"
  ;;
stop)
  if [ -f "$dir/cupsd.pid" ]; then
    pid=$(cat "$dir/cupsd.pid")
    kill "$pid" 2>/dev/null || true
    for attempt in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  fi
  rm -rf "$dir"
  ;;
*)
  echo "usage: $0 start|stop DIR" >&2
  exit 2
  ;;
esac
