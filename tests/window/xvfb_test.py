#!/usr/bin/python3
"""Drives the real fontpick binary in a private X server with real X input.

Usage: xvfb_test.py SCENARIO BINARY DEMO_DIR

Each run starts its own Xvfb (no window manager, auto-repeat off) of the screen size its
scenario needs, runs BINARY (with the scenario's options) in a fresh temporary working
directory holding DEMO_DIR's font16 and fonts/, moves the pointer and types with xdotool,
presses the close button with a WM_DELETE_WINDOW request and reads the window's pixels through
X11 GetImage. The scaled scenarios compare the window with a headless run of the same input.
Every process it starts is ended by its PID. Exit status 77 (a skip) only when no X server can
be started at all.
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77
DEFAULT_SCREEN = (1024, 768)

BLACK = (0, 0, 0)
CYAN = (0, 170, 170)  # colour 3: a lit toolbar button
GREY = (170, 170, 170)  # colour 7: the dialog frame
LIGHT_GREEN = (85, 255, 85)  # colour 10: the text cursor
WHITE = (255, 255, 255)  # colour 15: text


class Failure(Exception):
    pass


def skip(message):
    print("SKIP: " + message)
    sys.exit(SKIP)


try:
    from Xlib import X, Xatom, display, protocol
except ImportError:
    skip("python3-xlib is not installed (apt-get install python3-xlib)")


def wait_for(what, predicate, timeout=5.0, interval=0.01):
    """Polls predicate until it returns a true value; fails with what after timeout seconds."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure("timed out waiting for " + what)
        time.sleep(interval)


def weston_window(dpy):
    """weston's own window on the X server of dpy (its x11 back-end's output), or None."""
    net_name = dpy.intern_atom("_NET_WM_NAME")
    for child in dpy.screen().root.query_tree().children:
        name = child.get_full_property(net_name, X.AnyPropertyType)
        if name is not None and bytes(name.value).startswith(b"Weston Compositor"):
            return child
    return None


