#!/usr/bin/python3
"""A picture of the page in Debian's headless Chromium, after its first few
steps: web-screenshot.py PAGE PICTURE [--dark] [--language TAG] [--report]
(--report: under a point locale, with the first report open)."""
import argparse
import os
import time

from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service

arguments = argparse.ArgumentParser()
arguments.add_argument("page")
arguments.add_argument("picture")
arguments.add_argument("--dark", action="store_true")
arguments.add_argument("--language", default="de-DE")
arguments.add_argument("--report", action="store_true")
given = arguments.parse_args()
language = "en-US" if given.report else given.language

options = Options()
for argument in ("--headless=new", "--no-sandbox", "--disable-gpu", "--window-size=609,457",
                 "--force-device-scale-factor=1", "--hide-scrollbars", "--accept-lang=" + language):
    options.add_argument(argument)
options.add_experimental_option("prefs", {"intl.accept_languages": language})
driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
try:
    if given.dark:
        driver.execute_cdp_cmd("Emulation.setEmulatedMedia",
                               {"features": [{"name": "prefers-color-scheme", "value": "dark"}]})
    # The page's client size, as a desktop window of the designed size has.
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                           {"width": 593, "height": 418, "deviceScaleFactor": 1, "mobile": False})
    driver.get("file://" + os.path.abspath(given.page))
    deadline = time.monotonic() + 10
    if given.report:
        while not driver.execute_script("return !!document.querySelector('dialog[open]')"):
            if time.monotonic() > deadline:
                raise SystemExit("web-screenshot: no report came up")
            time.sleep(0.05)
    else:
        # Three steps of 500 ms: the states have begun to part, none is red yet.
        while driver.execute_script("return document.querySelector('.growth-label').textContent") != "3":
            if time.monotonic() > deadline:
                raise SystemExit("web-screenshot: the steps did not run")
            time.sleep(0.02)
    time.sleep(0.1)
    driver.save_screenshot(given.picture)
finally:
    driver.quit()
print(os.path.realpath(given.picture))
