#!/usr/bin/python3
"""What the game sounds like, in figures: plays it with SDL's disk audio driver and reads the file.

    scripts/audio-check.py [--build DIR] [--seconds S] [--device D] [--keep FILE]

The built-in player plays a fresh install in a window under Xvfb (real time, so the sound device
runs as a player hears it) while SDL writes every sample it is given (32-bit float, stereo, 48 kHz)
to a file. Printed: the peak, the samples at full scale (clipping), the cuts (sound dropping into
silence or starting out of it within one sample, heard as a click, as at an ad's start or end when
the game goes quiet), and the share of the sound above 2 kHz (brightness).
"""
import argparse
import array
import json
import math
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

RATE = 48000
# A cut: the sound drops from audible to silence within one sample, or starts from silence at an
# audible level (the game's own sounds rise over a millisecond or more); heard as a click. Silence is
# what the game plays while an ad holds it.
AUDIBLE = 0.05
SILENT = 1e-3
QUIET_RUN = 1000  # samples, about 20 ms


def analyse(samples):
    n = len(samples) // 2
    mono = [(samples[2 * i] + samples[2 * i + 1]) / 2 for i in range(n)]
    peak = max((abs(v) for v in samples), default=0.0)
    full = sum(1 for v in samples if abs(v) >= 0.999)
    # quiet[i]: samples from i on that stay silent (capped), and before i
    after = [0] * (n + 1)
    for i in range(n - 1, -1, -1):
        after[i] = min(QUIET_RUN, after[i + 1] + 1) if abs(mono[i]) < SILENT else 0
    cuts = 0
    before = 0
    for i in range(1, n):
        before = min(QUIET_RUN, before + 1) if abs(mono[i - 1]) < SILENT else 0
        if abs(mono[i - 1]) > AUDIBLE and after[i] >= QUIET_RUN:
            cuts += 1  # into silence at once
        if before >= QUIET_RUN and abs(mono[i]) > AUDIBLE:
            cuts += 1  # out of silence at once
    energy = high = lp = 0.0
    a = math.exp(-2 * math.pi * 2000 / RATE)  # one-pole low-pass at 2 kHz: the rest is above it
    for v in mono:
        lp = (1 - a) * v + a * lp
        energy += v * v
        high += (v - lp) ** 2
    return {"seconds": round(n / RATE, 1), "peak": round(peak, 3), "full_scale_samples": full, "cuts": cuts,
            "above_2k_share": round(high / energy, 3) if energy else 0}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default="build/release")
    ap.add_argument("--seconds", type=float, default=90)
    ap.add_argument("--device", default="phone")
    ap.add_argument("--keep")
    a = ap.parse_args()
    game = str(pathlib.Path(a.build, "app", "trapfall").resolve())
    work = pathlib.Path(tempfile.mkdtemp(prefix="trapfall-audio."))
    try:
        raw = work / "audio.raw"
        env = dict(os.environ, SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=str(raw))
        subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 1600x2400x24", game, "--bot", "--device", a.device,
                        "--seconds", str(a.seconds), "--data-dir", str(work / "data"),
                        "--trace", str(work / "trace.jsonl")],
                       env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
        if not raw.exists():
            sys.exit("no sound was written (no window, or no audio device could be opened)")
        samples = array.array("f")
        samples.frombytes(raw.read_bytes()[: raw.stat().st_size // 8 * 8])
        whole = analyse(samples)
        print("whole run:", json.dumps(whole))
        shown = sum(1 for line in open(work / "trace.jsonl") if '"phase":"shown"' in line and '"ad"' in line)
        print(f"full-screen ads shown in the run: {shown} (each starts and ends a pause of the game's sounds)")
        if a.keep:
            shutil.copy(raw, a.keep)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
