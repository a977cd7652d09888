#!/usr/bin/python3
"""The Windows build's costs under Wine, in a private Xvfb (run by scripts/bench-windows).

Usage: wine_bench.py BUILD_WIN DEMO_DIR

1. present_bench_win32.exe: the presentation step's parts in a real window against a memcpy.
2. Idle CPU: fontpick.exe on its main screen beside sleep_floor_win32.exe, both running over
   the same CPU_SECONDS intervals (default 5), CPU_ROUNDS rounds (default 6), each pinned to a
   CPU of its own (BENCH_CPUS, default the two least busy over a second; the same CPU would let
   each one's yield in Sleep run the other), which CPU and which starts first alternating from
   round to round; CPU time from /proc/PID/task/*/schedstat, and the prefix's wineserver,
   which both talk to, shown apart.

The floor: a program that sleeps 1 ms per frame wakes a thousand times a second, which costs
what sleep_floor_win32.exe costs (Sleep(1) with the 1 ms timer period, nothing else, built
the same way). Presenting every 10 ms costs nothing more where nothing changes: the window's
thread then rests (platform/present/rest_watch.h), so fontpick idle can come to that floor.
"""

import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "tests", "win32"))
import wine_test  # noqa: E402  (the test's private Xvfb and Wine prefix)


def cpu_ns(pid):
    total = 0
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/schedstat" % (pid, task)) as f:
                total += int(f.read().split()[0])
        except OSError:
            pass
    return total


def wineserver_pid(prefix):
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/comm" % entry) as f:
                if not f.read().startswith("wineserver"):
                    continue
            with open("/proc/%s/environ" % entry, "rb") as f:
                if ("WINEPREFIX=" + prefix).encode() in f.read().split(b"\0"):
                    return int(entry)
        except OSError:
            pass
    return None


def least_busy_cpus():
    """The two CPUs that were idle the most over the next second, from /proc/stat."""
    def idle_times():
        times = {}
        with open("/proc/stat") as f:
            for line in f:
                parts = line.split()
                if re.fullmatch(r"cpu\d+", parts[0]):
                    times[int(parts[0][3:])] = int(parts[4]) + int(parts[5])
        return times
    before = idle_times()
    time.sleep(1)
    after = idle_times()
    return sorted(after, key=lambda cpu: before.get(cpu, 0) - after[cpu])[:2]


def main():
    build, demo = (os.path.abspath(a) for a in sys.argv[1:3])
    seconds = float(os.environ.get("CPU_SECONDS", "5"))
    rounds = int(os.environ.get("CPU_ROUNDS", "6"))
    cpus = [int(c) for c in os.environ["BENCH_CPUS"].split(",")] if "BENCH_CPUS" in os.environ \
        else least_busy_cpus()
    with open("/proc/cpuinfo") as f:
        model = next((l.split(":", 1)[1].strip() for l in f if l.startswith("model name")), "?")
    print("CPU: %s, %d CPUs, load average %s" % (model, os.cpu_count(),
                                                 " ".join(open("/proc/loadavg").read().split()[:3])))
    print(subprocess.run(["/usr/lib/wine/wine64", "--version"], stdout=subprocess.PIPE,
                         text=True).stdout.strip())
    server = wine_test.Server()
    wine = wine_test.Wine(server.display)
    work = tempfile.mkdtemp(prefix="fontpick-wine-bench-")
    try:
        out = wine.run([os.path.join(build, "bench", "present_bench_win32.exe"), "15"], cwd=work)
        print(out.stdout.decode(errors="replace"))
        wine_test.make_dir(os.path.join(work, "demo"), demo, {"glyphs-fe.fnt": "glyphs-fe.fnt"},
                           {}, windows=True)
        subprocess.run(["xdotool", "mousemove", "1023", "767"], env=wine.env)
        ratios, programs, floors, servers = [], [], [], []
        def start_app(cpu):
            return subprocess.Popen([wine.wine, os.path.join(build, "fontpick.exe")],
                                    cwd=os.path.join(work, "demo"), env=wine.env,
                                    preexec_fn=lambda: os.sched_setaffinity(0, {cpu}))

        def start_floor(cpu):
            return subprocess.Popen(
                [wine.wine, os.path.join(build, "bench", "sleep_floor_win32.exe")], cwd=work,
                env=wine.env, preexec_fn=lambda: os.sched_setaffinity(0, {cpu}))

        for r in range(rounds):
            first, second = cpus if r % 2 == 0 else cpus[::-1]
            if r % 2 == 0:
                app = start_app(first)
                floor = start_floor(second)
            else:
                floor = start_floor(second)
                app = start_app(first)
            time.sleep(3)  # start-up done, the window shown
            server_pid = wineserver_pid(wine.prefix)
            a0, f0 = cpu_ns(app.pid), cpu_ns(floor.pid)
            s0 = cpu_ns(server_pid) if server_pid else 0
            t0 = time.monotonic()
            time.sleep(seconds)
            a1, f1 = cpu_ns(app.pid), cpu_ns(floor.pid)
            s1 = cpu_ns(server_pid) if server_pid else 0
            wall = (time.monotonic() - t0) * 1e9
            wine_test.end_process(app)
            wine_test.end_process(floor)
            programs.append(100 * (a1 - a0) / wall)
            floors.append(100 * (f1 - f0) / wall)
            servers.append(100 * (s1 - s0) / wall)
            ratios.append(programs[-1] / floors[-1])
        print("idle CPU, %% of one core over %g s, %d rounds on CPUs %d and %d in turn "
              "(median, range):" % (seconds, rounds, cpus[0], cpus[-1]))
        for name, values in (("fontpick.exe, main screen", programs),
                             ("the floor: Sleep(1) loop", floors),
                             ("wineserver (both)", servers), ("ratio", ratios)):
            print("  %-28s %6.2f  (%.2f-%.2f)" % (name, statistics.median(values), min(values),
                                                   max(values)))
    finally:
        wine.close()
        server.close()
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
