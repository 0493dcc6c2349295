#!/usr/bin/env bash
# Installs the Debian packages that are missing. Safe to run again: the package lists are refreshed
# only when something is missing.
#   scripts/install-deps.sh          everything: the game, its tests, benchmarks and packaging
#   scripts/install-deps.sh --play   only what building and playing the game needs (./play)
set -euo pipefail

# Building and playing.
PLAY_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libx11-dev libgl-dev libgles-dev libgl1-mesa-dri
  libbullet-dev nlohmann-json3-dev libsqlite3-dev
  libcurl4-openssl-dev libcpp-httplib-dev libcli11-dev
  # opened by name while the game runs (window and sound, the display, the network)
  libsdl2-2.0-0 libx11-6 libcurl4
  libstb-dev fonts-dejavu-core
)
# Tests, benchmarks, the second compiler, the browser for the web build, and the .deb package.
DEVELOPER_PACKAGES=(
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool
  chromium
  clang libclang-rt-14-dev
  dpkg-dev file
)

case "${1:-}" in
  --play) PACKAGES=("${PLAY_PACKAGES[@]}") ;;
  "") PACKAGES=("${PLAY_PACKAGES[@]}" "${DEVELOPER_PACKAGES[@]}") ;;
  *) echo "usage: scripts/install-deps.sh [--play]" >&2; exit 2 ;;
esac

missing=()
for pkg in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$pkg")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=()
if [ "$(id -u)" -ne 0 ]; then
  SUDO=(sudo)
fi

echo "Installing ${#missing[@]} packages: ${missing[*]}"
"${SUDO[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
