#!/usr/bin/python3
"""The page in a real browser: Debian's headless Chromium driven through
selenium, the page loaded from file:// with the network off. Every test
starts a browser of its own, under the language it needs.

Run: /usr/bin/python3 page_test.py path/to/growth.html"""
import fractions
import io
import json
import os
import sys
import time
import unittest

from PIL import Image

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import grid_picture  # noqa: E402
from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

PAGE = None  # set from the command line

REPORT_TEXT = "'1,9' ist kein gültiger Gleitkommawert."


def wait_for(condition, timeout=10.0, step=0.02, what="a condition"):
    """Polls until condition() gives something true, and returns it."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(step)


class Browser:
    """Chromium with the page loaded, the network off, under a language."""

    def __init__(self, language="de-DE", dark=False, before_page=None, scale=1, url=None, fragment=""):
        options = Options()
        for argument in ("--headless=new", "--no-sandbox", "--disable-gpu", "--window-size=800,600",
                         "--force-device-scale-factor=" + str(scale), "--accept-lang=" + language, "--lang=" + language):
            options.add_argument(argument)
        options.add_experimental_option("prefs", {"intl.accept_languages": language})
        options.set_capability("goog:loggingPrefs", {"browser": "ALL", "performance": "ALL"})
        self.driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
        self.cdp("Network.enable", {})
        if url is None:
            self.cdp("Network.emulateNetworkConditions",
                     {"offline": True, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1})
        if dark:
            self.cdp("Emulation.setEmulatedMedia", {"features": [{"name": "prefers-color-scheme", "value": "dark"}]})
        if before_page:
            # Runs before the page's own script, whatever its policy allows.
            self.cdp("Page.addScriptToEvaluateOnNewDocument", {"source": before_page})
        self.driver.get((url or "file://" + os.path.abspath(PAGE)) + fragment)
        if not before_page:
            self.wait_for_grid()

    def wait_for_grid(self):
        # The grid is on the screen once the canvas holds its first picture.
        wait_for(lambda: self.script("const c = document.querySelector('canvas');"
                                     "return c && c.width > 0 && c.getContext('2d').getImageData(1, 1, 1, 1).data[3] === 255;"),
                 what="the painted grid")

    def close(self):
        self.driver.quit()

    def cdp(self, command, arguments):
        return self.driver.execute_cdp_cmd(command, arguments)

    def script(self, code, *arguments):
        return self.driver.execute_script(code, *arguments)

    def steps_text(self):
        return self.script("return document.querySelector('.growth-label').textContent")

    def dialog(self):
        return self.script("return document.querySelector('dialog[open]')")

    def dialog_count(self):
        return self.script("return document.querySelectorAll('dialog[open]').length")

    def focused_text(self):
        return self.script("const e = document.activeElement; return e.value !== undefined && e.tagName === 'INPUT'"
                           " ? 'input:' + e.value : e.textContent")

    def button(self, caption):
        return self.driver.find_element(By.XPATH, "//button[normalize-space()='" + caption + "']")

    def edit(self):
        return self.driver.find_element(By.CSS_SELECTOR, "input")

    def canvas_digest(self):
        return self.script("return document.querySelector('canvas').toDataURL()")

    def screenshot(self):
        return Image.open(io.BytesIO(self.driver.get_screenshot_as_png())).convert("RGB")

    def accessibility_nodes(self):
        self.cdp("Accessibility.enable", {})
        nodes = self.cdp("Accessibility.getFullAXTree", {})["nodes"]
        found = []
        for node in nodes:
            if node.get("ignored"):
                continue
            entry = {key: node.get(key, {}).get("value") for key in ("role", "name", "value", "description")}
            found.append(entry)
        return found

    def requests(self):
        urls = []
        for entry in self.driver.get_log("performance"):
            if '"Network.requestWillBeSent"' in entry["message"]:
                urls.append(json.loads(entry["message"])["message"]["params"]["request"]["url"])
        return urls


class PageTest(unittest.TestCase):
    language = "de-DE"
    dark = False

    def setUp(self):
        self.browser = Browser(self.language, self.dark)

    def tearDown(self):
        self.browser.close()


class OfflineAndSealed(PageTest):
    def test_the_page_loads_offline_and_asks_for_nothing_beyond_itself(self):
        page = "file://" + os.path.abspath(PAGE)
        # The only loads: the page, and the WebAssembly inside it.
        for url in self.browser.requests():
            self.assertTrue(url == page or url.startswith("data:"), url)
        errors = [e for e in self.browser.driver.get_log("browser") if e["level"] == "SEVERE"]
        self.assertEqual(errors, [])
        policy = self.browser.script(
            "return document.querySelector('meta[http-equiv=\"Content-Security-Policy\"]').content")
        self.assertIn("default-src 'none'", policy)
        self.assertIn("'wasm-unsafe-eval'", policy)
        self.assertNotIn("unsafe-inline", policy)
        self.assertNotIn("http", policy)
        self.assertEqual(self.browser.driver.title, "growth with increasing returns")

    def test_the_page_is_one_file_of_a_modest_size(self):
        self.assertLess(os.path.getsize(PAGE), 300 * 1024)


class Served(unittest.TestCase):
    def test_from_a_static_web_server_the_page_runs_and_asks_it_for_nothing_else(self):
        import functools
        import http.server
        import threading
        asked = []

        class Handler(http.server.SimpleHTTPRequestHandler):
            def log_message(self, *arguments):
                asked.append(self.path)

        server = http.server.ThreadingHTTPServer(
            ("127.0.0.1", 0), functools.partial(Handler, directory=os.path.dirname(os.path.abspath(PAGE))))
        threading.Thread(target=server.serve_forever, daemon=True).start()
        try:
            name = os.path.basename(PAGE)
            browser = Browser("de-DE", url="http://127.0.0.1:%d/%s" % (server.server_address[1], name))
            try:
                wait_for(lambda: browser.steps_text() == "1", what="the first step")
                time.sleep(0.5)
            finally:
                browser.close()
        finally:
            server.shutdown()
        self.assertEqual(asked, ["/" + name])


class Accessibility(PageTest):
    def test_every_control_has_its_role_name_and_value(self):
        nodes = self.browser.accessibility_nodes()

        def find(role, name):
            return [n for n in nodes if n["role"] == role and n["name"] == name]

        self.assertEqual(len(find("button", "new setup")), 1)
        self.assertEqual(len(find("button", "re-start")), 1)
        alpha = find("textbox", "alpha scale")
        self.assertEqual(len(alpha), 1)
        self.assertEqual(alpha[0]["value"], "1,9")
        grid = find("image", "grid of cells")
        self.assertEqual(len(grid), 1, [n for n in nodes if n["role"] in ("image", "img")])
        self.assertTrue(grid[0]["description"])
        texts = {n["name"] for n in nodes if n["role"] == "StaticText"}
        self.assertTrue({": timesteps", ": alpha scale"} <= texts, texts)
        self.assertTrue("lbl_Steps" in texts or any(t.isdigit() for t in texts), texts)
        self.assertEqual(len([n for n in nodes if n["role"] == "main" and n["name"] == "growth with increasing returns"]), 1)


class Picture(PageTest):
    def test_the_grid_shows_400_cells_with_green_outlines_at_the_designed_place(self):
        self.assertEqual(grid_picture.faults(self.browser.screenshot()), [])

    def test_controls_sit_at_their_designed_places(self):
        def box(element):
            return self.browser.script(
                "const r = arguments[0].getBoundingClientRect(); return [r.left, r.top, r.width, r.height];", element)

        self.assertEqual(box(self.browser.button("new setup")), [428, 8, 75, 25])
        self.assertEqual(box(self.browser.button("re-start")), [514, 8, 75, 25])
        self.assertEqual(box(self.browser.edit()), [460, 72, 41, 20])
        canvas = self.browser.driver.find_element(By.CSS_SELECTOR, "canvas")
        self.assertEqual(box(canvas), [10, 11, 404, 404])
        steps = self.browser.driver.find_element(By.CSS_SELECTOR, ".growth-label")
        left, top, width, height = box(steps)
        self.assertEqual(left + width, 501)  # right-justified at x = 501


    def test_the_canvas_holds_the_program_s_bitmap_pixel_for_pixel_in_its_colours(self):
        # A large alpha makes red cells within a step or two, so that every
        # colour channel is told apart (grey, white and the green outline
        # read the same with red and blue swapped).
        edit = self.browser.edit()
        edit.send_keys(Keys.CONTROL, "a")
        edit.send_keys("9")
        self.browser.button("re-start").click()
        wait_for(lambda: self.browser.steps_text() not in ("lbl_Steps", "0", "1"), what="two steps")
        edit.send_keys(Keys.END, "0")  # paused
        time.sleep(0.3)  # the frame after the last drawing
        wrong, red, count = self.browser.script("""
            const canvas = document.querySelector('canvas'), bitmap = canvas.growthBitmap;
            const shown = canvas.getContext('2d').getImageData(0, 0, bitmap.width, bitmap.height).data;
            const words = HEAPU32.subarray(bitmap.bits >> 2, (bitmap.bits >> 2) + bitmap.width * bitmap.height);
            let wrong = 0, red = 0;
            for (let i = 0; i < words.length; ++i) {
              const word = words[i];
              if ((word & 0xFFFFFF) === 0xFF0000) ++red;
              if (shown[4 * i] !== ((word >>> 16) & 255) || shown[4 * i + 1] !== ((word >>> 8) & 255) ||
                  shown[4 * i + 2] !== (word & 255) || shown[4 * i + 3] !== 255) ++wrong;
            }
            return [wrong, red, words.length];""")
        self.assertEqual(count, 404 * 404)
        self.assertGreater(red, 0)
        self.assertEqual(wrong, 0)


def seeded_greys(seed):
    """The grey levels the window's seeding pass gives with this seed, in pass
    order, from the generator's published rule (PCG32, XSH-RR): state 0,
    one step, the seed added, one more step; each state is the next output
    over 2^32, its grey level 255 x state rounded half to even."""
    state = 0

    def output():
        nonlocal state
        old = state
        state = (old * 6364136223846793005 + 1442695040888963407) % 2**64
        shifted = (((old >> 18) ^ old) >> 27) & 0xFFFFFFFF
        rotation = old >> 59
        return ((shifted >> rotation) | (shifted << ((32 - rotation) & 31))) & 0xFFFFFFFF

    output()
    state = (state + seed) % 2**64
    output()
    return [round(fractions.Fraction(255 * output(), 2**32)) for _ in range(400)]


class StartFromAddress(unittest.TestCase):
    """growth.html#alpha=...&seed=...: the grid that seed gives, the alpha in
    the reader's decimal format, the steps going on with it."""

    def start(self, language, fragment):
        for _ in range(3):
            browser = Browser(language=language, fragment=fragment)
            # The label and the cells in one turn of the page's loop: the
            # start's picture when no step has run yet.
            label, fills = browser.script("""
                const canvas = document.querySelector('canvas'), context = canvas.getContext('2d');
                const fills = [];
                for (let r = 0; r < 20; ++r)
                  for (let c = 0; c < 20; ++c) fills.push(Array.from(context.getImageData(20 * c + 10, 20 * r + 10, 1, 1).data));
                return [document.querySelector('.growth-label').textContent, fills];""")
            if label == "lbl_Steps":
                return browser, fills
            browser.close()
        self.fail("a step ran before the start's picture could be read")

    def test_the_address_gives_the_run_s_grid_and_alpha(self):
        for language, shown in (("de-DE", "1,15"), ("en-US", "1.15")):
            with self.subTest(language):
                browser, fills = self.start(language, "#alpha=1.15&seed=660")
                try:
                    self.assertEqual([tuple(f[:3]) for f in fills], [(g, g, g) for g in seeded_greys(660)])
                    self.assertEqual(browser.edit().get_attribute("value"), shown)
                    # Its steps run with that alpha: no report, the count goes on.
                    wait_for(lambda: browser.steps_text() == "3", what="three steps")
                    self.assertIsNone(browser.dialog())
                finally:
                    browser.close()

    def test_without_an_address_or_with_a_bad_one_the_page_starts_as_it_always_does(self):
        browser, fills = self.start("de-DE", "#seed=7")
        try:
            self.assertEqual([tuple(f[:3]) for f in fills], [(g, g, g) for g in seeded_greys(7)])
            self.assertEqual(browser.edit().get_attribute("value"), "1,9")
        finally:
            browser.close()
        for fragment in ("", "#alpha=abc&seed=7", "#seed=-1"):
            browser, fills = self.start("de-DE", fragment)
            try:
                self.assertNotEqual([tuple(f[:3]) for f in fills], [(g, g, g) for g in seeded_greys(7)], fragment)
                self.assertEqual(browser.edit().get_attribute("value"), "1,9", fragment)
            finally:
                browser.close()


