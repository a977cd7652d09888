#!/usr/bin/python3
"""The real binary on desktops as users have them, and under faults met there.

Usage: desktop_test.py SCENARIO BINARY DEMO_DIR

Each scenario starts its own servers: a private Xvfb (as xvfb_test.py does), with openbox on it
for the window-manager scenarios, or weston's x11 back-end inside it for the Wayland one. Every
process it starts is ended by its PID. Exit status 77 (a skip) when a server or tool the
scenario needs is missing.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xvfb_test import (BLACK, CYAN, GREY, Failure, Session, expect_exit,  # noqa
                       expect_exit_status_zero, run_scenario, skip, start_window_manager,
                       toolbar_state, wait_for, weston_window)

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


# --- under a window manager ---------------------------------------------------------------
class WmSession(Session):
    """A Session whose X server runs openbox before the program starts."""

    def start_server(self):
        if shutil.which("openbox") is None:
            skip("openbox is not installed (apt-get install openbox)")
        super().start_server()
        start_window_manager(self, "openbox", ["openbox", "--sm-disable"])

    def frame(self):
        """The client's place on the screen and the frame's left, right, top, bottom."""
        geometry = self.window.get_geometry()
        origin = self.window.translate_coords(self.dpy.screen().root, 0, 0)
        extents = self.window.get_full_property(self.dpy.intern_atom("_NET_FRAME_EXTENTS"),
                                                X.AnyPropertyType)
        left, right, top, bottom = extents.value if extents else (0, 0, 0, 0)
        return (-origin.x, -origin.y, geometry.width, geometry.height), (left, right, top,
                                                                          bottom)

    def activate(self):
        # openbox swallows the first click on a window without the focus.
        self.xdotool("windowactivate", "--sync", str(self.window.id))


def expect_framed_on_screen(s, what):
    """The window and its frame lie on the screen, the frame's top-left on it above all."""
    def settled():
        (x, y, w, h), (left, right, top, bottom) = s.frame()
        return (top > 0 and x - left >= 0 and y - top >= 0 and x + w + right <= s.screen_w and
                y + h + bottom <= s.screen_h)
    try:
        wait_for(what, settled, timeout=3)
    except Failure:
        raise Failure("%s: client and frame %s on a %dx%d screen" %
                      (what, s.frame(), s.screen_w, s.screen_h))


def wm_auto(binary, demo_dir):
    """--scale auto counts openbox's frame: the largest factor whose framed window fits."""
    for screen, n in (((1280, 960), 1), ((1920, 1500), 2), ((5120, 3840), 7)):
        with WmSession(binary, demo_dir, args=["--scale", "auto"], screen=screen) as s:
            expect_framed_on_screen(s, "--scale auto on %dx%d" % screen)
            (x, y, w, h), _ = s.frame()
            if (w, h) != (640 * n, 480 * n):
                raise Failure("--scale auto on %dx%d: client %dx%d, expected factor %d" %
                              (screen + (w, h, n)))
            s.activate()
            s.move(10 * n, 10 * n)
            s.expect_pixels("button 1 lit", {(n, n): CYAN})
            expect_exit_status_zero(s)


def wm_placement(binary, demo_dir):
    """A window larger than the screen keeps its top-left, and so the toolbar, on the screen."""
    for args, screen in (([], (600, 400)), (["--scale", "3"], (1920, 1080))):
        n = int(args[1]) if args else 1
        with WmSession(binary, demo_dir, args=args, screen=screen) as s:
            what = "%s on %dx%d" % (" ".join(args) or "no options", screen[0], screen[1])

            def top_left_on_screen():
                (x, y, w, h), (left, right, top, bottom) = s.frame()
                return top > 0 and x - left >= 0 and y - top >= 0
            try:
                wait_for(what, top_left_on_screen, timeout=3)
            except Failure:
                raise Failure("%s: client and frame %s" % (what, s.frame()))
            s.activate()
            s.click(10 * n, 10 * n)
            s.expect_pixels(what + ": the dialog opened from the toolbar",
                            {(19 * n, 59 * n): GREY})
            s.key("Escape")
            s.expect_pixels(what + ": the dialog closed", {(19 * n, 59 * n): BLACK})
            expect_exit_status_zero(s)


