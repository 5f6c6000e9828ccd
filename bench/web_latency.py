#!/usr/bin/env python3
"""The web host's key-to-screen time, run on demand: bench/web_latency.py [KEYS]

Characters typed into the file chooser's prompt in headless chromium through chromedriver
(a letter, then Backspace, KEYS times, default 200): the time from each key's dispatch in
the page to the drawing of the screen that answers it, as the page measures it on its own
clock. Goal: a median of at most 20 ms. Uses a release build of its own in build-bench.
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.join(ROOT, "build-bench")
KEYS = int(sys.argv[1]) if len(sys.argv) > 1 else 200
sys.path.insert(0, os.path.join(ROOT, "tests", "web"))
import web_run  # noqa: E402
import webdriver  # noqa: E402


def main():
    tools = webdriver.browser_tools()
    if not tools:
        print("web_latency: chromium and chromedriver are needed (apt-get install chromium "
              "chromium-driver)", file=sys.stderr)
        sys.exit(2)
    subprocess.run(["cmake", "-S", ROOT, "-B", BUILD, "-DCMAKE_BUILD_TYPE=Release",
                    "-DORBI_TESTS=OFF", "-DCMAKE_CXX_FLAGS="], check=True,
                   stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", BUILD, "-j8", "--target", "orbiplot"], check=True,
                   stdout=subprocess.DEVNULL)
    work = tempfile.mkdtemp()
    os.makedirs(os.path.join(work, "drive"))
    shutil.copy(os.path.join(ROOT, "examples", "WEEKLY.LST"), os.path.join(work, "drive"))
    run = web_run.WebRun(os.path.join(BUILD, "orbiplot"), work, "--drive", "A=drive",
                         "--program-dir", BUILD, "--printer", "b.prn")
    browser = None
    try:
        browser = webdriver.Browser(*tools, work)
        browser.open(run.url)
        time.sleep(1)
        for key in ("a", "Enter", "n", "Enter", "F1"):
            browser.keys(key)
            time.sleep(0.3)
        times = []
        for i in range(KEYS):
            before = browser.run("return window.orbiplot.screens")
            browser.keys("W" if i % 2 == 0 else "Backspace")
            for _ in range(1000):
                stats = browser.run("return window.orbiplot")
                if stats["screens"] > before:
                    break
                time.sleep(0.005)
            times.append(stats["keyToScreen"])
        median = statistics.median(times)
        print(f"Key to screen in the page, {KEYS} keys (ms): median {median:.1f}, "
              f"90th percentile {sorted(times)[int(0.9 * len(times))]:.1f}, "
              f"longest {max(times):.1f}")
        met = median <= 20
        print(f"  goal: a median of at most 20 ms  {'met' if met else 'MISSED'}")
        sys.exit(0 if met else 1)
    finally:
        if browser:
            browser.quit()
        run.stop()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
