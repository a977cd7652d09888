#!/usr/bin/env python3
"""Prints the medians of a Google Benchmark JSON file, with the range of the repetitions, and
the ratios the goals are set on: the ratio of the medians, and the range of the ratios of the
repetitions taken in the same place of the run's random interleaving."""
import json
import statistics
import sys

UNIT = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}

# (what, numerator, denominator(s) summed, goal: ("<=" or ">=", value) or None)
RATIOS = [
    ("SDL blit / ours, dialog frame", ["convert/sdl_blit/dialog"], ["convert/ours/dialog"], (">=", 2.0)),
    ("SDL blit / ours, random frame", ["convert/sdl_blit/random"], ["convert/ours/random"], (">=", 1.3)),
    ("SDL blit / ours, dialog with BMP", ["convert/sdl_blit/dialog_bmp"], ["convert/ours/dialog_bmp"], None),
    ("ours / memcpy floor, dialog frame", ["convert/ours/dialog"], ["convert/memcpy_output"], ("<=", 1.5)),
    ("ours / memcpy floor, random frame", ["convert/ours/random"], ["convert/memcpy_output"], None),
    ("plain loop / ours, dialog frame", ["convert/plain_loop/dialog"], ["convert/ours/dialog"], None),
    ("unchanged step / memcmp, no window", ["present/null_target/unchanged"], ["present/memcmp_frame"], ("<=", 2.0)),
    ("unchanged step / memcmp, SDL window", ["present/sdl_window/unchanged"], ["present/memcmp_frame"], ("<=", 2.0)),
    ("full step / (convert + driver update)", ["present/sdl_window/full"],
     ["convert/ours/dialog", "present/driver_update_full"], ("<=", 1.5)),
    ("full step / (convert + write + update)", ["present/sdl_window/full"],
     ["convert/ours/dialog", "present/driver_write_and_update_full"], None),
    ("palette step / (convert + driver update)", ["present/sdl_window/palette"],
     ["convert/ours/dialog", "present/driver_update_full"], None),
    ("band step / (memcmp + driver band)", ["present/sdl_window/band16"],
     ["present/memcmp_frame", "present/driver_update_band16"], None),
    ("full step at 1x / memcpy of its output", ["scale/full_step/1"], ["scale/memcpy_output/1"], None),
    ("full step at 2x / memcpy of its output", ["scale/full_step/2"], ["scale/memcpy_output/2"], None),
    ("full step at 3x / memcpy of its output", ["scale/full_step/3"], ["scale/memcpy_output/3"], None),
    ("main-loop frame / floor", ["frame/main_loop"], ["floor/main_loop"], None),
    ("idle period (10 frames + step) / 10 frames", ["present/null_target/idle_period"],
     ["frame/main_loop"] * 10, None),
    ("dialog frame, block file / floor", ["frame/dialog_block"], ["floor/dialog_block"], ("<=", 2.0)),
    ("dialog frame, 8-bit BMP / floor", ["frame/dialog_bmp"], ["floor/dialog_bmp"], ("<=", 2.0)),
    ("dialog frame, 64 MiB BMP / 8-bit BMP floor", ["frame/dialog_bmp_64mib"], ["floor/dialog_bmp"], None),
    ("dialog frame, 1 GiB BMP / 8-bit BMP floor", ["frame/dialog_bmp_1gib"], ["floor/dialog_bmp"], None),
    ("filled box 380x300 / memset", ["draw/filled_box_380x300"], ["floor/memset_380x300"], None),
    ("text, 50 cells / memset 400x16", ["draw/text_50_cells"], ["floor/memset_400x16"], None),
    ("put_image 128x8 / memcpy", ["draw/put_image_128x8"], ["floor/memcpy_128x8"], None),
    ("put_image 400x300 / memcpy", ["draw/put_image_400x300"], ["floor/memcpy_400x300"], None),
    # The ImGui peer's frames (bench/imgui_bench.cpp): its pixels drawn by SDL's software
    # renderer, and its draw lists alone (the CPU's part beside a GPU renderer).
    ("main-loop frame / ImGui peer's frame", ["frame/main_loop"], ["peer/main"], None),
    ("main-loop frame / ImGui peer's draw lists", ["frame/main_loop"], ["peer/main_lists"], None),
    ("dialog frame, block file / ImGui peer's", ["frame/dialog_block"], ["peer/dialog"], None),
    ("dialog frame, block file / peer's lists", ["frame/dialog_block"], ["peer/dialog_lists"], None),
    ("dialog frame, nothing typed / peer's", ["frame/dialog_no_file"], ["peer/dialog"], None),
    ("dialog frame, nothing typed / peer's lists", ["frame/dialog_no_file"], ["peer/dialog_lists"],
     None),
]


def number(value):
    """Two decimals, or two significant digits for a ratio below 0.1."""
    return f"{value:.2f}" if abs(value) >= 0.1 else f"{value:.2g}"


def main(path, only):
    with open(path) as f:
        data = json.load(f)
    times = {}  # each benchmark's repetitions in the order they ran, µs
    for b in data["benchmarks"]:
        if b.get("run_type") == "iteration" and not b.get("error_occurred"):
            name = b["run_name"].replace("/real_time", "")
            times.setdefault(name, []).append(b["real_time"] * UNIT[b.get("time_unit", "ns")])
    medians = {name: statistics.median(values) for name, values in times.items()}
    print(f"{'benchmark':<40} {'median µs':>10}  range")
    for name in sorted(medians):
        if only and not name.startswith(only):
            continue
        values = times[name]
        print(f"{name:<40} {medians[name]:>10.2f}  {min(values):.2f}-{max(values):.2f}")
    print()
    print(f"{'ratio':<44} {'value':>7}  {'range':<13}  goal")
    for what, num, den, goal in RATIOS:
        if not all(n in medians for n in num + den):
            continue
        if only and not num[0].startswith(only):
            continue
        value = sum(medians[n] for n in num) / sum(medians[n] for n in den)
        count = min(len(times[n]) for n in num + den)
        pairs = [sum(times[n][i] for n in num) / sum(times[n][i] for n in den)
                 for i in range(count)]
        span = f"{number(min(pairs))}-{number(max(pairs))}"
        verdict = ""
        if goal:
            op, limit = goal
            ok = value >= limit if op == ">=" else value <= limit
            verdict = f"{op} {limit}: {'met' if ok else 'MISSED'}"
        print(f"{what:<44} {number(value):>7}  {span:<13}  {verdict}")


if __name__ == "__main__":
    args = sys.argv[1:]
    prefix = ""
    if len(args) == 3 and args[0] == "--only":
        prefix = args[1]
        args = args[2:]
    main(args[0], prefix)