def wm_resize(binary, demo_dir):
    """--scale 2 made smaller, then maximised: the largest factor that fits (at most 2),
    centred on black, the pointer read through the same layout."""
    from xvfb_test import MAIN_SCRIPT, expect_window_is_one_of, scaled_picture
    if shutil.which("wmctrl") is None:
        skip("wmctrl is not installed (apt-get install wmctrl)")
    with WmSession(binary, demo_dir, args=["--scale", "2"], screen=(1600, 1200)) as s:
        main, = s.headless_frames(MAIN_SCRIPT, ["main.png"])
        s.activate()

        def check(what, expected_n):
            (x, y, w, h), _ = s.frame()
            n = min(w // 640, h // 480, 2)
            if n != expected_n:
                raise Failure("%s: client %dx%d gives factor %d, expected %d" %
                              (what, w, h, n, expected_n))
            left, top = (w - 640 * n) // 2, (h - 480 * n) // 2
            button1 = (left + n, top + n)
            s.move(left + 10 * n, top + 10 * n)
            s.expect_pixels(what + ": button 1 lit", {button1: CYAN})
            for bx, by in ((left - 1, top + 10 * n), (left + 10 * n, top - 1)):
                if bx >= 0 and by >= 0:
                    s.move(bx, by)
                    s.expect_pixels(what + ": nothing lit on the border", {button1: BLACK})
            s.move(left + 10 * n + n - 1, top + 10 * n + n - 1)
            expect_window_is_one_of(s, what, [scaled_picture(main, n, left, top, w, h)])

        s.xdotool("windowsize", str(s.window.id), "1000", "700")
        wait_for("the smaller size", lambda: s.frame()[0][2:] == (1000, 700), timeout=3)
        check("resized to 1000x700", 1)
        subprocess.run(["wmctrl", "-i", "-r", str(s.window.id), "-b",
                        "add,maximized_vert,maximized_horz"], env=s.env, check=True,
                       timeout=10)
        wait_for("the maximised size", lambda: s.frame()[0][2] > 1500, timeout=3)
        check("maximised", 2)
        expect_exit_status_zero(s)


def wm_rested(binary, demo_dir):
    """Under openbox, each input coming after a second and more of quiet, when the window's
    presentation thread rests: a hover, the window manager's resize of a scaled window (shown
    again at the factor that fits), a click that opens the dialog and Esc."""
    from xvfb_test import expect_window_is_one_of, scaled_picture
    rest = 1.5  # past the pump after input (1 s) and the quiet steps before a rest
    with WmSession(binary, demo_dir, args=["--scale", "2"], screen=(1600, 1200)) as s:
        unlit, = s.headless_frames("at 100 capture unlit.png\nat 200 key 1b\n", ["unlit.png"])
        s.activate()
        time.sleep(rest)
        s.move(20, 20)
        s.expect_pixels("button 1 lit after a rest", {(2, 2): CYAN}, timeout=0.5)
        s.move(600, 600)  # the work area at 2x, below the picture at 1x
        time.sleep(rest)
        s.xdotool("windowsize", str(s.window.id), "1000", "700")
        wait_for("the smaller size", lambda: s.frame()[0][2:] == (1000, 700), timeout=3)
        left, top = (1000 - 640) // 2, (700 - 480) // 2
        expect_window_is_one_of(s, "resized after a rest",
                                [scaled_picture(unlit, 1, left, top, 1000, 700)])
        time.sleep(rest)
        s.click(left + 10, top + 10)
        s.expect_pixels("the dialog opened after a rest", {(left + 19, top + 59): GREY})
        s.move(left + 300, top + 440)
        time.sleep(rest)
        s.key("Escape")
        s.expect_pixels("the dialog closed after a rest", {(left + 19, top + 59): BLACK})
        time.sleep(rest)
        expect_exit_status_zero(s)


# --- a Wayland compositor at output scale 2 --------------------------------------------------
def start_weston(s, runtime_dir, args, extra_env=None):
    """weston's x11 back-end at output scale 2 (1280 x 1040 points) in the session's Xvfb,
    then the program on it with args: the Session gives the X server, the working directory
    and the headless run; the program itself is started here, on Wayland. Returns the
    unlit main screen's headless 1x frame."""
    if shutil.which("weston") is None:
        skip("weston is not installed (apt-get install weston)")
    s.start_server()
    s.workdir = tempfile.mkdtemp(prefix="fontpick-wayland-")
    shutil.copy(os.path.join(s.demo_dir, "font16"), s.workdir)
    shutil.copytree(os.path.join(s.demo_dir, "fonts"), os.path.join(s.workdir, "fonts"))
    unlit, = s.headless_frames("at 100 capture unlit.png\nat 200 key 1b\n", ["unlit.png"])
    # No panel: it lies over the windows' top rows, half transparent.
    config = os.path.join(runtime_dir, "weston.ini")
    with open(config, "w") as f:
        f.write("[core]\nidle-time=0\n[shell]\npanel-position=none\n")
    weston = subprocess.Popen(
        ["weston", "--backend=x11-backend.so", "--scale=2", "--width=1280",
         "--height=1040", "--socket=fontpick-wl", "--idle-time=0", "--config=" + config],
        env=dict(s.env, XDG_RUNTIME_DIR=runtime_dir), stdin=subprocess.DEVNULL,
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    s.others.append(weston)
    wait_for("weston's socket",
             lambda: os.path.exists(os.path.join(runtime_dir, "fontpick-wl")), timeout=10)
    s.dpy = display.Display(s.env["DISPLAY"])

    s.window = wait_for("weston's window", lambda: weston_window(s.dpy))
    s.xdotool("mousemove", "2500", "2000")  # weston draws its pointer: off the window
    env = {k: v for k, v in s.env.items() if k != "DISPLAY"}
    env.update(SDL_VIDEODRIVER="wayland", WAYLAND_DISPLAY="fontpick-wl",
               XDG_RUNTIME_DIR=runtime_dir, **(extra_env or {}))
    # A sanitizer build: SDL 2.26's Wayland driver, libdecor and libwayland keep about 8 KB
    # until exit (stacks inside those libraries only); that is theirs, not looked at here.
    env["LSAN_OPTIONS"] = ":".join(o for o in (env.get("LSAN_OPTIONS"), "detect_leaks=0")
                                   if o)
    s.stdout = open(os.path.join(s.workdir, ".stdout"), "w+b")
    s.stderr = open(os.path.join(s.workdir, ".stderr"), "w+b")
    s.app = subprocess.Popen([s.binary] + args, cwd=s.workdir, env=env,
                             stdin=subprocess.DEVNULL, stdout=s.stdout, stderr=s.stderr)
    return unlit


def find_picture(s, unlit, n):
    """Where on weston's output the unlit main screen lies at factor n: its top-left."""
    from xvfb_test import scaled_picture
    scaled = scaled_picture(unlit, n)

    def placed():
        """Where the unlit picture's row 10 (its captions) lies, if anywhere."""
        wanted = scaled[10 * n]
        for y, row in enumerate(s.window_rgb()):
            x = row.find(wanted)
            while x >= 0 and x % 3:
                x = row.find(wanted, x + 1)
            if x >= 0:
                return x // 3, y - 10 * n
        return None
    return wait_for("the captions at factor %d on weston's output" % n, placed, timeout=10)


def shown_at(s, x0, y0, picture):
    """The first difference between weston's output at (x0, y0) and picture, or None."""
    from xvfb_test import first_difference
    width = len(picture[0]) // 3
    rows = s.window_rgb()
    seen = [row[3 * x0:3 * (x0 + width)] for row in rows[y0:y0 + len(picture)]]
    return first_difference(seen, picture)


def wayland_scale3(binary, demo_dir):
    """weston (its x11 back-end in a private Xvfb) at output scale 2: --scale 3 shows each
    screen pixel as 3 x 3 device pixels, and the pointer, which comes in points, hits the
    screen pixel under it."""
    from xvfb_test import scaled_picture
    runtime_dir = tempfile.mkdtemp(prefix="fontpick-xdg-")
    s = Session(binary, demo_dir, screen=(2600, 2100))
    try:
        unlit = start_weston(s, runtime_dir, ["--scale", "3"])
        unlit3 = scaled_picture(unlit, 3)
        x0, y0 = find_picture(s, unlit, 3)
        try:
            wait_for("the picture at 3 device pixels a screen pixel",
                     lambda: shown_at(s, x0, y0, unlit3) is None)
        except Failure:
            raise Failure("the window at (%d, %d) differs from the 1x frame at factor 3, first "
                          "at %s" % (x0, y0, shown_at(s, x0, y0, unlit3)))
        # The pointer comes in points, 2 device pixels each; weston draws its sprite there, so
        # only the buttons' fills are looked at from here on.
        # A click on the work area first: weston gives the focus on a click, and the pointer
        # reads -1 without it.
        # Out of weston's X window and back: it takes the pointer only after an enter it
        # saw, which a pointer parked in its window before it listened never gives.
        s.xdotool("mousemove", "2599", "2099")
        s.xdotool("mousemove", str(x0 + 300 * 3), str(y0 + 300 * 3), "click", "1")
        moves = [0]

        def lit_from_column_71():
            # Within screen pixel (71, 10)'s block, the pointer told again each time.
            moves[0] += 1
            s.xdotool("mousemove", str(x0 + 71 * 3 + 1 + moves[0] % 2), str(y0 + 10 * 3))
            time.sleep(0.05)
            return (s.pixel(x0 + 3, y0 + 3) == CYAN and s.pixel(x0 + 75 * 3, y0 + 3) == BLACK)
        try:
            wait_for("button 1 lit at device columns 71 x 3 + 1 and + 2", lit_from_column_71,
                     timeout=15)
        except Failure as error:
            raise Failure("%s; console: %r" % (error, s.console_output()[-1500:]))
        # Button 2 from screen column 72: device column 216, point 108. Told again until seen,
        # as above: a loaded machine's weston may pass on one motion late or not at all.
        def lit_from_column_72():
            moves[0] += 1
            s.xdotool("mousemove", str(x0 + 72 * 3 + moves[0] % 2), str(y0 + 10 * 3))
            time.sleep(0.05)
            return (s.pixel(x0 + 3, y0 + 3) == BLACK and s.pixel(x0 + 75 * 3, y0 + 3) == CYAN)
        try:
            wait_for("button 2 lit at device column 72 x 3", lit_from_column_72, timeout=15)
        except Failure as error:
            raise Failure("%s; buttons' fills seen: %s, %s; console: %r" % (
                error, s.pixel(x0 + 3, y0 + 3), s.pixel(x0 + 75 * 3, y0 + 3),
                s.console_output()[-1500:]))
        s.xdotool("key", "Escape")
        try:
            expect_exit(s, 0, "Esc on the main screen")
        except Failure as error:
            raise Failure("%s; console: %r" % (error, s.console_output()[-3000:]))
    finally:
        s.__exit__(None, None, None)
        shutil.rmtree(runtime_dir, ignore_errors=True)


def surface_requests(log, surface):
    """The damage_buffer rectangles and commits sent for wl_surface@surface in a
    WAYLAND_DEBUG=client log, in order: ("damage", x, y, w, h) or ("commit",)."""
    out = []
    pattern = re.compile(r"-> wl_surface@%d\.(damage_buffer|damage|commit)\(([^)]*)\)" % surface)
    for match in pattern.finditer(log):
        if match.group(1) == "commit":
            out.append(("commit",))
        else:
            out.append((match.group(1),) + tuple(int(v) for v in match.group(2).split(", ")))
    return out


def wayland_damage(binary, demo_dir):
    """weston at output scale 2, --scale 2: the dialog's blinking cursor is shown exactly, each
    blink commits only the box of pixels it changed as damaged (wl_surface.damage_buffer, in
    the WAYLAND_DEBUG=client log), and the window's own surface is not committed meanwhile. Then
    Backspace held down erases the whole picked name: the repeats, which SDL makes on its
    pumps, come while the presentation thread would otherwise rest."""
    from xvfb_test import DIALOG_SCRIPT, LIST_ROW1, OFF_WIDGETS, scaled_picture
    runtime_dir = tempfile.mkdtemp(prefix="fontpick-xdg-")
    s = Session(binary, demo_dir, screen=(2600, 2100))
    try:
        unlit = start_weston(s, runtime_dir, ["--scale", "2"], {"WAYLAND_DEBUG": "client"})
        blink = s.headless_frames(DIALOG_SCRIPT, ["blink1.png", "blink2.png"])
        erased = s.headless_frames("at 100 mouse 10 10 1\nat 150 mouse %d %d\nat 600 capture "
                                   "e1.png\nat 820 capture e2.png\nat 900 key 1b\nat 1000 key "
                                   "1b\n" % OFF_WIDGETS, ["e1.png", "e2.png"])
        x0, y0 = find_picture(s, unlit, 2)
        # Out of weston's X window and back (it takes the pointer only after an enter it saw),
        # a click on the work area for the focus, then Open.
        s.xdotool("mousemove", "2599", "2099")
        s.xdotool("mousemove", str(x0 + 300 * 2), str(y0 + 300 * 2), "click", "1")
        # The click is told again until the dialog shows: a loaded machine's weston may pass
        # on one motion late.
        def dialog_open():
            s.xdotool("mousemove", str(x0 + 10 * 2), str(y0 + 10 * 2), "click", "1")
            time.sleep(0.1)
            return s.pixel(x0 + 19 * 2, y0 + 59 * 2) == GREY
        wait_for("the dialog", dialog_open, timeout=15)
        s.xdotool("mousemove", str(x0 + OFF_WIDGETS[0] * 2), str(y0 + OFF_WIDGETS[1] * 2))
        time.sleep(0.3)
        s.xdotool("mousemove", str(x0 + LIST_ROW1[0] * 2 + 1), str(y0 + 116 * 2), "click", "1")
        # Off every widget, then off the program's window onto weston's desktop, where the
        # pointer's sprite covers none of the picture.
        time.sleep(0.2)
        s.xdotool("mousemove", str(x0 + OFF_WIDGETS[0] * 2), str(y0 + OFF_WIDGETS[1] * 2))
        time.sleep(0.3)
        # The output is 2560 device pixels wide, the window 1280: one side has half of it.
        aside = x0 // 2 if x0 >= 640 else (x0 + 1280 + 2560) // 2
        s.xdotool("mousemove", str(aside), str(y0 + 480))
        candidates = [scaled_picture(b, 2) for b in blink]
        last = []

        def exactly_one():
            last[:] = [shown_at(s, x0, y0, c) for c in candidates]
            return any(d is None for d in last)
        try:
            wait_for("the dialog with row 1 picked at factor 2", exactly_one, timeout=10,
                     interval=0.05)
        except Failure:
            raise Failure("weston's output at (%d, %d) differs from both blink phases, first at "
                          "%s" % (x0, y0, last))
        # Both phases seen on the output, each exactly.
        for phase, picture in enumerate(candidates):
            wait_for("blink phase %d shown exactly" % (phase + 1),
                     lambda: shown_at(s, x0, y0, picture) is None, timeout=3, interval=0.02)

        # The pixels the blink changes, in device pixels: a box from (left, first) to
        # (right - 1, end - 1).
        differing = [(x, y) for y in range(480) for x in range(640)
                     if blink[0][y][3 * x:3 * x + 3] != blink[1][y][3 * x:3 * x + 3]]
        if not differing:
            raise Failure("the two blink phases are the same picture")
        first, end = 2 * min(y for _, y in differing), 2 * (max(y for _, y in differing) + 1)
        left, right = 2 * min(x for x, _ in differing), 2 * (max(x for x, _ in differing) + 1)
        s.stderr.flush()
        start = os.path.getsize(s.stderr.name)
        time.sleep(1.0)  # five blinks
        s.stderr.seek(start)
        log = s.stderr.read().decode("latin-1")
        s.stderr.seek(0)
        whole = s.stderr.read().decode("latin-1")
        # The picture's surface is the one buffers are attached to; the window's is SDL's
        # toplevel.
        attached = re.findall(r"-> wl_surface@(\d+)\.attach\(wl_buffer@", log)
        toplevel = re.search(r"get_xdg_surface\(new id xdg_surface@\d+, wl_surface@(\d+)\)",
                             whole)
        if not attached or toplevel is None:
            raise Failure("no buffer attached while the cursor blinked, or no toplevel; log %r"
                          % whole[-2000:])
        picture_surface, window_surface = int(attached[-1]), int(toplevel.group(1))
        requests = surface_requests(log, picture_surface)
        commits = [i for i, r in enumerate(requests) if r == ("commit",)]
        if len(commits) < 3:
            raise Failure("%d commits of the picture in 1 s of blinking: %r" %
                          (len(commits), requests))
        begin = 0
        for i in commits:
            damage = requests[begin:i]
            begin = i + 1
            if not damage or any(d[0] != "damage_buffer" for d in damage):
                raise Failure("a blink's commit damaged %r, not in buffer pixels" % damage)
            box = (min(d[1] for d in damage), min(d[2] for d in damage),
                   max(d[1] + d[3] for d in damage), max(d[2] + d[4] for d in damage))
            if box != (left, first, right, end):
                raise Failure("a blink's commit damaged %r (x, y, x end, y end), not the changed "
                              "pixels' box %r" % (box, (left, first, right, end)))
        if (window_surface != picture_surface and
                surface_requests(log, window_surface).count(("commit",))):
            raise Failure("the window's own surface was committed while the cursor blinked")
        # The text field (30, 410) .. (429, 429) at factor 2.
        fields = [[row[3 * 60:3 * 860] for row in scaled_picture(e, 2)[820:860]] for e in erased]
        s.xdotool("keydown", "BackSpace")
        time.sleep(1.5)
        s.xdotool("keyup", "BackSpace")

        def field_empty():
            rows = s.window_rgb()[y0 + 820:y0 + 860]
            return [row[3 * (x0 + 60):3 * (x0 + 860)] for row in rows] in fields
        wait_for("the text field emptied by Backspace's repeats", field_empty, timeout=3,
                 interval=0.05)
        s.xdotool("key", "Escape")
        s.xdotool("key", "Escape")
        try:
            expect_exit(s, 0, "Esc in the dialog, then on the main screen")
        except Failure as error:
            raise Failure("%s; console: %r" % (error, s.console_output()[-3000:]))
    finally:
        s.__exit__(None, None, None)
        shutil.rmtree(runtime_dir, ignore_errors=True)


def wayland_fullscreen(binary, demo_dir):
    """weston at output scale 2 (2560 x 2080 device pixels), --fullscreen: the picture at factor
    4, the largest that fits, from device row 80 on, black above it, the whole of it exactly;
    the dialog opened there is shown exactly too."""
    from xvfb_test import DIALOG_SCRIPT, scaled_picture
    runtime_dir = tempfile.mkdtemp(prefix="fontpick-xdg-")
    s = Session(binary, demo_dir, screen=(2600, 2100))
    try:
        unlit = start_weston(s, runtime_dir, ["--fullscreen"])
        # weston draws its pointer's sprite from the pointer down and right: in the corner it
        # covers only the bottom border, which is not looked at. Out of weston's X window and
        # back first: weston follows the pointer only after an enter it saw.
        s.xdotool("mousemove", "2599", "2099")
        s.xdotool("mousemove", "2559", "2079")
        blink = s.headless_frames(DIALOG_SCRIPT, ["blink1.png", "blink2.png"])
        top = (2080 - 4 * 480) // 2

        def output_is(pictures):
            rows = s.window_rgb()[:top + 4 * 480]
            return any(rows == p for p in pictures)
        expected = scaled_picture(unlit, 4, 0, top, 2560, 2080)[:top + 4 * 480]
        try:
            wait_for("the letterboxed picture at factor 4", lambda: output_is([expected]),
                     timeout=10, interval=0.05)
        except Failure:
            from xvfb_test import first_difference
            raise Failure("weston's output differs from the picture at factor 4 from row %d, "
                          "first at %s" % (top, first_difference(s.window_rgb()[:len(expected)],
                                                                  expected)))
        if s.pixel(1280, top - 1) != BLACK or s.pixel(1280, 2040) != BLACK:
            raise Failure("the borders above and below the picture are not black")
        s.xdotool("mousemove", "2599", "2099")
        s.xdotool("mousemove", str(300 * 4), str(top + 300 * 4), "click", "1")

        def dialog_open():
            s.xdotool("mousemove", str(10 * 4), str(top + 10 * 4), "click", "1")
            time.sleep(0.1)
            return s.pixel(19 * 4, top + 59 * 4) == GREY
        wait_for("the dialog", dialog_open, timeout=15)
        s.xdotool("mousemove", str(300 * 4), str(top + 440 * 4))
        time.sleep(0.2)
        s.xdotool("mousemove", str(100 * 4 + 1), str(top + 116 * 4), "click", "1")
        time.sleep(0.2)
        s.xdotool("mousemove", str(300 * 4), str(top + 440 * 4))
        time.sleep(0.3)
        s.xdotool("mousemove", "2559", "2079")
        dialogs = [scaled_picture(b, 4, 0, top, 2560, 2080)[:top + 4 * 480] for b in blink]
        wait_for("the dialog with row 1 picked at factor 4", lambda: output_is(dialogs),
                 timeout=10, interval=0.05)
        s.xdotool("mousemove", str(300 * 4), str(top + 300 * 4))
        s.xdotool("key", "Escape")
        s.xdotool("key", "Escape")
        try:
            expect_exit(s, 0, "Esc in the dialog, then on the main screen")
        except Failure as error:
            raise Failure("%s; console: %r" % (error, s.console_output()[-3000:]))
    finally:
        s.__exit__(None, None, None)
        shutil.rmtree(runtime_dir, ignore_errors=True)


# --- a screen smaller than the picture ----------------------------------------------------
def scenario_fullscreen_small(s):
    """--fullscreen on 600 x 400: the picture at factor 1 from its top-left corner, cut."""
    from xvfb_test import MAIN_SCRIPT, expect_window_is_one_of
    main, = s.headless_frames(MAIN_SCRIPT, ["main.png"])
    geometry = s.window.get_geometry()
    if (geometry.width, geometry.height) != (600, 400):
        raise Failure("window %dx%d, expected the whole 600x400 screen" %
                      (geometry.width, geometry.height))
    s.move(10, 10)
    expect_window_is_one_of(s, "the picture's top-left 600 x 400",
                            [[row[:3 * 600] for row in main[:400]]])
    expect_exit_status_zero(s)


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
            waiting = array.array("i", [0])
            for round_ in range(40):  # until the pipe is full: each delivery writes a line
                fcntl.ioctl(reader, termios.FIONREAD, waiting)
                if waiting[0] >= 4096 - 128:  # full: a line no longer fits whole
                    break
                moves = []
                for i in range(300):
                    moves += ["mousemove", "--window", str(s.window.id),
                              str(100 + (i * 7 + round_) % 400), str(100 + (i * 13) % 300)]
                s.xdotool(*moves)
            if waiting[0] < 4096 - 128:  # not read: the scenario would prove nothing
                raise Failure("the pipe never filled: %d bytes in it" % waiting[0])
            s.move(10, 10)
            s.expect_pixels("button 1 lit with the recording stalled", toolbar_state(True, False))
            s.key("Escape")
            expect_exit(s, 1, "Esc with the recording stalled")
            out = s.console_output().decode("latin-1")
            if out.count("\n") != 1 or "is incomplete" not in out:
                raise Failure("console output %r, expected one line: incomplete" % out)
    finally:
        os.close(reader)
        shutil.rmtree(fifo_dir, ignore_errors=True)


# --- a flood of pointer motion ------------------------------------------------------------
def flood(s, seconds, keys=False):
    """Pointer motions over the work area through XTEST for seconds, as fast as they go; with
    keys, each followed by a press and release of "a" (which the main screen ignores)."""
    from Xlib.ext import xtest
    sender = display.Display(s.env["DISPLAY"])
    try:
        a = sender.keysym_to_keycode(ord("a"))
        origin = s.window.translate_coords(sender.screen().root, 0, 0)
        x0, y0 = -origin.x, -origin.y
        sent = 0
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            for i in range(500):
                xtest.fake_input(sender, X.MotionNotify, x=x0 + 200 + (sent + i) % 300,
                                 y=y0 + 200 + (sent + i) % 211)
                if keys:
                    xtest.fake_input(sender, X.KeyPress, a)
                    xtest.fake_input(sender, X.KeyRelease, a)
            sent += 1500 if keys else 500
            sender.flush()
        sender.sync()
        return sent
    finally:
        sender.close()


def scenario_flood_then_esc(s):
    """An Esc right after a second of motion flood is seen: the program ends."""
    s.move(300, 300)
    sent = flood(s, 1.0)
    s.key("Escape")
    # Seen, not how soon: a sanitizer build under load takes seconds to work through the flood.
    try:
        status = s.app.wait(timeout=30)
    except subprocess.TimeoutExpired:
        raise Failure("the Esc after %d events in 1 s was never seen" % sent)
    if status != 0:
        raise Failure("exit status %d after the Esc that followed the flood" % status)


def scenario_flood_then_click(s):
    """A click half a second after a flood of motion opens the dialog, and the last motion
    is where the pointer reads."""
    s.move(300, 300)
    flood(s, 1.0, keys=True)
    time.sleep(0.5)
    s.click(10, 10)
    s.expect_pixels("the dialog opened by the click after the flood", {(19, 59): GREY},
                    timeout=10)
    s.key("Escape")
    s.expect_pixels("the dialog closed", {(19, 59): BLACK}, timeout=10)
    expect_exit_status_zero(s)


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


def rss_kib(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


# What the program may grow by through floods: its hold of X events (about 3 MB of motion,
# 12 MB of keys), SDL's queue (about 4 MB) and what the allocator keeps of them.
FLOOD_GROWTH_KIB = 64 * 1024


def scenario_flood_memory(s):
    """Floods of motion, and of motion with keys, leave the program's memory bounded."""
    with open(s.binary, "rb") as f:
        if b"__asan_init" in f.read():
            skip("an AddressSanitizer build keeps freed memory in quarantine: not measured")
    s.move(300, 300)
    before = rss_kib(s.app.pid)
    seen = []
    for i in range(3):
        sent = flood(s, 2.0, keys=i == 1)
        seen.append("%d events: %d KiB" % (sent, rss_kib(s.app.pid)))
    s.move(10, 10)
    s.expect_pixels("button 1 lit after the floods", toolbar_state(True, False), timeout=20)
    after = rss_kib(s.app.pid)
    print("resident: %d KiB before, then %s" % (before, ", ".join(seen)))
    if after - before > FLOOD_GROWTH_KIB:
        raise Failure("the floods grew the program from %d to %d KiB (%s)" %
                      (before, after, ", ".join(seen)))
    expect_exit_status_zero(s)


SCENARIOS = {
    "flood_memory": scenario_flood_memory,
    "destroyed_window": scenario_destroyed_window,
    "flood_then_esc": scenario_flood_then_esc,
    "fullscreen_small": scenario_fullscreen_small,
    "flood_then_click": scenario_flood_then_click,
}
SETTINGS = {"fullscreen_small": {"args": ["--fullscreen"], "screen": (600, 400)}}
# Scenarios that set up their own servers.
SERVERLESS = {"messages": messages, "record_stalled": record_stalled, "wm_auto": wm_auto,
              "wm_placement": wm_placement, "wm_resize": wm_resize, "wm_rested": wm_rested,
              "wayland_scale3": wayland_scale3, "wayland_damage": wayland_damage,
              "wayland_fullscreen": wayland_fullscreen}


def main():
    return run_scenario("desktop_test.py", SCENARIOS, SERVERLESS, SETTINGS)


if __name__ == "__main__":
    sys.exit(main())
