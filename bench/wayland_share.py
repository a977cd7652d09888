#!/usr/bin/python3
"""The CPU share of the program with its dialog open (the text cursor blinking every 0.2 s) at
--scale 2, on X11 and on Wayland at output scale 2, with the display server's share beside it.

Usage: wayland_share.py DEMO_DIR PROGRAM [OTHER_PROGRAM...]

PROGRAM runs on a private Xvfb (the X11 path: its share and the X server's) and on weston's x11
back-end at --scale=2 in another private Xvfb (the Wayland path: its share, weston's and that
Xvfb's, which only shows weston's output); each OTHER_PROGRAM (an older build, say) on a weston
of its own as well. Every setup runs throughout; they take the measured CPU in turn, all
processes of one setup together, one slice each, the order reversed from slice to slice, the
others waiting on another CPU. Per round the ratios of each Wayland setup to the X11 one; the
medians and ranges over the rounds are printed, with the load average.

Environment: BENCH_CPU (the measured CPU, default the least busy one), CPU_SLICES (default 5),
CPU_SLICE (seconds, default 1), CPU_ROUNDS (default 3), WESTON_ARGS (more of weston's options,
say --use-pixman for its software renderer instead of OpenGL).
"""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from Xlib import X, display

# The window tests' helper for finding weston's output window.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "window"))
from xvfb_test import weston_window  # noqa: E402

GREY = (170, 170, 170)  # the dialog's frame


def load():
    return open("/proc/loadavg").read().split()[0]


def idlest_cpu():
    def idle():
        out = {}
        for line in open("/proc/stat"):
            parts = line.split()
            if parts[0].startswith("cpu") and parts[0] != "cpu":
                out[parts[0]] = int(parts[4]) + int(parts[5])
        return out
    before = idle()
    time.sleep(0.5)
    after = idle()
    return int(max(after, key=lambda c: after[c] - before[c])[3:])


def cpu_ns(pid):
    total = 0
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            total += int(open("/proc/%d/task/%s/schedstat" % (pid, task)).read().split()[0])
        except (OSError, ValueError, IndexError):
            pass  # a thread that ended meanwhile
    return total


def place(pid, cpu):
    subprocess.run(["taskset", "-a", "-p", "-c", str(cpu), str(pid)], check=True,
                   stdout=subprocess.DEVNULL)


def wait_for(what, predicate, timeout=10.0, interval=0.05):
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            sys.exit("bench: timed out waiting for " + what)
        time.sleep(interval)


class Setup:
    def __init__(self, name):
        self.name = name
        self.procs = {}  # role -> Popen
        self.dpy = None

    def start_xvfb(self, width, height):
        read_end, write_end = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                                 "%dx%dx24" % (width, height), "-nolisten", "tcp", "-noreset",
                                 "-r"], pass_fds=(write_end,), stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read_end, 16)
            if not chunk:
                sys.exit("bench: Xvfb did not report a display")
            number += chunk
        os.close(read_end)
        self.procs["Xvfb"] = xvfb
        self.display = ":" + number.decode().strip()
        self.dpy = display.Display(self.display)
        return self.display

    def xdotool(self, *args):
        subprocess.run(["xdotool"] + [str(a) for a in args], check=True,
                       env=dict(os.environ, DISPLAY=self.display), stdout=subprocess.PIPE)

    def pixel(self, window, x, y):
        data = window.get_image(x, y, 1, 1, X.ZPixmap, 0xFFFFFFFF).data
        return (data[2], data[1], data[0])

    def end(self):
        for proc in reversed(list(self.procs.values())):
            if proc.poll() is None:
                proc.terminate()
                try:
                    proc.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait()


