"""The page build-web/kavort.html in headless Chromium, driven with real key
and mouse events and checked on the canvas's pixels, against the desktop
program's own title screen and standard output.

KAVORT_PAGE names the page, KAVORT_DESKTOP_TITLE the desktop window's title
screen (binary PPM) and KAVORT_DESKTOP_OUTPUT its standard output."""

import base64
import functools
import http.server
import json
import os
import pathlib
import re
import threading
import time
import unittest

from browser import ALT, CTRL, HEIGHT, SHIFT, WIDTH, press, start_browser, type_text

PAGE = pathlib.Path(os.environ.get("KAVORT_PAGE", "build-web/kavort.html")).resolve()
# The clock steps 1193182 / 65536 times a second and a frame lasts one step.
FRAMES_PER_SECOND = 1193182 / 65536
ENDED = "KAVORT has ended.\nPress Enter or click to start it again."
TEXT_GRAY = (0xAA, 0xAA, 0xAA)
# Default palette, 6-bit components widened as (c * 255 + 31) / 63.
DEFAULT_COLORS = {
    tuple((c * 255 + 31) // 63 for c in rgb)
    for rgb in [(0, 0, 0), (0, 0, 42), (0, 42, 0), (0, 42, 42), (42, 0, 0), (42, 0, 42), (42, 21, 0),
                (42, 42, 42), (21, 21, 21), (21, 21, 63), (21, 63, 21), (21, 63, 63), (63, 21, 21),
                (63, 21, 63), (63, 63, 21), (63, 63, 63)]
}
PICTURE_TIMEOUT = 30.0
ICONS = pathlib.Path(__file__).resolve().parent.parent.parent / "packaging" / "icons"
ICON = ICONS / "kavort-48.png"
TOUCH_ICON = ICONS / "kavort-256.png"
PAUSED = "paused: type a line and Enter"
MOTION = "Once it starts, the picture moves and changes color all the time."


@functools.lru_cache(maxsize=None)
def refusal():
    """The program's refusal as the build wrote it into the page's script."""
    found = re.search(r'var REFUSAL = ("(?:[^"\\]|\\.)*")\.trim\(\);', PAGE.read_text())
    assert found, "no REFUSAL in the page"
    return json.loads(found.group(1)).strip()


def read_ppm(path):
    magic, size, depth, pixels = pathlib.Path(path).read_bytes().split(b"\n", 3)
    assert (magic, size, depth) == (b"P6", b"%d %d" % (WIDTH, HEIGHT), b"255"), (magic, size, depth)
    assert len(pixels) == WIDTH * HEIGHT * 3
    return pixels


@functools.lru_cache(maxsize=None)
def desktop_title():
    return read_ppm(os.environ["KAVORT_DESKTOP_TITLE"])


@functools.lru_cache(maxsize=None)
def desktop_output():
    return pathlib.Path(os.environ["KAVORT_DESKTOP_OUTPUT"]).read_text()


def spoken_title():
    """The title's lines as the live region reads them: spaces run together,
    the keys in angle brackets as words."""
    lines = [" ".join(line.split()) for line in desktop_output().split("\n") if line.strip()]
    return [line.replace("<esc>", "Esc").replace("<space>", "Space") for line in lines]


# ---- what a picture shows -------------------------------------------------

def pixel(p, x, y):
    i = (y * WIDTH + x) * 3
    return (p[i], p[i + 1], p[i + 2])


def lit_count(p):
    return sum(1 for i in range(0, len(p), 3) if p[i] or p[i + 1] or p[i + 2])


def colors(p):
    return {(p[i], p[i + 1], p[i + 2]) for i in range(0, len(p), 3)}


def differing_pixels(a, b):
    return sum(1 for i in range(0, len(a), 3) if a[i:i + 3] != b[i:i + 3])


def mirror_match(p):
    """Share of lit pixels whose left-right mirror image (column c against
    column 640 - c) has the same color; column 0 has none and counts as a miss."""
    lit = match = 0
    for y in range(HEIGHT):
        for x in range(WIDTH):
            here = pixel(p, x, y)
            if here == (0, 0, 0):
                continue
            lit += 1
            if x > 0 and pixel(p, WIDTH - x, y) == here:
                match += 1
    return match / lit if lit else 0.0


def cell(p, col, row):
    """The 8 x 16 text cell at column col, row row, as bytes."""
    return b"".join(p[((row * 16 + y) * WIDTH + col * 8) * 3:((row * 16 + y) * WIDTH + col * 8 + 8) * 3]
                    for y in range(16))


def blank(c):
    return not any(c)


@functools.lru_cache(maxsize=None)
def glyphs():
    """Each character of the title texts as the desktop window drew it: the
    cells of its first place on the title screen, keyed by character."""
    found = {}
    for row, line in enumerate(desktop_output().split("\n")):
        for col, ch in enumerate(line):
            if ch != " " and ch not in found:
                found[ch] = cell(desktop_title(), col, row)
    return found


def scaled_misses(shown, width, height, source=None):
    """Lit pixels of the 640 x 480 picture source (the desktop title) of which
    nothing shows in shown, the picture at width x height: pixels whose
    neighbourhood there (the two output pixels each way around where the
    pixel lands) is all black. Point sampling below 1x drops whole rows and
    columns; a filter keeps something of every pixel."""
    source = source or desktop_title()
    sx, sy = width / WIDTH, height / HEIGHT
    misses = 0
    for y in range(HEIGHT):
        for x in range(WIDTH):
            if pixel(source, x, y) == (0, 0, 0):
                continue
            cx, cy = int(x * sx), int(y * sy)
            found = False
            for yy in range(max(cy - 1, 0), min(cy + 2, height)):
                row = yy * width
                for xx in range(max(cx - 1, 0), min(cx + 2, width)):
                    i = (row + xx) * 3
                    if shown[i] or shown[i + 1] or shown[i + 2]:
                        found = True
                        break
                if found:
                    break
            if not found:
                misses += 1
    return misses


def title_gone(p):
    return lit_count(p) > 0 and differing_pixels(p, desktop_title()) > 1000 and \
        sum(1 for i in range(0, len(p), 3) if p[i:i + 3] == bytes(TEXT_GRAY)) < 200


# ---- the page ---------------------------------------------------------------

class PageTest(unittest.TestCase):
    """A browser for the whole class; each test opens the page afresh."""

    url = PAGE.as_uri()
    before_load = None  # a script for every document, before the page's own

    @classmethod
    def setUpClass(cls):
        cls.browser = start_browser()
        if cls.before_load:
            cls.browser.before_load(cls.before_load)

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()

    def setUp(self):
        self.b = self.browser
        self.b.events.clear()
        self.b.open(self.url)

    def state(self):
        return self.b.evaluate("kavort_test.state")

    def frames(self):
        return self.b.evaluate("kavort_test.frames.length")

    def wait_picture(self, want, what, timeout=PICTURE_TIMEOUT):
        """The first canvas picture for which want(picture) holds."""
        found = []

        def check():
            p = self.b.picture()
            if want(p):
                found.append(p)
                return True
            return False

        self.b.wait_for(check, timeout=timeout, interval=0.1, what=what)
        return found[0]

    def wait_title(self):
        return self.wait_picture(lambda p: p == desktop_title(), "the title screen")

    def wait_frames(self, count, timeout=PICTURE_TIMEOUT):
        """Waits until count more frames have been drawn."""
        target = self.frames() + count
        self.b.wait_for(lambda: self.frames() >= target, timeout=timeout, what="%d frames" % count)

    def start_animation(self):
        self.wait_title()
        press(self.b, "Enter")
        return self.wait_picture(lambda p: title_gone(p) and lit_count(p) >= 200, "lines after Enter")

    def assert_no_problems(self):
        self.assertEqual(self.b.problems(), [], "the page reported errors")

    def spoken(self):
        """The lines of the live region a screen reader reads."""
        return self.b.evaluate("Array.from(document.getElementById('spoken').children, e => e.textContent)")


class TitleTest(PageTest):
    def test_the_title_screen_is_the_desktop_picture_and_the_console_its_output(self):
        shown = self.wait_title()
        self.assertEqual(differing_pixels(shown, desktop_title()), 0)
        self.assertEqual(self.b.evaluate("document.title"), "KAVORT")
        lines = self.b.wait_for(lambda: self.b.console() if len(self.b.console()) >= 17 else None,
                                what="the title texts on the console")
        self.assertEqual("\n".join(lines) + "\n", desktop_output())
        self.assertTrue(self.b.evaluate("document.activeElement === document.getElementById('picture')"),
                        "the picture has the keyboard focus on load")
        self.assertEqual(self.b.evaluate("getComputedStyle(document.getElementById('motion')).display"), "none",
                         "no note on motion unless less motion is asked for")
        self.assert_no_problems()

    def test_the_page_served_by_a_web_server_works_the_same(self):
        handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=str(PAGE.parent))
        handler.log_message = lambda *args: None
        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        thread = threading.Thread(target=server.serve_forever, daemon=True)
        thread.start()
        try:
            self.b.open("http://127.0.0.1:%d/%s" % (server.server_address[1], PAGE.name))
            self.assertEqual(differing_pixels(self.wait_title(), desktop_title()), 0)
            self.start_animation()
            self.assert_no_problems()
        finally:
            server.shutdown()
            server.server_close()


