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
                       expect_exit_status_zero, run_scenario, skip, start_window_manager,
                       toolbar_state, wait_for, weston_window)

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


# --- a tiling window manager ---------------------------------------------------------------
class I3Session(Session):
    """A Session whose X server runs i3 (an empty configuration) before the program starts."""

    def start_server(self):
        if shutil.which("i3") is None:
            skip("i3 is not installed (apt-get install i3-wm)")
        super().start_server()
        self.config = tempfile.NamedTemporaryFile(prefix="fontpick-i3-", suffix=".config")
        start_window_manager(self, "i3", ["i3", "-c", self.config.name])

    def __exit__(self, *exc):
        super().__exit__(*exc)
        self.config.close()
        return False


def centred_in_window(s, main, what):
    """The window, whatever size the window manager gave it, shows the picture at the largest
    factor that fits, centred on black; the pointer hits the screen pixel under it."""
    from xvfb_test import expect_window_is_one_of, scaled_picture
    geometry = s.window.get_geometry()
    w, h = geometry.width, geometry.height
    n = max(f for f in range(1, 9) if 640 * f <= w and 480 * f <= h)
    left, top = (w - 640 * n) // 2, (h - 480 * n) // 2
    s.move(left + 10 * n + n - 1, top + 10 * n + n - 1)  # inside screen pixel (10, 10)
    expect_window_is_one_of(s, "%s: a %dx%d window at factor %d from (%d, %d)" %
                            (what, w, h, n, left, top),
                            [scaled_picture(main, n, left, top, w, h)])
    s.move(left + 72 * n, top + 10 * n)
    s.expect_pixels("button 2 lit at the picture's column 72",
                    {(left + n, top + n): BLACK, (left + 75 * n, top + n): CYAN})
    return w, h, n


def i3_auto(s):
    """Under i3 the window is tiled to a size it did not ask for: --scale auto lays out from
    the size it has (on 1920 x 1500 factor 2, centred), not from the one it asked for."""
    from xvfb_test import MAIN_SCRIPT
    main, = s.headless_frames(MAIN_SCRIPT, ["main.png"])
    centred_in_window(s, main, "tiled by i3")
    expect_exit_status_zero(s)


# --- a screen too small, without a window manager -----------------------------------------
def top_left_on_screen(s):
    """Without a window manager a window larger than the screen lies at the screen's top-left,
    where the toolbar can be reached; the toolbar answers there."""
    origin = s.window.translate_coords(s.dpy.screen().root, 0, 0)
    geometry = s.window.get_geometry()
    if (-origin.x, -origin.y) != (0, 0):
        raise Failure("a %dx%d window on %dx%d sits at (%d, %d), expected (0, 0)" % (
            geometry.width, geometry.height, s.screen_w, s.screen_h, -origin.x, -origin.y))
    n = geometry.width // 640
    s.move(10 * n, 10 * n)
    s.expect_pixels("button 1 lit", {(n, n): CYAN, (75 * n, n): BLACK})
    expect_exit_status_zero(s)


# --- the second screen of an X display --------------------------------------------------------
class TwoScreenSession(Session):
    """A Session on an Xvfb with two screens, 1280 x 1024 and a larger second one, the
    program's DISPLAY naming the second: :N.1."""

    def start_server(self):
        read_end, write_end = os.pipe()
        try:
            self.xvfb = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
                 "-screen", "1", "%dx%dx24" % (self.screen_w, self.screen_h), "-nolisten",
                 "tcp", "-noreset", "-r"],
                pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL)
        finally:
            os.close(write_end)
        number = b""
        deadline = time.monotonic() + 10
        while not number.endswith(b"\n"):
            chunk = os.read(read_end, 16) if self.xvfb.poll() is None else b""
            if chunk == b"" or time.monotonic() > deadline:
                os.close(read_end)
                end_process(self.xvfb)
                skip("no two-screen X server could be started")
            number += chunk
        os.close(read_end)
        self.env = dict(os.environ)
        self.env.pop("WAYLAND_DISPLAY", None)
        self.env["DISPLAY"] = ":%s.1" % number.decode().strip()
        self.env["SDL_VIDEODRIVER"] = "x11"


