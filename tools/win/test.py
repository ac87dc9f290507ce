#!/usr/bin/env python3
"""Tests the Windows build under Wine, in a fresh prefix inside this run's own
folder, which is always removed with its wineserver and X server.

  --base   the test programs without Qt (ctest label base: the core with its
           reference tests, the help texts, the platform tests), which need no
           more than tools/win/build.sh --no-gui has built;
  default  the zip's file list, the test programs with Qt (ctest -LE base),
           then the real program on Xvfb, driven with keys and clicks:
    2. the program in a real window: a value conversion read back through the
       clipboard, a refusal, its box owned by the window and centred over it,
       the menu bar, a rate found in the rate window and copied out; the
       explanation document beside a portable program;
    3. the installer: silent install, the shortcut, a start from the
       shortcut's folder, the uninstaller entry, a silent uninstall that
       leaves nothing;
    4. /D= into a folder with a Japanese name, and both wizards under the
       Japanese locale, page by page, with a picture of each;
    5. the version records, a running copy before the installer and the
       uninstaller, the folders the install made, the readme beside a
       portable program.
Nothing here sleeps for a fixed time: every step waits, up to a deadline, for
what it expects to see.
"""
import argparse
import difflib
import hashlib
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import zipfile
from pathlib import Path

SOURCE = Path(__file__).resolve().parents[2]
TOOLS = ["wine", "wineserver", "winepath", "Xvfb", "xdotool", "xclip", "xprop", "xwd",
         "xwdtopnm", "pnmtopng", "localedef"]
UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Orvanta"


class Failure(Exception):
    pass


def fail(message):
    raise Failure(message)


def say(message):
    print(f"win-test: {message}", flush=True)


def wait_until(condition, timeout, what, interval=0.1):
    """Polls condition() until it gives a true value, which it returns; fails
    naming what was awaited once timeout seconds have passed."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            fail(f"waited {timeout} s in vain for {what}")
        time.sleep(interval)


class Clock:
    def __init__(self):
        self.start = time.monotonic()

    def __str__(self):
        return f"{time.monotonic() - self.start:.1f} s"


# No single command may hold the run: a Wine or X call that hangs fails it.
COMMAND_TIMEOUT = 300


def bounded(args, **kw):
    try:
        return subprocess.run([str(a) for a in args], timeout=COMMAND_TIMEOUT, **kw)
    except subprocess.TimeoutExpired:
        fail(f"{' '.join(str(a) for a in args)} did not end within {COMMAND_TIMEOUT} s")


def run(args, what=None, **kw):
    """Runs a command; fails naming what when it fails, if what is given."""
    kw.setdefault("stdout", subprocess.DEVNULL)
    kw.setdefault("stderr", subprocess.DEVNULL)
    done = bounded(args, **kw)
    if what and done.returncode != 0:
        fail(what)
    return done


def output(args, **kw):
    done = bounded(args, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, **kw)
    return done.returncode, done.stdout.decode("utf-8", "replace")


def show_diff(want, got, what):
    if want != got:
        sys.stderr.writelines(difflib.unified_diff(
            [l + "\n" for l in want], [l + "\n" for l in got], "expected", "found"))
        fail(what)


# --- The session: an X server, a fresh prefix, and nothing left after ---

class Session:
    """Xvfb and a fresh Wine prefix inside the build folder. The X server comes
    first: Wine's desktop process, started by wineboot, keeps the display it
    found for the whole prefix session. Leaving it, by success, failure or
    Ctrl+C, ends the programs started here, the wineserver and Xvfb, and removes
    the folder."""

    def __init__(self, build, shots):
        self.build, self.shots = build, shots
        self.processes = []

    def __enter__(self):
        self.work = Path(tempfile.mkdtemp(prefix="wine-run.", dir=self.build))
        self.xvfb = None
        try:
            self._start()
        except BaseException:
            self._end()
            raise
        return self

    def _start(self):
        self.prefix = self.work / "prefix"
        env = os.environ
        env.pop("WAYLAND_DISPLAY", None)
        env.pop("WINEPATH", None)
        env.update(WINEPREFIX=str(self.prefix), WINEARCH="win64", WINEDEBUG="-all",
                   # No Mono or Gecko prompts, no menu entries in the home folder,
                   # and no debugger: a crash ends the program at once and fails
                   # its test.
                   WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d")
        read, write = os.pipe()
        with open(self.work / "xvfb.log", "wb") as log:
            self.xvfb = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24",
                 "-nolisten", "tcp", "-noreset"], pass_fds=[write], stdout=log, stderr=log)
        os.close(write)
        os.set_blocking(read, False)
        told = b""

        def display():
            nonlocal told
            try:
                told += os.read(read, 64)
            except BlockingIOError:
                pass
            return told.endswith(b"\n") or self.xvfb.poll() is not None
        wait_until(display, 10, "Xvfb to tell its display")
        os.close(read)
        if not told.strip():
            fail("Xvfb did not start")
        env["DISPLAY"] = ":" + told.decode().strip()

        clock = Clock()
        with open(self.work / "wineboot.log", "wb") as log:
            if run(["wine", "wineboot", "-i"], stdout=log, stderr=log).returncode:
                sys.stderr.write((self.work / "wineboot.log").read_text(errors="replace"))
                fail("wineboot")
        run(["wine", "reg", "delete", r"HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug",
             "/v", "Debugger", "/f"])
        reg_add(r"HKCU\Software\Wine\WineDbg", "ShowCrashDialog", "REG_DWORD", "0")
        say(f"fresh prefix ({clock})")

    def start(self, args, log, cwd=None, env=None):
        """A program of the session, ended on leaving it."""
        with open(log, "wb") as out:
            process = subprocess.Popen([str(a) for a in args], cwd=cwd, stdout=out,
                                       stderr=subprocess.STDOUT,
                                       env=None if env is None else {**os.environ, **env})
        self.processes.append(process)
        return process

    def failure_screenshot(self):
        if "DISPLAY" in os.environ:
            raw = subprocess.run(["xwd", "-silent", "-root"], stdout=subprocess.PIPE,
                                 stderr=subprocess.DEVNULL).stdout
            save_png(raw, self.shots / "failure.png")

    def __exit__(self, kind, value, trace):
        if kind is not None and not issubclass(kind, KeyboardInterrupt):
            self.failure_screenshot()
        self._end()
        return False

    def _end(self):
        for process in self.processes:
            if process.poll() is None:
                process.kill()
        if "WINEPREFIX" in os.environ:
            try:
                run(["wineserver", "-k"])
                run(["wineserver", "-w"])
            except Failure as failure:
                # The X server and the folder go all the same.
                print(f"win-test: {failure}", file=sys.stderr)
        for process in self.processes:
            process.wait()
        if self.xvfb is not None:
            self.xvfb.terminate()
            self.xvfb.wait()
        shutil.rmtree(self.work, ignore_errors=True)


def reg_add(key, name, kind, data):
    run(["wine", "reg", "add", key, "/v", name, "/t", kind, "/d", data, "/f"],
        f"reg add {key} {name}")


def winepath(path):
    code, text = output(["winepath", "-w", path])
    return text.strip()


def ja():
    """The Japanese locale, made in the session's folder without touching the
    system's."""
    return {"LOCPATH": str(WORK / "locale"), "LANG": "ja_JP.UTF-8", "LC_ALL": ""}