class Loading(unittest.TestCase):
    def test_without_the_browser_s_own_base64_decoder_the_page_decodes_its_program_itself(self):
        browser = Browser("de-DE", before_page="delete Uint8Array.fromBase64;")
        try:
            browser.wait_for_grid()
            self.assertFalse(browser.script("return 'fromBase64' in Uint8Array"))
            self.assertEqual(grid_picture.faults(browser.screenshot()), [])
        finally:
            browser.close()

    # Records when the page first asks for the browser's number formatting,
    # and how many of the program's timer ticks had come by then.
    WATCH_NUMBER_FORMAT = """
        const NumberFormat = Intl.NumberFormat;
        const setIntervalOfPage = setInterval;
        window.growthTicks = 0;
        window.growthFirstFormat = null;
        Intl.NumberFormat = function(...options) {
            if (window.growthFirstFormat === null)
                window.growthFirstFormat = {time: performance.now(), ticks: window.growthTicks};
            return new NumberFormat(...options);
        };
        window.setInterval = (tick, interval) => setIntervalOfPage(() => { ++window.growthTicks; tick(); }, interval);
    """

    def test_the_separator_is_read_after_the_first_picture_and_before_the_first_step(self):
        browser = Browser("de-DE", before_page=self.WATCH_NUMBER_FORMAT)
        try:
            browser.wait_for_grid()
            first = wait_for(lambda: browser.script("return window.growthFirstFormat"), what="the separator read")
            grid = browser.script("return performance.getEntriesByName('first grid')[0].startTime")
            self.assertGreater(first["time"], grid)
            self.assertEqual(first["ticks"], 0)
            # Read in time: the comma of 1,9 is the separator, so the steps run without a report.
            wait_for(lambda: browser.steps_text() == "2", what="two steps")
            self.assertIsNone(browser.dialog())
        finally:
            browser.close()