class CommandsTest(PageTest):
    def test_enter_starts_lines_in_default_colors_that_keep_moving(self):
        first = self.start_animation()
        self.assertTrue(colors(first) <= DEFAULT_COLORS)
        self.wait_frames(30)
        later = self.b.picture()
        self.assertNotEqual(later, first)
        self.assertTrue(colors(later) <= DEFAULT_COLORS)
        self.assertGreaterEqual(len(colors(later)), 3, "more than one batch color")
        self.assert_no_problems()

    def test_h_mirrors_the_picture_left_to_right(self):
        self.start_animation()
        self.wait_frames(60)
        self.assertLess(mirror_match(self.b.picture()), 0.5)
        press(self.b, "h")
        self.wait_frames(60)  # the screen was cleared; the ribbon refills
        p = self.b.picture()
        self.assertGreaterEqual(lit_count(p), 1000)
        self.assertGreater(mirror_match(p), 0.99)
        self.assert_no_problems()

    def test_a_digit_clears_the_screen_and_shortens_the_ribbon(self):
        self.start_animation()
        self.wait_frames(60)
        long_ribbon = lit_count(self.b.picture())
        press(self.b, "0")
        self.wait_frames(40)
        short_ribbon = lit_count(self.b.picture())
        self.assertGreater(short_ribbon, 0)
        self.assertGreater(long_ribbon, 3 * short_ribbon, "50 lines against 10")
        self.assert_no_problems()

    def test_c_gives_the_batch_color_a_new_shade(self):
        self.start_animation()
        self.wait_frames(5)
        press(self.b, "c")
        p = self.wait_picture(lambda q: not colors(q) <= DEFAULT_COLORS, "a color outside the default palette")
        self.assertGreater(len(colors(p) - DEFAULT_COLORS), 0)
        self.assert_no_problems()

    def test_f_pauses_and_echoes_what_is_typed_until_enter(self):
        self.start_animation()
        press(self.b, "f")
        time.sleep(0.3)
        frozen_frames = self.frames()
        type_text(self.b, "vat")
        p = self.wait_picture(lambda q: cell(q, 2, 0) == glyphs()["t"], "'vat' echoed in the top left")
        self.assertEqual([cell(p, i, 0) for i in range(3)], [glyphs()[c] for c in "vat"])
        press(self.b, "Backspace")
        p = self.wait_picture(lambda q: blank(cell(q, 2, 0)), "Backspace erasing the 't'")
        self.assertEqual(cell(p, 1, 0), glyphs()["a"])
        time.sleep(0.5)
        self.assertEqual(self.frames(), frozen_frames, "no frame is drawn during the pause")
        press(self.b, "Enter")
        self.wait_frames(10)
        self.assert_no_problems()

    def test_space_shows_the_title_screen_and_enter_resumes(self):
        self.start_animation()
        self.wait_frames(10)
        press(self.b, " ")
        self.wait_title()
        time.sleep(0.5)
        self.assertEqual(self.b.picture(), desktop_title(), "the title screen waits for Enter")
        self.assertEqual("\n".join(self.b.console()) + "\n", desktop_output() * 2)
        press(self.b, "Enter")
        self.wait_picture(lambda p: title_gone(p) and lit_count(p) >= 200, "lines after Enter")
        self.assert_no_problems()

    def test_esc_ends_after_the_batch_and_enter_starts_a_fresh_run(self):
        self.start_animation()
        self.wait_frames(13)
        press(self.b, "Escape")
        self.b.wait_for(lambda: self.state() == "ended", what="the ended state")
        self.assertEqual(self.frames() % 10, 0, "the program ends when a batch of ten frames is over")
        self.assertEqual(self.b.evaluate("document.getElementById('message').textContent"), ENDED)
        self.assertEqual(self.b.evaluate("getComputedStyle(document.getElementById('picture')).display"), "none")
        self.assertEqual(lit_count(self.b.picture()), 0, "the picture is cleared")
        press(self.b, "Enter")
        self.assertEqual(differing_pixels(self.wait_title(), desktop_title()), 0)
        self.assertEqual(self.b.evaluate("kavort_test.runs"), 2)
        self.start_animation()
        press(self.b, "Escape")
        self.b.wait_for(lambda: self.state() == "ended", what="the second run's end")
        # A click starts a fresh run too.
        self.b.click(10, 10)
        self.wait_title()
        self.assertEqual(self.b.evaluate("kavort_test.runs"), 3)
        self.assert_no_problems()


