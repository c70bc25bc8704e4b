#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Talvimor needs.
# Safe to run again: only missing packages are installed.
set -euo pipefail

packages=(
  # build
  build-essential
  cmake
  clang-format
  qtbase5-dev
  qtbase5-dev-tools
  libqt5serialport5-dev
  libqt5charts5-dev
  # run: Chinese fonts for the UI texts
  fonts-wqy-microhei
  # tests: pseudo-terminal pairs and a real Modbus RTU slave
  socat
  python3
  python3-pymodbus
  python3-serial
  python3-serial-asyncio
  # sanitizer and fuzzing builds
  clang
  libclang-rt-14-dev
  # picture generator (only to redraw the pictures)
  python3-pil
  python3-qrcode
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  sudo=()
else
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