class DeviceScale(unittest.TestCase):
    def test_at_twice_the_pixel_density_every_cell_is_a_crisp_square_of_40_device_pixels(self):
        browser = Browser("de-DE", scale=2)
        try:
            pixels = browser.screenshot().load()

            # Each pixel of the picture as two by two device pixels of one
            # colour (no smoothing blends them), or the blend it became.
            def picture_pixel(x, y):
                quad = {pixels[2 * x + i, 2 * y + j][:3] for i in (0, 1) for j in (0, 1)}
                return quad.pop() if len(quad) == 1 else ("blended", tuple(sorted(quad)))

            found, _ = grid_picture.cells(picture_pixel, grid_picture.LEFT, grid_picture.TOP)
            self.assertEqual(found, [])
        finally:
            browser.close()


class Steps(PageTest):
    def test_a_step_every_500_ms_while_the_comma_reads_1_9(self):
        self.assertEqual(self.browser.steps_text(), "lbl_Steps")
        changes = []
        last = "lbl_Steps"
        deadline = time.monotonic() + 3.2
        while time.monotonic() < deadline:
            text = self.browser.steps_text()
            if text != last:
                changes.append((time.monotonic(), text))
                last = text
            time.sleep(0.01)
        self.assertEqual([t for _, t in changes][:4], ["1", "2", "3", "4"])
        gaps = [b - a for (a, _), (b, _) in zip(changes, changes[1:])]
        for gap in gaps:
            self.assertGreater(gap, 0.35)
            self.assertLess(gap, 0.8)
        self.assertIsNone(self.browser.dialog())

    def test_typing_pauses_re_start_resumes_and_new_setup_reseeds(self):
        wait_for(lambda: self.browser.steps_text() == "2", what="two steps")
        self.browser.edit().send_keys(Keys.END, "0")  # 1,90 still reads 1.9
        paused_at = self.browser.steps_text()
        picture = self.browser.canvas_digest()
        time.sleep(1.3)
        self.assertEqual(self.browser.steps_text(), paused_at)
        self.assertEqual(self.browser.canvas_digest(), picture)
        self.browser.button("new setup").click()
        wait_for(lambda: self.browser.canvas_digest() != picture, what="a new setup")
        time.sleep(0.8)
        self.assertEqual(self.browser.steps_text(), paused_at)  # paused: no step, the label as it was
        clicked = time.monotonic()
        self.browser.button("re-start").click()
        wait_for(lambda: self.browser.steps_text() == "1", timeout=3, what="the count to start again at 1")
        self.assertGreater(time.monotonic() - clicked, 0.4)


    def test_paused_the_page_keeps_no_timer_and_spends_no_processor_time(self):
        wait_for(lambda: self.browser.steps_text() == "1", what="the first step")
        self.assertEqual(self.browser.script("return Object.keys(Module.growthTimers).length"), 1)
        alpha = self.browser.edit()
        alpha.send_keys(Keys.END, "0")
        alpha.send_keys(Keys.TAB)  # no caret blinks in the box
        self.assertEqual(self.browser.script("return Object.keys(Module.growthTimers).length"), 0)
        self.browser.cdp("Performance.enable", {})

        def busy():
            metrics = self.browser.cdp("Performance.getMetrics", {})["metrics"]
            return next(m["value"] for m in metrics if m["name"] == "TaskDuration")

        time.sleep(0.5)
        before = busy()
        time.sleep(2)
        self.assertLess(busy() - before, 0.05)  # seconds of the main thread's tasks over 2 s