def x11_setup(setups, program, workdir, aside):
    s = Setup("X11 (%s)" % program)
    setups.append(s)
    env = {k: v for k, v in os.environ.items() if k not in ("WAYLAND_DISPLAY",)}
    env.update(DISPLAY=s.start_xvfb(1600, 1200), SDL_VIDEODRIVER="x11")
    s.xdotool("mousemove", 1599, 1199)
    s.procs["fontpick"] = subprocess.Popen(["taskset", "-c", str(aside), program, "--scale", "2"],
                                           cwd=workdir, env=env, stdin=subprocess.DEVNULL)
    found = subprocess.run(["timeout", "10", "xdotool", "search", "--sync", "--name", "^fontpick$"],
                           env=env, capture_output=True, text=True).stdout.split()
    if not found:
        sys.exit("bench: no X11 window")
    window = s.dpy.create_resource_object("window", int(found[0]))
    time.sleep(0.5)

    def dialog_open():
        s.xdotool("windowfocus", "--sync", found[0])
        s.xdotool("mousemove", "--window", found[0], 20, 20, "click", 1)
        time.sleep(0.3)
        return s.pixel(window, 38, 118) == GREY
    wait_for("the X11 dialog", dialog_open)
    s.xdotool("mousemove", "--window", found[0], 600, 880)  # off every widget
    return s