class SpeechTest(PageTest):
    """What a screen reader and a browser without scripts get."""

    def test_the_canvas_is_named_and_what_the_program_prints_is_read_out(self):
        self.wait_title()
        self.assertEqual(self.b.evaluate("document.getElementById('picture').getAttribute('role')"), "img")
        self.assertIn("KAVORT", self.b.evaluate("document.getElementById('picture').getAttribute('aria-label')"))
        # The live region holds the title's lines, the commands and the prompt,
        # as the program prints them, and is hidden from the eye.
        lines = spoken_title()
        self.assertIn("Esc exits the program immediately", lines)
        self.b.wait_for(lambda: self.spoken() == lines, what="the title's lines in the live region")
        self.assertEqual(self.b.evaluate("document.getElementById('spoken').getAttribute('aria-live')"), "polite")
        self.assertEqual(self.b.evaluate("""(() => { const r = document.getElementById('spoken').getBoundingClientRect();
            return r.width <= 1 && r.height <= 1; })()"""), True)
        # The start, the pause and its echo: typed, erased, ended, and the
        # animation going on. Characters the program has no code for (and so
        # does not draw) are not echoed.
        self.start_animation()
        self.b.wait_for(lambda: self.spoken()[-1:] == ["the animation starts"], what="the start said")
        press(self.b, "f")
        self.b.wait_for(lambda: self.spoken()[-1:] == [PAUSED], what="the pause said")
        type_text(self.b, "va")
        self.b.key("KeyQ", "\u6f22", "\u6f22", vk=ord("Q"))
        self.b.key("KeyW", "\U0001f600", "\U0001f600", vk=ord("W"))
        type_text(self.b, "t")
        self.b.wait_for(lambda: self.spoken()[-1:] == ["vat"], what="the echo 'vat' in the live region")
        press(self.b, "Backspace")
        self.b.wait_for(lambda: self.spoken()[-1:] == ["va"], what="the echo after Backspace")
        press(self.b, "Enter")
        self.wait_frames(5)
        self.assertEqual(self.spoken()[-2:], ["va", "the animation goes on"])
        self.assert_no_problems()

    def test_the_page_says_what_it_is_without_scripts_and_has_the_program_icon(self):
        self.assertIn("KAVORT", self.b.evaluate("document.querySelector('noscript').textContent"))
        self.assertIn("JavaScript", self.b.evaluate("document.querySelector('noscript').textContent"))
        # The icons in base64, each decoded by the browser as the picture it is.
        for rel, icon, size in [("icon", ICON, 48), ("apple-touch-icon", TOUCH_ICON, 256)]:
            with self.subTest(rel=rel):
                href = self.b.evaluate("document.querySelector('link[rel=%s]').getAttribute('href')" % rel)
                prefix = "data:image/png;base64,"
                self.assertTrue(href.startswith(prefix), href[:40])
                self.assertEqual(base64.b64decode(href[len(prefix):], validate=True), icon.read_bytes())
                self.b.evaluate("""(() => { const i = new Image(); window.icon_size = null;
                    i.src = document.querySelector('link[rel=%s]').href;
                    i.decode().then(() => window.icon_size = [i.naturalWidth, i.naturalHeight]); })()""" % rel)
                self.assertEqual(self.b.wait_for(lambda: self.b.evaluate("window.icon_size"), what="the icon"),
                                 [size, size])
        # What a search engine, a link preview and the browser's own chrome read.
        meta = self.b.evaluate("""Object.fromEntries(Array.from(document.querySelectorAll('meta[name], meta[property]'),
            m => [m.getAttribute('name') || m.getAttribute('property'), m.getAttribute('content')]))""")
        self.assertEqual(meta.get("color-scheme"), "dark")
        self.assertEqual(meta.get("theme-color"), "#000000")
        self.assertEqual(meta.get("og:title"), "KAVORT")
        for name in ["description", "og:description"]:
            self.assertIn("ribbon", meta.get(name, ""), name)