# --- Windows and pictures ---
# There is no window manager: an X window is the program's window, the
# main window's menu bar included.

def windows(name):
    code, text = output(["xdotool", "search", "--onlyvisible", "--name", f"^{name}$"])
    return text.split()


def window(name, timeout=60):
    return int(wait_until(lambda: windows(name)[-1:], timeout, f"a window titled '{name}'")[0])


def gone(name, timeout=30):
    wait_until(lambda: not windows(name), timeout, f"the window '{name}' to close")


def ended(process, what, timeout=30):
    wait_until(lambda: process.poll() is not None, timeout, what)


def geometry(win):
    code, text = output(["xdotool", "getwindowgeometry", "--shell", win])
    return {k: int(v) for k, v in re.findall(r"^(X|Y|WIDTH|HEIGHT)=(-?\d+)$", text, re.M)}


def click(win, at):
    run(["xdotool", "mousemove", "--window", win, at[0], at[1], "click", "1"])


def key(*keys):
    run(["xdotool", "key", *keys])


def type_text(text):
    run(["xdotool", "type", "--delay", "40", "--", text])


def focus(win):
    run(["xdotool", "windowfocus", "--sync", win])


def activate(win, inactive):
    """Wine sends the keys to the window it holds active, which the X focus
    alone does not change without a window manager; a click on the window's
    bare bottom-left corner makes it active, as a user's click would. Wine
    tells X nothing of it (the X focus stays on the pointer's window, and no
    _NET_ACTIVE_WINDOW without a window manager), but Qt draws the focused
    control's caret or focus frame in the active window only: a window known
    to be inactive shows a new picture once active; one that may be active
    already comes to rest after the click."""
    before = pictures(win) if inactive else frozenset()
    click(win, (2, geometry(win)["HEIGHT"] - 2))
    if inactive:
        settle(win, before, quiet=0, what=f"the window {win} to show itself active")
    else:
        pictures(win)


def visible():
    code, text = output(["xdotool", "search", "--onlyvisible", "--name", ""])
    return set(text.split())


def menu(letter, command):
    """Alt+letter opens a menu of the active window, whose popup is a new X
    window; command is the key of one of its commands."""
    before = visible()
    key(f"alt+{letter}")
    wait_until(lambda: visible() - before, 10, f"the menu of Alt+{letter.upper()} to open")
    key(command)


def image(win):
    return subprocess.run(["xwd", "-silent", "-id", str(win)], stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL).stdout


def save_png(raw, path):
    pnm = subprocess.run(["xwdtopnm"], input=raw, stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL).stdout
    with open(path, "wb") as out:
        subprocess.run(["pnmtopng"], input=pnm, stdout=out, stderr=subprocess.DEVNULL)


def pixel(win, x, y):
    """The window's pixel at x, y as (r, g, b), from the binary PPM of xwdtopnm."""
    pnm = subprocess.run(["xwdtopnm"], input=image(win), stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL).stdout
    fields, pos = [], 2
    while len(fields) < 3:
        match = re.compile(rb"\s*(?:#[^\n]*\n\s*)*(\d+)").match(pnm, pos)
        if not pnm.startswith(b"P6") or not match:
            return None
        fields.append(int(match.group(1)))
        pos = match.end()
    width, height, _ = fields
    if x >= width or y >= height:
        return None
    at = pos + 1 + 3 * (y * width + x)
    return tuple(pnm[at:at + 3])


def settle(win, before=frozenset(), quiet=1.2, timeout=60, what="the window to settle"):
    """Waits until the window shows none of the pictures before and has shown no
    new picture for quiet seconds (a blinking caret gives two pictures, each
    for half a second); gives the pictures it saw and the last one."""
    seen, state = set(), {"since": time.monotonic(), "raw": b""}

    def settled():
        raw = image(win)
        digest = hashlib.md5(raw).hexdigest()
        now = time.monotonic()
        if digest in before:
            state["since"] = now
        elif digest in seen:
            state["raw"] = raw
            return now - state["since"] >= quiet
        else:
            seen.add(digest)
            state["since"] = now
        return False
    wait_until(settled, timeout, what, interval=0.1)
    return frozenset(seen), state["raw"]


def pictures(win):
    """The pictures of a window at rest, caret blinks included."""
    return settle(win, what=f"the window {win} to come to rest")[0]


def shot(win, before, path, what):
    """Saves the window's picture once it has changed from the pictures before
    and settled."""
    save_png(settle(win, before, quiet=2, what=what)[1], path)


def click_seen(win, at, what):
    """A click whose effect the window shows: the next step needs it done."""
    before = pictures(win)
    click(win, at)
    settle(win, before, quiet=0, what=what)


def clipboard():
    return output(["xclip", "-o", "-selection", "clipboard"])[1].rstrip("\n")


def copied(matches, *keys, what):
    """Copies with the keys until the clipboard holds text that matches, and
    gives it; a press that lands before the field takes it is pressed again."""
    run(["xclip", "-selection", "clipboard"], input=b"")
    state = {"text": "", "pressed": 0.0}

    def holds():
        now = time.monotonic()
        if now - state["pressed"] >= 0.5:
            key(*keys)
            state["pressed"] = now
        state["text"] = clipboard()
        return matches(state["text"])
    try:
        wait_until(holds, 15, what)
    except Failure:
        fail(f"{what}; the clipboard holds '{state['text']}'")
    return state["text"]


