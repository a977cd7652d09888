#!/usr/bin/python3
"""The Windows build under Wine, against the native build.

Usage: wine_test.py WINDOWS_EXE NATIVE_BINARY DEMO_DIR [SOURCE_DIR]

0. The exe is a console program that imports only system DLLs (linked statically).
1. Headless: the same scripts run by both builds in working directories made alike from
   DEMO_DIR; every capture of the Windows build must equal the native build's, pixel for pixel:
   the README's script, the dialog, each sample previewed, a BMP's recolouring, file names
   (a code-page-1251 one, and one the code page cannot hold, listed with '?' and not opened),
   and a listing that hidden and system files and directories stay out of.
2. The Win32 window in a private Xvfb: its client area equals the native headless capture of
   the main screen, of the dialog opened by a real xdotool click (a hidden file in fonts/ not
   listed), of the name typed with xdotool, and of the close button's key in the text field
   (the window stays); the pointer reads as away while another window has the focus; Esc twice
   ends it with status 0, having written nothing on its console, and its --record recording
   replays natively to the same frame, with the session's real pauses. Then the main screen
   and the dialog at --scale 2, --scale auto and --fullscreen against the native build's
   scaled captures. Idle, the window's thread rests (few wakes a second), and input and
   drawing end the rest. Last, the window dragged by its title bar in the system's move loop
   (which Wine runs for a window it decorates itself) and with its window menu open: its
   picture stays current.
3. Paths and messages: the working directory, FONTPICK_SCRIPT and --record named by absolute
   paths with Latin, Greek, Chinese and Cyrillic letters; a refusal's message names the path
   readably through a pipe (the ANSI code page, 1252, and 1251 on a Russian system made with
   localedef) and on a console (a terminal), the system's reason in the user's language.
4. The zip (dist/, made by scripts/windows): its names, unpacked into a folder with spaces and
   Cyrillic letters and started by wine start in its folder as Explorer starts it: font16's
   captions and fonts/ listed. The shipped exe: stripped with its symbols in dist/, its
   manifest, icon and version information (objdump, wrestool and icotool of icoutils, and
   GetFileVersionInfoW under Wine as Explorer reads the properties).

One temporary WINEPREFIX serves the whole run (its first start makes it, about 15 s); every
process started here is ended by its PID, the prefix's wineserver by its own -k. Exit status
77 (a skip) when Wine or Xvfb is missing. FONTPICK_WINE_SCREENSHOT=FILE saves the Wine window
as a PNG, with the typed name in the dialog.
"""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77
WIDTH, HEIGHT = 640, 480
SAMPLES = ["glyphs-fd.fnt", "glyphs-fe.fnt", "glyphs1.bmp", "glyphs4.bmp", "glyphs8.bmp",
           "glyphs8-topdown.bmp"]
CP1251_NAME = "шрифт.fnt"  # every character in code page 1251
FOREIGN_NAME = "ж✓.fnt"  # U+2713 is not: listed as "ж?.fnt"


class Failure(Exception):
    pass


def skip(message):
    print("SKIP: " + message)
    sys.exit(SKIP)


def wait_for(what, predicate, timeout=10.0, interval=0.02):
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure("timed out waiting for " + what)
        time.sleep(interval)


def end_process(proc):
    if proc is None or proc.poll() is not None:
        return
    proc.send_signal(signal.SIGTERM)
    try:
        proc.wait(timeout=3)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


SCREEN = (1600, 1200)  # the private X server's: room for the window at --scale 2


def rgb_of_png(path, scale=1):
    """The PNG's pixels as packed RGB bytes, through ImageMagick."""
    out = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], check=True,
                         stdout=subprocess.PIPE).stdout
    if len(out) != WIDTH * HEIGHT * scale * scale * 3:
        raise Failure("%s is not %dx%d" % (path, WIDTH * scale, HEIGHT * scale))
    return out


def on_black(picture, width, height, room_width, room_height):
    """The width x height picture centred on black in a room_width x room_height one."""
    left, top = (room_width - width) // 2, (room_height - height) // 2
    black_row = bytes(room_width * 3)
    rows = [black_row] * top
    for y in range(height):
        rows.append(bytes(left * 3) + picture[y * width * 3:(y + 1) * width * 3] +
                    bytes((room_width - width - left) * 3))
    rows += [black_row] * (room_height - height - top)
    return b"".join(rows)


