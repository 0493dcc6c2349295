#!/usr/bin/python3
"""The look of the game at a glance: one set of pictures per device and language.

    scripts/screenshot-set.py OUT_DIR [--build DIR] [--devices phone,tall,tablet] [--langs English,French]

For each device and language the built-in player plays level 1 (and on) of a fresh install on the
manual clock: once headless, whose trace tells when each moment comes, then for each moment again,
headless up to just before it and in a window under Xvfb from there; the picture of the moment is
kept, a third of its size, as OUT_DIR/DEVICE-LANG-MOMENT.png:

    start     the level before PLAY        play      late in the level, the field full of traps
    hit       a damage number over a chibi  end       the level-complete panel
    shop      the shop open                 settings  the settings panel open
    coffee    the coffee-break panel filling

Needs xvfb-run and Pillow (python3-pil). Runs the devices in parallel; a few minutes in all.
"""
import argparse
import json
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

from PIL import Image



def moments(trace):
    """Frame of each moment, from the trace of the run."""
    events = [json.loads(line) for line in open(trace) if line.strip()]
    def first(event, pred=lambda e: True, after=0):
        for e in events:
            if e.get("event") == event and e.get("frame", 0) >= after and pred(e):
                return e["frame"]
        return None
    start = first("game_start")
    win = first("game_win")
    found = {}
    if start: found["start"] = start - 20
    if win:
        # the built-in player presses NEXT a few frames after the panel comes up
        found["end"] = win + 2
        # the last hit well before the end, with the field as full as it gets
        hits = [e["frame"] for e in events if e.get("event") == "chibi_damaged" and e["frame"] < win - 60]
        if hits: found["hit"] = hits[-1] + 8
        found["play"] = win - 240
    s = first("settings", lambda e: e.get("state") == "open")
    if s: found["settings"] = s + 30
    s = first("shop", lambda e: e.get("phase") == "opened")
    if s: found["shop"] = s + 30
    s = first("coffee_break", lambda e: e.get("phase") == "started")
    if s: found["coffee"] = s + 90
    return found


def shoot(game, device, lang, out, work):
    run = work / f"{device}-{lang}"
    shutil.rmtree(run, ignore_errors=True)
    run.mkdir(parents=True)
    common = ["--bot", "--seed", "1", "--device", device, "--lang", lang]
    # Played once headless to learn when each moment comes; then, for each moment, played again
    # headless up to a few frames before it (the same frames: the manual clock and the seed) and in
    # a window from there, so only the frames around the moment are drawn.
    trace = run / "trace.jsonl"
    subprocess.run([game, "--headless", "--frames", "12000", "--data-dir", str(run / "data"), "--trace", str(trace)]
                   + common, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    kept = []
    for name, frame in moments(trace).items():
        shots = run / f"shots-{name}"
        data = run / f"data-{name}"
        subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 1600x2400x24", game, "--manual-clock",
                        "--draw-from", str(max(0, frame - 2)), "--frames", str(frame),
                        "--data-dir", str(data), "--screenshot", str(shots), "--screenshot-every", "1"]
                       + common, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
        src = shots / f"frame_{frame:06d}.png"
        if not src.exists():
            print(f"{device} {lang}: no picture for {name} (frame {frame})", file=sys.stderr, flush=True)
            continue
        img = Image.open(src).convert("RGB")
        img = img.resize((img.width // 3, img.height // 3), Image.LANCZOS)
        img = img.quantize(colors=192, method=Image.Quantize.MEDIANCUT)
        img.save(out / f"{device}-{lang.lower()}-{name}.png", optimize=True)
        kept.append(name)
    shutil.rmtree(run, ignore_errors=True)
    return f"{device} {lang}: {', '.join(sorted(kept))}"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("out")
    ap.add_argument("--build", default="build/release")
    ap.add_argument("--devices", default="phone,tall,tablet")
    ap.add_argument("--langs", default="English,French")
    a = ap.parse_args()
    game = str(pathlib.Path(a.build, "app", "trapfall").resolve())
    out = pathlib.Path(a.out)
    out.mkdir(parents=True, exist_ok=True)
    work = pathlib.Path(tempfile.mkdtemp(prefix="trapfall-shots."))
    try:
        jobs = [(d, l) for d in a.devices.split(",") for l in a.langs.split(",")]
        with ThreadPoolExecutor(max_workers=len(jobs)) as pool:
            for line in pool.map(lambda j: shoot(game, j[0], j[1], out, work), jobs):
                print(line, flush=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
