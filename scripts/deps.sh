#!/usr/bin/env bash
# Installs the Debian packages the courseware needs: to build and run it (no option), or also to
# build and run every test (--test). As root it installs them with apt-get; as another user it
# prints the command that does, to run as root.
set -euo pipefail
packages=(
  cmake make g++                                        # the build
  qt6-base-dev qt6-svg-dev qt6-multimedia-dev           # Qt: widgets, SVG pictures, sound
  libqt6svg6 qt6-qpa-plugins                            # ... and what the window needs to run
  espeak-ng                                             # the narrations, spoken at build time
  fonts-dejavu-core                                     # the font every text is drawn in
)
if [[ "${1:-}" == "--test" ]]; then
  packages+=(
    libgtest-dev libbenchmark-dev                       # the unit tests and the benchmarks
    clang libclang-rt-dev                               # the sanitizer and fuzz builds
    xvfb xdotool x11-apps imagemagick strace            # the real window: display, clicks, screenshots
                                                        # (xwd), comparisons, the file and network trace
    pulseaudio pulseaudio-utils                         # the sound tests: a server with a null sink, parec
    python3                                             # the measuring script and the sound tests
  )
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
  echo "These Debian packages are missing: ${missing[*]}"
  echo "Install them as root, then run this command again; for example:"
  echo "  su -c 'apt-get update && apt-get install -y ${missing[*]}'"
  echo "(or with sudo, where this account may use it: sudo sh -c 'apt-get update && apt-get install -y ${missing[*]}')"
  exit 1
fi