def control_centre(pixels, window_name, control):
    """The control's centre in its window, the menu bar included, from the
    build's WindowPixels.h, which the build writes from the layout tables:
    ORVANTA_CONTROL(window, name, kind, container, x, y, width, height,
    windowX, windowY, ...)."""
    for line in pixels.read_text().splitlines():
        fields = [f for f in re.split(r"[(), ]+", line) if f != ""]
        if len(fields) > 10 and fields[0] == "ORVANTA_CONTROL" and fields[1:3] == [window_name, control]:
            width, height, x, y = (int(f) for f in fields[7:11])
            return x + width // 2, y + height // 2
    fail(f"no control {control} of {window_name} in {pixels}")


# --- Processes and files of the prefix ---

def prefix_processes(pattern):
    """The processes of this prefix whose command line matches."""
    found = []
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            command = (entry / "cmdline").read_bytes().replace(b"\0", b" ").decode("utf-8", "replace")
            environ = (entry / "environ").read_bytes().split(b"\0")
        except OSError:
            continue
        if re.search(pattern, command) and f"WINEPREFIX={PREFIX}".encode() in environ:
            found.append(int(entry.name))
    return found


def files_under(folder):
    return sorted((str(p.relative_to(folder)) for p in folder.rglob("*") if p.is_file()),
                  key=lambda s: s.encode())


def snapshot():
    """Every path of drive C:, but the temporary folders."""
    paths = ["."]
    for path in DRIVE_C.rglob("*"):
        rel = "./" + str(path.relative_to(DRIVE_C))
        low = rel.lower()
        if "/temp/" not in low and not low.endswith("/temp"):
            paths.append(rel)
    return sorted(paths, key=lambda s: s.encode())


def entry():
    """The uninstall entry as text: reg query writes in the console's code page,
    reg export in UTF-16, which keeps the folder's Japanese name."""
    out = WORK / "entry.reg"
    out.unlink(missing_ok=True)
    if run(["wine", "reg", "export", UNINSTALL_KEY, winepath(out), "/y"]).returncode:
        return None
    return out.read_bytes().decode("utf-16").replace("\r", "")


def entry_exists():
    return run(["wine", "reg", "query", UNINSTALL_KEY]).returncode == 0


def bare(what):
    """The prefix as it was before the first install."""
    show_diff(BEFORE, snapshot(), f"{what} left files behind")
    if entry_exists():
        fail(f"{what} left the uninstaller entry")


def box_texts(log):
    """The texts of the message boxes in a log of WINEDEBUG=+msgbox, one a
    line: Wine writes each character outside ASCII as \\ and four hex digits."""
    texts = []
    if log.exists():
        for line in log.read_text(encoding="latin-1").splitlines():
            match = re.search(r'MSGBOX_OnInit L"(.*)"\s*$', line)
            if match:
                texts.append(re.sub(r"\\([0-9a-f]{4})", lambda m: chr(int(m.group(1), 16)),
                                    match.group(1)))
    return texts


def boxes(log, count, what):
    wait_until(lambda: len(box_texts(log)) >= count, 60, what)


def lnk(path, codepage=None):
    return output([sys.executable, SOURCE / "tests/win/lnk.py", path,
                   *([codepage] if codepage else [])])[1].splitlines()


# --- The test programs, under ctest ---