def start_window_manager(session, what, argv):
    """Starts the window manager argv on the session's server and waits until it names itself
    on the root window (_NET_SUPPORTING_WM_CHECK)."""
    wm = subprocess.Popen(argv, env=session.env, stdin=subprocess.DEVNULL,
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    session.others.append(wm)
    dpy = display.Display(session.env["DISPLAY"])
    try:
        check = dpy.intern_atom("_NET_SUPPORTING_WM_CHECK")
        wait_for(what, lambda: dpy.screen().root.get_full_property(
            check, X.AnyPropertyType) is not None)
    finally:
        dpy.close()


def end_process(proc, sig=signal.SIGTERM):
    if proc is None or proc.poll() is not None:
        return
    try:
        proc.send_signal(sig)
        proc.wait(timeout=3)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


class Session:
    """One private X server, one fontpick in a temporary working directory."""

    def __init__(self, binary, demo_dir, run_as=None, args=(), screen=DEFAULT_SCREEN):
        self.binary = os.path.abspath(binary)
        self.args = list(args)  # given to the program after its name
        self.run_as = run_as  # a file name to copy the binary to and run it under
        self.screen_w, self.screen_h = screen  # the private X server's screen
        self.demo_dir = os.path.abspath(demo_dir)
        self.xvfb = None
        self.app = None
        self.others = []
        self.workdir = None
        self.dpy = None
        self.window = None
        self.stdout = self.stderr = None

    # --- set-up and clean-up ---------------------------------------------------------
    def __enter__(self):
        try:
            return self.set_up()
        except BaseException:
            self.__exit__(None, None, None)
            raise

    def set_up(self):
        for tool in ("Xvfb", "xdotool"):
            if shutil.which(tool) is None:
                skip(tool + " is not installed (apt-get install xvfb xdotool)")
        self.start_server()
        self.workdir = tempfile.mkdtemp(prefix="fontpick-xvfb-")
        shutil.copy(os.path.join(self.demo_dir, "font16"), self.workdir)
        shutil.copytree(os.path.join(self.demo_dir, "fonts"), os.path.join(self.workdir, "fonts"))
        self.dpy = display.Display(self.env["DISPLAY"])
        self.park_pointer()  # start-up outside
        self.stdout = open(os.path.join(self.workdir, ".stdout"), "w+b")
        self.stderr = open(os.path.join(self.workdir, ".stderr"), "w+b")
        self.title = "fontpick"
        if self.run_as:
            renamed = os.path.join(self.workdir, self.run_as)
            shutil.copy(self.binary, renamed)
            self.binary = renamed
            self.title = os.path.splitext(self.run_as)[0]
        self.app = subprocess.Popen([self.binary] + self.args, cwd=self.workdir, env=self.env,
                                    stdin=subprocess.DEVNULL, stdout=self.stdout,
                                    stderr=self.stderr)
        found = subprocess.run(["timeout", "10", "xdotool", "search", "--sync", "--name",
                                "^%s$" % self.title], env=self.env, capture_output=True,
                               text=True)
        ids = found.stdout.split()
        if not ids:
            raise Failure("no window titled %s appeared (exit status %s)" %
                          (self.title, self.app.poll()))
        self.window = self.dpy.create_resource_object("window", int(ids[0]))
        # The first presentation has reached the server once the toolbar strip reads black
        # and the work area as well.
        wait_for("the first frame", lambda: self.pixel(300, 300) == BLACK)
        return self

    def start_server(self):
        read_end, write_end = os.pipe()
        try:
            self.xvfb = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                 "%dx%dx24" % (self.screen_w, self.screen_h), "-nolisten", "tcp", "-noreset",
                 "-r"],
                pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL)
        finally:
            os.close(write_end)
        number = b""
        deadline = time.monotonic() + 10
        os.set_blocking(read_end, False)
        while not number.endswith(b"\n"):
            try:
                chunk = os.read(read_end, 16)
            except BlockingIOError:
                chunk = None
            if chunk == b"" or self.xvfb.poll() is not None or time.monotonic() > deadline:
                os.close(read_end)
                end_process(self.xvfb)
                skip("no X server could be started (Xvfb did not report a display)")
            if chunk:
                number += chunk
            else:
                time.sleep(0.01)
        os.close(read_end)
        self.env = dict(os.environ)
        self.env.pop("WAYLAND_DISPLAY", None)
        self.env["DISPLAY"] = ":" + number.decode().strip()
        self.env["SDL_VIDEODRIVER"] = "x11"  # fail at once rather than fall back off-screen

    def __exit__(self, *exc):
        for proc in self.others:
            end_process(proc)
        end_process(self.app)
        if self.dpy is not None:
            try:
                self.dpy.close()
            except Exception:  # the server is gone already (the lost-display scenarios)
                pass
        end_process(self.xvfb)
        for f in (self.stdout, self.stderr):
            if f is not None:
                f.close()
        if self.workdir:
            shutil.rmtree(self.workdir, ignore_errors=True)
        return False

    # --- the program -------------------------------------------------------------------
    def running(self):
        return self.app.poll() is None

    def console_output(self):
        self.stdout.seek(0)
        self.stderr.seek(0)
        return self.stdout.read() + self.stderr.read()

    # --- input ---------------------------------------------------------------------------
    def xdotool(self, *args):
        subprocess.run(["timeout", "10", "xdotool"] + list(args), env=self.env, check=True,
                       stdout=subprocess.DEVNULL)

    def move(self, x, y):
        self.xdotool("mousemove", "--window", str(self.window.id), str(x), str(y))

    def park_pointer(self):
        """The pointer to the screen's bottom-right corner, off the window."""
        self.xdotool("mousemove", str(self.screen_w - 1), str(self.screen_h - 1))

    def click(self, x, y):
        self.move(x, y)
        self.xdotool("mousedown", "1")
        self.xdotool("mouseup", "1")

    def key(self, *names):
        self.xdotool("key", *names)

    def close_button(self):
        protocols = self.dpy.intern_atom("WM_PROTOCOLS")
        delete = self.dpy.intern_atom("WM_DELETE_WINDOW")
        event = protocol.event.ClientMessage(window=self.window, client_type=protocols,
                                             data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        self.window.send_event(event)
        self.dpy.flush()

    # --- pixels --------------------------------------------------------------------------
    def raw_lines(self, x, y, w, h):
        """The window's pixels (x, y)..(x + w - 1, y + h - 1) as h lines of 24-bit TrueColor,
        least significant byte first: B, G, R, pad for each pixel."""
        image = self.window.get_image(x, y, w, h, X.ZPixmap, 0xFFFFFFFF)
        data = image.data
        if isinstance(data, str):
            data = data.encode("latin-1")
        stride = len(data) // h
        return [data[row * stride:row * stride + 4 * w] for row in range(h)]

    def region(self, x, y, w, h):
        """The window's pixels (x, y)..(x + w - 1, y + h - 1) as rows of (r, g, b)."""
        return [[(line[i + 2], line[i + 1], line[i]) for i in range(0, 4 * w, 4)]
                for line in self.raw_lines(x, y, w, h)]

    def pixel(self, x, y):
        return self.region(x, y, 1, 1)[0][0]

    def window_rgb(self):
        """The whole window as rows of packed R, G, B bytes."""
        geometry = self.window.get_geometry()
        rows = []
        for line in self.raw_lines(0, 0, geometry.width, geometry.height):
            rgb = bytearray(3 * geometry.width)
            rgb[0::3], rgb[1::3], rgb[2::3] = line[2::4], line[1::4], line[0::4]
            rows.append(bytes(rgb))
        return rows

    def headless_frames(self, script, names):
        """Runs BINARY headless in the working directory with script (no options: 1x) and
        returns each named capture as 480 rows of 640 packed R, G, B bytes."""
        path = os.path.join(self.workdir, ".headless.script")
        with open(path, "w") as f:
            f.write(script)
        env = dict(self.env, FONTPICK_VIDEO="headless", FONTPICK_SCRIPT=path)
        env.pop("FONTPICK_SCALE", None)
        subprocess.run([self.binary], cwd=self.workdir, env=env, check=True, timeout=60,
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
        frames = []
        for name in names:
            png = os.path.join(self.workdir, name)
            raw = subprocess.run(["convert", png, "-depth", "8", "rgb:-"], check=True,
                                 capture_output=True, timeout=30).stdout
            os.remove(png)
            if len(raw) != 640 * 480 * 3:
                raise Failure("headless capture %s holds %d bytes" % (name, len(raw)))
            frames.append([raw[y * 1920:(y + 1) * 1920] for y in range(480)])
        return frames


    def expect_pixels(self, what, expected, timeout=5.0):
        """Waits until every (x, y) -> colour of expected holds."""
        def all_match():
            return all(self.pixel(x, y) == colour for (x, y), colour in expected.items())
        try:
            wait_for(what, all_match, timeout)
        except Failure:
            seen = {xy: self.pixel(*xy) for xy in expected}
            raise Failure("%s: expected %s, saw %s" % (what, expected, seen))


def scaled_picture(frame, n, left=0, top=0, width=None, height=None):
    """A 1x frame (rows of RGB bytes) as window rows: each pixel an n x n block, placed at
    (left, top) in a width x height black window."""
    width = width or 640 * n
    height = height or 480 * n
    black_row = bytes(3 * width)
    rows = [black_row] * top
    for row in frame:
        wide = b"".join(row[i:i + 3] * n for i in range(0, len(row), 3))
        line = bytes(3 * left) + wide + bytes(3 * (width - left - 640 * n))
        rows.extend([line] * n)
    rows.extend([black_row] * (height - len(rows)))
    return rows


def first_difference(window_rows, expected_rows):
    """(x, y, seen, expected) of the first differing pixel, or None."""
    if len(window_rows) != len(expected_rows):
        return ("size", len(window_rows), len(expected_rows), None)
    for y, (seen, want) in enumerate(zip(window_rows, expected_rows)):
        if seen != want:
            x = next(i for i in range(0, len(want), 3) if seen[i:i + 3] != want[i:i + 3]) // 3
            return (x, y, tuple(seen[3 * x:3 * x + 3]), tuple(want[3 * x:3 * x + 3]))
    return None


def expect_window_is_one_of(s, what, candidates, timeout=5.0):
    """Waits until the whole window equals one of the candidate pictures (the text cursor
    blinks in real time: a headless capture of each phase is a candidate)."""
    last = []

    def matches():
        rows = s.window_rgb()
        last[:] = [first_difference(rows, c) for c in candidates]
        return any(d is None for d in last)
    try:
        wait_for(what, matches, timeout, interval=0.05)
    except Failure:
        raise Failure("%s: the window differs from every headless picture, first at %s" %
                      (what, last))


# Pixels that tell the toolbar's state: inside each button's fill, clear of its caption.
BUTTON1 = (1, 1)
BUTTON2 = (75, 1)
WORK_AREA = (300, 300)


def toolbar_state(lit1, lit2):
    return {BUTTON1: CYAN if lit1 else BLACK, BUTTON2: CYAN if lit2 else BLACK}


def expect_exit(s, expected_status, after):
    """The program ends within 5 s of what `after` names, with expected_status."""
    try:
        status = s.app.wait(timeout=5)
    except subprocess.TimeoutExpired:
        raise Failure("the program still ran 5 s after %s" % after)
    # A negative status is a signal: SIGABRT, for one, and a core file where core dumps are on.
    if status != expected_status:
        raise Failure("exit status %d after %s, expected %d" % (status, after, expected_status))


def expect_exit_status_zero(s):
    s.key("Escape")
    expect_exit(s, 0, "Esc on the main screen")
    output = s.console_output()
    if output:
        raise Failure("the program wrote to the console: %r" % output[:200])


# --- scenarios -------------------------------------------------------------------------------
def scenario_window(s):
    """Title, client size, fixed size, and a silent console through to a clean exit."""
    name = s.window.get_wm_name()
    net_name = s.window.get_full_property(s.dpy.intern_atom("_NET_WM_NAME"),
                                          s.dpy.intern_atom("UTF8_STRING"))
    if name != s.title or not net_name or net_name.value != s.title.encode():
        raise Failure("window title %r / %r, expected %r" % (name, net_name, s.title))
    geometry = s.window.get_geometry()
    if (geometry.width, geometry.height) != (640, 480):
        raise Failure("client area %dx%d, expected 640x480" % (geometry.width, geometry.height))
    hints = s.window.get_wm_normal_hints()
    if hints is None or (hints.min_width, hints.min_height, hints.max_width,
                         hints.max_height) != (640, 480, 640, 480):
        raise Failure("the window is resizable: size hints %s" % (hints,))
    expect_exit_status_zero(s)


def scenario_toolbar(s):
    """The toolbar follows the real pointer: column 71 lights button 1, column 72 button 2."""
    s.expect_pixels("nothing lit while the pointer is outside", toolbar_state(False, False))
    s.move(71, 10)
    s.expect_pixels("button 1 lit at column 71", toolbar_state(True, False))
    s.move(72, 10)
    s.expect_pixels("button 2 lit at column 72", toolbar_state(False, True))
    s.move(72, 20)
    s.expect_pixels("nothing lit at row 20", toolbar_state(False, False))
    s.move(10, 19)
    s.expect_pixels("button 1 lit at row 19", toolbar_state(True, False))
    s.park_pointer()
    s.expect_pixels("nothing lit once the pointer has left", toolbar_state(False, False))
    expect_exit_status_zero(s)


def scenario_keys_and_close(s):
    """Keys other than Esc and the close button leave the program running and unchanged."""
    s.move(300, 300)
    s.key("a", "Return", "Tab", "BackSpace", "Home", "F1", "shift+Left", "ctrl+Right", "space")
    s.xdotool("type", "Hello")
    s.close_button()
    # The program still runs its frame loop: it lights the button under the pointer.
    s.move(10, 10)
    s.expect_pixels("button 1 lit after the keys and the close button",
                    {**toolbar_state(True, False), WORK_AREA: BLACK, (400, 200): BLACK})
    if not s.running():
        raise Failure("the program ended")
    attributes = s.window.get_attributes()
    if attributes.map_state != X.IsViewable:
        raise Failure("the close button unmapped the window")
    expect_exit_status_zero(s)


def scenario_focus(s):
    """Without the input focus the mouse reads -1: no button is lit under the pointer."""
    if shutil.which("xlogo") is None:
        skip("xlogo is not installed (apt-get install x11-apps)")
    s.move(10, 10)
    s.expect_pixels("button 1 lit", toolbar_state(True, False))
    other = subprocess.Popen(["xlogo", "-geometry", "100x100+900+600"], env=s.env,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    s.others.append(other)
    found = subprocess.run(["timeout", "10", "xdotool", "search", "--sync", "--name", "^xlogo$"],
                           env=s.env, capture_output=True, text=True)
    if not found.stdout.split():
        raise Failure("xlogo's window did not appear")
    s.xdotool("windowfocus", "--sync", found.stdout.split()[-1])
    s.expect_pixels("nothing lit while another window has the focus",
                    toolbar_state(False, False))
    s.xdotool("windowfocus", "--sync", str(s.window.id))
    s.expect_pixels("button 1 lit again with the focus back", toolbar_state(True, False))
    expect_exit_status_zero(s)


def scenario_dialog(s):
    """A real click opens the dialog, a real click picks a sample, a real Esc closes it."""
    s.click(10, 10)
    s.expect_pixels("the dialog frame", {(19, 59): GREY, (620, 460): GREY})
    s.move(300, 300)  # off the list, so the name is taken once

    def text_field_white():
        return sum(p == WHITE for row in s.region(30, 410, 400, 20) for p in row)

    before = text_field_white()
    s.click(100, 99)  # row 0 of the list box
    # A name of a few 8 x 16 glyphs puts far more white into the field than the cursor does.
    wait_for("the picked name in the text field", lambda: text_field_white() >= before + 40)
    s.move(300, 300)
    s.key("Escape")
    s.expect_pixels("the dialog wiped from the work area",
                    {(19, 59): BLACK, (620, 460): BLACK, (100, 99): BLACK,
                     **toolbar_state(False, False)})
    if not s.running():
        raise Failure("the Esc that closed the dialog ended the program")
    s.move(10, 10)
    s.expect_pixels("the main screen running again", toolbar_state(True, False))
    expect_exit_status_zero(s)


def scenario_rested(s):
    """Input that comes after a second and more of an unchanging screen, when the window's
    presentation thread rests and waits for input alone: each is shown as at any other time."""
    rest = 1.5  # past the pump after input (1 s) and the quiet steps before a rest
    time.sleep(rest)
    s.move(10, 10)
    s.expect_pixels("button 1 lit after a rest", toolbar_state(True, False), timeout=0.5)
    time.sleep(rest)
    s.click(10, 10)
    s.expect_pixels("the dialog opened after a rest", {(19, 59): GREY, (620, 460): GREY})
    s.move(300, 300)
    time.sleep(rest)
    s.key("Escape")
    s.expect_pixels("the dialog closed", {(19, 59): BLACK, **toolbar_state(False, False)})
    time.sleep(rest)
    s.move(80, 10)
    s.expect_pixels("button 2 lit after a rest", toolbar_state(False, True), timeout=0.5)
    time.sleep(rest)
    expect_exit_status_zero(s)


def scenario_file_changed_at_rest(s):
    """A dialog resting on an unchanging preview shows its file's change as soon as the file is
    written, and its cursor still blinks every 0.2 s."""
    fonts = os.path.join(s.workdir, "fonts")
    shutil.copy(os.path.join(fonts, "glyphs8.bmp"), os.path.join(s.workdir, "p.bmp"))
    s.click(10, 10)
    s.expect_pixels("the dialog frame", {(19, 59): GREY, (620, 460): GREY})
    s.move(300, 440)  # off every widget
    s.key("p", "period", "b", "m", "p")

    def strips():
        return s.region(442, 92, 128, 24)

    wait_for("the preview", lambda: any(p != BLACK for row in strips() for p in row))
    time.sleep(1.5)  # long enough for the program and the window's thread to rest
    # The cursor (after 5 characters: columns 43-44 of the field) is shown and hidden in turn.
    cursor = (30 + round(42 * 400 / 399), 420)
    seen = set()
    deadline = time.monotonic() + 0.6
    while time.monotonic() < deadline:
        seen.add(s.pixel(*cursor) == LIGHT_GREEN)
        time.sleep(0.01)
    if seen != {True, False}:
        raise Failure("the cursor did not blink while the dialog rested")
    # Each change at a time of its own against the blink's: one that waited for the next blink
    # would show 100 ms late on average.
    delays = []
    for picture in ("glyphs1.bmp", "glyphs8.bmp", "glyphs4.bmp", "glyphs8.bmp", "glyphs1.bmp"):
        time.sleep(0.25 + 0.03 * len(delays))
        replacement = os.path.join(s.workdir, "p.new")
        shutil.copy(os.path.join(fonts, picture), replacement)
        before = strips()
        os.replace(replacement, os.path.join(s.workdir, "p.bmp"))
        written = time.monotonic()
        wait_for("the rewritten file's picture", lambda: strips() != before, timeout=1.0)
        delays.append(time.monotonic() - written)
    delays.sort()
    if delays[len(delays) // 2] > 0.05:
        raise Failure("changes showed %s ms after the writes" %
                      ", ".join("%.0f" % (1000 * d) for d in delays))
    s.key("Escape")
    s.expect_pixels("the dialog closed", {(19, 59): BLACK})
    expect_exit_status_zero(s)


# The list box's scroll bar: its down arrow, and the column of its thumb's fill left of the
# thumb's frame. With 100 names the thumb's top is round(260 * first / 100) logical rows below
# the up arrow's band, through the panel's scale 300 / 299 from row 90.
DOWN_ARROW = (420, 380)
THUMB_COLUMN = 412
BLUE = (0, 0, 170)  # colour 1: the thumb's fill
THUMB_TOPS = {90 + int(round((int(round(260 * first / 100)) + 20) * 300 / 299)): first
              for first in range(83)}


def list_first(s):
    """The list's first shown index, told by where its thumb's fill starts."""
    column = s.region(THUMB_COLUMN, 110, 1, 261)
    tops = [110 + i for i, row in enumerate(column) if row[0] == BLUE]
    return THUMB_TOPS.get(tops[0]) if tops else None


def settled_first(s):
    """The first index once two readings 50 ms apart agree."""
    last = None
    for _ in range(100):
        now = list_first(s)
        if now is not None and now == last:
            return now
        last = now
        time.sleep(0.05)
    raise Failure("the list's thumb did not settle (last read %r)" % last)


def scenario_scroll_taps(s):
    """A tap on the down arrow (press and release back to back) scrolls one row, as a one-frame
    press does; a press held longer scrolls a row for each frame it spans. Prints the counts."""
    for i in range(94):
        open(os.path.join(s.workdir, "fonts", "f%02d" % i), "wb").close()
    s.click(10, 10)
    s.expect_pixels("the dialog frame", {(19, 59): GREY})
    s.move(*DOWN_ARROW)
    first = settled_first(s)
    if first != 0:
        raise Failure("the list starts at row %d" % first)
    taps = []
    for _ in range(5):
        s.xdotool("click", "1")  # down and up in one request stream
        now = settled_first(s)
        taps.append(now - first)
        first = now
    presses = []
    for held in (0.01, 0.03):
        # From the top each time, so that neither press can reach the end of the list.
        s.move(DOWN_ARROW[0], 100)  # the up arrow
        s.xdotool("mousedown", "1")
        time.sleep(0.3)
        s.xdotool("mouseup", "1")
        s.move(*DOWN_ARROW)
        first = settled_first(s)
        s.xdotool("mousedown", "1")
        time.sleep(held)
        s.xdotool("mouseup", "1")
        presses.append(settled_first(s) - first)
    print("rows scrolled: taps %s; presses of 10 ms and 30 ms (plus xdotool's start-up) %s" %
          (taps, presses))
    # One row; a frame or two more when X delivers the release after the press was read.
    if any(t < 1 or t > 3 for t in taps):
        raise Failure("taps scrolled %s rows, expected 1" % taps)
    if presses[1] < presses[0] or presses[0] < 5:
        raise Failure("presses of 10 and 30 ms scrolled %s rows: not in proportion" % presses)
    s.key("Escape")
    s.expect_pixels("the dialog closed", {(19, 59): BLACK})
    expect_exit_status_zero(s)


def expect_lost_display(s, sig):
    """Killing the X server under the program ends it at once with one line and status 1."""
    s.xvfb.send_signal(sig)
    expect_exit(s, 1, "its X server was killed")
    expected = ("fontpick: lost the connection to display %s\n" % s.env["DISPLAY"]).encode()
    if s.console_output() != expected:
        raise Failure("console output %r, expected %r" % (s.console_output(), expected))


def scenario_lost_display(s, sig):
    s.move(10, 10)
    s.expect_pixels("button 1 lit", toolbar_state(True, False))
    expect_lost_display(s, sig)


def scenario_lost_display_in_dialog(s, sig):
    # The dialog holds the frame lock for most of each of its frames.
    s.click(10, 10)
    s.expect_pixels("the dialog frame", {(19, 59): GREY, (620, 460): GREY})
    expect_lost_display(s, sig)


def free_display_number():
    """A display number that no server listens on here."""
    for number in range(4711, 4811):
        if not (os.path.exists("/tmp/.X11-unix/X%d" % number) or
                os.path.exists("/tmp/.X%d-lock" % number)):
            return number
    skip("no free display number found")


def no_display(binary, demo_dir):
    """Without a usable display: one line on stderr naming it, exit status 1, at once."""
    dead = ":%d" % free_display_number()
    cases = [({}, "DISPLAY unset"), ({"SDL_VIDEODRIVER": "x11"}, "DISPLAY unset"),
             ({"DISPLAY": dead}, "DISPLAY=" + dead),
             ({"DISPLAY": dead, "SDL_VIDEODRIVER": "x11"}, "DISPLAY=" + dead)]
    workdir = tempfile.mkdtemp(prefix="fontpick-nodisplay-")
    try:
        shutil.copy(os.path.join(demo_dir, "font16"), workdir)
        for setting, named in cases:
            env = {k: v for k, v in os.environ.items()
                   if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER",
                                "FONTPICK_VIDEO")}
            env.update(setting)
            try:
                run = subprocess.run([os.path.abspath(binary)], cwd=workdir, env=env,
                                     stdin=subprocess.DEVNULL, capture_output=True, timeout=10)
            except subprocess.TimeoutExpired:
                raise Failure("%s: still running after 10 s" % setting)
            lines = run.stderr.decode("latin-1").splitlines()
            if (run.returncode != 1 or run.stdout or len(lines) != 1 or
                    not lines[0].startswith("fontpick: ") or named not in lines[0]):
                raise Failure("%s: exit status %d, stdout %r, stderr %r (expected status 1 and "
                              "one line naming %s)" % (setting, run.returncode, run.stdout,
                                                       run.stderr, named))
    finally:
        shutil.rmtree(workdir, ignore_errors=True)


# The headless script of what the scaled scenarios do with real input, in screen pixels: the
# pointer on button 1; then the dialog with list row 1 picked, the pointer off every widget,
# captured in both phases of the cursor's 0.2 s blink.
MAIN_SCRIPT = "at 100 mouse 10 10\nat 200 capture main.png\nat 300 key 1b\n"
LIST_ROW1 = (100, 115)  # the centre of row 1's hit band, 108 ... 123
OFF_WIDGETS = (300, 440)
DIALOG_SCRIPT = ("at 100 mouse 10 10 1\nat 150 mouse %d %d\nat 200 mouse %d %d 1\n"
                 "at 250 mouse %d %d\nat 600 capture blink1.png\nat 820 capture blink2.png\n"
                 "at 900 key 1b\nat 1000 key 1b\n" % (OFF_WIDGETS + LIST_ROW1 + OFF_WIDGETS))


def check_scaled_window(s, n):
    """The client is 640n x 480n; the toolbar lights by screen pixels; the whole window is the
    headless 1x frame with each pixel an n x n block, on the main screen and in the dialog after
    a click at the centre of a scaled list row."""
    main, = s.headless_frames(MAIN_SCRIPT, ["main.png"])
    blink = s.headless_frames(DIALOG_SCRIPT, ["blink1.png", "blink2.png"])
    geometry = s.window.get_geometry()
    if (geometry.width, geometry.height) != (640 * n, 480 * n):
        raise Failure("client area %dx%d, expected %dx%d" %
                      (geometry.width, geometry.height, 640 * n, 480 * n))
    lit = {(n, n): CYAN, (75 * n, n): BLACK}  # inside each button's fill
    s.move(71 * n + n - 1, 10 * n)
    s.expect_pixels("button 1 lit at window column 71N + N - 1", lit)
    s.move(72 * n, 10 * n)
    s.expect_pixels("button 2 lit at window column 72N", {(n, n): BLACK, (75 * n, n): CYAN})
    s.move(10 * n, 20 * n)
    s.expect_pixels("nothing lit at window row 20N", {(n, n): BLACK, (75 * n, n): BLACK})
    s.move(10 * n + n - 1, 10 * n + n - 1)  # inside the block of screen pixel (10, 10)
    expect_window_is_one_of(s, "the main screen", [scaled_picture(main, n)])
    s.click(10 * n, 10 * n)
    s.expect_pixels("the dialog frame", {(19 * n, 59 * n): GREY})
    s.move(OFF_WIDGETS[0] * n, OFF_WIDGETS[1] * n)
    time.sleep(0.3)
    # The centre of the scaled row: window rows 108N ... 124N - 1.
    s.click(LIST_ROW1[0] * n + n // 2, (108 * n + 124 * n - 1) // 2)
    s.move(OFF_WIDGETS[0] * n, OFF_WIDGETS[1] * n)
    expect_window_is_one_of(s, "the dialog with row 1 picked",
                            [scaled_picture(b, n) for b in blink])
    s.key("Escape")
    s.expect_pixels("the dialog closed", {(19 * n, 59 * n): BLACK})
    expect_exit_status_zero(s)


def scenario_scale2(s):
    check_scaled_window(s, 2)


def scenario_scale3(s):
    check_scaled_window(s, 3)


def scenario_fullscreen(s):
    """On 1920 x 1080 the picture is 1280 x 960 at (320, 60) on black; the border reads -1."""
    main, = s.headless_frames(MAIN_SCRIPT, ["main.png"])
    geometry = s.window.get_geometry()
    origin = s.window.translate_coords(s.dpy.screen().root, 0, 0)
    if (geometry.width, geometry.height) != (1920, 1080) or (-origin.x, -origin.y) != (0, 0):
        raise Failure("window %dx%d at %d,%d, expected the whole 1920x1080 screen" %
                      (geometry.width, geometry.height, -origin.x, -origin.y))
    button1 = (320 + 2, 60 + 2)  # screen pixel (1, 1)
    s.move(400, 60)
    s.expect_pixels("button 1 lit from the picture's top row", {button1: CYAN})
    # Above, left of, right of and below the picture: -1 must not be taken for row or column 0.
    for x, y in ((400, 59), (319, 70), (1600, 500), (500, 1020)):
        s.move(x, y)
        s.expect_pixels("nothing lit on the border at %d,%d" % (x, y), {button1: BLACK})
        s.move(400, 60)
        s.expect_pixels("button 1 lit again", {button1: CYAN})
    s.move(320 + 21, 60 + 21)  # screen pixel (10, 10)
    expect_window_is_one_of(s, "the picture centred on black",
                            [scaled_picture(main, 2, 320, 60, 1920, 1080)])
    expect_exit_status_zero(s)


def scenario_auto(s):
    """--scale auto on a 2560 x 1600 screen (no panels) chooses 3: a 1920 x 1440 client."""
    geometry = s.window.get_geometry()
    if (geometry.width, geometry.height) != (1920, 1440):
        raise Failure("client area %dx%d, expected 1920x1440" % (geometry.width, geometry.height))
    s.move(71 * 3 + 2, 30)
    s.expect_pixels("button 1 lit at window column 215", {(3, 3): CYAN, (225, 3): BLACK})
    s.move(72 * 3, 30)
    s.expect_pixels("button 2 lit at window column 216", {(3, 3): BLACK, (225, 3): CYAN})
    expect_exit_status_zero(s)


def scenario_icon(s):
    """_NET_WM_ICON, what task bars show, holds the icon beside the program, pixel for pixel."""
    icon = os.path.join(os.path.dirname(s.binary), "generated", "fontpick.png")
    if shutil.which("convert") is None:
        skip("ImageMagick is not installed (apt-get install imagemagick)")
    rgba = subprocess.run(["convert", icon, "-depth", "8", "rgba:-"], check=True,
                          capture_output=True).stdout
    prop = wait_for("_NET_WM_ICON", lambda: s.window.get_full_property(
        s.dpy.intern_atom("_NET_WM_ICON"), Xatom.CARDINAL))
    values = list(prop.value)
    if prop.format != 32 or values[:2] != [48, 48] or len(values) != 2 + 48 * 48:
        raise Failure("_NET_WM_ICON is %s values starting %s, not one 48 x 48 icon" %
                      (len(values), values[:2]))
    for i, argb in enumerate(values[2:]):
        r, g, b, a = rgba[i * 4:i * 4 + 4]
        want = (a << 24) | (r << 16) | (g << 8) | b
        # Transparent pixels compare by their alpha only.
        if argb != want and not (argb >> 24 == 0 and a == 0):
            raise Failure("icon pixel %d,%d is %08x, the PNG's %08x" % (i % 48, i // 48, argb, want))
    expect_exit_status_zero(s)


SCENARIOS = {
    "window": scenario_window,
    "icon": scenario_icon,
    "renamed": scenario_window,
    "toolbar": scenario_toolbar,
    "keys_and_close": scenario_keys_and_close,
    "focus": scenario_focus,
    "dialog": scenario_dialog,
    "rested": scenario_rested,
    "file_changed_at_rest": scenario_file_changed_at_rest,
    "scroll_taps": scenario_scroll_taps,
    "scale2": scenario_scale2,
    "scale3": scenario_scale3,
    "fullscreen": scenario_fullscreen,
    "auto": scenario_auto,
    "lost_display_kill": lambda s: scenario_lost_display(s, signal.SIGKILL),
    "lost_display_term": lambda s: scenario_lost_display(s, signal.SIGTERM),
    "lost_display_in_dialog_kill": lambda s: scenario_lost_display_in_dialog(s, signal.SIGKILL),
    "lost_display_in_dialog_term": lambda s: scenario_lost_display_in_dialog(s, signal.SIGTERM),
}

# Options and screen size of the scenarios that need them.
SETTINGS = {
    "renamed": {"run_as": "my-fonts.bin"},  # title "my-fonts"
    "scale2": {"args": ["--scale", "2"], "screen": (1600, 1200)},
    "scale3": {"args": ["--scale", "3"], "screen": (2048, 1536)},
    "fullscreen": {"args": ["--fullscreen"], "screen": (1920, 1080)},
    "auto": {"args": ["--scale", "auto"], "screen": (2560, 1600)},
}
# Scenarios that start no X server of their own.
SERVERLESS = {"no_display": no_display}


def run_scenario(program, scenarios, serverless, settings):
    """The command line of a scenario script: `program SCENARIO BINARY DEMO_DIR`; a scenario of
    `scenarios` runs in a Session made with its `settings`, one of `serverless` on its own."""
    names = {**scenarios, **serverless}
    if len(sys.argv) != 4 or sys.argv[1] not in names:
        print("usage: %s {%s} BINARY DEMO_DIR" % (program, ",".join(names)))
        return 2
    scenario, binary, demo_dir = sys.argv[1:]
    try:
        if scenario in serverless:
            serverless[scenario](binary, demo_dir)
        else:
            with Session(binary, demo_dir, **settings.get(scenario, {})) as s:
                scenarios[scenario](s)
    except (Failure, subprocess.CalledProcessError, OSError) as error:
        print("FAIL: %s" % error)
        return 1
    print("PASS: " + scenario)
    return 0


def main():
    return run_scenario("xvfb_test.py", SCENARIOS, SERVERLESS, SETTINGS)


if __name__ == "__main__":
    sys.exit(main())
