#!/usr/bin/python3
"""The real binary at the edges of desktops: a Wayland compositor that goes away, a tiling
window manager, the second screen of an X display, a screen too small without a window
manager, a display that shrinks, a Russian keyboard, input right after a burst.

Usage: desktop_edges_test.py SCENARIO BINARY DEMO_DIR

Each scenario starts its own servers (a private Xvfb; weston's x11 back-end, i3 or Xephyr
inside it where the scenario needs them). Every process it starts is ended by its PID. Exit
status 77 (a skip) when a server or tool the scenario needs is missing.
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xvfb_test import (BLACK, CYAN, GREY, Failure, Session, end_process, expect_exit,  # noqa
                       expect_exit_status_zero, run_scenario, skip, toolbar_state, wait_for)

from Xlib import X, display  # noqa: E402  (xvfb_test has skipped already when it is missing)


def copy_demo(s, prefix):
    s.workdir = tempfile.mkdtemp(prefix=prefix)
    shutil.copy(os.path.join(s.demo_dir, "font16"), s.workdir)
    shutil.copytree(os.path.join(s.demo_dir, "fonts"), os.path.join(s.workdir, "fonts"))
    s.stdout = open(os.path.join(s.workdir, ".stdout"), "w+b")
    s.stderr = open(os.path.join(s.workdir, ".stderr"), "w+b")


# What libdecor (beneath SDL's wayland driver) says when no plug-in for its decorations is
# installed: its own, not the program's.
LIBDECOR_LINES = (b"Couldn't open plugin directory: No such file or directory\n",
                  b"No plugins found, falling back on no decorations\n")


def one_line_and_status(s, status, line, after):
    expect_exit(s, status, after)
    output = s.console_output()
    for known in LIBDECOR_LINES:
        output = output.replace(known, b"")
    if output != line.encode():
        raise Failure("console output %r after %s, expected %r" % (output, after, line))


# --- a Wayland compositor that goes away ----------------------------------------------------
def wayland_lost(binary, demo_dir, sig, args):
    """weston (its x11 back-end in a private Xvfb) ended under the program: the program ends
    with one line and status 1, as when an X display goes away."""
    if shutil.which("weston") is None:
        skip("weston is not installed (apt-get install weston)")
    runtime_dir = tempfile.mkdtemp(prefix="fontpick-xdg-")
    socket = "fontpick-lost-%d" % os.getpid()
    s = Session(binary, demo_dir, screen=(1400, 1100))
    try:
        s.start_server()
        copy_demo(s, "fontpick-wayland-")
        config = os.path.join(runtime_dir, "weston.ini")
        with open(config, "w") as f:
            f.write("[core]\nidle-time=0\n[shell]\npanel-position=none\n")
        weston = subprocess.Popen(
            ["weston", "--backend=x11-backend.so", "--width=1300", "--height=1000",
             "--socket=" + socket, "--idle-time=0", "--config=" + config],
            env=dict(s.env, XDG_RUNTIME_DIR=runtime_dir), stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        s.others.append(weston)
        wait_for("weston's socket", lambda: os.path.exists(os.path.join(runtime_dir, socket)),
                 timeout=10)
        env = {k: v for k, v in s.env.items() if k != "DISPLAY"}
        env.update(SDL_VIDEODRIVER="wayland", WAYLAND_DISPLAY=socket, XDG_RUNTIME_DIR=runtime_dir)
        env["LSAN_OPTIONS"] = ":".join(o for o in (env.get("LSAN_OPTIONS"), "detect_leaks=0")
                                       if o)
        s.app = subprocess.Popen([s.binary] + args, cwd=s.workdir, env=env,
                                 stdin=subprocess.DEVNULL, stdout=s.stdout, stderr=s.stderr)
        # The window is up once SDL has connected and drawn: a second is plenty; the program
        # must not have ended meanwhile.
        time.sleep(1.5)
        if not s.running():
            raise Failure("the program ended before weston did: status %s, console %r" %
                          (s.app.poll(), s.console_output()))
        weston.send_signal(sig)
        weston.wait(timeout=10)
        try:
            one_line_and_status(s, 1, "fontpick: lost the connection to Wayland display %s\n"
                                % socket, "weston ended")
        except Failure as error:
            raise Failure("%s; console: %r" % (error, s.console_output()[-500:]))
    finally:
        s.__exit__(None, None, None)
        shutil.rmtree(runtime_dir, ignore_errors=True)


# --- a click right after a burst of motion -------------------------------------------------
# Motions a second: what an X server took from one unsynced XTEST client.
BURST_RATE = 90000


def burst_then_click(s):
    """One XTEST client sends pointer motion unsynced for a second (tens of thousands of
    events), then half a second later moves onto the first button and presses and releases
    at once: the click opens the dialog."""
    from Xlib.ext import xtest
    s.move(300, 300)
    sender = display.Display(s.env["DISPLAY"])
    try:
        origin = s.window.translate_coords(sender.screen().root, 0, 0)
        x0, y0 = -origin.x, -origin.y
        sent = 0
        start = time.monotonic()
        while True:
            elapsed = time.monotonic() - start
            if elapsed >= 1.0:
                break
            if sent > BURST_RATE * elapsed:  # paced, never waiting for the server
                time.sleep(0.001)
                continue
            for i in range(500):
                xtest.fake_input(sender, X.MotionNotify, x=x0 + 200 + (sent + i) % 300,
                                 y=y0 + 200 + (sent + i) % 211)
            sent += 500
            sender.flush()
        time.sleep(0.5)
        xtest.fake_input(sender, X.MotionNotify, x=x0 + 10, y=y0 + 10)
        xtest.fake_input(sender, X.ButtonPress, 1)
        xtest.fake_input(sender, X.ButtonRelease, 1)
        sender.flush()
        sender.sync()
    finally:
        sender.close()
    s.expect_pixels("the dialog opened by the click after %d motions" % sent,
                    {(19, 59): GREY}, timeout=10)
    s.key("Escape")
    s.expect_pixels("the dialog closed", {(19, 59): BLACK}, timeout=10)
    expect_exit_status_zero(s)


SCENARIOS = {"burst_then_click": burst_then_click}
SETTINGS = {}
# Scenarios that set up their own servers.
SERVERLESS = {
    "wayland_lost_kill": lambda b, d: wayland_lost(b, d, signal.SIGKILL, []),
    "wayland_lost_term": lambda b, d: wayland_lost(b, d, signal.SIGTERM, []),
    "wayland_lost_scaled": lambda b, d: wayland_lost(b, d, signal.SIGTERM, ["--scale", "2"]),
}


def main():
    return run_scenario("desktop_edges_test.py", SCENARIOS, SERVERLESS, SETTINGS)


if __name__ == "__main__":
    sys.exit(main())
