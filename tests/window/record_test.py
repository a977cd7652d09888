#!/usr/bin/python3
"""--record in a real window: real clicks and keys recorded, then replayed headless.

Usage: record_test.py BINARY DEMO_DIR [SCALE]

The program runs under a private Xvfb with --record; the window is captured at a few moments
while real X input drives it. The recording is then replayed by the same binary headless in the
same directory, with captures at the same moments of the program's clock, and each replayed
capture must equal the window's pixel for pixel. With SCALE both runs take --scale SCALE: the
window and the captures are SCALE times the size, the recording stays in screen pixels. Exit
status 77 (a skip) when no X server can be started.

The moments: a watcher reads the recording as it grows and pairs each line's time with the
moment it appeared, which maps the test's clock onto the program's. The text cursor blinks
every 0.2 s by the program's clock, and a replay step can land up to 5 ms from the window's,
so a capture with the cursor in view is taken about 90 ms after a blink, mid-phase in both runs.
"""

import os
import struct
import subprocess
import sys
import threading
import time
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xvfb_test import GREY, BLACK, Failure, Session, toolbar_state, wait_for  # noqa: E402

from Xlib import X  # noqa: E402  (xvfb_test has skipped already when it is missing)

WIDTH, HEIGHT = 640, 480


class RecordingWatcher(threading.Thread):
    """Reads the growing recording; keeps the smallest (seen - recorded) time difference."""

    def __init__(self, path):
        super().__init__(daemon=True)
        self.path = path
        self.offset = None  # test clock minus program clock, seconds
        self.lines = 0
        self.stop = threading.Event()
        self.lock = threading.Lock()

    def run(self):
        done = b""
        while not self.stop.is_set():
            try:
                with open(self.path, "rb") as f:
                    data = f.read()
            except FileNotFoundError:
                data = b""
            seen = time.monotonic()
            if len(data) > len(done):
                complete = data[:data.rfind(b"\n") + 1]
                for line in complete[len(done):].splitlines():
                    if line.startswith(b"at "):
                        offset = seen - int(line.split()[1]) / 1000.0
                        with self.lock:
                            self.lines += 1
                            if self.offset is None or offset < self.offset:
                                self.offset = offset
                done = complete
            time.sleep(0.001)

    def program_ms(self, moment):
        with self.lock:
            return int(round((moment - self.offset) * 1000.0))

    def line_count(self):
        with self.lock:
            return self.lines


def window_frame(s, width, height):
    """The whole client area as RGB bytes, and the test-clock moment it was read."""
    moment = time.monotonic()
    image = s.window.get_image(0, 0, width, height, X.ZPixmap, 0xFFFFFFFF)
    data = image.data
    if isinstance(data, str):
        data = data.encode("latin-1")
    stride = len(data) // height
    rgb = bytearray()
    for y in range(height):
        row = data[y * stride:y * stride + 4 * width]
        for i in range(0, 4 * width, 4):  # B, G, R, pad
            rgb += bytes((row[i + 2], row[i + 1], row[i]))
    return bytes(rgb), moment