class PointLocale(PageTest):
    language = "en-US"

    def test_every_step_reports_the_text_in_one_modal_box_at_a_time(self):
        dialog = wait_for(self.browser.dialog, what="the report")
        self.assertEqual(dialog.get_attribute("role"), "alertdialog")
        self.assertEqual(self.browser.script("return document.querySelector('.growth-report-caption').textContent"),
                         "growth")
        self.assertEqual(self.browser.script("return document.querySelector('.growth-report-text').textContent"),
                         REPORT_TEXT)
        self.assertTrue(self.browser.script("return !!document.querySelector('dialog[open] .growth-report-stop')"))
        self.assertEqual(self.browser.focused_text(), "OK")
        nodes = self.browser.accessibility_nodes()
        boxes = [n for n in nodes if n["role"] == "alertdialog"]
        self.assertEqual(len(boxes), 1)
        self.assertEqual(boxes[0]["name"], "growth")
        # The page behind the box is out of reach.
        self.assertEqual([n for n in nodes if n["role"] == "button" and n["name"] == "new setup"], [])
        time.sleep(1.2)
        self.assertEqual(self.browser.dialog_count(), 1)
        self.assertEqual(self.browser.steps_text(), "lbl_Steps")

    def test_return_closes_the_box_the_focus_goes_back_and_the_next_comes_a_full_interval_later(self):
        wait_for(self.browser.dialog, what="the report")
        self.browser.driver.switch_to.active_element.send_keys(Keys.RETURN)
        closed = time.monotonic()
        wait_for(lambda: self.browser.dialog() is None, what="the box to close")
        self.assertEqual(self.browser.focused_text(), "new setup")
        wait_for(self.browser.dialog, what="the next report")
        self.assertGreater(time.monotonic() - closed, 0.45)

    def test_the_separator_is_read_again_when_the_language_changes(self):
        wait_for(self.browser.dialog, what="the report")
        self.browser.driver.switch_to.active_element.send_keys(Keys.RETURN)
        wait_for(lambda: self.browser.dialog() is None, what="the box to close")
        self.browser.edit().send_keys(Keys.END, "0")  # pauses the steps
        self.browser.script("Object.defineProperty(navigator, 'language', {get: () => 'de-DE'});"
                            "dispatchEvent(new Event('languagechange'));")
        self.browser.button("re-start").click()
        wait_for(lambda: self.browser.steps_text() == "2", timeout=4, what="steps under the comma")
        self.assertIsNone(self.browser.dialog())


