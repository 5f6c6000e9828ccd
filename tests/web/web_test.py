#!/usr/bin/env python3
"""The web host run for real, in Debian's chromium (headless, at a device scale of 1),
driven through chromedriver with real key events.

One key script is run headless for its dumps; the same keys are typed into the page, and
after each group the canvas, read back from the page, must come to show the dump: pixel
for pixel at 640 x 200, scaled as the window host scales it at 640 x 480 (the window's
size at its start) and as large as the page fits; the text cursor stands where the
program put it. A whole session: the questions, the
menu (and its bells), a plot (F10 typed as Alt+0), a save (the file written is the
headless run's), a print (the spool is the headless run's, the page's PDF has its page),
label mode entered with Ctrl-F 6 and its Scroll Lock toggled by F12 and Ctrl-S, a load;
the screen's PNG link is the dump's PNG. While the program waits for a key it does not
wake at all (the context switches of all its threads over two seconds). A reload shows
the same screen; a second page takes over and the first says so; Escape at the menu ends
the program (status 0) and the page says so.

Refused, the PC unchanged: a page without the token, with a wrong token, a wrong Host, a
foreign Origin on the page's socket, a request too large, malformed or not a GET, a
connection that sends nothing (closed within the request's time), and a socket of the
page's own origin sending malformed and oversized key messages. Then SIGTERM (143) and
Ctrl-C (0) end runs as in the other hosts, --listen off the loopback warns, and a port in
use is refused (2).

Usage: web_test.py ORBIPLOT PIXELS_CHECK EXAMPLES_FOLDER
Exit status 77 (skipped) without chromium, chromedriver, or a web host built in.
"""
import base64
import http.client
import json
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import web_run  # noqa: E402
import webdriver  # noqa: E402

ORBIPLOT, CHECK, EXAMPLES = (os.path.abspath(a) for a in sys.argv[1:4])
failures = []


def fail(what):
    print(f"FAIL: {what}", flush=True)
    failures.append(what)


def wait_until(condition, seconds=60.0, pause=0.1):
    end = time.monotonic() + seconds
    while True:
        value = condition()
        if value or time.monotonic() > end:
            return value
        time.sleep(pause)


class Run(web_run.WebRun):
    """orbiplot --host web on the drive folder, and what a test asks of it."""

    def __init__(self, work, drive, *options):
        super().__init__(ORBIPLOT, work, "--drive", f"A={drive}", "--printer",
                         os.path.join(work, "web.prn"), *options,
                         environment={"XDG_DATA_HOME": os.path.join(work, "data")})

    def ended(self, what, status):
        try:
            got = self.process.wait(60)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            fail(f"the program did not end ({what})")
            return
        if got != status:
            fail(f"{what}: exit status {got}, expected {status}: {self.stderr()}")

    def idle(self, what):
        time.sleep(0.5)
        before = self.wakeups()
        time.sleep(2)
        woke = self.wakeups() - before
        if woke:
            fail(f"{woke} wake-ups in two seconds {what}")

    def get(self, path, host=None, cookie=True, headers=()):
        """A plain request: its status and body."""
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=30)
        connection.putrequest("GET", path, skip_host=True, skip_accept_encoding=True)
        connection.putheader("Host", host or f"127.0.0.1:{self.port}")
        if cookie:
            connection.putheader("Cookie", f"orbiplot-{self.port}={self.token}")
        for name, value in headers:
            connection.putheader(name, value)
        connection.endheaders()
        answer = connection.getresponse()
        body = answer.read()
        connection.close()
        return answer.status, body

    def raw(self, data):
        """Sends bytes as they are; the status of the answer (0 when none came)."""
        with socket.create_connection(("127.0.0.1", self.port), timeout=30) as s:
            try:
                s.sendall(data)
            except OSError:
                pass  # refused before it was all sent: the answer tells
            answer = b""
            try:
                while b"\r\n" not in answer:
                    chunk = s.recv(4096)
                    if not chunk:
                        break
                    answer += chunk
            except OSError:
                pass
        match = re.match(rb"HTTP/1\.1 (\d+)", answer)
        return int(match[1]) if match else 0