class ShippedTest(unittest.TestCase):
    """The page as visitors get it: no test has asked it to keep records."""

    def test_it_keeps_no_records_of_frames_or_keys(self):
        with start_browser(record=False) as b:
            b.open(PAGE.as_uri())
            b.wait_for(lambda: b.evaluate("kavort_test.prompt"), what="the title's prompt")
            press(b, "Enter")
            b.wait_for(lambda: not b.evaluate("kavort_test.prompt"), what="the animation")
            presents = b.evaluate("kavort_test.presents")
            b.wait_for(lambda: b.evaluate("kavort_test.presents") >= presents + 40, what="40 presents")
            for name in "abc":
                press(b, name)
            self.assertEqual(b.evaluate("kavort_test.state"), "running")
            self.assertEqual(b.evaluate("Object.keys(kavort_test).filter(k => typeof kavort_test[k] === 'object')"),
                             [], "records kept by the page")
            self.assertEqual(b.problems(), [])


class MotionTest(PageTest):
    """A visitor who asked for less motion (prefers-reduced-motion) is told
    before the start that the picture moves, and nothing moves until then."""

    before_load = """const query = window.matchMedia.bind(window);
        window.matchMedia = q => q.includes('prefers-reduced-motion') ?
            { matches: true, media: q, addEventListener() {}, removeEventListener() {} } : query(q);"""

    def motion_note(self):
        return self.b.evaluate("""(() => { const m = document.getElementById('motion');
            return getComputedStyle(m).display !== 'none' ? m.textContent : ''; })()""")

    def test_the_page_says_the_picture_moves_and_waits_for_the_start(self):
        self.wait_title()
        self.assertEqual(self.motion_note(), MOTION)
        self.b.wait_for(lambda: self.spoken()[-1:] == [MOTION], what="the note read out")
        time.sleep(1.0)
        self.assertEqual(self.frames(), 0, "nothing moves before the start")
        self.start_animation()
        self.assertEqual(self.motion_note(), "")
        # Back at the title, the note again.
        press(self.b, " ")
        self.wait_title()
        self.b.wait_for(lambda: self.motion_note() == MOTION, what="the note at the title again")
        self.assert_no_problems()


