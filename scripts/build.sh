#!/usr/bin/env bash
# Configures and builds one configuration: scripts/build.sh BUILD_DIR [cmake options...]
# The build type defaults to Release, the optimisation a player's build has, and warnings are errors.
# A directory configured otherwise (another build type, warnings allowed) is configured again.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="$1"; shift
type=Release
for arg in "$@"; do
  case "$arg" in -DCMAKE_BUILD_TYPE=*) type="${arg#-DCMAKE_BUILD_TYPE=}" ;; esac
done
configured() {
  [ -f "$dir/build.ninja" ] && grep -qx "CMAKE_BUILD_TYPE:STRING=$type" "$dir/CMakeCache.txt" &&
    grep -qx "TRAPFALL_WERROR:BOOL=ON" "$dir/CMakeCache.txt"
}
if ! configured 2>/dev/null; then
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DTRAPFALL_WERROR=ON "$@" >/dev/null
fi
cmake --build "$dir"
