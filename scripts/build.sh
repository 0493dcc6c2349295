#!/usr/bin/env bash
# Configures and builds one configuration: [CC=... CXX=...] scripts/build.sh BUILD_DIR [cmake options...]
# The build type defaults to Release, the optimisation a player's build has, and warnings are errors.
# A directory configured otherwise (another build type, warnings allowed, another compiler) is
# configured again; a change of compiler starts it from an empty cache.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="$1"; shift
type=Release
for arg in "$@"; do
  case "$arg" in -DCMAKE_BUILD_TYPE=*) type="${arg#-DCMAKE_BUILD_TYPE=}" ;; esac
done
cached() { sed -n "s/^$1:[A-Z]*=//p" "$dir/CMakeCache.txt" 2>/dev/null; }
compiler_changed() {
  [ -n "${CXX:-}" ] && [ -f "$dir/CMakeCache.txt" ] || return 1
  local want have
  want="$(readlink -f "$(command -v "$CXX")")"
  have="$(readlink -f "$(cached CMAKE_CXX_COMPILER)" 2>/dev/null || true)"
  [ "$want" != "$have" ]
}
configured() {
  [ -f "$dir/build.ninja" ] && [ "$(cached CMAKE_BUILD_TYPE)" = "$type" ] && [ "$(cached TRAPFALL_WERROR)" = ON ]
}
if compiler_changed; then
  rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles"
fi
if ! configured; then
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DTRAPFALL_WERROR=ON "$@" >/dev/null
fi
cmake --build "$dir"