def read_png_rgb(path):
    """An 8-bit RGB, non-interlaced PNG (as the program writes them) as RGB bytes."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise Failure("%s is not a PNG" % path)
    pos, idat, width, height = 8, b"", 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if (depth, colour, interlace) != (8, 2, 0):
                raise Failure("%s: not 8-bit RGB" % path)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = 3 * width
    out = bytearray()
    prev = bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 3] if i >= 3 else 0
            b = prev[i]
            c = prev[i - 3] if i >= 3 else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        out += line
        prev = line
    return bytes(out), width, height


def first_difference(a, b, width):
    for i in range(0, min(len(a), len(b)), 3):
        if a[i:i + 3] != b[i:i + 3]:
            return "(%d, %d): window %s, replay %s" % ((i // 3) % width, (i // 3) // width,
                                                      tuple(a[i:i + 3]), tuple(b[i:i + 3]))
    return "sizes %d and %d" % (len(a), len(b))


def run(binary, demo_dir, scale):
    captures = []  # (name, rgb, program ms)
    scale_args = ["--scale", str(scale)] if scale > 1 else []
    width, height = WIDTH * scale, HEIGHT * scale
    screen = (max(1024, width + 200), max(768, height + 200))

    def at(*xy):  # a screen pixel's place in the window
        return tuple(v * scale for v in xy)

    with Session(binary, demo_dir, args=scale_args + ["--record", "rec.txt"], screen=screen) as s:
        watcher = RecordingWatcher(os.path.join(s.workdir, "rec.txt"))
        watcher.start()
        try:
            def settle(lines_before):
                # The input has reached the recording, and the program has drawn it.
                wait_for("the input in the recording", lambda: watcher.line_count() > lines_before)
                time.sleep(0.1)

            def capture(name):
                rgb, moment = window_frame(s, width, height)
                captures.append((name, rgb, watcher.program_ms(moment)))

            def field_pixels():
                return s.window.get_image(*at(30, 410, 400, 20), X.ZPixmap, 0xFFFFFFFF).data

            def capture_mid_blink(name):
                # Wait for the cursor to blink, then a little under half a phase.
                before = field_pixels()
                wait_for("the cursor to blink", lambda: field_pixels() != before, timeout=2.0,
                         interval=0.002)
                time.sleep(0.09)
                capture(name)

            n = watcher.line_count()
            s.move(*at(10, 10))
            s.expect_pixels("button 1 lit", scaled(toolbar_state(True, False), scale))
            settle(n)
            capture("main-lit")

            n = watcher.line_count()
            s.click(*at(10, 10))
            s.expect_pixels("the dialog frame", {at(19, 59): GREY, at(620, 460): GREY})
            s.move(*at(300, 300))
            settle(n)
            capture_mid_blink("dialog")

            n = watcher.line_count()
            s.click(*at(100, 99))  # row 0 of the list: its name into the field, the preview loads
            time.sleep(0.2)
            s.move(*at(300, 300))
            s.xdotool("type", "x#")
            s.key("BackSpace", "Left", "Home", "Right", "End")
            s.close_button()
            settle(n)
            capture_mid_blink("edited")

            n = watcher.line_count()
            s.key("Escape")
            s.expect_pixels("the dialog closed", {at(19, 59): BLACK, at(620, 460): BLACK})
            s.move(*at(80, 5))
            s.expect_pixels("button 2 lit", scaled(toolbar_state(False, True), scale))
            settle(n)
            capture("main-again")

            s.key("Escape")
            try:
                status = s.app.wait(timeout=5)
            except subprocess.TimeoutExpired:
                raise Failure("Esc did not end the recorded program")
            if status != 0 or s.console_output():
                raise Failure("recorded run: status %d, output %r" % (status, s.console_output()))
        finally:
            watcher.stop.set()
            watcher.join()

        with open(os.path.join(s.workdir, "rec.txt")) as f:
            recording = f.read()
        lines = [line for line in recording.splitlines() if line.startswith("at ")]
        for name, _, ms in captures:
            lines.append("at %d capture %s.png" % (ms, name))
        # Captures after the recorded input of the same time, which the window had shown.
        lines.sort(key=lambda line: (int(line.split()[1]), " capture " in line))
        with open(os.path.join(s.workdir, "replay.txt"), "w") as f:
            f.write("\n".join(lines) + "\n")

        if os.environ.get("RECORD_TEST_SHOW"):
            print(open(os.path.join(s.workdir, "replay.txt")).read())
        env = dict(os.environ, FONTPICK_VIDEO="headless", FONTPICK_SCRIPT="replay.txt")
        replay = subprocess.run([s.binary] + scale_args, cwd=s.workdir, env=env,
                                capture_output=True, timeout=120)
        if replay.returncode != 0 or replay.stdout or replay.stderr:
            raise Failure("replay: status %d, output %r" %
                          (replay.returncode, replay.stdout + replay.stderr))
        for name, window_rgb, ms in captures:
            replay_rgb, w, h = read_png_rgb(os.path.join(s.workdir, name + ".png"))
            if (w, h) != (width, height) or replay_rgb != window_rgb:
                raise Failure("%s at %d ms differs at %s\nrecording:\n%s" %
                              (name, ms, first_difference(window_rgb, replay_rgb, width),
                               recording))


def scaled(pixels, scale):
    return {(x * scale, y * scale): colour for (x, y), colour in pixels.items()}


def main():
    if len(sys.argv) not in (3, 4):
        print("usage: record_test.py BINARY DEMO_DIR [SCALE]")
        return 2
    try:
        run(sys.argv[1], sys.argv[2], int(sys.argv[3]) if len(sys.argv) == 4 else 1)
    except (Failure, subprocess.CalledProcessError, OSError) as error:
        print("FAIL: %s" % error)
        return 1
    print("PASS: record")
    return 0


if __name__ == "__main__":
    sys.exit(main())
