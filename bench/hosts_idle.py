#!/usr/bin/env python3
"""The person's hosts at start and at rest, run on demand: bench/hosts_idle.py [seconds]

1. The time from the start to the title in a pseudo-terminal that answers every question,
   one that answers only the cursor position, and one that answers nothing.
   Goals: at most 100 ms while the cursor position is answered, 300 ms when nothing is.
2. The kitty picture of a 1000-point plot: its bytes on the wire, for cells of several
   sizes. Goal: at most 10 KB.
3. The wake-ups of every thread of the process (voluntary and involuntary context
   switches) while the program waits for a key, over SECONDS (default 10): the terminal
   host at the main menu, after a bell and at the plot; the window host (under Xvfb,
   where it is installed) the same, its bell a beep on SDL's dummy sound driver; the web
   host the same, its page open in headless chromium (where it and chromedriver are
   installed), whose keep-alive comes only after a minute without a key.
   Goal: none.

Each run uses a release build of its own in build-bench.
"""
import fcntl
import os
import pty
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "web"))
import web_run  # noqa: E402
import webdriver  # noqa: E402
from web_run import wakeups  # noqa: E402  (the same count for every host)
BUILD = os.path.join(ROOT, "build-bench")
SECONDS = float(sys.argv[1]) if len(sys.argv) > 1 else 10.0
F1, F10, UP = b"\x1bOP", b"\x1b[21~", b"\x1bOA"


def build():
    subprocess.run(["cmake", "-S", ROOT, "-B", BUILD, "-DCMAKE_BUILD_TYPE=Release",
                    "-DORBI_TESTS=OFF", "-DCMAKE_CXX_FLAGS="], check=True,
                   stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", BUILD, "-j8", "--target", "orbiplot", "orbi_mklisting"],
                   check=True, stdout=subprocess.DEVNULL)


def make_drive(work):
    drive = os.path.join(work, "drive")
    os.makedirs(drive)
    subprocess.run([os.path.join(BUILD, "orbi_mklisting"), "--records", "1000",
                    os.path.join(drive, "SALES.LST")], check=True)
    with open(os.path.join(drive, "SALES.ORB"), "wb") as f:
        f.write(b"3 ,22,2 ,78,N,Y,Y\r\n\x1a")
    return drive


def idle_count(pid):
    before = wakeups(pid)
    time.sleep(SECONDS)
    return wakeups(pid) - before


class Terminal:
    """orbiplot in a pseudo-terminal of 80 x 26 cells of the given pixel size, answering
    the start's questions as told."""

    def __init__(self, work, answers, cell=(10, 20), kitty=False):
        self.answers, self.kitty, self.out, self.answered = answers, kitty, b"", 0
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.chdir(work)
            os.environ.update(TERM="xterm-256color", LC_ALL="C.UTF-8",
                              XDG_DATA_HOME=os.path.join(work, "data"))
            os.environ.pop("STY", None)
            binary = os.path.join(BUILD, "orbiplot")
            os.execv(binary, [binary, "--drive", "A=drive", "--program-dir", BUILD,
                              "--printer", "t.prn"])
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ,
                    struct.pack("HHHH", 26, 80, 80 * cell[0], 26 * cell[1]))
        self.start = time.monotonic()

    def pump(self, until, limit=30.0):
        end = time.monotonic() + limit
        while not until() and time.monotonic() < end:
            ready, _, _ = select.select([self.fd], [], [], 0.01)
            if not ready:
                continue
            try:
                data = os.read(self.fd, 1 << 16)
            except OSError:
                return False
            self.out += data
            asked = self.out.find(b"\x1b[6n", self.answered)
            if asked >= 0:
                reply = b""
                if self.kitty and b"\x1b_Gi=31," in self.out:
                    reply += b"\x1b_Gi=31;OK\x1b\\"
                if "attributes" in self.answers:
                    reply += b"\x1b[?62;22c"
                if "position" in self.answers:
                    reply += b"\x1b[1;1R"
                if reply:
                    os.write(self.fd, reply)
                self.answered = asked + 4
        return until()

    def type_after(self, text, keys):
        if not self.pump(lambda: text in self.out):
            raise RuntimeError(f"{text!r} never appeared")
        self.mark = len(self.out)
        os.write(self.fd, keys)

    def title_ms(self):
        self.pump(lambda: b"graphed" in self.out)
        return (time.monotonic() - self.start) * 1000

    def plot(self):
        self.type_after(b"graphed", b"a\r")
        self.type_after(b"printer", b"n\r")
        self.type_after(b"MENU", F1)
        self.type_after(b"SALES", b"\r")
        self.type_after(b"AMOUNT", b"am\r")
        self.type_after(b"PLOT CONFIGURATION", UP + b"n" + F10)

    def end(self):
        os.kill(self.pid, signal.SIGKILL)
        os.waitpid(self.pid, 0)
        os.close(self.fd)


