"""orbiplot --host web started for a test or a benchmark: the address of its page, read
from what it says on standard error, and the wake-ups of its threads."""
import os
import re
import subprocess
import time


def wakeups(pid):
    """The context switches of all the threads of process `pid` so far."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/status") as f:
                for line in f:
                    if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        total += int(line.split()[1])
        except OSError:
            pass  # a thread that has just ended
    return total


class WebRun:
    """`orbiplot --host web` with the options, in the folder `work`; `url` is the page's
    address with its token (empty when the program ended without giving one), `host`,
    `port` and `token` its parts."""

    def __init__(self, orbiplot, work, *options, environment=None):
        self.errors = open(os.path.join(work, "web.err"), "w+")
        self.process = subprocess.Popen(
            [orbiplot, "--host", "web", *options], cwd=work, stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=self.errors,
            env=dict(os.environ, **(environment or {})))
        self.url = ""
        end = time.monotonic() + 60
        while time.monotonic() < end:
            found = re.search(r"^orbiplot: open (\S+)$", self.stderr(), re.M)
            if found or self.process.poll() is not None:
                self.url = found[1] if found else ""
                break
            time.sleep(0.05)
        if self.url:
            match = re.match(r"http://([^/]+):(\d+)/\?token=([0-9a-f]{32})$", self.url)
            self.host, self.port, self.token = match[1], int(match[2]), match[3]

    def stderr(self):
        self.errors.seek(0)
        return self.errors.read()

    def wakeups(self):
        return wakeups(self.process.pid)

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.errors.close()