def wayland_setup(setups, program, workdir, aside, unlit_row):
    s = Setup("Wayland (%s)" % program)
    setups.append(s)
    runtime = tempfile.mkdtemp(prefix="fontpick-bench-xdg-")
    s.runtime = runtime
    xdisplay = s.start_xvfb(2600, 2100)
    config = os.path.join(runtime, "weston.ini")
    with open(config, "w") as f:
        f.write("[core]\nidle-time=0\n[shell]\npanel-position=none\n")
    s.procs["weston"] = subprocess.Popen(
        ["taskset", "-c", str(aside), "weston", "--backend=x11-backend.so", "--scale=2",
         "--width=1280", "--height=1040", "--socket=fontpick-bench", "--idle-time=0",
         "--config=" + config] + os.environ.get("WESTON_ARGS", "").split(),
        env=dict(os.environ, DISPLAY=xdisplay, XDG_RUNTIME_DIR=runtime),
        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wait_for("weston's socket", lambda: os.path.exists(os.path.join(runtime, "fontpick-bench")))

    window = wait_for("weston's window", lambda: weston_window(s.dpy))
    s.xdotool("mousemove", 2599, 2099)
    env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
    env.update(SDL_VIDEODRIVER="wayland", WAYLAND_DISPLAY="fontpick-bench",
               XDG_RUNTIME_DIR=runtime)
    s.procs["fontpick"] = subprocess.Popen(["taskset", "-c", str(aside), program, "--scale", "2"],
                                           cwd=workdir, env=env, stdin=subprocess.DEVNULL,
                                           stderr=subprocess.DEVNULL)

    def placed():
        geometry = window.get_geometry()
        data = window.get_image(0, 0, geometry.width, geometry.height, X.ZPixmap,
                                0xFFFFFFFF).data
        stride = len(data) // geometry.height
        for y in range(geometry.height):
            line = data[y * stride:y * stride + 4 * geometry.width]
            rgb = bytearray(3 * geometry.width)
            rgb[0::3], rgb[1::3], rgb[2::3] = line[2::4], line[1::4], line[0::4]
            x = bytes(rgb).find(unlit_row)
            while x >= 0 and x % 3:
                x = bytes(rgb).find(unlit_row, x + 1)
            if x >= 0:
                return (x // 3, y - 20)
        return None
    x0, y0 = wait_for("the picture on weston's output", placed)
    # Out of weston's window and back (it takes the pointer only after an enter it saw), a
    # click on the work area for the focus, then Open until the dialog shows.
    s.xdotool("mousemove", x0 + 600, y0 + 600, "click", 1)

    def dialog_open():
        s.xdotool("mousemove", x0 + 20, y0 + 20, "click", 1)
        time.sleep(0.3)
        return s.pixel(window, x0 + 38, y0 + 118) == GREY
    wait_for("the Wayland dialog", dialog_open, timeout=15)
    s.xdotool("mousemove", x0 + 600, y0 + 880)  # off every widget
    return s


def main():
    demo, programs = sys.argv[1], [os.path.abspath(p) for p in sys.argv[2:]]
    cpu = int(os.environ.get("BENCH_CPU") or idlest_cpu())
    aside = (cpu + 1) % os.cpu_count()
    slices = int(os.environ.get("CPU_SLICES", 5))
    slice_s = float(os.environ.get("CPU_SLICE", 1))
    rounds = int(os.environ.get("CPU_ROUNDS", 3))
    workdir = tempfile.mkdtemp(prefix="fontpick-bench-")
    shutil.copy(os.path.join(demo, "font16"), workdir)
    shutil.copytree(os.path.join(demo, "fonts"), os.path.join(workdir, "fonts"))
    # The unlit main screen's captions row at factor 2, to find the picture on weston's output.
    script = os.path.join(workdir, ".script")
    with open(script, "w") as f:
        f.write("at 100 capture unlit.png\nat 200 key 1b\n")
    subprocess.run([programs[0], "--scale", "2"], cwd=workdir, check=True,
                   env=dict(os.environ, FONTPICK_VIDEO="headless", FONTPICK_SCRIPT=script))
    raw = subprocess.run(["convert", os.path.join(workdir, "unlit.png"), "-depth", "8", "rgb:-"],
                         check=True, capture_output=True).stdout
    unlit_row = raw[20 * 1280 * 3:21 * 1280 * 3]
    setups = []
    try:
        x11_setup(setups, programs[0], workdir, aside)
        for program in programs:
            wayland_setup(setups, program, workdir, aside, unlit_row)
        for s in setups:
            for p in s.procs.values():
                place(p.pid, aside)
        time.sleep(1.5)  # past the second of pumping after input
        print("== --scale 2, dialog open (cursor blinking): X11 against Wayland at output scale 2"
              " (%s%s); CPU %d measured, %d rounds of %d slices of %g s; load %s" %
              (subprocess.run(["weston", "--version"], capture_output=True,
                              text=True).stdout.strip(),
               " " + os.environ["WESTON_ARGS"] if os.environ.get("WESTON_ARGS") else "",
               cpu, rounds, slices, slice_s, load()))
        results = []  # per round: {setup index: {role: share %}}
        loads = []
        for _ in range(rounds):
            ns = [dict.fromkeys(s.procs, 0) for s in setups]
            for k in range(slices):
                order = list(range(len(setups)))
                if k % 2:
                    order.reverse()
                for i in order:
                    for p in setups[i].procs.values():
                        place(p.pid, cpu)
                    time.sleep(0.05)
                    before = {r: cpu_ns(p.pid) for r, p in setups[i].procs.items()}
                    time.sleep(slice_s)
                    for r, p in setups[i].procs.items():
                        ns[i][r] += cpu_ns(p.pid) - before[r]
                    for p in setups[i].procs.values():
                        place(p.pid, aside)
            d = slices * slice_s * 1e9
            results.append([{r: 100 * v / d for r, v in n.items()} for n in ns])
            loads.append(float(load()))

        def spread(values):
            return "%.2f x (rounds %.2f-%.2f)" % (statistics.median(values), min(values),
                                                   max(values))
        for i, s in enumerate(setups):
            shares = ", ".join("%s %.3f %%" % (r, statistics.median(res[i][r] for res in results))
                               for r in s.procs)
            print("%-60s %s" % (s.name, shares))
        for i, s in enumerate(setups[1:], 1):
            alone = [res[i]["fontpick"] / res[0]["fontpick"] for res in results]
            weston = [(res[i]["fontpick"] + res[i]["weston"]) /
                      (res[0]["fontpick"] + res[0]["Xvfb"]) for res in results]
            both = [(res[i]["fontpick"] + res[i]["weston"] + res[i]["Xvfb"]) /
                    (res[0]["fontpick"] + res[0]["Xvfb"]) for res in results]
            print("%s over X11:" % s.name)
            print("  fontpick alone                                  %s" % spread(alone))
            print("  with the compositor (+ weston / + the X server)  %s" % spread(weston))
            print("  also weston's own Xvfb                          %s" % spread(both))
        print("(load during the rounds %.1f-%.1f)" % (min(loads), max(loads)))
    finally:
        for s in setups:
            s.end()
            if hasattr(s, "runtime"):
                shutil.rmtree(s.runtime, ignore_errors=True)
        shutil.rmtree(workdir, ignore_errors=True)


if __name__ == "__main__":
    main()