class Page:
    """The browser's view of the page."""

    def __init__(self, browser, dumps):
        self.browser, self.dumps = browser, dumps

    def stats(self):
        return self.browser.run("return window.orbiplot")

    def size(self, value):
        self.browser.run("const s = document.getElementById('size'); s.value = arguments[0];"
                         "s.dispatchEvent(new Event('change'));", value)

    def canvas(self, path):
        data = self.browser.run(
            "return document.getElementById('screen').toDataURL('image/png')")
        with open(path, "wb") as f:
            f.write(base64.b64decode(data.split(",", 1)[1]))

    def shows(self, name):
        """Whether the canvas shows the dump NAME now; the check's words."""
        with open(os.path.join(self.dumps, f"{name}.json")) as f:
            lit = "170" if json.load(f)["mode"] == "text" else "255"
        shot = os.path.join(self.dumps, "..", "canvas.png")
        self.canvas(shot)
        check = subprocess.run([CHECK, "canvas", shot, os.path.join(self.dumps, f"{name}.png"),
                                lit, "--json", os.path.join(self.dumps, f"{name}.json")],
                               capture_output=True, text=True)
        return check.returncode == 0, check.stdout.strip()

    def expect(self, name, what=""):
        """Waits (up to 60 s, for slow sanitizer builds) until the canvas shows the dump."""
        words = ""
        for _ in range(300):
            shown, words = self.shows(name)
            if shown:
                return True
            time.sleep(0.2)
        fail(f"the page does not show '{name}'{what}: {words}")
        return False

    def cursor_shown(self, name):
        """Whether the text cursor of the dump NAME stands on the canvas (at 640 x 200):
        a scan line of its cell lit across, which no blank cell has."""
        with open(os.path.join(self.dumps, f"{name}.json")) as f:
            cursor = json.load(f)["cursor"]
        return self.browser.run("""
            const [row, column] = arguments;
            const cell = document.getElementById('screen').getContext('2d')
                .getImageData((column - 1) * 8, (row - 1) * 8, 8, 8).data;
            for (let line = 0; line < 8; ++line) {
              let lit = 0;
              for (let x = 0; x < 8; ++x) lit += cell[(line * 8 + x) * 4] === 170;
              if (lit === 8) return true;
            }
            return false;""", cursor["row"], cursor["column"])

    def notice(self):
        return self.browser.run(
            "const n = document.getElementById('notice');"
            "return n.hidden ? '' : document.getElementById('notice-text').textContent")

    def status_line(self):
        return self.browser.run("return document.getElementById('status').textContent")


SESSION = """{dump title}a<Enter>{dump printer}e<Enter>{dump menu}<F8><F8>{dump bells}<F1>{dump chooser}
WEEKLY<Enter>{dump fields}CASH<Enter>{dump form}
3<Enter>22<Enter>2<Enter>78<Enter>N<Enter>Y<Enter>Y<Enter><Enter><Enter>N{dump filled}
<F10>{dump plot}<F2>{dump prompt}MYPLOT<Enter>{dump saved}<F4>{dump printed}
<F6>{dump label0}{scrolllock on}<Down><Down>Cash{dump label1}{scrolllock off}<Right>Y{dump label2}
<F9>{dump menu2}<F3>{dump list}<Enter>{dump loaded}<F9>{dump menu3}<Esc>
"""


def headless_dumps(work):
    os.makedirs(os.path.join(work, "drive-h"))
    shutil.copy(os.path.join(EXAMPLES, "WEEKLY.LST"), os.path.join(work, "drive-h"))
    with open(os.path.join(work, "session.keys"), "w") as f:
        f.write(SESSION)
    run = subprocess.run([ORBIPLOT, "--host", "headless", "--keys", "session.keys", "--drive",
                          "A=drive-h", "--printer", "h.prn", "--dump-dir", "dumps"], cwd=work)
    return run.returncode == 0


def read(path):
    with open(path, "rb") as f:
        return f.read()