class InterruptTest(PageTest):
    """Ctrl+C and Ctrl+Break end the program at once wherever it is."""

    def title(self):
        self.wait_title()

    def animation(self):
        self.start_animation()
        self.wait_frames(3)

    def pause(self):
        self.start_animation()
        press(self.b, "f")
        type_text(self.b, "va")
        self.wait_picture(lambda q: cell(q, 1, 0) == glyphs()["a"], "'va' echoed")

    def title_again(self):
        self.start_animation()
        press(self.b, " ")
        self.wait_title()

    # The frames drawn when the key came, seen before the page's own listener.
    before_load = """window.addEventListener('keydown', e => {
        if (e.ctrlKey) window.frames_at_key = kavort_test.frames.length; }, true);"""

    def test_ctrl_c_and_ctrl_break_end_the_program_from_every_state(self):
        # Ctrl+C types the control character 3, as a keyboard sends it: without
        # it, Chromium takes the key for its copy command.
        keys = [("ctrl+c", ("KeyC", "c", "\x03", CTRL, ord("C"))), ("ctrl+break", ("Pause", "Pause", "", CTRL, 19))]
        states = [self.title, self.animation, self.pause, self.title_again]
        for name, key in keys:
            for state in states:
                with self.subTest(key=name, state=state.__name__):
                    self.b.open(self.url)
                    state()
                    self.b.key(*key)
                    self.b.wait_for(lambda: self.state() == "ended", timeout=10, what="the ended state")
                    # At once: no batch of frames is finished first, as Esc does.
                    self.assertLessEqual(self.frames() - self.b.evaluate("window.frames_at_key"), 1)
                    self.assertEqual(self.b.evaluate("document.getElementById('message').textContent"), ENDED)
                    press(self.b, "Enter")
                    self.wait_title()
                    self.assertEqual(self.b.evaluate("kavort_test.runs"), 2)
        self.assert_no_problems()


    def test_esc_and_ctrl_c_are_the_keys_the_layout_names_them(self):
        if not self.b.sets_code_apart_from_key:
            self.skipTest("WebDriver gives a key the code of its character on a US layout: "
                          "code and key cannot differ")
        # (code, key, text, modifiers, windows virtual key), and whether the
        # program ends at once (Ctrl+C), after the batch (Esc) or not at all.
        cases = [
            ("Dvorak's c at the US j, with Ctrl", ("KeyJ", "c", "\x03", CTRL, ord("C")), "at once"),
            ("Dvorak's j at the US c, with Ctrl", ("KeyC", "j", "\x0a", CTRL, ord("J")), None),
            ("Esc swapped onto Caps Lock", ("CapsLock", "Escape", "", 0, 27), "after the batch"),
            ("Caps Lock swapped onto Esc", ("Escape", "CapsLock", "", 0, 20), None),
        ]
        for name, key, ends in cases:
            with self.subTest(name):
                self.b.open(self.url)
                self.animation()
                keys = self.b.evaluate("kavort_test.keys.length")
                self.b.key(*key)
                if ends is None:
                    self.b.wait_for(lambda: self.b.evaluate("kavort_test.keys.length") > keys,
                                    what="the key given to the program")
                    # Esc would end it within a batch of ten frames, Ctrl+C at once.
                    target = self.frames() + 25
                    self.b.wait_for(lambda: self.frames() >= target or self.state() != "running",
                                    what="25 frames or the end")
                    self.assertEqual(self.state(), "running", "the key should not end the program")
                    continue
                self.b.wait_for(lambda: self.state() == "ended", timeout=10, what="the ended state")
                if ends == "at once":
                    self.assertLessEqual(self.frames() - self.b.evaluate("window.frames_at_key"), 1)
                else:
                    self.assertEqual(self.frames() % 10, 0, "the program ends when a batch of ten frames is over")
        self.assert_no_problems()


