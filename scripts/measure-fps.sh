#!/usr/bin/env bash
# Frame time of the heaviest level in a window on software rendering, the way a player sees it:
# level 10 with a full trap field on the phone profile, the built-in player playing, under Xvfb.
#
#   scripts/measure-fps.sh [options]
#     --build DIR      build to run (default build/release)
#     --runs K         measured runs (default 3); each starts from the same prepared data
#     --frames N       frames per run (default 900); the first two seconds are not counted
#     --device D       device profile (default phone)
#     --shot DIR       instead of measuring: one run on the manual clock, PNG of frame 600 in DIR
#                      (the same picture from the same build, to compare the look of two builds)
#
# Each run prints the machine's load, the rasteriser's thread count, the median and 95th
# percentile of the time between frames and of the game's work on a frame (from the trace's
# frame_time_summary), and the CPU time of the whole process (every rasteriser thread included)
# per frame, which load on a shared machine disturbs far less than the frame rate.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/release"
runs=3
frames=900
device=phone
shot=""
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build="$(cd "$2" && pwd)"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --frames) frames="$2"; shift 2 ;;
    --device) device="$2"; shift 2 ;;
    --shot) shot="$2"; shift 2 ;;
    *) echo "usage: $0 [--build DIR] [--runs K] [--frames N] [--device D] [--shot DIR]" >&2; exit 2 ;;
  esac
done
game="$build/app/trapfall"
[ -x "$game" ] || { echo "no game at $game; build it first (scripts/build.sh build/release)" >&2; exit 2; }
for tool in Xvfb python3; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/install-deps.sh installs it)" >&2; exit 2; }
done

work="$(mktemp -d "${TMPDIR:-/tmp}/trapfall-fps.XXXXXX")"
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Level 10 with a full field: the built-in player wins levels 1 to 10 headless (about a minute);
# the game keeps level 10 and its saved layout, so every run replays it with the field it built.
prepared="$build/fps-level10"
if [ ! -f "$prepared/GameData.json" ] || [ "$game" -nt "$prepared/GameData.json" ]; then
  echo "preparing level 10 with a full field in $prepared ..."
  rm -rf "$prepared" && mkdir -p "$prepared"
  "$game" --headless --bot --levels 10 --seed 3 --data-dir "$prepared" >"$work/prepare.log" 2>&1 ||
    { cat "$work/prepare.log" >&2; exit 1; }
fi

# A display of our own: Xvfb picks a free number and tells it.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1200x2000x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"

# llvmpipe draws with one thread per core unless LP_NUM_THREADS says otherwise.
threads="${LP_NUM_THREADS:-$(nproc) (default: one per core)}"

run() {  # run NAME [extra options...]
  local name="$1"; shift
  rm -rf "$work/$name" && cp -r "$prepared" "$work/$name"
  local TIMEFORMAT="%U %S"
  { time "$game" --bot --scene Main --device "$device" --data-dir "$work/$name" \
      --trace "$work/$name.jsonl" "$@" >"$work/$name.log" 2>&1; } 2>"$work/$name.cpu"
}

if [ -n "$shot" ]; then
  mkdir -p "$shot"
  run shot --manual-clock --frames 601 --screenshot "$work/shots" --screenshot-every 600
  cp "$work/shots/frame_000600.png" "$shot/level10-frame600.png"
  echo "wrote $shot/level10-frame600.png"
  exit 0
fi

echo "level 10, full field, $device profile, $frames frames a run, rasteriser threads: $threads"
for i in $(seq "$runs"); do
  load="$(cut -d' ' -f1-3 /proc/loadavg)"
  run "run$i" --fps --frames "$frames"
  python3 - "$work/run$i.jsonl" "$work/run$i.cpu" "$frames" "$load" <<'EOF'
import json, sys
trace, cpu, frames, load = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
summary = None
for line in open(trace):
    event = json.loads(line)
    if event.get("event") == "frame_time_summary":
        summary = event
if summary is None:
    sys.exit("no frame_time_summary in the trace (did the window open?)")
user, system = (float(v) for v in open(cpu).read().split()[-2:])
print(f"load {load} | {summary['fps']:.1f} fps | frame median {summary['frame_ms_median']:.1f} ms"
      f" p95 {summary['frame_ms_p95']:.1f} ms | work median {summary['work_ms_median']:.1f} ms"
      f" p95 {summary['work_ms_p95']:.1f} ms | CPU {(user + system) * 1000 / frames:.1f} ms a frame")
EOF
done