def session(work, browser):
    """The whole session in the page, then what a page must not be able to do."""
    drive = os.path.join(work, "drive-w")
    os.makedirs(drive)
    shutil.copy(os.path.join(EXAMPLES, "WEEKLY.LST"), drive)
    run = Run(work, drive)
    if not run.url:
        fail(f"the web host printed no address: {run.stderr()}")
        return run
    if run.host != "127.0.0.1":
        fail(f"the address is not the loopback's: {run.url}")
    page = Page(browser, os.path.join(work, "dumps"))
    # A connection that sends nothing is closed within the request's time (checked later).
    silent = socket.create_connection(("127.0.0.1", run.port))
    browser.open(run.url)
    if wait_until(lambda: browser.url() == f"http://127.0.0.1:{run.port}/", 30) is False:
        fail(f"the page stays at the address with the token: {browser.url()}")
    page.size("1x1")
    keys = browser.keys
    page.expect("title")
    keys("a", "Enter")
    page.expect("printer")
    if not page.cursor_shown("printer"):
        fail("the page does not show the text cursor where the program put it")
    keys("e", "Enter")
    page.expect("menu") and run.idle("at the menu")
    # A text screen in the window's pixels at its size at start.
    page.size("4:3")
    page.expect("menu", " at 640 x 480")
    page.size("1x1")
    keys("F8", "F8")
    page.expect("bells")
    if not wait_until(lambda: page.stats()["bells"] >= 2, 10):
        fail(f"the page heard no bells: {page.stats()}")
    run.idle("after the bells")
    keys("F1")
    page.expect("chooser")
    browser.type("WEEKLY")
    keys("Enter")
    page.expect("fields")
    browser.type("CASH")
    keys("Enter")
    page.expect("form")
    for k in ["3", "Enter", "2", "2", "Enter", "2", "Enter", "7", "8", "Enter", "N", "Enter",
              "Y", "Enter", "Y", "Enter", "Enter", "Enter", "N"]:
        keys(k)
    page.expect("filled")
    keys(["Alt", "0"])  # F10
    page.expect("plot") and run.idle("at the plot")
    # The same picture at the window's 640 x 480 and as large as the page fits.
    page.size("4:3")
    page.expect("plot", " at 640 x 480")
    page.size("fit")
    page.expect("plot", " as large as fits")
    width = browser.run("return document.getElementById('screen').width")
    if width <= 640:
        fail(f"the picture as large as fits is {width} pixels wide")
    page.size("1x1")
    status, png = run.get("/screen.png")
    if status != 200 or png != read(os.path.join(work, "dumps", "plot.png")):
        fail(f"the screen's PNG ({status}, {len(png)} bytes) is not the dump's")

    keys("F2")
    page.expect("prompt")
    browser.type("MYPLOT")
    keys("Enter")
    page.expect("saved")
    saved = os.path.join(drive, "MYPLOT.PLT")
    if not wait_until(lambda: os.path.exists(saved), 30) or \
            read(saved) != read(os.path.join(work, "drive-h", "MYPLOT.PLT")):
        fail("the plot saved from the page is not the headless run's")
    keys(["Alt", "4"])  # F4
    page.expect("printed")
    spool = os.path.join(work, "web.prn")
    headless_spool = read(os.path.join(work, "h.prn"))
    if not wait_until(lambda: os.path.exists(spool) and read(spool) == headless_spool, 60):
        fail("the printout from the page is not the headless run's")
    status, pdf = run.get("/printout.pdf")
    if status != 200 or not pdf.startswith(b"%PDF-") or b"/Count 1" not in pdf:
        fail(f"the printout's PDF: status {status}, {pdf[:60]!r}")

    keys(["Control", "f"], "6")  # F6
    page.expect("label0")
    keys("F12")
    if not wait_until(lambda: "Scroll Lock ON" in page.status_line(), 10):
        fail(f"the status line does not show Scroll Lock on: {page.status_line()}")
    keys("Down", "Down")
    browser.type("Cash")
    page.expect("label1")
    keys(["Control", "s"])
    if not wait_until(lambda: "Scroll Lock off" in page.status_line(), 10):
        fail(f"the status line does not show Scroll Lock off: {page.status_line()}")
    keys("Right")
    browser.type("Y")
    page.expect("label2")
    keys("F9")
    page.expect("menu2")
    keys("F3")
    page.expect("list")
    keys("Enter")
    page.expect("loaded")

    # A reload shows the screen as it stands.
    browser.refresh()
    page.size("1x1")
    page.expect("loaded", " after a reload")
    refused(run, page, browser)
    taking_over(run, page, browser)

    if not wait_until(lambda: silent.recv(16) == b"", 30):
        fail("a connection that sent nothing was not closed")
    silent.close()

    keys("F9")
    page.expect("menu3")
    keys("Escape")
    run.ended("Escape at the menu", 0)
    if not wait_until(lambda: page.notice() == "The program has ended.", 30):
        fail(f"the page does not say that the program has ended: {page.notice()!r}")
    return run