def on_second_screen(s, size):
    """The window opens on the screen DISPLAY names, at the size that screen gives it."""
    root = s.window.query_tree().root
    if root != s.dpy.screen(1).root:
        raise Failure("the window opened on screen %d, not on screen 1" % next(
            i for i in range(2) if s.dpy.screen(i).root == root))
    geometry = s.window.get_geometry()
    if (geometry.width, geometry.height) != size:
        raise Failure("a %dx%d window on screen 1, expected %dx%d" % (
            (geometry.width, geometry.height) + size))
    n = max(f for f in range(1, 9) if 640 * f <= geometry.width and 480 * f <= geometry.height)
    left, top = (geometry.width - 640 * n) // 2, (geometry.height - 480 * n) // 2
    s.move(left + 10 * n, top + 10 * n)
    s.expect_pixels("button 1 lit", {(left + n, top + n): CYAN, (left + 75 * n, top + n): BLACK})
    expect_exit_status_zero(s)


# --- a display that shrinks, without a window manager ------------------------------------------
class XephyrSession(Session):
    """A Session whose program runs on a resizeable Xephyr (inside a private Xvfb), whose
    screen RandR can make smaller: xrandr -s WxH."""

    def start_server(self):
        if shutil.which("Xephyr") is None or shutil.which("xrandr") is None:
            skip("Xephyr or xrandr is not installed (apt-get install xserver-xephyr "
                 "x11-xserver-utils)")
        wanted = (self.screen_w, self.screen_h)
        self.screen_w, self.screen_h = wanted[0] + 100, wanted[1] + 100
        super().start_server()  # the Xvfb Xephyr shows its screen in
        outer = dict(self.env)
        read_end, write_end = os.pipe()
        try:
            xephyr = subprocess.Popen(
                ["Xephyr", "-displayfd", str(write_end), "-screen", "%dx%d" % wanted,
                 "-resizeable", "-nolisten", "tcp", "-noreset", "-r"],
                env=outer, pass_fds=(write_end,), stdin=subprocess.DEVNULL,
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        finally:
            os.close(write_end)
        self.others.append(xephyr)
        number = b""
        deadline = time.monotonic() + 10
        while not number.endswith(b"\n"):
            chunk = os.read(read_end, 16) if xephyr.poll() is None else b""
            if chunk == b"" or time.monotonic() > deadline:
                os.close(read_end)
                skip("Xephyr did not start")
            number += chunk
        os.close(read_end)
        self.env["DISPLAY"] = ":" + number.decode().strip()
        self.screen_w, self.screen_h = wanted

    def shrink(self, w, h):
        subprocess.run(["xrandr", "-s", "%dx%d" % (w, h)], env=self.env, timeout=10,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        root = self.dpy.screen().root
        wait_for("the screen at %dx%d" % (w, h),
                 lambda: (root.get_geometry().width, root.get_geometry().height) == (w, h))
        self.screen_w, self.screen_h = w, h


def refit_when_shrunk(s, fullscreen):
    """The display shrinks from 2560 x 1600 to 1024 x 768: full screen covers the new screen,
    the picture at factor 1 centred; a --scale auto window takes the factor that fits (1) and
    lies on the screen, where the dialog's buttons can be reached."""
    geometry = s.window.get_geometry()
    if (geometry.width, geometry.height) != ((2560, 1600) if fullscreen else (1920, 1440)):
        raise Failure("before: a %dx%d window" % (geometry.width, geometry.height))
    s.shrink(1024, 768)
    want = (1024, 768) if fullscreen else (640, 480)

    def refitted():
        g = s.window.get_geometry()
        return (g.width, g.height) == want
    try:
        wait_for("the window refitted to %dx%d" % want, refitted)
    except Failure:
        g = s.window.get_geometry()
        raise Failure("after the screen shrank to 1024x768 the window is %dx%d, expected %dx%d"
                      % ((g.width, g.height) + want))
    origin = s.window.translate_coords(s.dpy.screen().root, 0, 0)
    x, y = -origin.x, -origin.y
    if x < 0 or y < 0 or x + want[0] > 1024 or y + want[1] > 768:
        raise Failure("the refitted window lies at (%d, %d), off the 1024x768 screen" % (x, y))
    left, top = (want[0] - 640) // 2, (want[1] - 480) // 2
    s.move(left + 10, top + 10)
    s.expect_pixels("button 1 lit at factor 1", {(left + 1, top + 1): CYAN,
                                                 (left + 75, top + 1): BLACK})
    # The dialog's lower right corner, where its buttons are, is on the screen and answers.
    s.click(left + 10, top + 10)
    s.expect_pixels("the dialog", {(left + 19, top + 59): GREY, (left + 620, top + 460): GREY})
    s.key("Escape")
    s.expect_pixels("the dialog closed", {(left + 19, top + 59): BLACK})
    expect_exit_status_zero(s)


# --- a recording cut off by a signal --------------------------------------------------------
RECORDING = "session.script"
END_LINE = b"# the end: the program ended here\n"


def replay(s):
    env = dict(s.env, FONTPICK_VIDEO="headless", FONTPICK_SCRIPT=RECORDING)
    return subprocess.run([s.binary], cwd=s.workdir, env=env, stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=60)


def recording_ended(s):
    """A recording whose program ended (Esc) ends with the end line; its replay ends the same
    way, silently."""
    s.move(10, 10)
    s.expect_pixels("button 1 lit", toolbar_state(True, False))
    expect_exit_status_zero(s)
    with open(os.path.join(s.workdir, RECORDING), "rb") as f:
        text = f.read()
    if not text.endswith(END_LINE):
        raise Failure("the recording ends %r, not with the end line" % text[-80:])
    run = replay(s)
    if run.returncode != 0 or run.stdout or run.stderr:
        raise Failure("the replay: status %d, stdout %r, stderr %r" %
                      (run.returncode, run.stdout, run.stderr))


def recording_cut_off(s, sig):
    """A recording cut off by a signal has no end line; its replay says it was cut off."""
    s.move(10, 10)
    s.expect_pixels("button 1 lit", toolbar_state(True, False))
    s.app.send_signal(sig)
    s.app.wait(timeout=10)
    with open(os.path.join(s.workdir, RECORDING), "rb") as f:
        text = f.read()
    if END_LINE in text or b"mouse 10 10" not in text:
        raise Failure("the recording cut off by signal %d holds %r" % (sig, text[-200:]))
    run = replay(s)
    expected = b"fontpick: the recording %s was cut off before its program ended\n" % (
        RECORDING.encode())
    if run.returncode != 124 or run.stdout or run.stderr != expected:
        raise Failure("the replay: status %d, stdout %r, stderr %r (expected 124 and %r)" %
                      (run.returncode, run.stdout, run.stderr, expected))


# --- a Russian keyboard ------------------------------------------------------------------------
FIELD = (30, 410, 400, 20)  # the dialog's text field


def field_of(frame):
    x, y, w, h = FIELD
    return [row[3 * x:3 * (x + w)] for row in frame[y:y + h]]


def typed_on_layout(s, layout, keys, typed):
    """With the X keyboard's layout set (setxkbmap), the keys typed into the dialog's text
    field show what a headless run shows for the bytes typed (hex; both phases of the cursor's
    blink are candidates)."""
    if shutil.which("setxkbmap") is None:
        skip("setxkbmap is not installed (apt-get install x11-xkb-utils)")
    subprocess.run(["setxkbmap"] + layout, env=s.env, check=True, timeout=10)
    script = "at 100 mouse 10 10 1\nat 150 mouse 300 300\n"
    for i, byte in enumerate(typed):
        script += "at %d key %02x\n" % (200 + 10 * i, byte)
    script += "at 600 capture b1.png\nat 820 capture b2.png\nat 900 key 1b\nat 1000 key 1b\n"
    blink = s.headless_frames(script, ["b1.png", "b2.png"])
    s.click(10, 10)
    s.expect_pixels("the dialog frame", {(19, 59): GREY})
    s.move(300, 300)
    s.key(*keys)
    candidates = [field_of(b) for b in blink]
    last = []

    def matches():
        x, y, w, h = FIELD
        seen = [bytes(b for p in row for b in p) for row in s.region(x, y, w, h)]
        last[:] = [seen == c for c in candidates]
        return any(last)
    try:
        wait_for("the text field holding %r" % bytes(typed), matches, timeout=5, interval=0.05)
    except Failure:
        raise Failure("keys %s on layout %s: the text field differs from one holding %r" %
                      (keys, layout, bytes(typed)))
    s.key("Escape")
    s.expect_pixels("the dialog closed", {(19, 59): BLACK})
    expect_exit_status_zero(s)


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


def burst_then_xtest_click(s, one_cpu=False, stopped=False):
    """The same burst from a compiled XTEST client at a real flood's rate (about 90 000
    motions in the second, never waiting for the server); with one_cpu the program, its
    server and the client share one CPU, stopped the program sleeps through the burst, so
    that the motion piles up unread, as in a slow program. The click still opens the
    dialog."""
    sender = os.environ.get("FONTPICK_BURST_SENDER")
    if not sender:
        raise Failure("FONTPICK_BURST_SENDER names no burst sender")
    s.move(300, 300)
    command = [sender, str(s.window.id), "10", "10", str(BURST_RATE)]
    if one_cpu:
        cpu = str(min(os.sched_getaffinity(0)))
        for pid in (s.app.pid, s.xvfb.pid):  # every thread of each
            subprocess.run(["taskset", "-a", "-p", "-c", cpu, str(pid)], check=True,
                           stdout=subprocess.DEVNULL)
        command = ["taskset", "-c", cpu] + command
    sending = subprocess.Popen(command, env=s.env, stdout=subprocess.PIPE)
    if stopped:
        s.app.send_signal(signal.SIGSTOP)
        time.sleep(1.2)
        s.app.send_signal(signal.SIGCONT)
    out, _ = sending.communicate(timeout=30)
    if sending.returncode != 0:
        raise Failure("the burst sender failed")
    sent = int(out.decode().strip() or 0)
    s.expect_pixels("the dialog opened by the click after %d motions" % sent,
                    {(19, 59): GREY}, timeout=10)
    s.key("Escape")
    s.expect_pixels("the dialog closed", {(19, 59): BLACK}, timeout=10)
    expect_exit_status_zero(s)


# --- a flood the picture keeps following --------------------------------------------------
# X input events the program holds back in order at most (its hold, x11_connection.cpp): a
# place the pointer went that waits behind all of them is behind by that many at least, and
# more, as the flood goes on while they pass. A followed turn takes a few thousand (about 12000
# under ThreadSanitizer); one waiting behind the hold, 100000 and more.
HOLD_DEPTH = 65536
TURN_BOUND = HOLD_DEPTH // 2
FLOOD_SECONDS = 4


def flood_followed(s):
    """An XTEST client floods the window with motion and key presses as fast as the server
    takes them, the pointer going in turns between the first button and the work area, each
    turn lasting until the window shows it: most turns are shown before the client has sent
    half as many more events as the program holds back, the flood's last motion before it has
    sent as many as it holds back, however fast this machine floods. Then a click still opens
    the dialog, and Esc closes it."""
    sender = os.environ.get("FONTPICK_FLOOD_SENDER")
    if not sender:
        raise Failure("FONTPICK_FLOOD_SENDER names no flood sender")
    s.move(300, 300)
    done = subprocess.run([sender, str(s.window.id), str(FLOOD_SECONDS), "a"], env=s.env,
                          stdout=subprocess.PIPE, timeout=60)
    if done.returncode != 0:
        raise Failure("the flood sender failed")
    lines = [line.split() for line in done.stdout.decode().splitlines()]
    turns = [int(words[1]) for words in lines if words[0] in ("turn", "open")]
    last = [words for words in lines if words[0] == "last"][0]
    median = sorted(turns)[len(turns) // 2]
    print("events until shown: %d turns, median %d, longest %d; the last motion %s" %
          (len(turns), median, max(turns), " ".join(last[1:])))
    if len(turns) < 3 or median > TURN_BOUND:
        raise Failure("the picture fell behind the flood: %d turns, the median %d events "
                      "until shown" % (len(turns), median))
    if last[1] == "unseen" or int(last[1]) > HOLD_DEPTH:
        raise Failure("the flood's last motion was shown only after %s more events" %
                      " ".join(last[1:]))
    s.click(10, 10)
    s.expect_pixels("the dialog opened by the click after the flood", {(19, 59): GREY},
                    timeout=10)
    s.key("Escape")
    s.expect_pixels("the dialog closed", {(19, 59): BLACK}, timeout=10)
    expect_exit_status_zero(s)


# --- a Wayland output at scale 3 ----------------------------------------------------------
def wayland_auto_scale3(binary, demo_dir):
    """weston at output scale 3 (1000 x 800 points, 3000 x 2400 device pixels): --scale auto
    takes a multiple of the output's scale (3, a 1920 x 1440 picture) rather than the largest
    factor that fits (4), so that every screen pixel is the same whole number of the points
    the pointer comes in; the pointer then lights button 2 from screen column 72 on."""
    from xvfb_test import scaled_picture
    if shutil.which("weston") is None:
        skip("weston is not installed (apt-get install weston)")
    runtime_dir = tempfile.mkdtemp(prefix="fontpick-xdg-")
    socket = "fontpick-s3-%d" % os.getpid()
    s = Session(binary, demo_dir, screen=(3100, 2500))
    try:
        s.start_server()
        copy_demo(s, "fontpick-wayland-")
        unlit, = s.headless_frames("at 100 capture unlit.png\nat 200 key 1b\n", ["unlit.png"])
        config = os.path.join(runtime_dir, "weston.ini")
        with open(config, "w") as f:
            f.write("[core]\nidle-time=0\n[shell]\npanel-position=none\n")
        weston = subprocess.Popen(
            ["weston", "--backend=x11-backend.so", "--scale=3", "--width=1000", "--height=800",
             "--socket=" + socket, "--idle-time=0", "--config=" + config],
            env=dict(s.env, XDG_RUNTIME_DIR=runtime_dir), stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        s.others.append(weston)
        wait_for("weston's socket", lambda: os.path.exists(os.path.join(runtime_dir, socket)),
                 timeout=10)
        s.dpy = display.Display(s.env["DISPLAY"])

        s.window = wait_for("weston's window", lambda: weston_window(s.dpy))
        s.xdotool("mousemove", "3050", "2450")
        env = {k: v for k, v in s.env.items() if k != "DISPLAY"}
        env.update(SDL_VIDEODRIVER="wayland", WAYLAND_DISPLAY=socket, XDG_RUNTIME_DIR=runtime_dir)
        env["LSAN_OPTIONS"] = ":".join(o for o in (env.get("LSAN_OPTIONS"), "detect_leaks=0")
                                       if o)
        s.app = subprocess.Popen([s.binary, "--scale", "auto"], cwd=s.workdir, env=env,
                                 stdin=subprocess.DEVNULL, stdout=s.stdout, stderr=s.stderr)

        def placed(n):
            """Where the unlit picture's captions lie at factor n, if anywhere."""
            wanted = scaled_picture(unlit, n)[10 * n]
            for y, row in enumerate(s.window_rgb()):
                x = row.find(wanted)
                while x >= 0 and x % 3:
                    x = row.find(wanted, x + 1)
                if x >= 0:
                    return x // 3, y - 10 * n
            return None
        try:
            x0, y0 = wait_for("the captions at factor 3", lambda: placed(3), timeout=10)
        except Failure:
            raise Failure("the picture is not shown at factor 3 on the scale-3 output (at "
                          "factor 4: %s); console: %r" % (placed(4), s.console_output()[-500:]))
        s.xdotool("mousemove", "3099", "2499")
        s.xdotool("mousemove", str(x0 + 300 * 3), str(y0 + 300 * 3), "click", "1")
        moves = [0]

        def lit_from_column_72():
            moves[0] += 1
            s.xdotool("mousemove", str(x0 + 72 * 3 + moves[0] % 2), str(y0 + 10 * 3))
            time.sleep(0.05)
            return (s.pixel(x0 + 3, y0 + 3) == BLACK and s.pixel(x0 + 75 * 3, y0 + 3) == CYAN)
        wait_for("button 2 lit at device column 72 x 3", lit_from_column_72, timeout=15)
        s.xdotool("key", "Escape")
        expect_exit(s, 0, "Esc on the main screen")
    finally:
        s.__exit__(None, None, None)
        shutil.rmtree(runtime_dir, ignore_errors=True)


SCENARIOS = {"burst_then_click": burst_then_click,
             "burst_then_xtest_click": burst_then_xtest_click,
             "burst_then_xtest_click_one_cpu": lambda s: burst_then_xtest_click(s, True),
             "burst_then_xtest_click_stopped": lambda s: burst_then_xtest_click(s, stopped=True),
             "flood_followed": flood_followed,
             "i3_auto": i3_auto, "i3_scale3": i3_auto,
             "large_plain": top_left_on_screen, "large_scale3": top_left_on_screen,
             "screen1_plain": lambda s: on_second_screen(s, (640, 480)),
             "screen1_auto": lambda s: on_second_screen(s, (1920, 1440)),
             "screen1_fullscreen": lambda s: on_second_screen(s, (2560, 1600)),
             "recording_ended": recording_ended,
             "shrink_fullscreen": lambda s: refit_when_shrunk(s, True),
             "shrink_auto": lambda s: refit_when_shrunk(s, False),
             "recording_cut_off_term": lambda s: recording_cut_off(s, signal.SIGTERM),
             "recording_cut_off_int": lambda s: recording_cut_off(s, signal.SIGINT),
             # Ф Ы В on a Russian layout; ф between a and b on us,ru.
             "keys_ru": lambda s: typed_on_layout(
                 s, ["ru"], ["Cyrillic_EF", "Cyrillic_YERU", "Cyrillic_VE"], [0xD4, 0xDB, 0xC2]),
             "keys_us_ru": lambda s: typed_on_layout(
                 s, ["-layout", "us,ru", "-option", "grp:alt_shift_toggle"],
                 ["a", "Cyrillic_ef", "b"], [0x61, 0xF4, 0x62]),
             # By default they are not typed.
             "keys_ru_default": lambda s: typed_on_layout(
                 s, ["-layout", "us,ru"], ["a", "Cyrillic_ef", "b"], [0x61, 0x62])}
SETTINGS = {"i3_auto": {"args": ["--scale", "auto"], "screen": (1920, 1500)},
            "i3_scale3": {"args": ["--scale", "3"], "screen": (1920, 1500)},
            "large_plain": {"screen": (600, 400)},
            "large_scale3": {"args": ["--scale", "3"], "screen": (1920, 1080)},
            "screen1_plain": {"screen": (2560, 1600)},
            "screen1_auto": {"args": ["--scale", "auto"], "screen": (2560, 1600)},
            "screen1_fullscreen": {"args": ["--fullscreen"], "screen": (2560, 1600)},
            "recording_ended": {"args": ["--record", RECORDING]},
            "shrink_fullscreen": {"args": ["--fullscreen"], "screen": (2560, 1600)},
            "shrink_auto": {"args": ["--scale", "auto"], "screen": (2560, 1600)},
            "recording_cut_off_term": {"args": ["--record", RECORDING]},
            "recording_cut_off_int": {"args": ["--record", RECORDING]},
            "keys_ru": {"args": ["--keys", "cp1251"]},
            "keys_us_ru": {"args": ["--keys", "cp1251"]}}
# The scenarios that run under a window manager: their Session.
SESSIONS = {"i3_auto": I3Session, "i3_scale3": I3Session, "screen1_plain": TwoScreenSession,
            "screen1_auto": TwoScreenSession, "screen1_fullscreen": TwoScreenSession,
            "shrink_fullscreen": XephyrSession, "shrink_auto": XephyrSession}
# Scenarios that set up their own servers.
SERVERLESS = {
    "wayland_lost_kill": lambda b, d: wayland_lost(b, d, signal.SIGKILL, []),
    "wayland_lost_term": lambda b, d: wayland_lost(b, d, signal.SIGTERM, []),
    "wayland_lost_scaled": lambda b, d: wayland_lost(b, d, signal.SIGTERM, ["--scale", "2"]),
    "wayland_auto_scale3": wayland_auto_scale3,
}


def main():
    # A scenario under a window manager runs in that manager's Session.
    serverless = dict(SERVERLESS)
    for name, session in SESSIONS.items():
        def run(binary, demo_dir, name=name, session=session):
            with session(binary, demo_dir, **SETTINGS.get(name, {})) as s:
                SCENARIOS[name](s)
        serverless[name] = run
    return run_scenario("desktop_edges_test.py", SCENARIOS, serverless, SETTINGS)


if __name__ == "__main__":
    sys.exit(main())