class RefusedTimers(PageTest):
    def test_re_start_without_a_timer_left_reports_it_and_a_later_re_start_tries_again(self):
        wait_for(lambda: self.browser.steps_text() == "1", what="the first step")
        self.browser.edit().send_keys(Keys.END, "0")  # pauses
        self.browser.script("window.growthSetInterval = window.setInterval; window.setInterval = () => 0;")
        self.browser.button("re-start").click()
        wait_for(self.browser.dialog, what="the report of the refused timer")
        self.assertEqual(self.browser.script("return document.querySelector('.growth-report-text').textContent"),
                         "Nicht genügend Timer verfügbar.")
        self.browser.driver.switch_to.active_element.send_keys(Keys.RETURN)
        wait_for(lambda: self.browser.dialog() is None, what="the box to close")
        self.assertEqual(self.browser.focused_text(), "re-start")
        # Enabled but without ticks: re-start alone changes nothing; an edit
        # and re-start try again, now that the browser gives timers again.
        self.browser.script("window.setInterval = window.growthSetInterval;")
        self.browser.button("re-start").click()
        time.sleep(1.2)
        self.assertEqual(self.browser.steps_text(), "1")
        self.browser.edit().send_keys("0")
        self.browser.button("re-start").click()
        wait_for(lambda: self.browser.steps_text() == "2", timeout=3, what="the steps to run again")