def refused(run, page, browser):
    """Requests a page or a stranger must not get answered; the PC unchanged by them."""
    before = page.stats()["screens"]
    _, screen = run.get("/screen.png")
    socket_headers = [("Upgrade", "websocket"), ("Connection", "Upgrade"),
                      ("Sec-WebSocket-Version", "13"),
                      ("Sec-WebSocket-Key", "dGhlIHNhbXBsZSBub25jZQ==")]
    own = f"http://127.0.0.1:{run.port}"
    cases = [
        ("no token", lambda: run.get("/", cookie=False)[0], 403),
        ("a wrong token", lambda: run.get("/?token=" + "0" * 32, cookie=False)[0], 403),
        ("the script without the token", lambda: run.get("/page.js", cookie=False)[0], 403),
        ("the screen without the token", lambda: run.get("/screen.png", cookie=False)[0], 403),
        ("a wrong Host", lambda: run.get("/", host=f"attacker.example:{run.port}")[0], 403),
        ("a foreign Origin on the socket",
         lambda: run.get("/socket", headers=socket_headers + [
             ("Origin", "http://attacker.example")])[0], 403),
        ("the socket without the token",
         lambda: run.get("/socket", cookie=False, headers=socket_headers + [
             ("Origin", own)])[0], 403),
        ("a POST", lambda: run.raw(
            f"POST / HTTP/1.1\r\nHost: 127.0.0.1:{run.port}\r\nContent-Length: 0\r\n\r\n"
            .encode()), 405),
        ("lines too long", lambda: run.get("/", headers=[("X-Filler", "x" * 20000)])[0], 431),
        ("a body too large", lambda: run.raw(
            f"GET / HTTP/1.1\r\nHost: 127.0.0.1:{run.port}\r\nContent-Length: 100000\r\n\r\n"
            .encode() + b"x" * 100000), 413),
        ("a malformed request", lambda: run.raw(b"NOT HTTP AT ALL\r\n\r\n"), 400),
        ("a malformed header", lambda: run.raw(
            b"GET / HTTP/1.1\r\nHost 127.0.0.1\r\n\r\n"), 400),
        ("an unknown page", lambda: run.get("/../etc/passwd")[0], 404),
    ]
    for what, request, status in cases:
        got = request()
        if got != status:
            fail(f"{what}: status {got}, expected {status}")
    # A socket of the page's own origin (it takes over) sending keys that are none: the
    # malformed ones and one too large, which closes it.
    browser.run("""
        const s = new WebSocket(`ws://${location.host}/socket`);
        s.onopen = () => {
          for (const m of ['', 'nonsense', 'x\\tF1\\tF1', '\\tKeyA\\t\\udc80', 'c\\tKeyZ\\t']) s.send(m);
          s.send('\\tKeyA\\t' + 'a'.repeat(4000));
        };
        window.hostile = s;""")
    if not wait_until(lambda: browser.run("return window.hostile.readyState") == 3, 30):
        fail("the socket that sent a message too large was not closed")
    if not wait_until(lambda: page.stats()["connection"] == "takenOver", 10):
        fail(f"the page was not taken over by its own origin's socket: {page.stats()}")
    time.sleep(0.5)
    if run.process.poll() is not None:
        fail(f"the program ended after the refused requests: {run.stderr()}")
        return
    _, after = run.get("/screen.png")
    if after != screen:
        fail("the screen changed under the refused requests")
    if page.stats()["screens"] != before:
        fail("the page got screens from the refused requests")
    browser.run("document.getElementById('take-over').click()")
    if not wait_until(lambda: page.stats()["connection"] == "open", 30):
        fail(f"the page did not take the program back: {page.stats()}")
    page.expect("loaded", " after the page took the program back")