class KeysTest(PageTest):
    def pause(self):
        self.start_animation()
        press(self.b, "f")

    def test_characters_come_from_the_layout_not_the_physical_key(self):
        self.pause()
        # An AZERTY keyboard: the key at the US 'q' types 'a'; a German one:
        # the key at the US ';' types o-umlaut (code page 437: 148); a character
        # without a code page 437 code (the euro sign) is dropped.
        self.b.key("KeyQ", "a", "a", vk=ord("A"))
        self.b.key("Semicolon", "\u00f6", "\u00f6", vk=0xC0)
        self.b.key("KeyE", "\u20ac", "\u20ac", vk=ord("E"))
        self.b.key("KeyV", "v", "v", vk=ord("V"))
        p = self.wait_picture(lambda q: cell(q, 2, 0) == glyphs()["v"], "'a', o-umlaut, 'v' echoed")
        self.assertEqual(cell(p, 0, 0), glyphs()["a"])
        umlaut = cell(p, 1, 0)
        self.assertFalse(blank(umlaut))
        self.assertNotIn(umlaut, glyphs().values())
        self.assertTrue(blank(cell(p, 3, 0)))
        self.assert_no_problems()

    def test_extended_keys_are_a_zero_and_their_scan_code(self):
        self.pause()
        # In the pause an extended key's two codes are skipped together:
        # Up (0, 72) echoes no 'H', F1 (0, 59) no ';'.
        press(self.b, "ArrowUp")
        press(self.b, "F1")
        self.b.key("KeyX", "x", "x", vk=ord("X"))
        p = self.wait_picture(lambda q: not blank(cell(q, 0, 0)), "the 'x' echoed")
        self.assertTrue(blank(cell(p, 1, 0)), "nothing echoed for the extended keys")
        press(self.b, "Enter")
        self.wait_frames(5)
        # Alt+F1 is 0 and the scan code 104, the code of 'h': mirror symmetry.
        self.b.key("AltLeft", "Alt", modifiers=ALT, vk=18, up=False)
        self.b.key("F1", "F1", modifiers=ALT, vk=112)
        self.b.key("AltLeft", "Alt", vk=18, up=True)
        self.wait_frames(60)
        self.assertGreater(mirror_match(self.b.picture()), 0.99)
        self.assert_no_problems()

    def test_the_program_keeps_its_keys_and_the_browser_its_shortcuts(self):
        self.wait_title()
        program = ["Backspace", "Tab", "ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight", "Home", "PageDown",
                   "F1", "F10", "Escape"]
        for name in program:
            press(self.b, name)
        self.b.key("Space", " ", " ", vk=32)
        # The browser acts on these (F5 and Ctrl+R reload): each is sent to a
        # loaded page. Ctrl+W and Ctrl+T are left out: headless Chromium would
        # close this page or open another.
        browser = [("F5", "F5", 0, 116), ("F11", "F11", 0, 122), ("F12", "F12", 0, 123), ("KeyL", "l", CTRL, 76),
                   ("KeyR", "r", CTRL, 82)]
        for code, key, modifiers, vk in browser:
            self.b.wait_for(lambda: self.b.evaluate("document.readyState") == "complete", what="the page")
            self.b.key(code, key, "", modifiers, vk)
        self.b.wait_for(lambda: self.b.evaluate("document.readyState") == "complete", what="the page")
        seen = dict(self.b.evaluate("JSON.parse(sessionStorage.getItem('keys') || '[]')"))
        for name in program + ["Space"]:
            self.assertIs(seen.get(name), True, "%s should not reach the browser" % name)
        for code, *_ in browser:
            self.assertIs(seen.get(code), False, "%s should stay the browser's" % code)
        self.assert_no_problems()

    def test_tab_leaves_the_picture_except_while_a_line_is_read(self):
        def tab(modifiers):
            """Tab pressed: [code, whether the page kept it from the browser], and whether the program got it."""
            self.b.evaluate("sessionStorage.removeItem('keys')")
            keys = self.b.evaluate("kavort_test.keys.length")
            press(self.b, "Tab", modifiers)
            seen = self.b.wait_for(lambda: [k for k in self.b.evaluate(
                "JSON.parse(sessionStorage.getItem('keys') || '[]')") if k[0] == "Tab"], what="the Tab press")
            return seen, 43 in [k["usage"] for k in self.b.evaluate("kavort_test.keys.slice(%d)" % keys)]

        # Each on a fresh page: once the focus has left the page, its keys go elsewhere.
        for modifiers in [0, SHIFT]:
            with self.subTest(shift=bool(modifiers)):
                self.b.open(self.url)
                self.start_animation()
                self.assertEqual(tab(modifiers), ([["Tab", False]], False), "Tab moves the focus, not the program")
        # At the f pause the program reads a line, and Tab is one of its keys.
        self.b.open(self.url)
        self.start_animation()
        press(self.b, "f")
        self.b.wait_for(lambda: self.b.evaluate("kavort_test.prompt"), what="the pause")
        self.assertEqual(tab(0), ([["Tab", True]], True))
        self.assert_no_problems()

    # After the page's own listener, whether each key was kept from the
    # browser, in storage that outlives a reload.
    before_load = """window.addEventListener('load', () => window.addEventListener('keydown', e => {
        const keys = JSON.parse(sessionStorage.getItem('keys') || '[]');
        keys.push([e.code, e.defaultPrevented]);
        sessionStorage.setItem('keys', JSON.stringify(keys));
    }));"""


class FocusTest(PageTest):
    def notice(self):
        return self.b.evaluate("""(() => { const n = document.getElementById('notice');
            return getComputedStyle(n).display !== 'none' ? n.textContent : ''; })()""")

    def test_a_page_without_focus_says_so_and_a_click_gives_it_back(self):
        if self.b.name == "firefox":
            self.skipTest("headless Firefox has no focused window: an element that loses the focus gets no blur event")
        self.wait_title()
        self.assertEqual(self.notice(), "")
        self.b.evaluate("document.getElementById('picture').blur()")
        self.b.wait_for(lambda: self.notice() == "click to continue", what="the notice")
        self.b.click(512, 300)
        self.b.wait_for(lambda: self.notice() == "", what="the notice to go")
        self.assertTrue(self.b.evaluate("document.activeElement === document.getElementById('picture')"))
        self.start_animation()
        self.assert_no_problems()

    # Headless Chromium keeps every tab visible: a hidden tab is played by
    # document.hidden answering what the test says, and the event a browser sends.
    before_load = """Object.defineProperty(document, 'hidden', { get: () => !!window.tab_hidden });"""

    def set_hidden(self, hidden):
        self.b.evaluate("window.tab_hidden = %s; document.dispatchEvent(new Event('visibilitychange'))" %
                        ("true" if hidden else "false"))

    def test_a_hidden_tab_is_not_presented_and_shows_everything_when_visible_again(self):
        self.start_animation()
        press(self.b, "0")  # ten lines, all of them replaced within the 30 frames below
        self.wait_frames(20)
        self.set_hidden(True)
        time.sleep(0.2)
        before = self.b.picture()
        presents = self.b.evaluate("kavort_test.presents")
        self.wait_frames(30)
        self.assertEqual(self.b.evaluate("kavort_test.presents"), presents, "no present while hidden")
        press(self.b, "f")  # a still picture for the check below
        time.sleep(0.3)
        self.set_hidden(False)
        self.b.wait_for(lambda: self.b.evaluate("kavort_test.presents") > presents, what="a present")
        shown = self.b.picture()
        # The lines drawn and erased while hidden are shown as they are now:
        # of the lines seen before, hardly a pixel is left.
        kept = sum(1 for i in range(0, len(before), 3) if any(before[i:i + 3]) and before[i:i + 3] == shown[i:i + 3])
        self.assertGreaterEqual(lit_count(shown), 50)
        self.assertLess(kept, 0.5 * lit_count(before), "the picture still shows lines erased while hidden")
        self.assert_no_problems()


