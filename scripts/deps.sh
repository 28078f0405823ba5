#!/usr/bin/env bash
# Installs the Debian packages the courseware needs to build, run and test: with apt-get when run
# as root, otherwise it prints the exact command to run.
set -euo pipefail
packages=(
  cmake make g++ pkg-config
  qt6-base-dev qt6-svg-dev qt6-multimedia-dev libqt6svg6 qt6-qpa-plugins
  libgtest-dev libbenchmark-dev
  espeak-ng fonts-dejavu-core
)
if [[ "${1:-}" == "--test" ]]; then
  packages+=(clang libclang-rt-14-dev xvfb xauth xdotool x11-utils x11-apps imagemagick strace)
fi
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [[ ${#missing[@]} -eq 0 ]]; then
  exit 0
fi
if [[ $(id -u) -eq 0 ]]; then
  apt-get update -q
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
else
  echo "These packages are missing. Install them with:"
  echo "  sudo apt-get install -y ${missing[*]}"
  exit 1
fi
