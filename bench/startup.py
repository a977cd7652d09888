#!/usr/bin/env python3
"""Start-up and peak memory of a headless run against their floors, interleaved rounds.

  startup.py FONTPICK DEMO_DIR SDL_MINIMAL ROUNDS [WINDOW_PEAK_KB [PEER]]
  startup.py --window-peak FONTPICK DEMO_DIR   (prints the peak, in KB, of a window run)

Each round runs, in random order: fontpick headless with a 12-byte script (Esc at 0 ms) in
DEMO_DIR, and the minimal SDL program on the offscreen driver; wall time and peak resident
memory (wait4's ru_maxrss) of each. WINDOW_PEAK_KB, the peak of a window run measured by the
caller, is the floor of the headless peak. PEER, the ImGui peer (bench/imgui_peer.cpp), joins
the rounds: its main screen on the offscreen driver with SDL's software renderer, ended after
its first frame, the peer's start-up and peak beside fontpick's. Prints medians and ranges and
the ratios."""
import os
import random
import statistics
import subprocess
import sys
import tempfile
import time


def run(argv, env, cwd):
    """Wall time in ms of one run, and its peak resident memory in KB from a second run under
    GNU time: a child forked from this process carries Python's own peak (some 14 MB) through
    its exec, which wait4 would report as the program's, a floor above the programs measured."""
    start = time.perf_counter()
    proc = subprocess.Popen(argv, env=env, cwd=cwd, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    _, status, _ = os.wait4(proc.pid, 0)
    elapsed = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{argv[0]} ended with status {os.waitstatus_to_exitcode(status)}")
    return elapsed * 1000, peak_kb(argv, env, cwd)


def peak_kb(argv, env, cwd):
    with tempfile.NamedTemporaryFile("r", suffix=".peak") as out:
        subprocess.run(["/usr/bin/time", "-f", "%M", "-o", out.name] + argv, env=env, cwd=cwd,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        return float(out.read().split()[-1])


def measure_window_peak(fontpick, demo):
    """fontpick in a window on $DISPLAY for a second, then Esc: its peak resident memory (under
    GNU time, as run() measures it)."""
    peak = tempfile.NamedTemporaryFile("r", suffix=".peak")
    proc = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", peak.name,
                             os.path.abspath(fontpick)], cwd=demo)
    found = subprocess.run(["timeout", "10", "xdotool", "search", "--sync", "--name", "^fontpick$"],
                           capture_output=True, text=True).stdout.split()
    time.sleep(1)
    if found:
        # XTEST, as a person would press it: the window has the focus on the bare server.
        subprocess.run(["xdotool", "mousemove", "--window", found[0], "300", "300", "key",
                        "Escape"], check=False)
    else:
        proc.terminate()
    proc.wait()
    print(peak.read().split()[-1])


def main():
    if sys.argv[1] == "--window-peak":
        measure_window_peak(sys.argv[2], sys.argv[3])
        return
    fontpick, minimal = (os.path.abspath(p) for p in (sys.argv[1], sys.argv[3]))
    demo, rounds = sys.argv[2], sys.argv[4]
    window_peak = float(sys.argv[5]) if len(sys.argv) > 5 and sys.argv[5] else None
    peer = os.path.abspath(sys.argv[6]) if len(sys.argv) > 6 and sys.argv[6] else None
    script = tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False)
    script.write("at 0 key 1b\n")  # 12 bytes
    script.close()
    base = {k: v for k, v in os.environ.items() if not k.startswith("FONTPICK_")}
    probes = {
        "fontpick headless, 12-byte script": (
            [fontpick], dict(base, FONTPICK_VIDEO="headless", FONTPICK_SCRIPT=script.name)),
        "minimal SDL program, offscreen driver": (
            [minimal], dict(base, SDL_VIDEODRIVER="offscreen")),
    }
    peer_name = "ImGui peer, first frame, offscreen"
    if peer and os.access(peer, os.X_OK):
        probes[peer_name] = ([peer, "wait", "main", "--first-frame"],
                             dict(base, SDL_VIDEODRIVER="offscreen", SDL_RENDER_DRIVER="software"))
    results = {name: [] for name in probes}
    for _ in range(int(rounds)):
        order = list(probes)
        random.shuffle(order)
        for name in order:
            argv, env = probes[name]
            results[name].append(run(argv, env, demo))
    os.unlink(script.name)

    def spread(values, unit):
        return (f"{statistics.median(values):7.2f} {unit} "
                f"(rounds {min(values):.2f}-{max(values):.2f})")

    for name, values in results.items():
        print(f"{name:<40} {spread([v[0] for v in values], 'ms')}, "
              f"peak {spread([v[1] / 1024 for v in values], 'MB')}")
    ours = [v[0] for v in results["fontpick headless, 12-byte script"]]
    floor = [v[0] for v in results["minimal SDL program, offscreen driver"]]
    ratios = [a / b for a, b in zip(ours, floor)]
    ratio = statistics.median(ratios)
    print(f"{'start-up / minimal SDL program':<40} {ratio:5.2f} x (rounds {min(ratios):.2f}-"
          f"{max(ratios):.2f})  goal <= 1.3: {'met' if ratio <= 1.3 else 'MISSED'}")
    if peer_name in results:
        theirs = [v[0] for v in results[peer_name]]
        ratios = [a / b for a, b in zip(ours, theirs)]
        print(f"{'start-up / ImGui peer':<40} {statistics.median(ratios):5.2f} x "
              f"(rounds {min(ratios):.2f}-{max(ratios):.2f})")
        ours_peak = [v[1] for v in results["fontpick headless, 12-byte script"]]
        peaks = [a / b[1] for a, b in zip(ours_peak, results[peer_name])]
        print(f"{'headless peak / ImGui peer peak':<40} {statistics.median(peaks):5.2f} x "
              f"(rounds {min(peaks):.2f}-{max(peaks):.2f})")
    if window_peak:
        peak = statistics.median(v[1] for v in results["fontpick headless, 12-byte script"])
        ratio = peak / window_peak
        print(f"{'headless peak / window peak':<40} {ratio:5.2f} x ({peak / 1024:.1f} MB / "
              f"{window_peak / 1024:.1f} MB)  goal <= 1.2: {'met' if ratio <= 1.2 else 'MISSED'}")


if __name__ == "__main__":
    main()
