#!/usr/bin/python3
"""The real binary on desktops as users have them, and under faults met there.

Usage: desktop_test.py SCENARIO BINARY DEMO_DIR

Each scenario starts its own servers: a private Xvfb (as xvfb_test.py does), with openbox on it
for the window-manager scenarios, or weston's x11 back-end inside it for the Wayland one. Every
process it starts is ended by its PID. Exit status 77 (a skip) when a server or tool the
scenario needs is missing.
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
                       expect_exit_status_zero, skip, toolbar_state,
                       wait_for)

from Xlib import X, display  # noqa: E402  (xvfb_test has skipped already when it is missing)


def clean_env(**setting):
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "FONTPICK_VIDEO",
                        "FONTPICK_SCALE", "FONTPICK_SCRIPT")}
    env.update(setting)
    return env


def one_line(run, status, part):
    """The run ended with status and exactly one line on stderr holding part, nothing on
    stdout."""
    err = run.stderr.decode("latin-1")
    if run.returncode != status or run.stdout or err.count("\n") != 1 or part not in err:
        raise Failure("exit status %d, stdout %r, stderr %r (expected status %d and one line "
                      "holding %r)" % (run.returncode, run.stdout, err, status, part))
    return err


# --- X protocol errors ----------------------------------------------------------------------
def scenario_destroyed_window(s):
    """Another client destroys the window: one line, status 1, not an abort."""
    s.move(10, 10)
    s.expect_pixels("button 1 lit", toolbar_state(True, False))
    other = display.Display(s.env["DISPLAY"])
    try:
        other.create_resource_object("window", s.window.id).destroy()
        other.sync()
    finally:
        other.close()
    expect_exit(s, 1, "another client destroyed its window")
    out = s.console_output().decode("latin-1")
    if out.count("\n") != 1 or not out.startswith("fontpick: X error on display %s: " %
                                                  s.env["DISPLAY"]):
        raise Failure("console output %r, expected one line telling of the X error" % out)


# --- --record into a pipe whose reader stopped -----------------------------------------------
def record_stalled(binary, demo_dir):
    """The reader of the recording reads nothing: the window goes on, Esc ends the program at
    once, and the recording is told incomplete in one line with status 1."""
    import array
    import fcntl
    import termios
    fifo_dir = tempfile.mkdtemp(prefix="fontpick-fifo-")
    fifo = os.path.join(fifo_dir, "rec.fifo")
    os.mkfifo(fifo)
    reader = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)  # open, and never read
    try:
        fcntl.fcntl(reader, 1031, 4096)  # F_SETPIPE_SZ: a small pipe fills in a moment
        with Session(binary, demo_dir, args=["--record", fifo]) as s:
            for round_ in range(4):
                moves = []
                for i in range(300):
                    moves += ["mousemove", "--window", str(s.window.id),
                              str(100 + (i * 7 + round_) % 400), str(100 + (i * 13) % 300)]
                s.xdotool(*moves)
            s.move(10, 10)
            s.expect_pixels("button 1 lit with the recording stalled", toolbar_state(True, False))
            waiting = array.array("i", [0])
            fcntl.ioctl(reader, termios.FIONREAD, waiting)
            if waiting[0] < 4096:  # not read: the scenario would prove nothing
                raise Failure("the pipe never filled: %d bytes in it" % waiting[0])
            s.key("Escape")
            expect_exit(s, 1, "Esc with the recording stalled")
            out = s.console_output().decode("latin-1")
            if out.count("\n") != 1 or "is incomplete" not in out:
                raise Failure("console output %r, expected one line: incomplete" % out)
    finally:
        os.close(reader)
        shutil.rmtree(fifo_dir, ignore_errors=True)


# --- messages and options -------------------------------------------------------------------
def messages(binary, demo_dir):
    """SDL's error text escaped; FONTPICK_SCALE only a default; --help into a full device."""
    binary = os.path.abspath(binary)
    workdir = tempfile.mkdtemp(prefix="fontpick-messages-")
    try:
        shutil.copy(os.path.join(demo_dir, "font16"), workdir)

        def run(args, stdout=subprocess.PIPE, **setting):
            return subprocess.run([binary] + args, cwd=workdir, env=clean_env(**setting),
                                  stdin=subprocess.DEVNULL, stdout=stdout,
                                  stderr=subprocess.PIPE, timeout=10)

        # A driver name that clears the terminal: only escaped text may reach stderr.
        line = one_line(run([], SDL_VIDEODRIVER="\x1b[2J"), 1, "cannot open a window")
        if "\x1b" in line:
            raise Failure("an escape reached stderr: %r" % line)
        # A bad FONTPICK_SCALE does not spoil --help, --version or a given --scale.
        for args in (["--help"], ["--version"]):
            done = run(args, FONTPICK_SCALE="x")
            if done.returncode != 0 or not done.stdout or done.stderr:
                raise Failure("%s with FONTPICK_SCALE=x: status %d, stderr %r" %
                              (args, done.returncode, done.stderr))
        # --scale 2 wins: the run gets as far as the display, which is missing here.
        one_line(run(["--scale", "2"], FONTPICK_SCALE="x"), 1, "no display")
        one_line(run([], FONTPICK_SCALE="x"), 2, "FONTPICK_SCALE takes")
        # The text cannot be written: said so, status 1.
        with open("/dev/full", "wb") as full:
            for args in (["--help"], ["--version"]):
                one_line(run(args, stdout=full), 1, "cannot write the")
    finally:
        shutil.rmtree(workdir, ignore_errors=True)


SCENARIOS = {
    "destroyed_window": scenario_destroyed_window,
}
SETTINGS = {}
# Scenarios that set up their own servers.
SERVERLESS = {"messages": messages, "record_stalled": record_stalled}


def main():
    names = {**SCENARIOS, **SERVERLESS}
    if len(sys.argv) != 4 or sys.argv[1] not in names:
        print("usage: desktop_test.py {%s} BINARY DEMO_DIR" % ",".join(names))
        return 2
    scenario, binary, demo_dir = sys.argv[1:]
    try:
        if scenario in SERVERLESS:
            SERVERLESS[scenario](binary, demo_dir)
        else:
            with Session(binary, demo_dir, **SETTINGS.get(scenario, {})) as s:
                SCENARIOS[scenario](s)
    except (Failure, subprocess.CalledProcessError, OSError) as error:
        print("FAIL: %s" % error)
        return 1
    print("PASS: " + scenario)
    return 0


if __name__ == "__main__":
    sys.exit(main())
