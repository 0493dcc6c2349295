#!/usr/bin/env python3
"""Draws the short looping clips of the cross-promotion document (resources/backend/CrossPromo/videos).

A clip is JSON: {"format": "trapfall-video", "version": 1, "width", "height", "fps",
"palette": ["#RRGGBB", ...] (at most 16), "frames": ["<one hex digit per pixel, rows from the top>", ...]}.
"""
import json
import math
import os
import sys

W, H, FPS, FRAMES = 24, 14, 10, 30


def clip(palette, draw):
    frames = []
    for f in range(FRAMES):
        px = [[0] * W for _ in range(H)]
        draw(f, px)
        frames.append("".join("%x" % px[y][x] for y in range(H) for x in range(W)))
    return {"format": "trapfall-video", "version": 1, "width": W, "height": H, "fps": FPS,
            "palette": palette, "frames": frames}


def disc(px, cx, cy, r, c):
    for y in range(H):
        for x in range(W):
            if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                px[y][x] = c


def bubbles(f, px):
    # sky gradient, a barn, bubbles rising
    for y in range(H):
        for x in range(W):
            px[y][x] = 1 if y < H // 2 else 2
    for y in range(9, H):
        for x in range(3, 9):
            px[y][x] = 3
    for x in range(2, 10):
        px[8][x] = 4
    for i, (x0, speed, r) in enumerate([(13, 1, 1.6), (18, 2, 1.2), (21, 1, 2.0), (15, 2, 1.0)]):
        cy = H - 1 - ((f * speed + i * 7) % (H + 4)) + 2
        cx = x0 + math.sin((f + i * 5) / 3) * 1.5
        disc(px, cx, cy, r, 5 + i % 2)


def rocket(f, px):
    # stars drifting left, a rocket crossing with a flame
    for y in range(H):
        for x in range(W):
            px[y][x] = 0
    for i in range(14):
        sx = (i * 7 - f * (1 + i % 2)) % W
        sy = (i * 5) % H
        px[sy][sx] = 1
    rx = (f * 24 // FRAMES) % W
    ry = 6 + int(round(math.sin(f / 4) * 2))
    for dx in range(-2, 3):
        for dy in range(-1, 2):
            x, y = rx + dx, ry + dy
            if 0 <= x < W and 0 <= y < H:
                px[y][x] = 2
    if 0 <= rx + 3 < W:
        px[ry][rx + 3] = 3
    for dx in (-3, -4):
        x = rx + dx
        if 0 <= x < W:
            px[ry][x] = 4 if f % 2 else 5


def melons(f, px):
    # a tower of blocks dropping one by one, then starting over
    for y in range(H):
        for x in range(W):
            px[y][x] = 1
    for x in range(W):
        px[H - 1][x] = 2
    placed = (f // 5) % 5
    for i in range(placed):
        y = H - 2 - i * 2
        for x in range(8 + i % 2, 16 - i % 2):
            px[y][x] = 3 + i % 3
            px[y - 1][x] = 3 + i % 3
    falling = f % 5
    top = H - 2 - placed * 2
    y = int(falling * (top / 5.0))
    for x in range(8, 16):
        if 0 <= y < H:
            px[y][x] = 3 + placed % 3
        if 0 <= y - 1 < H:
            px[y - 1][x] = 3 + placed % 3


def coil(f, px):
    # a rainbow snake winding around
    for y in range(H):
        for x in range(W):
            px[y][x] = 0
    for k in range(10):
        t = (f - k) / 3.0
        x = int(round(W / 2 + math.cos(t) * 8))
        y = int(round(H / 2 + math.sin(t * 1.5) * 4))
        if 0 <= x < W and 0 <= y < H:
            px[y][x] = 1 + k % 6
            if x + 1 < W:
                px[y][x + 1] = 1 + k % 6


CLIPS = {
    "bubble_barn": (["#0B1B3A", "#8FD3FF", "#7ED957", "#C0392B", "#FFFFFF", "#E0F7FF", "#FF9FE5"], bubbles),
    "rocket_rally": (["#0A0E2A", "#FFFFFF", "#E8E8F0", "#FF5A5F", "#FFC83D", "#FF8A3D"], rocket),
    "melon_stack": (["#000000", "#FFE9B0", "#6B4F2A", "#3CCB5A", "#FF5A5F", "#FFC83D"], melons),
    "color_coil": (["#1E2A4A", "#FF5A5F", "#FF8A3D", "#FFC83D", "#3CCB5A", "#3DA5FF", "#9B5DE5"], coil),
}


def main(out_dir):
    os.makedirs(out_dir, exist_ok=True)
    for name, (palette, draw) in CLIPS.items():
        with open(os.path.join(out_dir, name + ".json"), "w") as f:
            json.dump(clip(palette, draw), f, separators=(",", ":"))
            f.write("\n")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "resources/backend/CrossPromo/videos")
