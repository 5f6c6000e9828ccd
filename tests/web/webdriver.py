"""A small client of the W3C WebDriver protocol (plain HTTP and JSON), enough to drive
Debian's chromium through chromedriver: open pages, type real key events, run scripts in
the page, open and switch windows."""
import json
import os
import shutil
import socket
import subprocess
import tempfile
import time
import urllib.error
import urllib.request

# The WebDriver key values of the keys the tests type.
KEYS = {
    "Backspace": "\ue003", "Tab": "\ue004", "Enter": "\ue007", "Shift": "\ue008",
    "Control": "\ue009", "Alt": "\ue00a", "Escape": "\ue00c", "PageUp": "\ue00e",
    "PageDown": "\ue00f", "End": "\ue010", "Home": "\ue011", "Left": "\ue012", "Up": "\ue013",
    "Right": "\ue014", "Down": "\ue015", "Insert": "\ue016", "Delete": "\ue017",
}
for n in range(1, 13):
    KEYS[f"F{n}"] = chr(0xE031 + n - 1)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def find_tool(names, setting):
    """A program named by the environment variable `setting`, else the first of `names`
    on PATH; None when there is none."""
    given = os.environ.get(setting)
    if given:
        return given
    for name in names:
        path = shutil.which(name)
        if path:
            return path
    return None


def browser_tools():
    """chromium and chromedriver (ORBI_CHROMIUM and ORBI_CHROMEDRIVER name others), or
    None when either is missing."""
    chromium = find_tool(["chromium", "chromium-browser", "google-chrome"], "ORBI_CHROMIUM")
    chromedriver = find_tool(["chromedriver"], "ORBI_CHROMEDRIVER")
    return (chromium, chromedriver) if chromium and chromedriver else None


class WebDriverError(RuntimeError):
    pass


class Browser:
    """Headless chromium at a device scale of 1, in a profile of its own."""

    def __init__(self, chromium, chromedriver, work):
        self.profile = tempfile.mkdtemp(dir=work, prefix="profile-")
        self.port = free_port()
        self.log = open(os.path.join(work, "chromedriver.log"), "w")
        self.driver = subprocess.Popen([chromedriver, f"--port={self.port}"],
                                       stdout=self.log, stderr=subprocess.STDOUT)
        self.base = f"http://127.0.0.1:{self.port}"
        for _ in range(200):
            try:
                if self._call("GET", "/status")["ready"]:
                    break
            except (OSError, WebDriverError):
                pass
            time.sleep(0.05)
        args = ["--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--force-device-scale-factor=1", "--window-size=1400,1000",
                "--autoplay-policy=no-user-gesture-required", f"--user-data-dir={self.profile}"]
        if os.geteuid() == 0:
            args.append("--no-sandbox")  # the browser's sandbox refuses to run as root
        capabilities = {"capabilities": {"alwaysMatch": {
            "browserName": "chrome",
            "goog:chromeOptions": {"binary": chromium, "args": args}}}}
        self.session = self._call("POST", "/session", capabilities)["sessionId"]

    def _call(self, method, path, body=None):
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request(self.base + path, data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=120) as answer:
                return json.load(answer)["value"]
        except urllib.error.HTTPError as e:
            raise WebDriverError(e.read().decode(errors="replace")) from None

    def _session(self, method, path, body=None):
        return self._call(method, f"/session/{self.session}{path}", body)

    def open(self, url):
        self._session("POST", "/url", {"url": url})

    def url(self):
        return self._session("GET", "/url")

    def refresh(self):
        self._session("POST", "/refresh", {})

    def run(self, script, *args):
        """Runs the body of a function in the page; its return value."""
        return self._session("POST", "/execute/sync", {"script": script, "args": list(args)})

    def keys(self, *strokes):
        """Types each stroke: a key's name (KEYS), a character, or a list of them pressed
        together (the first ones held while the last is typed)."""
        actions = []
        for stroke in strokes:
            group = stroke if isinstance(stroke, list) else [stroke]
            values = [KEYS.get(k, k) for k in group]
            actions += [{"type": "keyDown", "value": v} for v in values]
            actions += [{"type": "keyUp", "value": v} for v in reversed(values)]
        self._session("POST", "/actions", {"actions": [
            {"type": "key", "id": "keyboard", "actions": actions}]})
        self._session("DELETE", "/actions")

    def type(self, text):
        self.keys(*list(text))

    def new_window(self):
        return self._session("POST", "/window/new", {"type": "tab"})["handle"]

    def window(self):
        return self._session("GET", "/window")

    def switch(self, handle):
        self._session("POST", "/window", {"handle": handle})

    def quit(self):
        try:
            self._session("DELETE", "")
        except (OSError, WebDriverError):
            pass
        self.driver.terminate()
        try:
            self.driver.wait(10)
        except subprocess.TimeoutExpired:
            self.driver.kill()
        self.log.close()

    def screenshot(self, path):
        """Saves the window's picture as a PNG file."""
        import base64
        with open(path, "wb") as f:
            f.write(base64.b64decode(self._session("GET", "/screenshot")))