def taking_over(run, page, browser):
    """A second page takes over; the first says so, and its keys go nowhere."""
    first = browser.window()
    second = browser.new_window()
    browser.switch(second)
    browser.open(f"http://127.0.0.1:{run.port}/")
    page.size("1x1")
    page.expect("loaded", " in a second page")
    browser.switch(first)
    if not wait_until(lambda: page.stats()["connection"] == "takenOver", 30):
        fail(f"the first page was not told that it was taken over: {page.stats()}")
    if "taken over" not in page.notice():
        fail(f"the first page does not say that it was taken over: {page.notice()!r}")
    _, screen = run.get("/screen.png")
    browser.keys("F9")
    time.sleep(1)
    if run.get("/screen.png")[1] != screen:
        fail("a key typed in the page taken over reached the program")
    browser.switch(second)


def other_endings(work, browser):
    """SIGTERM and Ctrl-C end runs as in the other hosts; the page hears of both."""
    drive = os.path.join(work, "drive-w")
    for what, end, status in [("SIGTERM", "signal", 143), ("Ctrl-C", "keys", 0)]:
        run = Run(work, drive)
        if not run.url:
            fail(f"{what}: no address: {run.stderr()}")
            run.stop()
            continue
        page = Page(browser, os.path.join(work, "dumps"))
        browser.open(run.url)
        page.size("1x1")
        page.expect("title", f" ({what})")
        if end == "signal":
            run.process.send_signal(signal.SIGTERM)
        else:
            browser.keys(["Control", "c"])
        run.ended(what, status)
        if not wait_until(lambda: page.notice() == "The program has ended.", 30):
            fail(f"{what}: the page does not say that the program has ended")
        run.stop()


def listening(work):
    """Off the loopback a warning; a port in use refused."""
    drive = os.path.join(work, "drive-w")
    run = Run(work, drive, "--listen", "0.0.0.0:0")
    if not run.url or "not encrypted" not in run.stderr():
        fail(f"--listen 0.0.0.0 gives no warning: {run.stderr()}")
    if run.url and run.get("/", host=f"localhost:{run.port}")[0] != 200:
        fail("off the loopback, the loopback's own address is refused")
    run.stop()
    with socket.socket() as taken:
        taken.bind(("127.0.0.1", 0))
        taken.listen()
        port = taken.getsockname()[1]
        refused = subprocess.run([ORBIPLOT, "--host", "web", "--listen", f"127.0.0.1:{port}",
                                  "--drive", f"A={drive}"], cwd=work, capture_output=True,
                                 text=True, timeout=60)
    if refused.returncode != 2 or "cannot listen on 127.0.0.1" not in refused.stderr:
        fail(f"a port in use: status {refused.returncode}: {refused.stderr}")


def main():
    # Ended from outside (a test's time-out), the browser and the program still go.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    tools = webdriver.browser_tools()
    if not tools:
        print("chromium or chromedriver is not installed: skipped")
        return 77
    work = tempfile.mkdtemp(prefix="orbi-web-")
    probe = Run(work, work)
    built = "not built in" not in probe.stderr()
    probe.stop()
    if not built:
        print("orbiplot is built without its web host: skipped")
        shutil.rmtree(work, ignore_errors=True)
        return 77
    browser = None
    run = None
    try:
        if not headless_dumps(work):
            fail("the headless run failed")
            return 1
        browser = webdriver.Browser(*tools, work)
        run = session(work, browser)
        other_endings(work, browser)
        listening(work)
    finally:
        if run:
            run.stop()
        if browser:
            browser.quit()
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        print(f"{len(failures)} failure(s)")
        return 1
    print("web host: all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
