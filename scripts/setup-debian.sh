#!/usr/bin/env bash
# Installs every Debian package that building, testing and running Pellago needs.
# Idempotent; runs as root or through sudo on Debian 12.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql
  qt6-serialport-dev qt6-multimedia-dev qt6-httpserver-dev qt6-websockets-dev
  qt6-5compat-dev qt6-qpa-plugins
  libcups2-dev libxlsxwriter-dev zlib1g-dev libsodium-dev libsqlite3-dev libpq-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  postgresql postgresql-client
  fonts-noto-cjk qt6-translations-l10n xvfb xauth socat sqlite3
  cups poppler-utils jq python3-zeep
)

# The installed packages and the names they provide: a virtual name counts as installed when an installed
# package provides it (dpkg-query alone never reports it installed, so every start would call apt-get).
installed=$(dpkg-query -W -f='${db:Status-Abbrev}|${Package}|${Provides}\n' 2>/dev/null |
  awk -F'|' '$1 ~ /^ii/ { print $2; gsub(/\([^)]*\)| /, "", $3); n = split($3, p, ",");
    for (i = 1; i <= n; i++) if (p[i] != "") print p[i] }')
missing=()
for p in "${packages[@]}"; do
  grep -qxF -- "$p" <<<"$installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