def ctest(build, selection):
    """The test programs, which take WINEPATH and WINEQT_* from CMake and only
    WINEPREFIX and DISPLAY from here; fails when one fails or none ran."""
    jobs = len(os.sched_getaffinity(0))
    clock = Clock()
    process = subprocess.Popen(["ctest", "--test-dir", build, *selection, "-j", str(jobs),
                                "--output-on-failure", "--no-tests=error"],
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    text = ""
    for line in process.stdout:
        line = line.decode("utf-8", "replace")
        text += line
        sys.stdout.write(line)
    sys.stdout.flush()
    ran = re.search(r"tests passed, \d+ tests failed out of (\d+)", text)
    if process.wait() != 0 or not ran or int(ran.group(1)) == 0:
        fail(f"ctest {' '.join(selection)} under Wine")
    say(f"ctest {' '.join(selection)}: {ran.group(1)} tests passed ({clock})")


def core_outputs(build):
    """The outputs of the core tests in ctest's last log."""
    log = (build / "Testing/Temporary/LastTest.log").read_text(encoding="utf-8", errors="replace")
    found = []
    for section in log.split("<end of output>"):
        command = re.search(r"^Command: (.*)$", section, re.M)
        if command and "orvanta_core_tests" in command.group(1):
            found.append(section.replace("\r", ""))
    return "\n".join(found)


def base_tests(build):
    """The programs without Qt. The reference tests decide Windows' own cases
    too: they must have run, none skipped, and their tallies show what is left
    undecided here."""
    ctest(build, ["-L", "base"])
    core = core_outputs(build)
    for suite in ("ExactReference", "RateReference"):
        if not re.search(rf"^\[       OK \] {suite}\.", core, re.M):
            fail(f"orvanta_core_tests ran no {suite} test under Wine")
    if re.search(r"^\[  SKIPPED \]", core, re.M):
        fail("orvanta_core_tests skipped tests under Wine")
    # One line a tally, though every case runs in a process of its own.
    for line in dict.fromkeys(re.findall(r"^.* cases, .* undecided.*$", core, re.M)):
        say(f"reference under Wine: {line}")


def zip_contents(app):
    """The zip holds exactly the listed files."""
    with zipfile.ZipFile(APP["zip"]) as archive:
        archive.extractall(WORK / "zip")
    expected = sorted((SOURCE / "tests/win/zip-contents.txt").read_text().split("\n"),
                      key=lambda s: s.encode())
    expected = [e for e in expected if e]
    show_diff(expected, files_under(app), "the zip does not hold exactly the listed files")
    say(f"the zip holds the {len(expected)} listed files")
    return expected


def qt_tests(build):
    """The programs with Qt, on the offscreen platform, bold at 96 and 192 dpi
    among them (the build put Qt's Japanese texts beside them)."""
    ctest(build, ["-LE", "base"])


# --- 2. The real program in a real window ---
# Positions come from the build's WindowPixels.h. Under Wine the program
# answers slowly on a busy machine, so every step waits for what it needs.

def real_window(session):
    clock = Clock()
    process = session.start(["wine", "orvanta.exe"], WORK / "orvanta.log", cwd=APP["dir"])
    main = window("Orvanta")
    shot(main, (), SHOTS / "main-window.png", "the main window to settle")
    value = value_conversion(main)
    owned_message_box(value)
    menu_bar(main)
    rate_window(main)
    click(main, at("frmForm1", "cmdEnd"))                  # 終了
    ended(process, "終了 to end the program")
    say(f"the real window ({clock})")


def at(window_name, control):
    return control_centre(PIXELS, window_name, control)


def value_conversion(main):
    # The focus is on the first mode button at start; Enter presses OK, the
    # default button.
    focus(main)
    key("Return")
    value = window("価値変換")
    before = pictures(value)
    # The present value field has the focus; 計　算 is the default button.
    focus(value)
    key("ctrl+a")
    type_text("100")
    key("Return")
    shot(value, before, SHOTS / "value-window.png", "計　算 to change the value window")
    # The results are in disabled fields. Read S back as a user would: close the
    # window, make 終価 the given value, reopen it and copy the now enabled field.
    click(value, at("frmValue", "cmdClose"))               # 閉じる
    gone("価値変換")
    click_seen(main, at("frmForm1", "optS"), "基準価値: 終価 to show as chosen")
    click(main, at("frmForm1", "cmdOK"))                   # OK
    value = window("価値変換")
    click_seen(value, at("frmValue", "txtS"), "a click on txtS to reach it")
    # 100 at 3 % over 10 periods: S = 100 * 1.03^10 = 134.39163..., 7 digits shown.
    got = copied(lambda t: t == "134.3916", "ctrl+a", "ctrl+c",
                 what="the value conversion's S = 134.3916 in the clipboard")
    say(f"value conversion in the real window: S = {got}")
    # A negative future value is refused with the field's message; the message
    # box copies its text with Ctrl+C.
    key("ctrl+a")
    type_text("-5")
    key("Return")
    box = window("Error")
    focus(box)
    copied(lambda t: "終価が不正です。" in t, "ctrl+c",
           what="the refusal of S = -5, 終価が不正です。, in the clipboard")
    say("refusal in the real window: 終価が不正です。")
    key("Return")
    gone("Error")
    return value


def owned_message_box(value):
    """The refusal once more: its box is owned by the value conversion window,
    which Wine marks as transient for that window's X window (and keeps off a
    taskbar), and it stands centred over that window. Qt centres the box's
    inside on the window's inside, so their frames' caption bars may part the
    two centres by up to a caption's height; an unowned box would stand at the
    screen's centre."""
    activate(value, inactive=False)
    key("ctrl+a")
    type_text("-5")
    key("Return")
    box = window("Error")
    owner = re.search(r"window id # (0x[0-9a-f]+)", output(["xprop", "-id", box, "WM_TRANSIENT_FOR"])[1])
    if not owner or int(owner.group(1), 16) != value:
        fail(f"the message box is not owned by the value conversion window ({value}): "
             f"WM_TRANSIENT_FOR '{owner and owner.group(1)}'")

    def centre(win):
        g = geometry(win)
        return g["X"] + g["WIDTH"] // 2, g["Y"] + g["HEIGHT"] // 2
    (bx, by), (vx, vy) = centre(box), centre(value)
    off_x, off_y = bx - vx, by - vy
    if abs(off_x) > 24 or abs(off_y) > 24:
        fail(f"the message box is not centred over its window: ({off_x}, {off_y}) from its centre")
    say(f"a message box over its window: owned by it, its centre ({off_x}, {off_y}) from the window's")
    key("Return")
    gone("Error")


def menu_bar(main):
    """The menu bar by the keyboard alone: Alt+H, then A, opens the About
    window. The value conversion window was the active one until now."""
    activate(main, inactive=True)
    menu("h", "a")
    about = window("Orvantaのﾊﾞｰｼﾞｮﾝ情報")
    focus(about)
    key("Escape")
    gone("Orvantaのﾊﾞｰｼﾞｮﾝ情報")
    say("the menu bar in the real window: Alt+H A")


def rate_window(main):
    """Opened by the keyboard, results read back. 100 becomes 200 in 10 periods
    at i = 2^(1/10) - 1 = 0.0717734625..., shown as 0.07177346; 等価 期末
    payments that repay 100 at that rate as stored are 14.354692..., shown as
    14.35469."""
    clock = Clock()
    activate(main, inactive=False)
    menu("c", "r")
    rate = window("利率")
    focus(rate)
    click_seen(rate, at("frmRate", "optPS"), "既知の価値: 現価と終価 to show as chosen")
    for field, text in (("txtP", "100"), ("txtS", "200"), ("txtn", "10")):
        click(rate, at("frmRate", field))
        key("ctrl+a")
        type_text(text)
    before = pictures(rate)
    key("Return")                                          # 計　算, the default button
    shot(rate, before, SHOTS / "rate-window.png", "計　算 to change the rate window")
    # Ctrl+C with nothing selected copies the whole block; a click in the field
    # leaves nothing selected. Wine hands the block to X with LF line ends.
    click(rate, at("frmRate", "txtn"))
    want = ("利率\t等価・期末・現価と終価\n現価（P）\t100\n年価（M）\t14.35469\n"
            "終価（S）\t200\n利率（i）\t0.07177346\n期間（n）\t10")
    got = copied(lambda t: "利率（i）" in t, "ctrl+c", what="the rate window's block in the clipboard")
    got = got.replace("\r", "")
    if got != want:
        fail(f"the rate window copied the block '{got}', not '{want}'")
    say("the rate window in the real window: i = 0.07177346, M = 14.35469, copied by Ctrl+C")
    # The rate is a read-only field: a click reaches it, Ctrl+A selects its text
    # and Ctrl+C copies the selection alone.
    click(rate, at("frmRate", "txti"))
    key("ctrl+a")
    got = copied(lambda t: t == "0.07177346", "ctrl+c", what="txti's 0.07177346 in the clipboard")
    say(f"the rate window in the real window: the read-only txti copies {got}")
    click(rate, at("frmRate", "cmdClose"))                 # 閉じる
    gone("利率")
    say(f"the rate window in the real window ({clock})")


def document_beside_a_portable_program(session, button, caption, opener, arguments, what):
    """The zip unpacked into a folder with blanks and Japanese characters, and
    the program started from another folder: the help window's button must
    start the system's opener with the arguments after its quoted path. A
    recorder takes the opener's place and writes down the command line it
    gets; the originals come back after."""
    clock = Clock()
    folder = DRIVE_C / "ポータブル 版" / "計算 ツール"
    shutil.copytree(APP["dir"], folder)
    openers = []
    for path in (DRIVE_C / "windows/system32" / opener, DRIVE_C / "windows" / opener):
        if path.is_file():
            path.rename(path.with_name(path.name + ".orig"))
            shutil.copy(BUILD / "orvanta_record_command_line.exe", path)
            openers.append(path)
    if not openers:
        fail(f"the prefix has no {opener} to stand in for")
    if (WORK / "orvanta.txt").exists() or (WORK / "orvanta.pdf").exists():
        fail("the other folder holds a document")
    # In the system folder Wine runs its own programs before a file put there,
    # unless told otherwise; the program's children inherit that.
    process = session.start(
        ["wine", PORTABLE + r"\orvanta.exe"], WORK / f"portable-{button}.log", cwd=WORK,
        env={"WINEDLLOVERRIDES": os.environ["WINEDLLOVERRIDES"] + f";{opener}=n"})
    main = window("Orvanta")
    pictures(main)
    click(main, at("frmForm1", "cmdHelp"))                 # ヘルプ
    help_window = window("ヘルプ")
    pictures(help_window)
    click(help_window, at("frmHelp", button))

    def recorded():
        for path in openers:
            log = path.with_name(path.name + ".log")
            if log.exists():
                lines = log.read_bytes().decode("utf-8", "replace").replace("\r", "").splitlines()
                if lines:
                    return lines[0]
        return None
    line = wait_until(recorded, 30, f"{caption} to start {opener}")
    if not (line.startswith('"C:\\windows\\') and line.endswith(f'{opener}" {arguments}')):
        fail(f"{caption} from {PORTABLE} handed {opener} '{line}', not the {what} beside the program")
    say(f"{caption} from {PORTABLE} hands {opener}: {line.split(' ', 1)[1]}")
    # The help window lies over the main window's 終了: it goes first.
    click(help_window, at("frmHelp", "cmdClose"))          # 閉じる
    gone("ヘルプ")
    # On a loaded machine Wine may give the main window a new X window as the
    # help window goes, and a click can land before the window takes clicks
    # again: find it afresh, and click once more if the program is still there.
    for attempt in range(3):
        found = windows("Orvanta")
        if not found:
            break
        click(found[-1], at("frmForm1", "cmdEnd"))         # 終了
        try:
            ended(process, "the portable program to end by 終了")
            break
        except Failure:
            if attempt == 2:
                raise
    ended(process, "the portable program to end")
    for path in openers:
        path.with_name(path.name + ".log").unlink(missing_ok=True)
        path.with_name(path.name + ".orig").replace(path)
    shutil.rmtree(DRIVE_C / "ポータブル 版")
    say(f"the {what} beside a portable program ({clock})")


def explanation_beside_a_portable_program(session):
    """解　説 hands hh.exe the address of the orvanta.pdf beside the program,
    made by Windows (no UTF-8 escapes, which hh.exe would read in the ANSI code
    page)."""
    document_beside_a_portable_program(
        session, "cmdExplan", "解　説", "hh.exe",
        "file:///C:/ポータブル%20版/計算%20ツール/orvanta.pdf", "explanation document")


# --- 3. The installer ---

def installer(session, zip_files):
    clock = Clock()
    global BEFORE
    BEFORE = snapshot()
    run(["wine", APP["setup"], "/S"])
    run(["wineserver", "-w"])
    if not (INST / "orvanta.exe").is_file():
        fail("the installer installed no orvanta.exe")
    INSTALLED[:] = sorted(zip_files + ["uninstall.exe"], key=lambda s: s.encode())
    show_diff(INSTALLED, files_under(INST), "the installed files differ")

    # The help's explanation button opens the address the program was built
    # with: it must name the document that the installer put beside it.
    found = re.search(r'file:///[^"]*/orvanta\.pdf', (BUILD / "generated/BuildInfo.h").read_text())
    address = found.group(0) if found else ""
    pdf = address.removeprefix("file:///").replace("%20", " ")
    unix = output(["winepath", "-u", pdf])[1].strip() if pdf else ""
    if not address or not unix or not Path(unix).is_file():
        fail(f"the explanation address '{address}' names no installed document")
    say(f"the explanation address names the installed document: {address}")

    links = sorted(DRIVE_C.rglob("[Oo][Rr][Vv][Aa][Nn][Tt][Aa].[Ll][Nn][Kk]"))
    if not links or not str(links[0]).endswith("/Start Menu/Programs/Orvanta.lnk"):
        fail(f"no Start-menu shortcut ({links[0] if links else ''})")
    text = lnk(links[0])
    for line, what in ((r"target=C:\Program Files\Orvanta\orvanta.exe", "target"),
                       (r"workdir=C:\Program Files\Orvanta", "working folder")):
        if line not in text:
            fail(f"the shortcut's {what}: {text}")

    code, query = output(["wine", "reg", "query", UNINSTALL_KEY])
    if code:
        fail("no uninstaller entry")
    query = re.sub(r"[ \t\r]+", " ", query)
    for item in ("DisplayName REG_SZ Orvanta", f"DisplayVersion REG_SZ {APP['version']}",
                 "Publisher REG_SZ Orvanta developers",
                 r'UninstallString REG_SZ "C:\Program Files\Orvanta\uninstall.exe"'):
        if f" {item}" not in query:
            sys.stderr.write(query)
            fail(f"uninstaller entry lacks: {item}")

    # Started as the shortcut starts it: from its working folder; a program
    # that ends before it shows its window has failed.
    process = session.start(["wine", r"C:\Program Files\Orvanta\orvanta.exe"],
                            WORK / "installed.log", cwd=INST)
    wait_until(lambda: windows("Orvanta") or process.poll() is not None, 60,
               "the installed program's window")
    if process.poll() is not None:
        sys.stderr.write((WORK / "installed.log").read_text(errors="replace"))
        fail("the installed program ended before it showed its window")
    main = window("Orvanta")
    # Ended through its menu: Alt+C, then X, after a click on 概念図 that
    # makes the window active.
    click(main, at("frmForm1", "picConcept"))
    focus(main)
    menu("c", "x")
    ended(process, "the installed program to end by Alt+C X")

    run(["wine", INST / "uninstall.exe", "/S"])
    run(["wineserver", "-w"])
    # The uninstaller runs from a copy in the temporary folder, which may take
    # a moment.
    wait_until(lambda: not INST.exists(), 30, "the silent uninstall to remove the install folder")
    if entry_exists():
        fail("the uninstaller entry is still there")
    show_diff(BEFORE, snapshot(), "the uninstaller left files behind")
    say(f"installer and uninstaller ({clock})")


# --- 4. The installer: another folder with /D=, and its wizard ---
# Each starts from the bare prefix and must leave it as bare again, and runs
# as a Japanese user's would, under the Japanese locale.

def installer_other_folder():
    """/D= is the rest of the command line, unquoted even with a blank in it,
    as cmd passes it on: wine itself would quote an argument with a blank, and
    NSIS ignores a quoted /D=. Wine writes the shortcut's target in the ANSI
    code page only, Japanese's cp932 here."""
    folder, unix = r"C:\計算 ツール", DRIVE_C / "計算 ツール"
    run(["wine", "cmd", "/c", f"{winepath(APP['setup'])} /S /D={folder}"], env={**os.environ, **ja()})
    run(["wineserver", "-w"])
    if not (unix / "orvanta.exe").is_file():
        fail(f"/D={folder} installed no orvanta.exe there")
    if INST.exists():
        fail(f"/D={folder} installed into {INST} too")
    show_diff(INSTALLED, files_under(unix), "the files installed with /D= differ")
    links = sorted(DRIVE_C.rglob("[Oo][Rr][Vv][Aa][Nn][Tt][Aa].[Ll][Nn][Kk]"))
    if not links:
        fail("no Start-menu shortcut after /D=")
    text = lnk(links[0], "cp932")
    if f"target={folder}\\orvanta.exe" not in text:
        fail(f"the shortcut's target after /D=: {text}")
    if f"workdir={folder}" not in text:
        fail(f"the shortcut's working folder after /D=: {text}")
    reg = entry()
    if reg is None:
        fail("no uninstaller entry after /D=")
    escaped = folder.replace("\\", "\\\\")
    lines = reg.splitlines()
    if (f'"InstallLocation"="{escaped}"' not in lines
            or f'"UninstallString"="\\"{escaped}\\\\uninstall.exe\\""' not in lines):
        sys.stderr.write(reg)
        fail(f"the uninstaller entry does not name {folder}")
    run(["wine", folder + r"\uninstall.exe", "/S"])
    run(["wineserver", "-w"])
    wait_until(lambda: not unix.exists(), 30, f"the uninstall to remove {folder}")
    bare("the uninstall from the folder of /D=")
    say(f"/D={folder}: the files, the shortcut and the entry there, and nothing left after the uninstall")


# The welcome and the finish pages show the same picture on the left, the other
# pages do not: its pixel at 20, 150 tells the pages apart.
SIDE = (20, 150)
FONTS = r"HKCU\Software\Wine\Fonts\Replacements"


def side(name, want, what):
    """The window titled name that shows the picture of the welcome and the
    finish pages, looked up afresh: Wine may give a wizard a new X window as its
    pages change, the old one left black."""
    seen = {}

    def shows():
        for win in windows(name):
            seen[win] = pixel(win, *SIDE)
            if seen[win] == want:
                return int(win)
        return None
    try:
        return wait_until(shows, 60, what)
    except Failure:
        fail(f"{what}: the windows titled '{name}' show {seen} at {SIDE}, not {want}")


def installer_wizard(session):
    """The wizard as a Japanese Windows user meets it: under the Japanese
    locale, with IPA P Gothic for the ＭＳ Ｐゴシック that NSIS's Japanese texts
    ask for. Wine has no such font and otherwise falls back to the fixed-pitch
    IPA Gothic, in which some button captions do not fit. Enter on every page
    takes the default button: 次へ, インストール, 完了 with "Orvanta を起動する"
    checked. Modern UI pages but the first add a blank to the window title.
    The font stays for the wizards of the running copy, whose pages then look
    the same."""
    version = APP["version"]
    reg_add(FONTS, "ＭＳ Ｐゴシック", "REG_SZ", "IPAPGothic")

    session.start(["wine", APP["setup"]], WORK / "setup.log", env=ja())
    wizard = window(f"Orvanta {version} セットアップ ?")
    shot(wizard, (), SHOTS / "installer-welcome.png", "the welcome page to settle")
    global PICTURE
    PICTURE = pixel(wizard, *SIDE)
    before = pictures(wizard)
    focus(wizard)
    key("Return")                                          # 次へ
    shot(wizard, before, SHOTS / "installer-folder.png", "次へ to show the folder page")
    if pixel(wizard, *SIDE) == PICTURE:
        fail("次へ stayed on the welcome page")
    key("Return")                                          # インストール
    wizard = side(f"Orvanta {version} セットアップ ?", PICTURE, "the installer's finish page")
    if not (INST / "uninstall.exe").is_file():
        fail(f"the wizard installed nothing into {INST}")
    shot(wizard, (), SHOTS / "installer-finish.png", "the finish page to settle")
    key("Return")                                          # 完了
    main = window("Orvanta")
    started = wait_until(lambda: prefix_processes(r"orvanta\.exe"), 30,
                         "the orvanta.exe that the finish page starts")
    cwd = os.readlink(f"/proc/{started[0]}/cwd")
    if cwd != str(INST):
        fail(f"the finish page started the program in '{cwd}', not in {INST}")
    say("the wizard in Japanese installed, and its finish page started the program in the install folder")
    click(main, at("frmForm1", "cmdEnd"))                  # 終了
    wait_until(lambda: not prefix_processes(r"orvanta\.exe"), 30,
               "the program started by the finish page to end")

    session.start(["wine", INST / "uninstall.exe"], WORK / "uninstall.log", env=ja())
    wizard = window(f"Orvanta {version} アンインストール ?")
    shot(wizard, (), SHOTS / "uninstaller-confirm.png", "the uninstaller's first page to settle")
    focus(wizard)
    key("Return")                                          # アンインストール
    wizard = side(f"Orvanta {version} アンインストール ?", PICTURE, "the uninstaller's finish page")
    shot(wizard, (), SHOTS / "uninstaller-finish.png", "the uninstaller's finish page to settle")
    key("Return")                                          # 完了
    gone(f"Orvanta {version} アンインストール ?")
    run(["wineserver", "-w"])
    wait_until(lambda: not INST.exists(), 30, "the uninstaller's wizard to remove the install folder")
    bare("the uninstaller's wizard")
    say("the uninstaller's wizard in Japanese removed everything")


# --- 5. A running copy, the folders the install makes, the version records,
# and the readme of a portable program started from another folder ---
# Each starts from the bare prefix and leaves it bare again.

def version_records():
    """CompanyName and LegalCopyright of the program and of the installer: the
    publisher of the uninstall entry, and the copyright that About shows."""
    found = re.search(r'^inline constexpr const char\* kCopyright = "(.*)";$',
                      (BUILD / "generated/BuildInfo.h").read_text(), re.M)
    if not found:
        fail("no copyright text in the build's BuildInfo.h")
    copyright_text = found.group(1)
    want = f"CompanyName=Orvanta developers\nLegalCopyright={copyright_text}"
    for path in (APP["dir"] / "orvanta.exe", APP["setup"]):
        code, got = output(["wine", BUILD / "orvanta_version_record.exe", winepath(path),
                            "CompanyName", "LegalCopyright"])
        got = got.replace("\r", "").rstrip("\n")
        if code:
            fail(f"the version record of {path.name} lacks a field: '{got}'")
        if got != want:
            fail(f"the version record of {path.name} says '{got}', not '{want}'")
    say(f"the version records of orvanta.exe and the installer: Orvanta developers, {copyright_text}")


def running_copy(session):
    """While the installed program runs, neither a silent nor a wizard's
    install or uninstall changes a file or the entry: /S ends with 2, キャンセル
    with 1, and 再試行 asks again until the program has ended, then goes on."""
    clock = Clock()
    version = APP["version"]
    want = "Orvanta が実行中です。終了してから続けてください。"
    run(["wine", APP["setup"], "/S"])
    run(["wineserver", "-w"])
    if not (INST / "orvanta.exe").is_file():
        fail("the installer installed no orvanta.exe")

    def install_state():
        """Every installed file with its checksum, and the entry: what must stay
        as it is."""
        sums = [f"{hashlib.md5((INST / f).read_bytes()).hexdigest()}  {f}" for f in files_under(INST)]
        return sums + (entry() or "").splitlines()
    state = install_state()
    if not entry_exists():
        fail("no uninstaller entry")

    def unchanged(what):
        show_diff(state, install_state(), f"{what} changed the install")

    process = session.start(["wine", r"C:\Program Files\Orvanta\orvanta.exe"],
                            WORK / "running.log", cwd=INST)
    main = window("Orvanta")

    log = WORK / "setup-silent-running.log"
    with open(log, "wb") as out:
        status = run(["wine", APP["setup"], "/S"], stdout=out, stderr=subprocess.STDOUT).returncode
    if status != 2:
        # What tells the causes apart: whether the copy still ran, and what changed.
        sys.stderr.write(log.read_text(errors="replace")[-2000:])
        say(f"the running copy {'still runs' if process.poll() is None else 'has ended'}")
        unchanged(f"a silent install over a running copy (ended with {status})")
        fail(f"a silent install over a running copy ended with {status}, not 2")
    unchanged("a silent install over a running copy")
    # A plain uninstall.exe hands over to a copy of itself in the temporary
    # folder and ends at once; _?= runs it in place, with the uninstall's own
    # exit code. The folder is two arguments, which wine passes on unquoted.
    status = run(["wine", INST / "uninstall.exe", "/S", "_?=C:\\Program", "Files\\Orvanta"]).returncode
    if status != 2:
        fail(f"a silent uninstall with _?= beside a running copy ended with {status}, not 2")
    run(["wine", INST / "uninstall.exe", "/S"])
    wait_until(lambda: not prefix_processes("~nsu"), 30, "the uninstaller's copy to end")
    unchanged("a silent uninstall beside a running copy")
    say("a running copy: /S install and uninstall end with 2 and change nothing")

    # The wizard's installer: the box before any page, 再試行 (Enter, the
    # default button) asks again, キャンセル (Esc) ends it with 1.
    log = WORK / "setup-running.log"
    setup = session.start(["wine", APP["setup"]], log, env={**ja(), "WINEDEBUG": "+msgbox"})
    boxes(log, 1, "the installer's box beside a running copy")
    wizard = window(f"Orvanta {version} セットアップ")
    if box_texts(log) != [want]:
        fail(f"the installer's box says '{box_texts(log)}', not '{want}'")
    shot(wizard, (), SHOTS / "installer-running-copy.png", "the installer's box to settle")
    focus(wizard)
    key("Return")                                          # 再試行
    boxes(log, 2, "再試行 beside a running copy to ask again")
    wizard = window(f"Orvanta {version} セットアップ")
    focus(wizard)
    key("Escape")                                          # キャンセル
    ended(setup, "キャンセル to end the installer")
    if setup.returncode != 1:
        fail(f"キャンセル ended the installer with {setup.returncode}, not 1")
    unchanged("the installer's wizard beside a running copy")
    say(f"a running copy: the installer asks '{want}', 再試行 asks again, キャンセル ends with 1")

    # The wizard's uninstaller: the box; the program ends; 再試行 goes on to the
    # confirmation page, whose branding line names the program and its version
    # (read from Wine's trace of the window texts), and the uninstall removes
    # everything.
    log = WORK / "uninstall-running.log"
    session.start(["wine", INST / "uninstall.exe"], log, env={**ja(), "WINEDEBUG": "+msgbox,+win"})
    boxes(log, 1, "the uninstaller's box beside a running copy")
    wizard = window(f"Orvanta {version} アンインストール")
    if box_texts(log) != [want]:
        fail(f"the uninstaller's box says '{box_texts(log)}', not '{want}'")
    shot(wizard, (), SHOTS / "uninstaller-running-copy.png", "the uninstaller's box to settle")
    unchanged("the uninstaller's box")
    # The box lies over 終了: the program ends by its menu, Alt+C X.
    activate(main, inactive=True)
    menu("c", "x")
    ended(process, "the installed program to end by Alt+C X")
    focus(wizard)
    key("Return")                                          # 再試行
    wizard = window(f"Orvanta {version} アンインストール ")
    if len(box_texts(log)) != 1:
        fail("the uninstaller asked again after the program had ended")
    trace = log.read_text(encoding="latin-1")
    if not re.search(rf':set_window_text L"Orvanta {re.escape(version)} "$', trace, re.M):
        fail(f"no branding line 'Orvanta {version}'")
    if ':set_window_text L"Nullsoft' in trace:
        fail("the branding line names NSIS")
    focus(wizard)
    key("Return")                                          # アンインストール
    wait_until(lambda: not INST.exists(), 30, "the uninstall after 再試行 to remove the install folder")
    side(f"Orvanta {version} アンインストール ?", PICTURE, "the uninstaller's finish page after 再試行")
    key("Return")                                          # 完了
    gone(f"Orvanta {version} アンインストール ?")
    run(["wineserver", "-w"])
    if INST.exists():
        fail(f"the install folder is still there after 再試行: {os.listdir(INST)}")
    bare("the uninstall after 再試行")
    run(["wine", "reg", "delete", FONTS, "/f"])
    say(f"a running copy: the uninstaller asks, and after the program's end 再試行 uninstalls; "
        f"branding 'Orvanta {version}' ({clock})")


def made_folders():
    """Installed twice into a folder under one that exists already and one that
    does not: the uninstall removes the folders the first install made, and
    keeps the one that was there before, empty as it is."""
    before, made = r"C:\既存 フォルダ", "ユーザー ツール"
    folder = f"{before}\\{made}\\Orvanta"
    unix = DRIVE_C / "既存 フォルダ"
    unix.mkdir()
    for _ in range(2):
        run(["wine", "cmd", "/c", f"{winepath(APP['setup'])} /S /D={folder}"], env={**os.environ, **ja()})
        run(["wineserver", "-w"])
    installed = unix / made / "Orvanta"
    if not (installed / "orvanta.exe").is_file():
        fail(f"/D={folder} installed no orvanta.exe there")
    # The entry's size in KiB, against the installed files'.
    size = re.search(r'^"EstimatedSize"=dword:([0-9a-f]+)$', entry() or "", re.M)
    if not size:
        fail("the uninstaller entry has no EstimatedSize")
    size = int(size.group(1), 16)
    files = [p for p in installed.rglob("*") if p.is_file()]
    want = sum(p.stat().st_size for p in files) // 1024
    if abs(size - want) > len(files):
        fail(f"EstimatedSize is {size} KiB, the installed files take {want} KiB")
    run(["wine", folder + r"\uninstall.exe", "/S"])
    run(["wineserver", "-w"])
    wait_until(lambda: not (unix / made).exists(), 30, f"the uninstall to remove {before}\\{made}")
    if not unix.is_dir():
        fail(f"the uninstall removed {before}, which was there before the install")
    if os.listdir(unix):
        fail(f"{before} holds {os.listdir(unix)}")
    unix.rmdir()
    bare(f"the uninstall from {folder}")
    say(f"/D={folder} twice: the uninstall removes {made} and keeps {before}; EstimatedSize {size} KiB")


def readme_beside_a_portable_program(session):
    """Help hands notepad.exe the readme beside the program by its full path,
    quoted for its blanks."""
    document_beside_a_portable_program(session, "cmdReadMe", "Help", "notepad.exe",
                                       f'"{PORTABLE}\\orvanta.txt"', "readme")


PORTABLE = r"C:\ポータブル 版\計算 ツール"
INSTALLED = []
BEFORE = []
PICTURE = None


def main():
    parser = argparse.ArgumentParser(
        description="Tests the Windows build under Wine in a fresh prefix on its own X server.")
    parser.add_argument("--base", action="store_true",
                        help="the test programs without Qt only (ctest -L base), after "
                             "tools/win/build.sh --no-gui")
    parser.add_argument("--only-gui", action="store_true",
                        help="for development: the zip and the real-window passes, without "
                             "the test programs")
    parser.add_argument("build", nargs="?", default="build/win",
                        help="the cross build (default build/win)")
    args = parser.parse_args()
    global BUILD, SHOTS, APP, PIXELS, WORK, PREFIX, DRIVE_C, INST
    BUILD = Path(args.build).resolve()
    for tool in TOOLS + ["ctest"]:
        if not shutil.which(tool):
            sys.exit(f"win-test: {tool} is missing (tools/deps.sh test)")
    cache = BUILD / "CMakeCache.txt"
    version = re.search(r"^CMAKE_PROJECT_VERSION:STATIC=(.*)$",
                        cache.read_text() if cache.is_file() else "", re.M)
    if not version or not (BUILD / "orvanta_platform_tests.exe").is_file():
        sys.exit(f"win-test: build {BUILD} first (tools/win/build.sh)")
    version = version.group(1)
    APP = {"version": version, "zip": BUILD / f"orvanta-{version}-win64.zip",
           "setup": BUILD / f"orvanta-{version}-setup.exe"}
    if not args.base and not (APP["zip"].is_file() and APP["setup"].is_file()):
        sys.exit(f"win-test: build {BUILD} first (tools/win/build.sh)")
    SHOTS = BUILD / "screenshots"
    SHOTS.mkdir(exist_ok=True)
    # A picture of a failure is of this run's only.
    (SHOTS / "failure.png").unlink(missing_ok=True)
    PIXELS = BUILD / "generated/WindowPixels.h"
    # Ended by a signal, the session still cleans up.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    signal.signal(signal.SIGHUP, lambda *_: sys.exit(129))
    try:
        with Session(BUILD, SHOTS) as session:
            WORK, PREFIX = session.work, session.prefix
            DRIVE_C = PREFIX / "drive_c"
            INST = DRIVE_C / "Program Files" / "Orvanta"
            if args.base:
                base_tests(BUILD)
                return
            APP["dir"] = WORK / "zip" / f"orvanta-{version}-win64"
            zip_files = zip_contents(APP["dir"])
            if not args.only_gui:
                qt_tests(BUILD)
            clock = Clock()
            real_window(session)
            explanation_beside_a_portable_program(session)
            say(f"step 2, the real window and the explanation document ({clock})")
            clock = Clock()
            installer(session, zip_files)
            say(f"step 3, the installer ({clock})")
            clock = Clock()
            # The Japanese locale, made here without touching the system's.
            (WORK / "locale").mkdir()
            if run(["localedef", "-i", "ja_JP", "-c", "-f", "UTF-8",
                    WORK / "locale/ja_JP.UTF-8"]).returncode and \
                    not (WORK / "locale/ja_JP.UTF-8/LC_CTYPE").is_file():
                fail("no Japanese locale (Debian's locales)")
            installer_other_folder()
            installer_wizard(session)
            say(f"step 4, /D= and the wizards ({clock})")
            clock = Clock()
            version_records()
            running_copy(session)
            made_folders()
            readme_beside_a_portable_program(session)
            say(f"step 5, a running copy, the folders, the version records and the readme ({clock})")
            say(f"screenshots in {SHOTS}")
    except Failure as failure:
        print(f"win-test: FAILED: {failure}", file=sys.stderr)
        sys.exit(1)
    except KeyboardInterrupt:
        print("win-test: interrupted", file=sys.stderr)
        sys.exit(130)


if __name__ == "__main__":
    main()