class Fatal(unittest.TestCase):
    def test_a_refused_timer_at_start_up_shows_the_fatal_box_and_then_the_page_runs_no_more(self):
        # The browser refuses every timer, as a system that has none left.
        browser = Browser("de-DE", before_page="window.setInterval = () => 0;")
        try:
            wait_for(browser.dialog, what="the fatal report")
            self.assertEqual(browser.script("return document.querySelector('.growth-report-caption').textContent"),
                             "Anwendungsfehler")
            self.assertEqual(browser.script("return document.querySelector('.growth-report-text').textContent"),
                             "Exception EOutOfResources in Modul growth.html bei 00000000.\r\n"
                             "Nicht genügend Timer verfügbar.\r\n")
            browser.driver.switch_to.active_element.send_keys(Keys.RETURN)
            wait_for(lambda: browser.script("return !!document.querySelector('.growth-ended')"), what="the notice")
            self.assertIsNone(browser.dialog())
            self.assertEqual(browser.script("return document.querySelectorAll('.growth-form').length"), 0)
            self.assertEqual(browser.script("return Object.keys(Module.growthTimers || {}).length"), 0)
        finally:
            browser.close()


def refusing(*points, times=1):
    """A script for before the page: the test probe that refuses the memory
    asked for at each allocation point named, the given number of times
    each, and counts the refusals by point in window.growthRefusals."""
    return ("window.growthRefusals = {};"
            "window.growthProbes = {growth_probe_allocation: where => {"
            "  if (!%s.includes(where) || (window.growthRefusals[where] || 0) >= %d) return false;"
            "  window.growthRefusals[where] = (window.growthRefusals[where] || 0) + 1; return true; }};") % (
                json.dumps(list(points)), times)


