#!/usr/bin/python3
"""Measures the page beside the bare page (bare-page.html) in Debian's
headless Chromium: the time from navigation to the first painted grid, and
the processor time the page's main thread spends over 5 s while running and
while paused (typed into the alpha box, the focus moved on). The pages are
measured alternately, RUNS times each (default 5); medians are printed with
their ratios, and the pages' sizes.

A third page shows what of the difference no one-file program page of this
size can avoid: the bare page carrying as much script text as the page does
(the program's WebAssembly is base64 text inside it).
Run by hand: /usr/bin/python3 bench/web/first-paint.py build-web/app/growth.html"""
import base64
import os
import statistics
import sys
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys


def task_seconds(driver):
    metrics = driver.execute_cdp_cmd("Performance.getMetrics", {})["metrics"]
    return next(m["value"] for m in metrics if m["name"] == "TaskDuration")


def measure(page):
    options = Options()
    for argument in ("--headless=new", "--no-sandbox", "--disable-gpu", "--window-size=800,600",
                     "--accept-lang=de-DE"):
        options.add_argument(argument)
    options.add_experimental_option("prefs", {"intl.accept_languages": "de-DE"})
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    try:
        driver.execute_cdp_cmd("Performance.enable", {})
        # A first page warms the new browser up, so that the page measured
        # does not pay for the browser's own start.
        driver.get("data:text/html,<p>warm</p>")
        time.sleep(0.5)
        driver.get("file://" + os.path.abspath(page))
        first = None
        deadline = time.monotonic() + 10
        while first is None and time.monotonic() < deadline:
            first = driver.execute_script(
                "const m = performance.getEntriesByName('first grid'); return m.length ? m[0].startTime : null")
            time.sleep(0.01)
        time.sleep(1)
        before = task_seconds(driver)
        time.sleep(5)
        running = task_seconds(driver) - before
        alpha = driver.find_element(By.CSS_SELECTOR, "input")
        alpha.send_keys(Keys.END, "0")
        alpha.send_keys(Keys.TAB)
        time.sleep(1)
        before = task_seconds(driver)
        time.sleep(5)
        paused = task_seconds(driver) - before
        return first, running * 1000, paused * 1000
    finally:
        driver.quit()


def write_floor_page(bare, page, folder):
    """The bare page with the page's bulk of script text."""
    with open(bare, encoding="utf-8") as source:
        html = source.read()
    bulk = os.path.getsize(page) - os.path.getsize(bare)
    text = base64.b64encode(os.urandom(bulk * 3 // 4)).decode("ascii")
    html = html.replace("<script>\n", "<script>\nconst program = '" + text + "';\n", 1)
    path = os.path.join(folder, "floor-page.html")
    with open(path, "w", encoding="utf-8") as target:
        target.write(html)
    return path


def main():
    page = sys.argv[1]
    bare = os.path.join(os.path.dirname(os.path.abspath(__file__)), "bare-page.html")
    runs = int(os.environ.get("RUNS", "5"))
    with tempfile.TemporaryDirectory() as folder:
        floor = write_floor_page(bare, page, folder)
        pages = ((page, "page"), (bare, "bare page"), (floor, "floor page"))
        results = {which: [] for which, _ in pages}
        for _ in range(runs):
            for which, _ in pages:
                results[which].append(measure(which))
        medians = {which: [statistics.median(r[k] for r in rows) for k in range(3)] for which, rows in results.items()}
        for which, name in pages:
            first, running, paused = medians[which]
            print(f"{name:10} first grid {first:7.1f} ms   main thread over 5 s: running {running:6.1f} ms, "
                  f"paused {paused:5.1f} ms   size {os.path.getsize(which) / 1024:6.1f} KB")
        print(f"ratio      first grid {medians[page][0] / medians[bare][0]:.2f} to the bare page, "
              f"{medians[page][0] / medians[floor][0]:.2f} to the floor page")
        for which, name in pages:
            print(f"{name:10} first grid, each run: " + " ".join(f"{r[0]:.0f}" for r in results[which]))


if __name__ == "__main__":
    main()
