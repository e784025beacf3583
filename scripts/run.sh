#!/usr/bin/env bash
# Builds Pellago and starts the front desk on the single-machine database, in a program folder of its own
# (./shop beside the sources, or the folder given). Its data there is kept from one start to the next.
#   scripts/run.sh [PROGRAM-FOLDER]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PELLAGO_BUILD_DIR:-$root/build}
shop=${1:-$root/shop}

bash "$root/scripts/setup-debian.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# Only what the shop runs: the front desk, the demo cloud and the program folder; the test command builds the rest.
cmake --build "$build" --parallel "$(nproc)" --target Tillora localcloud program_folder

# The programs are replaced; the shop's own files (database, sn.ini, water numbers) are kept.
mkdir -p "$shop"
cp -rn "$build/program/." "$shop/"
for exe in "$build"/program/*; do
  [ -f "$exe" ] && [ -x "$exe" ] && cp -f "$exe" "$shop/"
done
chmod 600 "$shop/sn.ini" "$shop/data/qorvdbe.db"
# The cash drawer of the demo shop is a file in the shop folder, one per drawer port (drawer-LPT1 ...).
if ! grep -qi '^CashDrawerDevice=' "$shop/sn.ini"; then
  if grep -qi '^\[Install\]' "$shop/sn.ini"; then
    sed -i "/^\[[Ii]nstall\]/a CashDrawerDevice=$shop/drawer-%1" "$shop/sn.ini"
  else
    printf '\n[Install]\nCashDrawerDevice=%s\n' "$shop/drawer-%1" >>"$shop/sn.ini"
  fi
fi

# The demo shop's cloud: the stand-in on the address the front desk's cloud setting names by default, with an
# update list that offers nothing newer.
mkdir -p "$shop/cloud/updates/TilloraUpdata"
touch "$shop/cloud/updates/TilloraUpdata/QuennelUpData.ini"
# What the run started is stopped when it ends.
pids=()
printers=""
cleanup() {
  [ ${#pids[@]} -eq 0 ] || kill "${pids[@]}" 2>/dev/null || true
  [ -z "$printers" ] || bash "$root/scripts/shop-printers.sh" stop "$printers"
}
trap cleanup EXIT
"$shop/localcloud" --port 8780 --store "$shop/cloud" >"$shop/cloud.log" 2>&1 &
pids+=($!)
echo "Demo cloud (localcloud) on http://127.0.0.1:8780/, log in $shop/cloud.log"

# The shop's printers: a private CUPS scheduler with a queue for every printer the demo shop names, each
# keeping what it prints as a PDF file in shop/printed/.
printers=$(mktemp -d /tmp/pellago-shop-cups.XXXXXX)
server=$(bash "$root/scripts/shop-printers.sh" start "$printers" "$shop/demo-shop.json" "$shop/printed")
eval "$server"
echo "Printers on the private CUPS scheduler $CUPS_SERVER; printed tickets go to $shop/printed/"

if [ -z "${DISPLAY:-}" ]; then
  echo "No display: starting the front desk on the virtual display :77 (Xvfb)."
  Xvfb :77 -screen 0 1366x768x24 >/dev/null 2>&1 &
  pids+=($!)
  export DISPLAY=:77
  sleep 1
fi
export QT_QPA_PLATFORM=xcb
exec_status=0
"$shop/Tillora" || exec_status=$?
exit $exec_status