class FailingHandlers(unittest.TestCase):
    """Every kind of handler made to fail (the memory it asks for first is
    refused, once): each failure is reported in a box, and the page goes on,
    or ends after its tear-down, as the desktop program does."""

    NO_MEMORY = "Zu wenig Arbeitsspeicher."

    def open_browser(self, before_page, language="de-DE", close_at_end=True):
        self.browser = Browser(language, before_page=before_page)
        if close_at_end:
            self.addCleanup(self.browser.close)
        return self.browser

    def report_text(self):
        wait_for(self.browser.dialog, what="a report")
        return self.browser.script("return document.querySelector('dialog[open] .growth-report-text').textContent")

    def close_report(self):
        """Presses Return on the open box and waits until it is gone (the
        next box, if any, may open at once)."""
        box = self.browser.dialog()
        self.browser.driver.switch_to.active_element.send_keys(Keys.RETURN)
        wait_for(lambda: self.browser.dialog() != box, what="the box to close")

    def assert_no_crash(self):
        errors = [entry["message"] for entry in self.browser.driver.get_log("browser") if entry["level"] == "SEVERE"]
        self.assertEqual(errors, [])

    def steps_go_on(self):
        wait_for(lambda: self.browser.steps_text().isdigit() and int(self.browser.steps_text()) >= 2, timeout=5,
                 what="the steps to go on")

    def test_a_failing_click_tick_and_edit_are_each_reported_and_the_page_goes_on(self):
        for event in ("OnClick", "OnTimer", "OnChange"):
            with self.subTest(event=event):
                browser = self.open_browser(refusing(event), close_at_end=False)
                try:
                    browser.wait_for_grid()
                    if event == "OnClick":
                        browser.button("new setup").click()
                    elif event == "OnChange":
                        browser.edit().send_keys("0")  # "1,90", paused
                    self.assertEqual(self.report_text(), self.NO_MEMORY)
                    self.assertEqual(browser.script("return window.growthRefusals"), {event: 1})
                    self.close_report()
                    if event == "OnChange":
                        browser.button("re-start").click()
                    self.steps_go_on()
                    self.assertIsNone(browser.dialog())
                    self.assert_no_crash()
                finally:
                    browser.close()

    def test_a_failing_creation_is_reported_and_the_window_still_shows(self):
        browser = self.open_browser(refusing("OnCreate"))
        self.assertEqual(self.report_text(), self.NO_MEMORY)
        self.close_report()
        self.assertEqual(browser.script("return document.querySelectorAll('.growth-form').length"), 1)
        self.assertIsNone(browser.script("return document.querySelector('.growth-ended')"))
        self.assert_no_crash()

    def test_a_failing_destruction_during_the_tear_down_is_reported_before_the_page_ends(self):
        # No memory for the first showing takes the fatal path, whose
        # tear-down runs OnDestroy.
        browser = self.open_browser(refusing("Show", "OnDestroy"))
        wait_for(self.browser.dialog, what="the fatal report")
        self.assertEqual(browser.script("return document.querySelector('.growth-report-caption').textContent"),
                         "Anwendungsfehler")
        self.close_report()
        self.assertEqual(self.report_text(), self.NO_MEMORY)
        self.assertEqual(browser.script("return window.growthRefusals"), {"Show": 1, "OnDestroy": 1})
        # The program waits for this box, in the middle of its tear-down.
        time.sleep(0.5)
        self.assertIsNone(browser.script("return document.querySelector('.growth-ended')"))
        self.close_report()
        wait_for(lambda: browser.script("return !!document.querySelector('.growth-ended')"), what="the notice")
        self.assertEqual(browser.script("return document.querySelectorAll('.growth-form').length"), 0)
        self.assert_no_crash()

    def test_a_box_that_cannot_be_shown_leaves_no_report_open_and_the_next_tick_reports_again(self):
        # Under a point locale every tick reports the designed text; the
        # first two boxes find no memory.
        browser = self.open_browser(refusing("MessageBox", times=2), language="en-US")
        self.assertEqual(self.report_text(), REPORT_TEXT)
        self.assertEqual(browser.script("return window.growthRefusals"), {"MessageBox": 2})
        self.assertEqual(browser.dialog_count(), 1)
        self.close_report()
        wait_for(browser.dialog, what="the report of the next tick")


class Keyboard(PageTest):
    def test_the_tab_order_is_new_setup_alpha_re_start(self):
        self.assertEqual(self.browser.focused_text(), "new setup")
        self.browser.driver.switch_to.active_element.send_keys(Keys.TAB)
        self.assertTrue(self.browser.focused_text().startswith("input:"))
        self.browser.driver.switch_to.active_element.send_keys(Keys.TAB)
        self.assertEqual(self.browser.focused_text(), "re-start")
        self.browser.driver.switch_to.active_element.send_keys(Keys.SHIFT, Keys.TAB)
        self.assertTrue(self.browser.focused_text().startswith("input:"))

    def test_return_presses_the_focused_button(self):
        picture = self.browser.canvas_digest()
        self.browser.driver.switch_to.active_element.send_keys(Keys.RETURN)
        wait_for(lambda: self.browser.canvas_digest() != picture, what="a new setup by Return")


class DarkPreference(PageTest):
    dark = True

    def test_the_ground_and_texts_follow_the_dark_preference_and_the_cells_keep_their_colours(self):
        ground = self.browser.script("return getComputedStyle(document.querySelector('.growth-form')).backgroundColor")
        text = self.browser.script("return getComputedStyle(document.querySelector('.growth-label')).color")
        self.assertEqual(ground, "rgb(32, 32, 32)")
        self.assertEqual(text, "rgb(240, 240, 240)")
        shot = self.browser.screenshot()
        self.assertEqual(shot.getpixel((10, 21)), (0, 128, 0))
        self.assertEqual(shot.getpixel((600, 300)), (32, 32, 32))


if __name__ == "__main__":
    PAGE = sys.argv.pop(1)
    unittest.main(verbosity=2)