class LayoutTest(PageTest):
    def rect(self):
        return self.b.evaluate("""(() => { const r = document.getElementById('picture').getBoundingClientRect();
            return [r.left, r.top, r.width, r.height].map(v => Math.round(v * 100) / 100); })()""")

    def test_the_picture_is_the_largest_whole_multiple_that_fits(self):
        self.wait_title()
        # Viewport in CSS pixels, device pixel ratio, and the picture's rectangle in CSS pixels.
        cases = [
            (1024, 768, 1, [192, 144, 640, 480]),  # 1x
            (1400, 1000, 1, [60, 20, 1280, 960]),  # 2x
            (1400, 1000, 2, [60, 20, 1280, 960]),  # 4x in device pixels
            (700, 500, 1.5, [136.67, 90, 426.67, 320]),  # 1x in device pixels
            (600, 400, 1, [34, 0, 532, 399]),  # smaller than 1x: shrunk at 4:3, in steps of 4 x 3
        ]
        for width, height, scale, want in cases:
            with self.subTest(width=width, height=height, scale=scale):
                self.b.set_viewport(width, height, scale)
                self.b.wait_for(lambda: all(abs(a - b) < 0.1 for a, b in zip(self.rect(), want)), timeout=10,
                                what="the picture at %s" % want)
        self.assertEqual(self.b.evaluate("getComputedStyle(document.getElementById('picture')).imageRendering"),
                         "pixelated")
        self.assert_no_problems()

    def test_a_desktop_with_a_mouse_has_no_command_bar(self):
        self.start_animation()
        self.assertFalse(self.b.evaluate("matchMedia('(pointer: coarse)').matches"))
        self.assertEqual(self.b.evaluate("getComputedStyle(document.getElementById('commands')).display"), "none")
        press(self.b, "f")
        self.b.wait_for(lambda: self.b.evaluate("kavort_test.prompt"), what="the pause")
        self.assertEqual(self.b.evaluate("""Array.from(document.querySelectorAll('#commands, #commands *'))
            .filter(e => e.getClientRects().length > 0).length"""), 0, "no part of the bar is laid out")
        # A click on the picture answers no prompt; it only gives the focus.
        self.b.click(512, 384)
        time.sleep(0.5)
        self.assertTrue(self.b.evaluate("kavort_test.prompt"), "the pause goes on")
        self.assert_no_problems()

    def test_alt_enter_toggles_fullscreen_filled_at_4_by_3(self):
        if self.b.name == "firefox":
            self.skipTest("headless Firefox refuses fullscreen: it has no focused window")
        self.start_animation()
        self.b.key("AltLeft", "Alt", modifiers=ALT, vk=18, up=False)
        self.b.key("Enter", "Enter", "\r", modifiers=ALT, vk=13)
        self.b.wait_for(lambda: self.b.evaluate("!!document.fullscreenElement"), what="fullscreen")

        def filled():
            left, top, width, height = self.rect()
            screen = self.b.evaluate("[innerWidth, innerHeight]")
            return abs(width * 3 - height * 4) <= 4 and (abs(width - screen[0]) <= 1 or abs(height - screen[1]) <= 1)

        self.b.wait_for(filled, timeout=10, what="the picture filling the screen")
        self.b.key("Enter", "Enter", "\r", modifiers=ALT, vk=13)
        self.b.key("AltLeft", "Alt", vk=18)
        self.b.wait_for(lambda: not self.b.evaluate("!!document.fullscreenElement"), what="fullscreen to end")
        self.wait_frames(10)  # the animation goes on
        self.assertEqual(self.state(), "running", "Alt+Enter reaches the program as no key")
        self.assert_no_problems()


class ScalingTest(PageTest):
    """A picture smaller than 640 x 480 is filtered down at the canvas's own
    pixels, so that no thin line of the title vanishes."""

    def test_below_1x_every_line_of_the_title_shows(self):
        self.wait_title()
        # Viewport in CSS pixels, device pixel ratio, the canvas's pixels.
        cases = [(600, 400, 1, 532, 399), (400, 300, 1, 400, 300), (500, 400, 1.25, 624, 468)]
        for width, height, scale, canvas_width, canvas_height in cases:
            with self.subTest(width=width, height=height, scale=scale):
                self.b.set_viewport(width, height, scale)
                self.b.wait_for(lambda: self.b.evaluate(
                    "(() => { const c = document.getElementById('picture'); return [c.width, c.height]; })()") ==
                    [canvas_width, canvas_height], timeout=10, what="a canvas of %d x %d" % (canvas_width, canvas_height))
                self.b.wait_for(lambda: lit_count(self.b.canvas()[2]) > 1000, timeout=10, what="the scaled title")
                w, h, shown = self.b.canvas()
                self.assertEqual((w, h), (canvas_width, canvas_height))
                self.assertEqual(scaled_misses(shown, w, h), 0, "title pixels that vanished")
                # Its CSS size is its own size in device pixels: the browser does not scale it again.
                css = self.b.evaluate("document.getElementById('picture').getBoundingClientRect().width")
                self.assertAlmostEqual(css * scale, canvas_width, delta=0.5)
        self.assert_no_problems()