def first_difference(a, b, width=WIDTH):
    for i in range(0, min(len(a), len(b)), 3):
        if a[i:i + 3] != b[i:i + 3]:
            p = i // 3
            return "first differing pixel (%d, %d): %s against %s" % (
                p % width, p // width, tuple(a[i:i + 3]), tuple(b[i:i + 3]))
    return "sizes %d and %d" % (len(a), len(b))


class Wine:
    """One temporary prefix for the whole run."""

    def __init__(self, display):
        wine64 = "/usr/lib/wine/wine64"  # the wine script would warn about a missing wine32
        self.wine = wine64 if os.access(wine64, os.X_OK) else shutil.which("wine")
        if self.wine is None:
            skip("Wine is not installed (scripts/install-deps windows)")
        self.prefix = tempfile.mkdtemp(prefix="fontpick-wine-")
        self.env = dict(os.environ, WINEPREFIX=self.prefix, WINEDEBUG="-all", WINEDLLOVERRIDES="")
        self.env["DISPLAY"] = display
        self.env.pop("WAYLAND_DISPLAY", None)
        started = time.monotonic()
        subprocess.run([self.wine, "wineboot", "--init"], env=self.env, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=180)
        print("made the Wine prefix in %.1f s" % (time.monotonic() - started))

    def run(self, args, cwd, env=None, timeout=60):
        return subprocess.run([self.wine] + args, cwd=cwd, env=dict(self.env, **(env or {})),
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout)

    def close(self):
        wineserver = os.path.join(os.path.dirname(self.wine), "wineserver")
        if not os.access(wineserver, os.X_OK):
            wineserver = shutil.which("wineserver") or "wineserver"
        subprocess.run([wineserver, "-k"], env=self.env, stderr=subprocess.DEVNULL)
        shutil.rmtree(self.prefix, ignore_errors=True)


# --- working directories -------------------------------------------------------------
def make_dir(root, demo, fonts, beside, windows):
    """fonts: {name in fonts/: sample or None for an empty directory}; beside: {name: sample}.
    A name is given as text; the native side stores it in code page 1251 (what the program's
    bytes are there), the Windows side as the file system's Unicode name."""
    os.makedirs(os.path.join(root, "fonts"))
    shutil.copy(os.path.join(demo, "font16"), root)

    def host_name(name):
        if windows:
            return name
        return os.fsdecode(name.encode("cp1251", errors="replace"))

    for name, sample in fonts.items():
        path = os.path.join(root, "fonts", host_name(name))
        if sample is None:
            os.mkdir(path)
        else:
            shutil.copy(os.path.join(demo, sample), path)
    for name, sample in beside.items():
        shutil.copy(os.path.join(demo, sample), os.path.join(root, host_name(name)))


def readme_script(source_dir):
    """The headless script the README shows."""
    lines = []
    with open(os.path.join(source_dir, "README.md"), encoding="utf-8") as f:
        text = f.read().splitlines()
    start = next(i for i, line in enumerate(text) if line.strip() == "at 100 mouse 30 10")
    while start > 0 and text[start - 1].startswith("    #"):
        start -= 1
    for line in text[start:]:
        if not line.startswith("    "):
            break
        lines.append(line.strip())
    return lines


def open_dialog_lines(at=100):
    return ["at %d mouse 30 10" % at, "at %d mouse 30 10 1" % (at + 100),
            "at %d mouse 30 10 0" % (at + 200)]


def type_lines(at, text):
    """A script types at most 15 keys a step: longer text over several steps."""
    return ["at %d type %s" % (at + 10 * (i // 15), text[i:i + 15])
            for i in range(0, len(text), 15)]


def captures(names_and_times):
    return ["at %d capture %s" % (t, n) for n, t in names_and_times]


def headless_cases(source_dir):
    """(name, fonts/ on Windows, fonts/ natively, beside on Windows, beside natively,
    script lines, captures)."""
    all_beside = {s: s for s in SAMPLES}
    one = {"glyphs-fe.fnt": "glyphs-fe.fnt"}
    cases = []
    readme = readme_script(source_dir)
    shots = [m.group(1) for m in (re.match(r"at \d+ capture (\S+)", l) for l in readme) if m]
    cases.append(("README script", one, one, all_beside, all_beside, readme, shots))
    cases.append(("main screen, then the dialog", one, one, all_beside, all_beside,
                  captures([("main.png", 50)]) + open_dialog_lines() +
                  captures([("dialog.png", 500), ("dialog2.png", 700)]) + ["at 800 key 1b",
                                                                           "at 900 key 1b"],
                  ["main.png", "dialog.png", "dialog2.png"]))
    for sample in SAMPLES:
        lines = open_dialog_lines() + ["at 400 mouse 300 300"] + type_lines(500, sample) + \
            captures([("preview.png", 800)]) + ["at 900 key 1b"] + \
            captures([("after.png", 1000)]) + ["at 1100 key 1b"]
        cases.append(("preview of " + sample, one, one, all_beside, all_beside, lines,
                      ["preview.png", "after.png"]))
    pick_first_row = open_dialog_lines() + ["at 400 mouse 100 98 1", "at 500 mouse 100 98 0",
                                            "at 600 mouse 300 300"] + \
        captures([("picked.png", 800)]) + ["at 900 key 1b", "at 1000 key 1b"]
    cases.append(("a code-page-1251 name, listed and opened",
                  {CP1251_NAME: "glyphs-fe.fnt"}, {CP1251_NAME: "glyphs-fe.fnt"},
                  {CP1251_NAME: "glyphs-fe.fnt"}, {CP1251_NAME: "glyphs-fe.fnt"},
                  pick_first_row, ["picked.png"]))
    # Natively the listed name "ж?.fnt" exists with no copy beside fonts/: an empty preview,
    # which is what the Windows build must show for a name it cannot open.
    cases.append(("a name outside code page 1251, listed with '?' and not opened",
                  {FOREIGN_NAME: "glyphs-fe.fnt"}, {"ж?.fnt": "glyphs-fe.fnt"},
                  {FOREIGN_NAME: "glyphs-fe.fnt"}, {}, pick_first_row, ["picked.png"]))
    cases.append(("hidden and system files and directories not listed",
                  {"glyphs-fe.fnt": "glyphs-fe.fnt", "hidden.fnt": "glyphs-fd.fnt",
                   "system.fnt": "glyphs1.bmp", "folder": None}, one, all_beside, all_beside,
                  open_dialog_lines() + captures([("dialog.png", 500)]) + ["at 600 key 1b",
                                                                         "at 700 key 1b"],
                  ["dialog.png"]))
    return cases


def set_attributes(wine, root):
    """Marks fonts/hidden.fnt hidden and fonts/system.fnt system, through Wine's attrib."""
    if not os.path.exists(os.path.join(root, "fonts", "hidden.fnt")):
        return
    done = wine.run(["cmd", "/c", "attrib +h fonts\\hidden.fnt & attrib +s fonts\\system.fnt"],
                    cwd=root)
    listing = wine.run(["cmd", "/c", "attrib fonts\\*"], cwd=root).stdout.decode(errors="replace")
    if done.returncode != 0 or not re.search(r"H.*hidden\.fnt", listing) or \
            not re.search(r"S.*system\.fnt", listing):
        raise Failure("attrib could not mark the files: " + listing)


def run_headless_cases(wine, exe, native, demo, source_dir, scratch):
    failures = 0
    cases = [case + (None,) for case in headless_cases(source_dir)]
    # The working directory given on the command line, by a name in code page 1251: the
    # Windows build takes its UTF-16 command line, not the narrow one in the ANSI code page.
    cases.append(("the README script in DIR, a code-page-1251 name on the command line",) +
                 cases[0][1:-1] + ("каталог",))
    for (name, win_fonts, nat_fonts, win_beside, nat_beside, lines, shots, subdir) in cases:
        case_dir = tempfile.mkdtemp(prefix="case-", dir=scratch)
        win_run = os.path.join(case_dir, "windows")
        nat_run = os.path.join(case_dir, "native")
        win_dir, nat_dir, args, nat_args = win_run, nat_run, [], []
        if subdir:
            win_dir = os.path.join(win_run, subdir)
            nat_dir = os.path.join(nat_run, os.fsdecode(subdir.encode("cp1251")))
            args, nat_args = [subdir], [subdir.encode("cp1251")]
        make_dir(win_dir, demo, win_fonts, win_beside, windows=True)
        make_dir(nat_dir, demo, nat_fonts, nat_beside, windows=False)
        set_attributes(wine, win_dir)
        script = "\n".join(lines) + "\n"
        for d in (win_run, nat_run):
            with open(os.path.join(d, "script.txt"), "w", encoding="cp1251") as f:
                f.write(script)
        env = {"FONTPICK_VIDEO": "headless", "FONTPICK_SCRIPT": "script.txt"}
        nat = subprocess.run([native] + nat_args, cwd=nat_run, env=dict(os.environ, **env),
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
        win = wine.run([exe] + args, cwd=win_run, env=env)
        problem = None
        if nat.returncode != 0 or win.returncode != 0:
            problem = "statuses %d (native) and %d (Windows): %s" % (
                nat.returncode, win.returncode, (nat.stderr + win.stderr).decode(errors="replace"))
        elif win.stdout or win.stderr:
            problem = "the Windows build wrote %r %r" % (win.stdout, win.stderr)
        else:
            for shot in shots:
                a = rgb_of_png(os.path.join(win_dir, shot))
                b = rgb_of_png(os.path.join(nat_dir, shot))
                if a != b:
                    problem = "%s differs: %s" % (shot, first_difference(a, b))
                    break
        if problem:
            failures += 1
            print("FAIL headless: %s: %s" % (name, problem))
        else:
            print("ok   headless: %s (%s)" % (name, ", ".join(shots)))
    return failures


# --- paths and messages --------------------------------------------------------------------
# Folder names a Windows user may have that code page 1251 cannot hold, beside a Cyrillic one.
FOREIGN_DIRS = ["Übung demo", "Έγγραφα", "文档", "Документы"]


def windows_path(path):
    """A host path as the Windows build names it: through Wine's Z: drive."""
    return "Z:" + path.replace("/", "\\")


def russian_locale(scratch):
    """Environment for a Russian Windows under Wine (ANSI code page 1251, console 866): Wine
    takes them from the Unix locale, made here into a private directory. None without
    localedef and the locale's sources (Debian's locales)."""
    if shutil.which("localedef") is None or \
            not os.path.exists("/usr/share/i18n/locales/ru_RU"):
        return None
    where = os.path.join(scratch, "locales")
    os.makedirs(where, exist_ok=True)
    made = subprocess.run(["localedef", "-i", "ru_RU", "-f", "UTF-8",
                           os.path.join(where, "ru_RU.UTF-8")], stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL)
    if made.returncode not in (0, 1) or not os.path.isdir(os.path.join(where, "ru_RU.UTF-8")):
        return None
    return {"LOCPATH": where, "LANG": "ru_RU.UTF-8", "LC_ALL": "ru_RU.UTF-8"}


def on_console(wine, args, cwd, env):
    """Runs the exe with a terminal for its standard handles, as from a console window: Wine
    gives it a console, which passes what is written to it on to the terminal as UTF-8. The
    output with the terminal's control sequences taken out."""
    import pty
    master, slave = pty.openpty()
    proc = subprocess.Popen([wine.wine] + args, cwd=cwd, env=dict(wine.env, **env), stdin=slave,
                            stdout=slave, stderr=slave)
    os.close(slave)
    out = b""
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline:
        try:
            chunk = os.read(master, 65536)
        except OSError:
            break
        if not chunk:
            break
        out += chunk
    os.close(master)
    proc.wait(timeout=30)
    return proc.returncode, re.sub(rb"\x1b\[[0-9;?]*[A-Za-z]", b"", out).decode("utf-8",
                                                                             errors="replace")


def paths_test(wine, exe, native, demo, scratch):
    """The working directory, the script and the recording named by absolute paths with
    characters outside code page 1251 (the command line's and the environment's UTF-16): the
    run there equals the native one; and the refusals' messages name the path readably, in the
    ANSI code page through a pipe (1252 here, 1251 on a Russian system) and on a console,
    the system's reason in the user's language."""
    failures = 0
    script = open_dialog_lines() + captures([("dialog.png", 500)]) + ["at 600 key 1b",
                                                                     "at 700 key 1b"]
    nat_dir = os.path.join(scratch, "paths-native")
    make_dir(nat_dir, demo, {"glyphs-fe.fnt": "glyphs-fe.fnt"}, {}, windows=False)
    with open(os.path.join(nat_dir, "script.txt"), "w") as f:
        f.write("\n".join(script) + "\n")
    subprocess.run([native], cwd=nat_dir, check=True, timeout=60,
                   env=dict(os.environ, FONTPICK_VIDEO="headless", FONTPICK_SCRIPT="script.txt"))
    expected = rgb_of_png(os.path.join(nat_dir, "dialog.png"))
    for name in FOREIGN_DIRS:
        root = os.path.join(scratch, "paths", name)
        work = os.path.join(root, "work " + name)
        make_dir(work, demo, {"glyphs-fe.fnt": "glyphs-fe.fnt"}, {}, windows=True)
        os.makedirs(os.path.join(root, "script " + name))
        os.makedirs(os.path.join(root, "record " + name))
        script_file = os.path.join(root, "script " + name, name + ".txt")
        with open(script_file, "w") as f:
            f.write("\n".join(script) + "\n")
        record_file = os.path.join(root, "record " + name, name + ".txt")
        # One run from elsewhere with both forms of --record's value.
        for record_args in (["--record", windows_path(record_file)],
                            ["--record=" + windows_path(record_file)]):
            if os.path.exists(record_file):
                os.remove(record_file)
            run = wine.run([exe] + record_args + [windows_path(work)], cwd=scratch,
                           env={"FONTPICK_VIDEO": "headless",
                                "FONTPICK_SCRIPT": windows_path(script_file)})
            problem = None
            if run.returncode != 0 or run.stdout or run.stderr:
                problem = "status %d, wrote %r %r" % (run.returncode, run.stdout, run.stderr)
            elif rgb_of_png(os.path.join(work, "dialog.png")) != expected:
                problem = "the dialog differs from the native run's"
            elif not os.path.exists(record_file):
                problem = "no recording at " + record_file
            if problem:
                failures += 1
                print("FAIL paths: %s %s: %s" % (name, record_args[0], problem))
            else:
                form = "--record=FILE" if "=" in record_args[0] else "--record FILE"
                print("ok   paths: %s as DIR, script and %s (dialog.png)" % (name, form))
    # Refusals, through a pipe: the ANSI code page (1252 in this prefix).
    for name in ["Übung", "Ærø"]:
        missing = os.path.join(scratch, "missing " + name)
        run = wine.run([exe, windows_path(missing)], cwd=scratch)
        text = run.stderr.decode("cp1252", errors="replace")
        want = "fontpick: cannot use directory %s: " % windows_path(missing)
        if run.returncode != 2 or not text.startswith(want) or "\\x" in text or \
                not text.endswith("\r\n") or text.count("\n") != 1:
            failures += 1
            print("FAIL messages: a missing %s through a pipe: status %d, %r" % (
                name, run.returncode, text))
        else:
            print("ok   messages: %s through a pipe in code page 1252: %s" % (name, text.strip()))
    record_dir = os.path.join(scratch, "no such Übung")
    run = wine.run([exe, "--record", windows_path(os.path.join(record_dir, "r.txt"))],
                   cwd=scratch)
    text = run.stderr.decode("cp1252", errors="replace")
    if run.returncode != 2 or not text.startswith("fontpick: cannot write %s: " % windows_path(
            os.path.join(record_dir, "r.txt"))):
        failures += 1
        print("FAIL messages: --record into a missing folder: status %d, %r" % (
            run.returncode, text))
    else:
        print("ok   messages: --record into a missing folder: %s" % text.strip())
    russian = russian_locale(scratch)
    if russian is None:
        print("skip messages on a Russian system: no localedef or ru_RU sources (locales)")
        return failures
    missing = os.path.join(scratch, "нет такой")
    run = wine.run([exe, windows_path(missing)], cwd=scratch, env=russian)
    text = run.stderr.decode("cp1251", errors="replace")
    want = "fontpick: cannot use directory %s: " % windows_path(missing)
    reason = text[len(want):].strip()
    if run.returncode != 2 or not text.startswith(want) or \
            not re.fullmatch(r"[А-Яа-яЁё ]+", reason):
        failures += 1
        print("FAIL messages: Russian, through a pipe: status %d, %r" % (run.returncode, text))
    else:
        print("ok   messages: Russian, through a pipe in code page 1251: %s" % text.strip())
    run = wine.run([exe, "--шкала"], cwd=scratch, env=russian)
    text = run.stderr.decode("cp1251", errors="replace")
    if run.returncode != 2 or not text.startswith("fontpick: unknown option '--шкала' (usage: "):
        failures += 1
        print("FAIL messages: a usage error, Russian, through a pipe: status %d, %r" % (
            run.returncode, text))
    else:
        print("ok   messages: a usage error, Russian, through a pipe: %s" % text.strip())
    # On a console every character shows, though code page 866 has no Ü.
    missing = os.path.join(scratch, "нет Übung")
    status, text = on_console(wine, [exe, windows_path(missing)], scratch, russian)
    shown = re.sub(r"\s", "", text)
    if status != 2 or re.sub(r"\s", "", windows_path(missing)) not in shown or \
            not re.search(r"[А-Яа-я]{4}", shown.split("Übung", 1)[-1]) or "\\x" in shown:
        failures += 1
        print("FAIL messages: Russian, on a console: status %d, %r" % (status, text))
    else:
        print("ok   messages: Russian, on a console: %s" % " ".join(text.split()))
    return failures


# --- the window ------------------------------------------------------------------------
class Server:
    """A private Xvfb for the whole run, no window manager. Wine takes its display when its
    prefix's first process starts, so the server is up before Wine is."""

    def __init__(self):
        for tool in ("Xvfb", "xdotool", "xwd", "xwininfo", "convert"):
            if shutil.which(tool) is None:
                skip(tool + " is not installed (scripts/install-deps test)")
        read_end, write_end = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % SCREEN, "-nolisten",
             "tcp", "-noreset", "-r"], pass_fds=(write_end,), stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as f:
            number = f.readline().strip()
        if not number:
            end_process(self.proc)
            raise Failure("Xvfb did not start")
        self.display = ":" + number

    def close(self):
        end_process(self.proc)


class Window:
    """The Windows build's window on the private server."""

    def __init__(self, wine, exe, workdir, args=(), width=WIDTH, command=None):
        self.wine = wine
        self.env = wine.env
        self.app = None
        self.width = width  # the client area's, for messages
        # Start-up with the pointer outside.
        self.xdotool("mousemove", str(SCREEN[0] - 1), str(SCREEN[1] - 1))
        self.console = open(os.path.join(workdir, "console.txt"), "w+b")
        self.app = subprocess.Popen(command or [wine.wine, exe] + list(args), cwd=workdir,
                                    env=self.env, stdout=self.console, stderr=subprocess.STDOUT)
        out = subprocess.run(["timeout", "30", "xdotool", "search", "--sync", "--name",
                              "^fontpick$"], env=self.env, stdout=subprocess.PIPE)
        if out.returncode != 0:
            end_process(self.app)
            self.console.seek(0)
            raise Failure("no window appeared in 30 s; console: %r" % self.console.read())
        self.window = out.stdout.split()[0].decode()

    def close(self):
        end_process(self.app)

    def xdotool(self, *args):
        subprocess.run(["xdotool"] + list(args), env=self.env, check=True)

    def client_rgb(self):
        xwd = subprocess.run(["xwd", "-silent", "-id", self.window], env=self.env,
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        if xwd.returncode != 0:
            return b""
        return subprocess.run(["convert", "xwd:-", "-depth", "8", "rgb:-"], input=xwd.stdout,
                              stdout=subprocess.PIPE).stdout

    def expect(self, what, candidates):
        last = [b""]

        def matches():
            last[0] = self.client_rgb()
            return any(last[0] == c for c in candidates)

        try:
            wait_for(what, matches)
        except Failure:
            raise Failure("the window never showed %s: %s" % (
                what, first_difference(last[0], candidates[0], self.width)))

    def click(self, x, y):
        self.xdotool("mousemove", "--window", self.window, str(x), str(y))
        time.sleep(0.1)
        self.xdotool("click", "1")

    def expect_exit_zero(self):
        try:
            status = self.app.wait(timeout=10)
        except subprocess.TimeoutExpired:
            raise Failure("still running 10 s after the second Esc")
        if status != 0:
            raise Failure("ended with status %d" % status)

    def close_button(self):
        """What a window manager sends for the close button: WM_DELETE_WINDOW."""
        from Xlib import X, display, protocol
        dpy = display.Display(self.env["DISPLAY"])
        try:
            win = dpy.create_resource_object("window", int(self.window))
            protocols = dpy.intern_atom("WM_PROTOCOLS")
            delete = dpy.intern_atom("WM_DELETE_WINDOW")
            win.send_event(protocol.event.ClientMessage(window=win, client_type=protocols,
                                                        data=(32, [delete, X.CurrentTime, 0, 0,
                                                                   0])))
            dpy.sync()  # the server has taken it before the connection goes
        finally:
            dpy.close()

    def shown(self):
        """Whether the window is still there and mapped (Wine may keep a destroyed window's
        X window, unmapped)."""
        info = subprocess.run(["xwininfo", "-id", self.window], env=self.env,
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        return info.returncode == 0 and b"IsViewable" in info.stdout

    def screenshot(self, path):
        """The window as the X server shows it: without a window manager Wine maps the client
        area alone (the frame it leaves room for stays the root window's black)."""
        xwd = subprocess.run(["xwd", "-silent", "-id", self.window], env=self.env,
                             stdout=subprocess.PIPE, check=True).stdout
        subprocess.run(["convert", "xwd:-", path], input=xwd, check=True)


def window_test(wine, exe, native, demo, scratch):
    workdir = os.path.join(scratch, "window")
    fonts = {"glyphs-fe.fnt": "glyphs-fe.fnt", "hidden.fnt": "glyphs-fd.fnt",
             "system.fnt": "glyphs1.bmp"}
    make_dir(workdir, demo, fonts, {s: s for s in SAMPLES}, windows=True)
    set_attributes(wine, workdir)
    # The native headless frames of the same input; the text cursor blinks on the clock, so
    # the window may show either phase: captures 100 ms apart over more than a blink period.
    nat_dir = os.path.join(scratch, "window-native")
    make_dir(nat_dir, demo, {"glyphs-fe.fnt": "glyphs-fe.fnt"}, {}, windows=False)
    dialog_shots = [("dialog%d.png" % i, 1000 + 100 * i) for i in range(5)]
    typed_shots = [("typed%d.png" % i, 1700 + 100 * i) for i in range(5)]
    # In the dialog the close button's key goes into the text field as its two bytes.
    close_shots = [("close%d.png" % i, 2300 + 100 * i) for i in range(5)]
    lines = captures([("main.png", 50)]) + open_dialog_lines() + captures(dialog_shots) + \
        ["at 1600 type abc"] + captures(typed_shots) + ["at 2200 close"] + \
        captures(close_shots) + ["at 2800 key 1b"] + captures([("closed.png", 2900)]) + \
        ["at 3000 key 1b"]
    with open(os.path.join(nat_dir, "script.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")
    subprocess.run([native], cwd=nat_dir, check=True, timeout=60,
                   env=dict(os.environ, FONTPICK_VIDEO="headless", FONTPICK_SCRIPT="script.txt"))

    def frames(names):
        return [rgb_of_png(os.path.join(nat_dir, n)) for n, _ in names]

    w = Window(wine, exe, workdir, ["--record", "recording.txt"])
    try:
        w.expect("the main screen", frames([("main.png", 0)]))
        print("ok   window: the main screen")
        w.click(30, 10)
        w.expect("the dialog (hidden and system files not listed)", frames(dialog_shots))
        print("ok   window: the dialog opened by a click, hidden and system files not listed")
        typed_at = time.monotonic()
        w.xdotool("type", "abc")
        w.expect("the typed name", frames(typed_shots))
        print("ok   window: keys typed into the field")
        shot = os.environ.get("FONTPICK_WINE_SCREENSHOT")
        if shot:
            w.screenshot(shot)
            print("saved " + shot)
        # The close button, which the program ignores but the text field takes as a key.
        w.close_button()
        w.expect("the close button's key in the text field", frames(close_shots))
        time.sleep(0.3)
        if w.app.poll() is not None or not w.shown():
            raise Failure("the close button closed the window")
        print("ok   window: the close button came as its key and closed nothing")
        escape_at = time.monotonic()
        w.xdotool("key", "Escape")
        w.expect("the main screen again", frames([("closed.png", 0)]))
        print("ok   window: Esc closed the dialog")
        # Another window takes the focus: the pointer reads as away (no button lit), though it
        # still lies over the first button. With no window manager the X focus follows the
        # pointer until a client sets it; Wine acts only on a focus set and lost for real.
        w.xdotool("windowfocus", "--sync", w.window)
        other = subprocess.Popen(["xlogo", "-geometry", "100x100+900+700"], env=w.env,
                                 stderr=subprocess.DEVNULL)
        try:
            found = subprocess.run(["timeout", "10", "xdotool", "search", "--sync", "--class",
                                    "xlogo"], env=w.env, stdout=subprocess.PIPE, check=True)
            w.xdotool("windowfocus", "--sync", found.stdout.split()[0].decode())
            w.expect("the pointer away while another window has the focus",
                     frames([("main.png", 0)]))
        finally:
            end_process(other)
        print("ok   window: the focus lost: the pointer reads as away")
        # Under Wine with no window manager a click activates the window again (setting the X
        # focus alone does not); the work area below the toolbar takes no click.
        w.click(300, 300)
        w.xdotool("mousemove", "--window", w.window, "30", "10")
        w.expect("the lit button with the focus back", frames([("closed.png", 0)]))
        print("ok   window: activated again by a click: the pointer read again")
        w.xdotool("key", "Escape")
        w.expect_exit_zero()
        w.console.seek(0)
        written = w.console.read()
        if written:
            raise Failure("wrote on its console: %r" % written)
        print("ok   window: Esc twice ended it with status 0, nothing on the console")
    finally:
        w.close()
    # What the window recorded replays in the native build: the same keys end it the same way.
    with open(os.path.join(workdir, "recording.txt"), "rb") as f:
        recording = f.read()
    actions = [line.split(b" ", 2)[2] for line in recording.split(b"\n")
               if line.startswith(b"at ") and b" mouse " not in line and
               not line.endswith(b" away")]
    if b"\r" in recording or actions != [b"type a", b"type b", b"type c", b"close", b"key 1b",
                                         b"key 1b"]:
        raise Failure("the recording is not the session's: %r" % recording[:400])
    # The recording keeps the session's real pauses: from the first typed key to the first Esc
    # as long as it was here (less what the keys' delivery took, more what it was late).
    steps = {}
    for line in recording.split(b"\n"):
        m = re.match(rb"at (\d+) (type a|key 1b)$", line)
        if m and m.group(2) not in steps:
            steps[m.group(2)] = int(m.group(1))
    recorded = steps[b"key 1b"] - steps[b"type a"]
    lived = 1000 * (escape_at - typed_at)
    if not lived - 300 <= recorded <= lived + 1000:
        raise Failure("the recording's pause is %d ms, the session's %d ms: %r" % (
            recorded, lived, recording[:400]))
    print("ok   window: the recording keeps its pauses (%d ms recorded, %d ms lived)" % (
        recorded, lived))
    replay_dir = os.path.join(scratch, "window-replay")
    make_dir(replay_dir, demo, {"glyphs-fe.fnt": "glyphs-fe.fnt"}, {}, windows=False)
    # A capture at the first Esc's step shows the frame before it: the dialog with the typed
    # name and the close button's key.
    lines = recording.split(b"\n")
    first_esc = next(i for i, line in enumerate(lines) if line.endswith(b" key 1b"))
    lines.insert(first_esc, lines[first_esc].rsplit(b" key", 1)[0] + b" capture replay.png")
    with open(os.path.join(replay_dir, "recording.txt"), "wb") as f:
        f.write(b"\n".join(lines))
    replay = subprocess.run([native], cwd=replay_dir, timeout=60, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, env=dict(os.environ, FONTPICK_VIDEO="headless",
                                                             FONTPICK_SCRIPT="recording.txt"))
    if replay.returncode != 0:
        raise Failure("the recording replayed natively ended with status %d: %s" % (
            replay.returncode, replay.stderr.decode(errors="replace")))
    replayed = rgb_of_png(os.path.join(replay_dir, "replay.png"))
    if not any(replayed == frame for frame in frames(close_shots)):
        raise Failure("the replay does not show the window's last dialog: " +
                      first_difference(replayed, frames(close_shots)[0]))
    print("ok   window: its recording (--record) replays natively to the same end")
    # And in the Windows build's own headless mode, to the same frame as natively.
    wine_replay_dir = os.path.join(scratch, "window-replay-wine")
    make_dir(wine_replay_dir, demo, {"glyphs-fe.fnt": "glyphs-fe.fnt"}, {}, windows=True)
    shutil.copy(os.path.join(replay_dir, "recording.txt"), wine_replay_dir)
    run = wine.run([exe], cwd=wine_replay_dir,
                   env={"FONTPICK_VIDEO": "headless", "FONTPICK_SCRIPT": "recording.txt"})
    if run.returncode != 0 or \
            rgb_of_png(os.path.join(wine_replay_dir, "replay.png")) != replayed:
        raise Failure("the recording replayed under Wine ended with status %d, or elsewhere: %s" %
                      (run.returncode, run.stderr.decode(errors="replace")))
    print("ok   window: its recording replays under Wine to the native replay's frame")


def scaled_window_test(wine, exe, native, demo, scratch, args):
    """A larger picture: each screen pixel an N x N block (--scale 2, and --scale auto, which
    on this screen is 2 as well), or in full screen centred on black; the click lands where
    the picture shows the button."""
    scale = 2
    name = "-".join(a.strip("-") for a in args)
    workdir = os.path.join(scratch, "window-" + name)
    make_dir(workdir, demo, {"glyphs-fe.fnt": "glyphs-fe.fnt"}, {}, windows=True)
    nat_dir = os.path.join(scratch, "window-native-" + name)
    make_dir(nat_dir, demo, {"glyphs-fe.fnt": "glyphs-fe.fnt"}, {}, windows=False)
    dialog_shots = [("dialog%d.png" % i, 1000 + 100 * i) for i in range(5)]
    lines = captures([("main.png", 50)]) + open_dialog_lines() + captures(dialog_shots) + \
        ["at 1600 key 1b", "at 1700 key 1b"]
    with open(os.path.join(nat_dir, "script.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")
    subprocess.run([native, "--scale", str(scale)], cwd=nat_dir, check=True, timeout=60,
                   env=dict(os.environ, FONTPICK_VIDEO="headless", FONTPICK_SCRIPT="script.txt"))
    fullscreen = "--fullscreen" in args
    width, height = (SCREEN if fullscreen else (WIDTH * scale, HEIGHT * scale))

    def frames(names):
        pictures = [rgb_of_png(os.path.join(nat_dir, n), scale) for n, _ in names]
        if fullscreen:
            pictures = [on_black(p, WIDTH * scale, HEIGHT * scale, *SCREEN) for p in pictures]
        return pictures

    left = (width - WIDTH * scale) // 2
    top = (height - HEIGHT * scale) // 2
    w = Window(wine, exe, workdir, args, width)
    try:
        w.expect("the main screen", frames([("main.png", 0)]))
        w.click(left + 30 * scale, top + 10 * scale)
        w.expect("the dialog", frames(dialog_shots))
        w.xdotool("key", "Escape")
        w.xdotool("key", "Escape")
        w.expect_exit_zero()
        print("ok   window %s: the picture at factor %d, clicked and ended with Esc" % (
            " ".join(args), scale))
    finally:
        w.close()


# What a Windows system has of its own: the exe imports nothing else (linked statically).
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "msvcrt.dll", "ole32.dll",
               "shell32.dll", "winmm.dll", "advapi32.dll", "windowscodecs.dll"}


def check_imports(exe):
    objdump = shutil.which("x86_64-w64-mingw32-objdump")
    if objdump is None:
        print("skip imports: x86_64-w64-mingw32-objdump is missing")
        return 0
    dump = subprocess.run([objdump, "-p", exe], stdout=subprocess.PIPE, check=True).stdout
    dlls = {m.decode().lower() for m in re.findall(rb"DLL Name: (\S+)", dump)}
    foreign = sorted(dlls - SYSTEM_DLLS)
    if foreign or b"Windows CUI" not in dump:
        print("FAIL exe: imports %s, console subsystem %s" % (foreign, b"Windows CUI" in dump))
        return 1
    print("ok   exe: a console program importing only system DLLs (%s)" % ", ".join(sorted(dlls)))
    return 0


def cursor_shown(window):
    """Whether the window shows the text field's cursor (light green, colour 10) anywhere."""
    xwd = subprocess.run(["xwd", "-silent", "-id", window.window], env=window.env,
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
    rgb = subprocess.run(["convert", "xwd:-", "-depth", "8", "rgb:-"], input=xwd,
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
    return any(r == 85 and g == 255 and b == 85
               for r, g, b in zip(rgb[0::3], rgb[1::3], rgb[2::3]))


def window_origin(window):
    info = subprocess.run(["xwininfo", "-id", window.window], env=window.env,
                          stdout=subprocess.PIPE).stdout.decode()
    values = dict(re.findall(r"^\s*(Absolute upper-left [XY]|Width|Height):\s*(-?\d+)", info,
                             re.M))
    return (int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"]),
            int(values["Width"]), int(values["Height"]))


def thread_runs(pid):
    """Each thread's count of times it ran (/proc's schedstat), by thread id."""
    runs = {}
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/schedstat" % (pid, task)) as f:
                runs[task] = int(f.read().split()[2])
        except (OSError, IndexError, ValueError):
            pass
    return runs


def typed_bytes(recording):
    """The bytes the recording's "type" and one-byte "key" lines carry, in order."""
    typed = b""
    for line in recording.split(b"\n"):
        m = re.match(rb"at \d+ type (.*)$", line)
        if m:
            typed += m.group(1)
        m = re.match(rb"at \d+ key ([0-9a-f]{2})$", line)
        if m:
            typed += bytes([int(m.group(1), 16)])
    return typed


def keys_test(wine, exe, demo, scratch):
    """A Cyrillic letter typed on the keyboard: by default it types nothing (code page 437 has
    no such letter); with --keys cp1251 it arrives as its code-page-1251 byte. What arrived is
    read from the window's own recording of its keys."""
    for args, wanted in (([], b"ab\x1b"), (["--keys", "cp1251"], b"a\xf4b\x1b")):
        workdir = os.path.join(scratch, "keys" + "".join(args))
        make_dir(workdir, demo, {"glyphs-fe.fnt": "glyphs-fe.fnt"}, {}, windows=True)
        w = Window(wine, exe, workdir, args + ["--record", "recording.txt"])
        try:
            wait_for("the window to show", w.shown, timeout=10)
            # Under Wine with no window manager a click activates the window; the work area
            # below the toolbar takes it as nothing.
            w.click(300, 300)
            time.sleep(0.3)
            w.xdotool("type", "--delay", "50", "a\u0444b")
            time.sleep(0.5)
            w.xdotool("key", "Escape")
            w.expect_exit_zero()
        finally:
            w.close()
        with open(os.path.join(workdir, "recording.txt"), "rb") as f:
            typed = typed_bytes(f.read())
        if typed != wanted:
            raise Failure("%s: typed a, \u0444, b and Esc, the program read %r, not %r" % (
                " ".join(args) or "by default", typed, wanted))
    print("ok   window: a Cyrillic letter types nothing by default and its code-page-1251 byte "
          "with --keys cp1251")


def rest_test(wine, exe, native, demo, scratch):
    """Idle, the window's thread rests: over two seconds on the main screen no thread but the
    program's own (which sleeps 1 ms a frame) wakes more than 60 times a second, where a step
    every 10 ms would be 100 and more. Input and the program's drawing end the rest: the
    pointer lights the button, the dialog's cursor blinks."""
    workdir = os.path.join(scratch, "rest")
    make_dir(workdir, demo, {"glyphs-fe.fnt": "glyphs-fe.fnt"}, {}, windows=True)
    nat_dir = os.path.join(scratch, "rest-native")
    make_dir(nat_dir, demo, {"glyphs-fe.fnt": "glyphs-fe.fnt"}, {}, windows=False)
    lines = captures([("main.png", 50)]) + ["at 100 mouse 30 10"] + captures([("lit.png", 200)]) + \
        ["at 300 key 1b"]
    with open(os.path.join(nat_dir, "script.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")
    subprocess.run([native], cwd=nat_dir, check=True, timeout=60,
                   env=dict(os.environ, FONTPICK_VIDEO="headless", FONTPICK_SCRIPT="script.txt"))
    w = Window(wine, exe, workdir)
    try:
        w.expect("the main screen", [rgb_of_png(os.path.join(nat_dir, "main.png"))])
        time.sleep(1)
        before = thread_runs(w.app.pid)
        time.sleep(2)
        after = thread_runs(w.app.pid)
        rates = sorted(((after[t] - before[t]) / 2.0 for t in after if t in before),
                       reverse=True)
        if len(rates) < 2 or rates[1] > 60:
            raise Failure("idle, its threads ran %s times a second" % [
                round(r) for r in rates[:4]])
        w.xdotool("mousemove", "--window", w.window, "30", "10")
        w.expect("the button lit by the pointer", [rgb_of_png(os.path.join(nat_dir, "lit.png"))])
        w.xdotool("mousedown", "1")
        time.sleep(0.1)
        w.xdotool("mouseup", "1")
        wait_for("the dialog's cursor to blink", lambda: cursor_shown(w), timeout=10)
        wait_for("the dialog's cursor to blink", lambda: not cursor_shown(w), timeout=10)
        wait_for("the dialog's cursor to blink", lambda: cursor_shown(w), timeout=10)
        w.xdotool("key", "Escape")
        w.xdotool("key", "Escape")
        w.expect_exit_zero()
        print("ok   window at rest: idle, the busiest threads ran %s times a second; the "
              "pointer and the cursor's blink ended the rest" % [round(r) for r in rates[:3]])
    finally:
        w.close()


DRAG_SECONDS = 3.0


def drag_test(wine, exe, demo, scratch):
    """The window keeps presenting while the system's modal move loop runs: Wine runs it for
    a window it decorates itself (Managed N, Decorated Y), dragged by its title bar with
    xdotool for DRAG_SECONDS. The dialog's cursor blinks every 0.2 s; the longest the window
    showed one phase during the drag is how long its picture was stale."""
    keys = [("HKCU\\Software\\Wine\\X11 Driver", "Managed", "N"),
            ("HKCU\\Software\\Wine\\X11 Driver", "Decorated", "Y"),
            ("HKCU\\Control Panel\\Desktop", "DragFullWindows", "1")]
    for key, name, value in keys:
        wine.run(["reg", "add", key, "/v", name, "/d", value, "/f"], cwd=scratch)
    workdir = os.path.join(scratch, "drag")
    make_dir(workdir, demo, {"glyphs-fe.fnt": "glyphs-fe.fnt"}, {}, windows=True)
    w = Window(wine, exe, workdir)
    try:
        x0, y0, width, height = window_origin(w)
        border = (width - WIDTH) // 2  # the frame Wine draws: the client area at its bottom
        top = height - HEIGHT - border
        w.click(border + 30, top + 10)
        wait_for("the dialog's cursor to blink", lambda: not cursor_shown(w), timeout=10)
        wait_for("the dialog's cursor to blink", lambda: cursor_shown(w), timeout=10)
        w.xdotool("mousemove", "--window", w.window, str(width // 2), str(top // 2))
        time.sleep(0.3)
        w.xdotool("mousedown", "1")
        start = time.monotonic()
        changes, shown, step = [start], cursor_shown(w), 0
        try:
            while time.monotonic() - start < DRAG_SECONDS:
                step += 1
                w.xdotool("mousemove", str(x0 + width // 2 + 2 * step),
                          str(y0 + top // 2 + step))
                now = cursor_shown(w)
                if now != shown:
                    changes.append(time.monotonic())
                    shown = now
        finally:
            w.xdotool("mouseup", "1")
        changes.append(time.monotonic())
        stale = max(b - a for a, b in zip(changes, changes[1:]))
        moved = window_origin(w)[:2]
        if moved == (x0, y0):
            raise Failure("the drag did not move the window")
        if stale > 0.6:
            raise Failure("the picture was stale for %.2f s of a %.1f s drag" % (
                stale, DRAG_SECONDS))
        print("ok   window dragged by its title bar for %.1f s (the system's move loop): "
              "%d blinks shown, the picture at most %.2f s stale" % (
                  DRAG_SECONDS, len(changes) - 2, stale))
        # The window menu, opened from the icon on the title bar, runs the system's menu loop:
        # the cursor goes on blinking. A click on the work area closes the menu.
        w.xdotool("mousemove", "--window", w.window, str(border + 8), str(top // 2))
        time.sleep(0.2)
        w.xdotool("click", "1")
        time.sleep(0.3)
        seen, menu_start = set(), time.monotonic()
        while time.monotonic() - menu_start < 1.5 and len(seen) < 2:
            seen.add(cursor_shown(w))
        w.xdotool("mousemove", "--window", w.window, str(border + 300), str(top + 300))
        time.sleep(0.2)
        w.xdotool("click", "1")
        time.sleep(0.3)
        if len(seen) < 2:
            raise Failure("the picture stood still while the window menu was open")
        print("ok   window menu open: the cursor went on blinking")
        w.xdotool("key", "Escape")
        w.xdotool("key", "Escape")
        w.expect_exit_zero()
    finally:
        w.close()
        for key, name, _ in keys:
            wine.run(["reg", "delete", key, "/v", name, "/f"], cwd=scratch)


# --- the zip as users get it ---------------------------------------------------------------
def project_version(source_dir):
    with open(os.path.join(source_dir, "CMakeLists.txt")) as f:
        return re.search(r"project\(fontpick VERSION ([0-9.]+)", f.read()).group(1)


def zip_names(demo, top):
    """What the zip holds: one folder that is the working directory, the exe beside font16,
    fonts/ and the samples."""
    names = {top + "/", top + "/fonts/"}
    for base, dirs, files in os.walk(demo):
        rel = os.path.relpath(base, demo)
        for f in files:
            names.add(top + "/" + (f if rel == "." else rel + "/" + f))
    names |= {top + "/" + n for n in ("fontpick.exe", "README.txt", "LICENSE.txt",
                                        "fonts-copyright.txt", "fonts-copyright-fonts.txt")}
    return names


ZIP_DIALOG_SHOTS = [("dialog%d.png" % i, 1000 + 100 * i) for i in range(5)]


def native_reference(native, unpacked, scratch):
    """The main screen and the dialog as the native build shows the unpacked folder, captured
    in a copy whose fonts/ lists sorted by name, as Wine lists a folder. The native listing
    is in the file system's order: on tmpfs the order the names were made in, one way or the
    other."""
    nat_dir = os.path.join(scratch, "zip-native")
    shutil.copytree(unpacked, nat_dir)
    fonts_dir = os.path.join(nat_dir, "fonts")
    contents = {}
    for n in os.listdir(fonts_dir):
        with open(os.path.join(fonts_dir, n), "rb") as f:
            contents[n] = f.read()
    shutil.rmtree(fonts_dir)
    memory = tempfile.mkdtemp(prefix="fontpick-wine-test-",
                              dir="/dev/shm" if os.path.isdir("/dev/shm") else None)
    os.symlink(os.path.join(memory, "fonts"), fonts_dir)
    try:
        for order in (sorted(contents), sorted(contents, reverse=True)):
            shutil.rmtree(os.path.join(memory, "fonts"), ignore_errors=True)
            os.mkdir(os.path.join(memory, "fonts"))
            for n in order:
                with open(os.path.join(memory, "fonts", n), "wb") as f:
                    f.write(contents[n])
            if os.listdir(fonts_dir) == sorted(contents):
                break
        else:
            raise Failure("the native fonts/ cannot be listed sorted here: %s" %
                          os.listdir(fonts_dir))
        lines = captures([("main.png", 50)]) + open_dialog_lines() + \
            captures(ZIP_DIALOG_SHOTS) + ["at 1600 key 1b", "at 1700 key 1b"]
        with open(os.path.join(nat_dir, "script.txt"), "w") as f:
            f.write("\n".join(lines) + "\n")
        subprocess.run([native], cwd=nat_dir, check=True, timeout=60,
                       env=dict(os.environ, FONTPICK_VIDEO="headless",
                                FONTPICK_SCRIPT="script.txt"))
    finally:
        shutil.rmtree(memory, ignore_errors=True)
    return nat_dir


def package_test(wine, native, demo, source_dir, scratch):
    """The zip unpacked into a folder with spaces and Cyrillic letters, started as Explorer
    starts a double-clicked program (wine start, in the exe's folder): the captions in font16
    and the dialog listing fonts/, as the native build shows the same folder. Gives the
    failures and the unpacked exe."""
    import zipfile
    version = project_version(source_dir)
    top = "fontpick-%s-win64" % version
    archive = os.path.join(source_dir, "dist", top + ".zip")
    if not os.path.exists(archive):
        print("skip zip: %s is missing (scripts/windows makes it)" % archive)
        return 0, None
    place = os.path.join(wine.prefix, "drive_c", "users", "Загрузки", "мои шрифты")
    with zipfile.ZipFile(archive) as z:
        names = set(z.namelist())
        want = zip_names(demo, top)
        if names != want:
            raise Failure("the zip holds %s, lacks %s" % (sorted(names - want),
                                                           sorted(want - names)))
        z.extractall(place)
    folder = os.path.join(place, top)
    print("ok   zip: one folder, the exe beside font16 and fonts/ (%d names)" % len(names))
    nat_dir = native_reference(native, folder, scratch)

    def frames(shots):
        return [rgb_of_png(os.path.join(nat_dir, n)) for n, _ in shots]

    exe = os.path.join(folder, "fontpick.exe")
    w = Window(wine, exe, folder, command=[wine.wine, "start", "/wait", "/unix", exe])
    try:
        # The console made for it may come up over the window here, where no window manager
        # stacks them (on Windows the console is there before the window, which opens in
        # front): the window raised as a click on it would.
        w.xdotool("windowraise", w.window)
        w.expect("the main screen with font16's captions", frames([("main.png", 0)]))
        w.click(30, 10)
        w.expect("the dialog listing fonts/", frames(ZIP_DIALOG_SHOTS))
        w.xdotool("key", "Escape")
        w.xdotool("key", "Escape")
        w.expect_exit_zero()
        print("ok   zip: started by wine start in its folder: font16's captions, fonts/ listed")
    finally:
        w.close()
    return 0, exe


def properties_program(scratch):
    """A Windows program that prints an exe's version information as Explorer reads it for
    the file's properties; None without the cross-compiler."""
    gcc = shutil.which("x86_64-w64-mingw32-gcc")
    if gcc is None:
        return None
    source = os.path.join(scratch, "properties.c")
    with open(source, "w") as f:
        f.write(r"""
#include <windows.h>
#include <stdio.h>
int wmain(int argc, wchar_t** argv) {
  DWORD ignored = 0, size = argc > 1 ? GetFileVersionInfoSizeW(argv[1], &ignored) : 0;
  if (size == 0) return 1;
  void* data = malloc(size);
  if (!GetFileVersionInfoW(argv[1], 0, size, data)) return 1;
  VS_FIXEDFILEINFO* fixed; UINT n;
  if (VerQueryValueW(data, L"\\", (void**)&fixed, &n))
    printf("Fixed=%lu.%lu.%lu.%lu\n", (unsigned long)HIWORD(fixed->dwFileVersionMS),
           (unsigned long)LOWORD(fixed->dwFileVersionMS),
           (unsigned long)HIWORD(fixed->dwFileVersionLS),
           (unsigned long)LOWORD(fixed->dwFileVersionLS));
  const wchar_t* keys[] = {L"ProductName", L"FileDescription", L"FileVersion",
                           L"ProductVersion", L"LegalCopyright", L"OriginalFilename"};
  for (int i = 0; i < 6; ++i) {
    wchar_t query[128]; wchar_t* value;
    swprintf(query, 128, L"\\StringFileInfo\\040904B0\\%ls", keys[i]);
    if (VerQueryValueW(data, query, (void**)&value, &n)) printf("%ls=%ls\n", keys[i], value);
  }
  return 0;
}
""")
    out = os.path.join(scratch, "properties.exe")
    subprocess.run([gcc, "-municode", "-O", "-o", out, source, "-lversion"], check=True)
    return out


def resources_test(wine, exe, native, source_dir, scratch):
    """The shipped exe: stripped, its symbols in dist/ named by its debug link, a manifest
    (per-monitor DPI v2, long paths, common controls 6, the supported systems), the icon
    make_icon draws, and the version information Explorer shows."""
    import xml.etree.ElementTree as ET
    import zlib
    failures = 0
    objdump = shutil.which("x86_64-w64-mingw32-objdump")
    objcopy = shutil.which("x86_64-w64-mingw32-objcopy")
    if objdump is None or objcopy is None or shutil.which("wrestool") is None or \
            shutil.which("icotool") is None:
        print("skip resources: mingw-w64's objdump and objcopy or icoutils are missing")
        return 0
    version = project_version(source_dir)
    sections = subprocess.run([objdump, "-h", exe], stdout=subprocess.PIPE,
                              check=True).stdout.decode()
    symbols = os.path.join(source_dir, "dist", "fontpick-%s-win64.debug" % version)
    link_file = os.path.join(scratch, "debuglink")
    subprocess.run([objcopy, "--dump-section", ".gnu_debuglink=" + link_file, exe,
                    os.path.join(scratch, "dumped.exe")], stderr=subprocess.DEVNULL)
    link = open(link_file, "rb").read() if os.path.exists(link_file) else b""
    problems = []
    if ".debug_" in sections:
        problems.append("debug sections left in the exe")
    if not os.path.exists(symbols):
        problems.append("no symbols file " + symbols)
    else:
        name = link.split(b"\0", 1)[0].decode(errors="replace")
        crc = int.from_bytes(link[-4:], "little") if len(link) >= 4 else None
        with open(symbols, "rb") as f:
            actual = zlib.crc32(f.read())
        info = subprocess.run([objdump, "-h", symbols], stdout=subprocess.PIPE).stdout
        if name != os.path.basename(symbols) or crc != actual or b".debug_info" not in info:
            problems.append("debug link %r crc %s against %s (%x)" % (
                name, crc, os.path.basename(symbols), actual))
    if problems:
        failures += 1
        print("FAIL exe stripped: " + "; ".join(problems))
    else:
        print("ok   exe: stripped (%d bytes), its symbols in %s by its debug link" % (
            os.path.getsize(exe), os.path.relpath(symbols, source_dir)))
    listing = subprocess.run(["wrestool", "-l", exe], stdout=subprocess.PIPE).stdout.decode()
    manifest = subprocess.run(["wrestool", "-x", "--raw", "--type=24", exe],
                              stdout=subprocess.PIPE).stdout
    try:
        root = ET.fromstring(manifest)
        text = {el.tag.split("}")[-1]: (el.text or "").strip() for el in root.iter()}
        oses = {el.get("Id") for el in root.iter() if el.tag.endswith("supportedOS")}
        controls = [el for el in root.iter() if el.tag.endswith("assemblyIdentity") and
                    el.get("name") == "Microsoft.Windows.Common-Controls"]
    except ET.ParseError as e:
        text, oses, controls = {"parse error": str(e)}, set(), []
    want_os = {"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}", "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",
               "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}", "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"}
    if not text.get("dpiAwareness", "").startswith("PerMonitorV2") or \
            text.get("longPathAware") != "true" or not want_os <= oses or \
            not controls or controls[0].get("version") != "6.0.0.0":
        failures += 1
        print("FAIL exe manifest: %s, supportedOS %s" % (text, sorted(oses)))
    else:
        print("ok   exe manifest: PerMonitorV2, long paths, common controls 6, %d systems" %
              len(oses))
    # The icon: its 48 x 48 picture is make_icon's, pixel for pixel.
    icon_dir = os.path.join(scratch, "icon")
    os.makedirs(icon_dir)
    subprocess.run(["wrestool", "-x", "--type=14", "-o", os.path.join(icon_dir, "exe.ico"), exe],
                   stderr=subprocess.DEVNULL)
    subprocess.run(["icotool", "-x", "-o", icon_dir, os.path.join(icon_dir, "exe.ico")],
                   stderr=subprocess.DEVNULL)
    drawn = os.path.join(os.path.dirname(native), "generated", "fontpick.png")

    def rgba(path):
        return subprocess.run(["convert", path, "-depth", "8", "rgba:-"], check=True,
                              stdout=subprocess.PIPE).stdout

    sizes = sorted(f for f in os.listdir(icon_dir) if f.endswith(".png"))
    forty_eight = [f for f in sizes if "_48x48x" in f]
    if not forty_eight or rgba(os.path.join(icon_dir, forty_eight[0])) != rgba(drawn):
        failures += 1
        print("FAIL exe icon: %s against %s" % (sizes, drawn))
    else:
        print("ok   exe icon: make_icon's picture (%s)" % ", ".join(
            re.sub(r".*_(\d+x\d+)x\d+\.png", r"\1", f) for f in sizes))
    helper = properties_program(scratch)
    if helper is None:
        print("skip exe properties: x86_64-w64-mingw32-gcc is missing")
        return failures
    out = wine.run([helper, windows_path(exe)], cwd=scratch)
    props = dict(line.split("=", 1) for line in out.stdout.decode().splitlines() if "=" in line)
    want = {"Fixed": version + ".0", "ProductName": "fontpick", "FileVersion": version,
            "ProductVersion": version, "OriginalFilename": "fontpick.exe"}
    if any(props.get(k) != v for k, v in want.items()) or not props.get("FileDescription") or \
            "Copyright" not in props.get("LegalCopyright", "") or "type=version" not in listing:
        failures += 1
        print("FAIL exe properties: %s" % props)
    else:
        print("ok   exe properties: %s" % "; ".join("%s %s" % kv for kv in sorted(props.items())))
    return failures


def main():
    if len(sys.argv) not in (4, 5):
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    exe, native, demo = (os.path.abspath(a) for a in sys.argv[1:4])
    source_dir = sys.argv[4] if len(sys.argv) == 5 else \
        os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    scratch = tempfile.mkdtemp(prefix="fontpick-wine-test-")
    server = Server()
    try:
        wine = Wine(server.display)
    except BaseException:
        server.close()
        raise
    try:
        failures = check_imports(exe)
        failures += run_headless_cases(wine, exe, native, demo, source_dir, scratch)
        failures += paths_test(wine, exe, native, demo, scratch)
        try:
            zip_failures, shipped = package_test(wine, native, demo, source_dir, scratch)
            failures += zip_failures
            if shipped:
                failures += resources_test(wine, shipped, native, source_dir, scratch)
        except Failure as e:
            failures += 1
            print("FAIL zip: %s" % e)
        try:
            window_test(wine, exe, native, demo, scratch)
        except Failure as e:
            failures += 1
            print("FAIL window: %s" % e)
        for args in (["--scale", "2"], ["--scale", "auto"], ["--fullscreen"]):
            try:
                scaled_window_test(wine, exe, native, demo, scratch, args)
            except Failure as e:
                failures += 1
                print("FAIL window %s: %s" % (" ".join(args), e))
        try:
            keys_test(wine, exe, demo, scratch)
        except Failure as e:
            failures += 1
            print("FAIL window keys: %s" % e)
        try:
            rest_test(wine, exe, native, demo, scratch)
        except Failure as e:
            failures += 1
            print("FAIL window at rest: %s" % e)
        # Last: windows made after it have the frame Wine draws until the keys are gone.
        try:
            drag_test(wine, exe, demo, scratch)
        except Failure as e:
            failures += 1
            print("FAIL window dragged: %s" % e)
    finally:
        wine.close()
        server.close()
        shutil.rmtree(scratch, ignore_errors=True)
    print("%s" % ("all passed" if failures == 0 else "%d failed" % failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
