#!/usr/bin/env bash
# Installs every Debian package that building and testing Melder needs.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
PKGS=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6dbus6 libqt6svg6-dev
  libmd-dev libx11-dev libxcb1-dev libxcb-keysyms1-dev libxcb-xkb-dev libxkbcommon-dev
  libxss-dev libxext-dev libcanberra-dev libasound2-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  clang libclang-rt-14-dev
  dovecot-core dovecot-pop3d
  xvfb xauth openbox trayer xdotool x11-utils x11-xserver-utils imagemagick fonts-dejavu-core xterm
  dbus dbus-daemon python3-dbusmock python3
  alsa-utils
)
export DEBIAN_FRONTEND=noninteractive
if ! $SUDO apt-get -o DPkg::Lock::Timeout=300 install -y --no-install-recommends "${PKGS[@]}"; then
  $SUDO apt-get -o DPkg::Lock::Timeout=300 update
  $SUDO apt-get -o DPkg::Lock::Timeout=300 install -y --no-install-recommends "${PKGS[@]}"
fi