class RefusalTest(unittest.TestCase):
    """A browser without a 2D canvas or without WebAssembly."""

    def refused(self, script):
        with start_browser() as b:
            b.before_load(script)
            b.open(PAGE.as_uri())
            b.wait_for(lambda: b.evaluate("kavort_test.state") == "refused", what="the refusal")
            # The program's one line on standard error (a console warning) is all.
            problems = [p for p in b.problems() if "kavort: cannot show the picture" not in p]
            self.assertEqual(problems, [])
            return (b.evaluate("document.body.innerText.trim()"),
                    b.evaluate("getComputedStyle(document.getElementById('picture')).display"))

    def test_the_page_shows_the_refusal_and_the_reason_and_nothing_else(self):
        cases = [
            ("HTMLCanvasElement.prototype.getContext = function () { return null; };",
             "this browser gives no 2D canvas"),
            ("delete window.WebAssembly;", "this browser cannot run WebAssembly"),
        ]
        for script, reason in cases:
            with self.subTest(reason=reason):
                text, display = self.refused(script)
                self.assertEqual(text, refusal() + "\n" + reason)
                self.assertEqual(display, "none")


def clock_tick(reading):
    """The tick of the PC clock at which clock_ms first shows reading: readings
    are hundredths (times ten) of whole ticks of 65536 / 1193182 s, and every
    tick moves them on by 5 or 6 hundredths, so each names one tick."""
    hundredths = reading // 10
    tick = -(-hundredths * 1193182 // 6553600)
    assert reading % 10 == 0 and tick * 6553600 // 1193182 == hundredths, "%d is no PC clock reading" % reading
    return tick


def slope(xs, ys):
    """Least-squares slope of ys against xs."""
    mx, my = sum(xs) / len(xs), sum(ys) / len(ys)
    return sum((x - mx) * (y - my) for x, y in zip(xs, ys)) / sum((x - mx) ** 2 for x in xs)


class PacingTest(PageTest):
    """Frames per second, counted through the page's hook: each frame reports
    the clock reading it started at, and the page notes its performance.now()
    when the frame is drawn."""

    WINDOW_TICKS = 183  # 10 s of clock steps
    LONGEST_WAIT = 60.0

    def clean_run(self, ticks):
        """The longest stretch of frames each one tick after the one before, as (first, last) indexes."""
        best, start = (0, 0), 0
        for i in range(1, len(ticks) + 1):
            if i == len(ticks) or ticks[i] - ticks[i - 1] != 1:
                if i - 1 - start > best[1] - best[0]:
                    best = (start, i - 1)
                start = i
        return best

    def test_frames_per_second_over_ten_seconds_follow_the_clock(self):
        self.start_animation()
        time.sleep(1.0)
        first = self.frames()
        # A frame lasts until the clock's next step, so frame after frame
        # starts one tick later; only a machine that stalls the page for a
        # whole step makes a frame start a tick late. Times are the page's
        # own, read at each frame, so the latency of this test's calls does
        # not enter, and the frames per second come from a straight-line fit
        # of them over 10 s of frames in a row.
        deadline = time.monotonic() + self.LONGEST_WAIT
        while True:
            time.sleep(1.0)
            clocks = self.b.evaluate("kavort_test.frames")[first:]
            times = self.b.evaluate("kavort_test.frame_times")[first:first + len(clocks)]
            ticks = [clock_tick(c) for c in clocks]
            run = self.clean_run(ticks)
            if run[1] - run[0] >= self.WINDOW_TICKS or time.monotonic() > deadline:
                break
        gaps = [b - a for a, b in zip(ticks, ticks[1:])]
        self.assertGreaterEqual(len(gaps), self.WINDOW_TICKS)
        self.assertTrue(all(g >= 1 for g in gaps), "every frame lasts at least one clock step: %s" % gaps)
        self.assertGreaterEqual(gaps.count(1), 0.9 * len(gaps), "frames last one clock step: %s" % gaps)
        # The clock steps at the PC's rate in the page's real time.
        tick_rate = 1000 / slope(ticks, times)
        self.assertAlmostEqual(tick_rate / FRAMES_PER_SECOND, 1, delta=0.005)
        if run[1] - run[0] < self.WINDOW_TICKS:
            self.fail("the page was stalled for a clock step in every 10 s of %.0f s; steps %s" %
                      (self.LONGEST_WAIT, gaps))
        window = range(run[0], run[0] + self.WINDOW_TICKS + 1)
        fps = 1000 / slope([ticks[i] for i in window], [times[i] for i in window])
        seconds = (times[window[-1]] - times[window[0]]) / 1000
        print("\nframes per second: %.4f (%d frames in %.3f s), clock %.4f Hz: off by %.3f %%" %
              (fps, len(window) - 1, seconds, FRAMES_PER_SECOND, abs(fps / FRAMES_PER_SECOND - 1) * 100))
        self.assertAlmostEqual(fps / FRAMES_PER_SECOND, 1, delta=0.005)
        self.assert_no_problems()


if __name__ == "__main__":
    unittest.main()