def start_times(work):
    print("Time to the title (ms), median of 9 runs:")
    met = True
    for name, answers, goal in [("every answer", {"attributes", "position"}, 100),
                                ("the cursor position only", {"position"}, 100),
                                ("no answer", set(), 300)]:
        times = []
        for _ in range(9):
            t = Terminal(work, answers)
            times.append(t.title_ms())
            t.end()
        median = sorted(times)[len(times) // 2]
        ok = median <= goal
        met &= ok
        print(f"  {name:28s} {median:7.1f}   (goal <= {goal})  {'met' if ok else 'MISSED'}")
    return met


def kitty_sizes(work):
    print("Kitty picture of a 1000-point plot on the wire (bytes):")
    met = True
    for cell in [(8, 16), (10, 20), (12, 24), (16, 32), (20, 40)]:
        t = Terminal(work, {"attributes", "position"}, cell, kitty=True)
        t.plot()
        def image_end():
            start = t.out.rfind(b"\x1b_Ga=T", t.mark)
            last = t.out.find(b"m=0;", start) if start >= 0 else -1
            return start, (t.out.find(b"\x1b\\", last) + 2 if last >= 0 else 1)

        t.pump(lambda: image_end()[1] > 1)
        start, end = image_end()
        t.end()
        size = end - start
        ok = 0 < size <= 10240
        met &= ok
        print(f"  cells of {cell[0]:2d} x {cell[1]:2d}: {size:6d}   (goal <= 10240)  "
              f"{'met' if ok else 'MISSED'}")
    return met


def terminal_idle(work):
    print(f"Terminal host, wake-ups in {SECONDS:g} s:")
    t = Terminal(work, {"attributes", "position"})
    t.type_after(b"graphed", b"a\r")
    t.type_after(b"printer", b"n\r")
    t.pump(lambda: b"1-Plot" in t.out[t.mark:])
    counts = [("at the main menu", idle_count(t.pid))]
    t.type_after(b"1-Plot", b"\x1b[19~")  # F8, refused: a bell
    t.pump(lambda: b"\a" in t.out[t.mark:])
    counts.append(("after a bell", idle_count(t.pid)))
    t.type_after(b"MENU", F1)
    t.type_after(b"SALES", b"\r")
    t.type_after(b"AMOUNT", b"am\r")
    t.type_after(b"PLOT CONFIGURATION", UP + b"n" + F10)
    if not t.pump(lambda: b"X-axis:  1  to  1000" in t.out):
        raise RuntimeError("the plot did not appear")
    time.sleep(0.2)
    counts.append(("at the plot", idle_count(t.pid)))
    t.end()
    return report(counts)


def report(counts):
    for name, n in counts:
        print(f"  {name:20s} {n:5d}   (goal 0)  {'met' if n == 0 else 'MISSED'}")
    return all(n == 0 for _, n in counts)


def window_idle(work):
    if not all(shutil.which(tool) for tool in ("Xvfb", "xdotool")):
        print("Window host: Xvfb or xdotool is missing, left out")
        return True
    print(f"Window host (Xvfb, dummy sound), wake-ups in {SECONDS:g} s:")
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                             "1280x1024x24", "-nolisten", "tcp"], pass_fds=[write_end],
                            stderr=subprocess.DEVNULL)
    os.close(write_end)
    display = ":" + os.read(read_end, 16).decode().strip()
    os.close(read_end)
    env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy")
    env.pop("WAYLAND_DISPLAY", None)
    env.pop("SDL_VIDEODRIVER", None)
    program = subprocess.Popen([os.path.join(BUILD, "orbiplot"), "--host", "window",
                                "--drive", "A=drive", "--program-dir", BUILD, "--printer",
                                "w.prn"], cwd=work, env=env, stderr=subprocess.DEVNULL)

    def xdo(*args):
        return subprocess.run(["xdotool", *args], env=env, capture_output=True,
                              text=True).stdout.strip()

    window = ""
    for _ in range(300):
        window = xdo("search", "--onlyvisible", "--name", "^ORBIPLOT").split("\n")[0]
        if window:
            break
        time.sleep(0.1)
    xdo("windowfocus", window)
    time.sleep(0.5)
    for step in (["type", "a"], ["key", "Return"], ["type", "n"], ["key", "Return"]):
        xdo(*step)
        time.sleep(0.3)
    time.sleep(1)
    counts = [("at the main menu", idle_count(program.pid))]
    xdo("key", "F8")
    time.sleep(1)
    counts.append(("after a bell", idle_count(program.pid)))
    for step in (["key", "F1"], ["key", "Return"], ["type", "am"], ["key", "Return"],
                 ["key", "Up"], ["type", "n"], ["key", "F10"]):
        xdo(*step)
        time.sleep(0.5)
    time.sleep(1)
    counts.append(("at the plot", idle_count(program.pid)))
    program.kill()
    program.wait()
    xvfb.terminate()
    xvfb.wait()
    return report(counts)


def web_idle(work):
    tools = webdriver.browser_tools()
    if not tools:
        print("Web host: chromium or chromedriver is missing, left out")
        return True
    print(f"Web host (headless chromium), wake-ups in {SECONDS:g} s:")
    run = web_run.WebRun(os.path.join(BUILD, "orbiplot"), work, "--drive", "A=drive",
                         "--program-dir", BUILD, "--printer", "b.prn")
    browser = None
    try:
        browser = webdriver.Browser(*tools, work)
        browser.open(run.url)
        time.sleep(1)
        steps = [("a", "Enter", "n", "Enter"), ("F8",),
                 ("F1", "Enter", "a", "m", "Enter", "Up", "n", "F10")]
        counts = []
        for name, keys in zip(["at the main menu", "after a bell", "at the plot"], steps):
            for key in keys:
                browser.keys(key)
                time.sleep(0.3)
            time.sleep(1)
            counts.append((name, idle_count(run.process.pid)))
        return report(counts)
    finally:
        if browser:
            browser.quit()
        run.stop()


def main():
    build()
    work = tempfile.mkdtemp()
    try:
        make_drive(work)
        met = start_times(work)
        met &= kitty_sizes(work)
        met &= terminal_idle(work)
        met &= window_idle(work)
        met &= web_idle(work)
    finally:
        shutil.rmtree(work)
    sys.exit(0 if met else 1)


if __name__ == "__main__":
    main()
