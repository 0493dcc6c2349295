#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, ASan, UBSan) in build/fuzz and runs each one for
# SECONDS from a scratch copy of its seed corpus in fuzz/corpus/, so the tree stays as it is.
#   scripts/fuzz.sh [SECONDS] [TARGET...]
# A crash, a leak, a time-out or a sanitizer report fails the run; the input that did it is kept in
# build/fuzz/findings/<target>/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
shift || true
build="$root/build/fuzz"
jobs="${TRAPFALL_JOBS:-4}"

if [ ! -f "$build/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTRAPFALL_FUZZ=ON -DTRAPFALL_WERROR=OFF -DTRAPFALL_JOBS="$jobs" >/dev/null
fi
cmake --build "$build"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for dir in "$root"/fuzz/corpus/*/; do targets+=("$(basename "$dir")"); done
fi

# The preferences target writes a small store per input: a memory-backed folder keeps it quick.
scratch_root="${TMPDIR:-/tmp}"
if [ -d /dev/shm ] && [ -w /dev/shm ]; then scratch_root=/dev/shm; fi
work="$(mktemp -d "$scratch_root/trapfall-fuzz-XXXXXX")"
trap 'rm -rf "$work"' EXIT

failed=()
for target in "${targets[@]}"; do
  binary="$build/fuzz/fuzz_$target"
  if [ ! -x "$binary" ]; then
    echo "fuzz: no target named $target" >&2
    failed+=("$target")
    continue
  fi
  corpus="$work/$target"
  findings="$build/findings/$target"
  mkdir -p "$corpus" "$findings"
  cp -r "$root/fuzz/corpus/$target/." "$corpus/"
  echo "fuzz: $target for $seconds s"
  if (cd "$work" && TMPDIR="$work" "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" >"$work/$target.log" 2>&1); then
    grep -E '^stat::number_of_executed_units|^Done ' "$work/$target.log" | tr '\n' ' '
    echo
  else
    echo "fuzz: $target found a fault; the input is in $findings/" >&2
    tail -n 40 "$work/$target.log" >&2
    failed+=("$target")
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: findings in ${failed[*]}" >&2
  exit 1
fi
echo "fuzz: no findings in ${targets[*]}"
