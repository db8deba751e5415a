"""The page on an emulated phone (390 x 844 CSS pixels at a device pixel ratio
of 3, a touch screen and no mouse) in headless Chromium's mobile emulation,
driven with touches: where the picture goes, how it is scaled, the taps, the
command bar and the text field. Same environment as test_page.py."""

import time
import unittest

from browser import CTRL, Browser, press
from test_page import ENDED, TEXT_GRAY, PageTest, colors, lit_count, scaled_misses, spoken_title

PORTRAIT = (390, 844, 3)
LANDSCAPE = (844, 390, 3)
BUTTONS = ["i", "h", "v", "c"]


class PhoneTest(PageTest):
    """Chromium only: the phone is Chromium's emulation."""

    screen = PORTRAIT

    @classmethod
    def setUpClass(cls):
        cls.browser = Browser()
        if cls.before_load:
            cls.browser.before_load(cls.before_load)

    def setUp(self):
        self.b = self.browser
        self.b.events.clear()
        self.b.emulate_phone(*self.screen)
        self.b.open(self.url)

    def geometry(self):
        return self.b.evaluate("""(() => {
            const box = e => { const r = e.getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom]; };
            const c = document.getElementById('picture');
            return { picture: box(c), bar: box(document.getElementById('commands')), canvas: [c.width, c.height],
                     viewport: [document.documentElement.clientWidth, document.documentElement.clientHeight],
                     scroll: [document.documentElement.scrollWidth, document.documentElement.scrollHeight],
                     visual: [visualViewport.width, visualViewport.height] }; })()""")

    def centre(self, selector):
        left, top, right, bottom = self.b.evaluate(
            "(() => { const r = document.querySelector(%r).getBoundingClientRect(); "
            "return [r.left, r.top, r.right, r.bottom]; })()" % selector)
        self.assertGreater(right - left, 0, "%s is shown" % selector)
        return (left + right) / 2, (top + bottom) / 2

    def tap(self, selector):
        self.b.tap(*self.centre(selector))

    def tap_key(self, selector):
        """Taps a button and returns the key event it gave the program."""
        count = self.b.evaluate("kavort_test.keys.length")
        self.tap(selector)
        self.b.wait_for(lambda: self.b.evaluate("kavort_test.keys.length") > count, what="the key of " + selector)
        return self.b.evaluate("kavort_test.keys[%d]" % count)

    def wait_shown(self):
        self.b.wait_for(lambda: self.b.evaluate("kavort_test.presents") > 0 and lit_count(self.b.canvas()[2]) > 1000,
                        what="the title on the canvas")

    def start(self):
        self.wait_shown()
        self.b.wait_for(lambda: self.b.evaluate("kavort_test.prompt"), what="the title's prompt")
        self.tap("#picture")
        self.b.wait_for(lambda: self.frames() > 5, what="frames after a tap")

    def last_key(self):
        return self.b.evaluate("kavort_test.keys[kavort_test.keys.length - 1]")

    def prompt(self):
        return self.b.evaluate("kavort_test.prompt")


class LayoutTest(PhoneTest):
    # Before every paint of the page's first seconds, where the picture is
    # while it is shown.
    before_load = """window.painted = [];
        const look = () => {
            const c = document.getElementById('picture');
            if (c && getComputedStyle(c).display !== 'none') {
                const r = c.getBoundingClientRect();
                window.painted.push([r.left, r.top, r.right, r.bottom, innerWidth, innerHeight]);
            }
            if (window.painted.length < 60) requestAnimationFrame(look);
        };
        requestAnimationFrame(look);"""

    def test_the_picture_is_on_the_screen_from_its_first_paint(self):
        self.wait_shown()
        painted = self.b.wait_for(lambda: (lambda p: p if len(p) >= 60 else None)(self.b.evaluate("window.painted")),
                                  what="60 paints")
        width, height, _ = self.screen
        for left, top, right, bottom, inner_width, inner_height in painted:
            self.assertEqual((inner_width, inner_height), (width, height), "the page grew")
            self.assertTrue(left >= 0 and top >= 0 and right <= width + 0.01 and bottom <= height + 0.01,
                            "the picture off the screen: %s" % [left, top, right, bottom])
        self.assertTrue(any(right - left > width - 2 for left, _, right, _, _, _ in painted), "the picture placed")
        self.assert_no_problems()
    def check_layout(self, width, height, scale):
        # Laid out once the picture, for this screen, is on it and fills it
        # (a rotation is seen by the page a moment after it is made).
        def filled(g):
            left, top, right, bottom = g["picture"]
            side = right - left if height > width else bottom - top
            return g["visual"] == [width, height] and side * scale >= min(width, height) * scale - 4 and \
                abs((right - left) * scale - g["canvas"][0]) < 1 and right <= width + 0.01 and bottom <= height + 0.01

        g = self.b.wait_for(lambda: (lambda g: g if filled(g) else None)(self.geometry()),
                            timeout=10, what="the picture laid out in %d x %d" % (width, height))
        left, top, right, bottom = g["picture"]
        # Nothing off-screen, and the page itself never grows past the screen.
        self.assertEqual(g["viewport"], [width, height])
        self.assertLessEqual(g["scroll"], [width, height])
        self.assertGreaterEqual(left, 0)
        self.assertGreaterEqual(top, 0)
        self.assertLessEqual(right, width + 0.01)
        self.assertLessEqual(bottom, height + 0.01)
        # The largest 4:3 picture: the whole width upright, the whole height on its side.
        if height > width:
            self.assertGreaterEqual(right - left, width - 4 / scale)
        else:
            self.assertGreaterEqual(bottom - top, height - 3 / scale)
        self.assertLessEqual(abs((right - left) * 3 - (bottom - top) * 4), 4 / scale)
        # Its canvas has a pixel for each device pixel it covers.
        self.assertAlmostEqual(g["canvas"][0], (right - left) * scale, delta=0.5)
        self.assertAlmostEqual(g["canvas"][1], (bottom - top) * scale, delta=0.5)
        # The command bar is on the screen and clear of the picture.
        bl, bt, br, bb = g["bar"]
        self.assertGreater(br - bl, 0)
        self.assertTrue(bl >= -0.01 and bt >= -0.01 and br <= width + 0.01 and bb <= height + 0.01, g["bar"])
        self.assertTrue(bl >= right - 0.01 or bt >= bottom - 0.01, "the bar covers the picture: %s" % g)
        for control in ["#ribbon"] + ["button[data-key='%s']" % k for k in BUTTONS + ["f", " ", "Escape"]]:
            x, y = self.centre(control)
            self.assertTrue(bl <= x <= br and bt <= y <= bb and 0 <= x <= width and 0 <= y <= height, control)
        return g

    def test_the_picture_fills_the_screen_upright_and_on_its_side_and_nothing_is_off_it(self):
        self.wait_shown()
        for width, height, scale in [PORTRAIT, LANDSCAPE, PORTRAIT]:
            with self.subTest(width=width, height=height):
                self.b.emulate_phone(width, height, scale)
                self.check_layout(width, height, scale)
        self.tap("#picture")
        self.b.wait_for(lambda: self.frames() > 5, what="frames after a tap")
        self.assert_no_problems()

    def test_the_picture_is_scaled_as_the_desktop_program_scales(self):
        self.wait_shown()
        g = self.check_layout(*PORTRAIT)
        self.b.wait_for(lambda: self.b.evaluate("kavort_test.presents") > 0, what="a present")
        w, h, shown = self.b.canvas()
        self.assertEqual([w, h], g["canvas"])
        # Above 1x: every pixel shows, most of each pixel is its own color and
        # the seams between pixels are blends of the two.
        self.assertEqual(scaled_misses(shown, w, h), 0)
        gray = sum(1 for i in range(0, len(shown), 3) if shown[i:i + 3] == bytes(TEXT_GRAY))
        seams = sum(1 for c in [shown[i:i + 3] for i in range(0, len(shown), 3)] if any(c) and c != bytes(TEXT_GRAY))
        self.assertGreater(gray, 5000, "whole pixels in the text's own gray")
        self.assertGreater(seams, 1000, "blended seams")
        self.assertTrue(all(a == b == c for a, b, c in colors(shown)), "blends of gray and black only")
        self.assert_no_problems()


class TouchTest(PhoneTest):
    def test_a_tap_answers_the_prompts_and_each_button_sends_the_keyboard_s_key(self):
        self.start()
        self.assertFalse(self.prompt())
        # The ribbon's list and each button against the same key on a keyboard.
        for name in BUTTONS:
            with self.subTest(button=name):
                press(self.b, name)
                typed = self.last_key()
                self.assertEqual(self.tap_key("button[data-key='%s']" % name), typed)
                self.assertEqual(self.b.evaluate("document.activeElement.id"), "picture", "the picture keeps the keys")
        self.wait_frames(60)
        long_ribbon = lit_count(self.b.canvas()[2])
        press(self.b, "0")
        typed = self.last_key()
        self.b.evaluate("(() => { const r = document.getElementById('ribbon'); r.value = '4';"
                        "r.dispatchEvent(new Event('change')); r.value = '0'; r.dispatchEvent(new Event('change')); })()")
        self.assertEqual(self.last_key(), typed)
        self.assertEqual(self.b.evaluate("document.getElementById('ribbon').value"), "", "the list shows its name again")
        self.wait_frames(40)
        short_ribbon = lit_count(self.b.canvas()[2])
        self.assertGreater(long_ribbon, 3 * short_ribbon, "50 lines against 10")
        # f pauses, and a tap on the picture ends the pause as Enter does.
        press(self.b, "f")
        typed = self.last_key()
        press(self.b, "Enter")
        self.wait_frames(3)
        self.assertEqual(self.tap_key("button[data-key='f']"), typed)
        self.b.wait_for(self.prompt, what="the pause")
        frozen = self.frames()
        time.sleep(0.5)
        self.assertEqual(self.frames(), frozen, "no frame during the pause")
        self.tap("#picture")
        self.b.wait_for(lambda: self.frames() > frozen + 3, what="frames after the pause")
        self.assertEqual(self.last_key(), {"usage": 40, "modifiers": 0, "text": ""}, "the tap is Enter")
        # Space shows the title, whose prompt a tap answers.
        press(self.b, " ")
        typed = self.last_key()
        self.b.wait_for(self.prompt, what="the title")
        self.tap("#picture")
        self.b.wait_for(lambda: not self.prompt(), what="the animation")
        self.assertEqual(self.tap_key("button[data-key=' ']"), typed)
        self.b.wait_for(self.prompt, what="the title again")
        titles = self.frames()
        lines = spoken_title()
        self.assertEqual(self.spoken()[-len(lines):], lines)
        time.sleep(0.3)
        self.assertEqual(self.frames(), titles, "the title waits")
        self.tap("#picture")
        self.b.wait_for(lambda: self.frames() > titles + 3, what="the animation again")
        # Esc ends the program; a tap starts it again.
        press(self.b, "Escape")
        typed = self.last_key()
        self.b.wait_for(lambda: self.state() == "ended", what="the ended state")
        self.assertEqual(self.b.evaluate("getComputedStyle(document.getElementById('commands')).display"), "none")
        self.b.tap(195, 420)
        self.b.wait_for(lambda: self.b.evaluate("kavort_test.runs") == 2 and self.state() == "running", what="a new run")
        self.start()
        self.assertEqual(self.tap_key("button[data-key='Escape']"), typed)
        self.b.wait_for(lambda: self.state() == "ended", what="the ended state after the button")
        self.assertEqual(self.b.evaluate("document.getElementById('message').textContent"), ENDED)
        self.assert_no_problems()

    def hint(self):
        """The text the command bar shows beside the buttons, if it shows one."""
        return self.b.evaluate("""(() => { const h = document.getElementById('hint');
            return h.getClientRects().length > 0 ? h.textContent : ''; })()""")

    def test_the_bar_says_that_a_tap_starts_it_and_what_f_does(self):
        self.wait_shown()
        self.b.wait_for(self.prompt, what="the title's prompt")
        self.assertEqual(self.hint(), "Tap the picture to start.")
        bl, bt, br, bb = self.geometry()["bar"]
        x, y = self.centre("#hint")
        self.assertTrue(bl <= x <= br and bt <= y <= bb, "the hint is in the bar")
        self.assertIn("pause", self.b.evaluate("document.querySelector('button[data-key=f]').textContent"))
        # The ribbon's lengths are the program's: 10 to 90, and 99 for 9.
        self.assertEqual(self.b.evaluate("Array.from(document.querySelectorAll('#ribbon option'), o => o.textContent)"),
                         ["ribbon"] + [str(n) for n in range(10, 100, 10)] + ["99"])
        self.tap("#picture")
        self.b.wait_for(lambda: self.frames() > 5, what="frames after a tap")
        self.assertEqual(self.hint(), "")
        self.tap("button[data-key='f']")
        self.b.wait_for(self.prompt, what="the pause")
        self.assertEqual(self.hint(), "Paused: type a line, then Enter, or tap the picture.")
        self.assert_no_problems()

    def notice(self):
        return self.b.evaluate("""(() => { const n = document.getElementById('notice');
            return getComputedStyle(n).display !== 'none' ? n.textContent : ''; })()""")

    def test_the_f_pause_moves_the_focus_to_its_field_without_a_notice(self):
        for screen in [PORTRAIT, LANDSCAPE]:
            with self.subTest(screen=screen):
                self.b.emulate_phone(*screen)
                self.b.open(self.url)
                # The notice's display, watched on every change while the focus
                # goes from the picture to the field.
                self.b.evaluate("""window.notice_seen = [];
                    new MutationObserver(() => { const n = document.getElementById('notice');
                        if (getComputedStyle(n).display !== 'none') window.notice_seen.push(n.textContent); })
                    .observe(document.getElementById('notice'), { attributes: true });""")
                self.start()
                self.tap("button[data-key='f']")
                self.b.wait_for(self.prompt, what="the pause")
                self.b.wait_for(lambda: self.b.evaluate("document.activeElement.id") == "typed",
                                what="the field focused")
                time.sleep(0.3)
                self.assertEqual(self.b.evaluate("window.notice_seen"), [], "a notice while the page moved the focus")
                self.assertEqual(self.notice(), "")
                self.assertEqual(self.b.evaluate("document.getElementById('notice').getAttribute('aria-hidden')"),
                                 "true", "the notice is not read out")
                # The focus really lost: the notice, and a tap on it gives the field back.
                self.b.evaluate("document.activeElement.blur()")
                self.b.wait_for(lambda: self.notice() == "tap to continue", what="the notice")
                self.tap("#notice")
                self.b.wait_for(lambda: self.notice() == "", what="the notice to go")
                self.assertTrue(self.prompt(), "the pause goes on")
                self.assertEqual(self.b.evaluate("document.activeElement.id"), "typed", "the field has the focus")
                self.assertGreater(self.b.evaluate("document.getElementById('typed').getBoundingClientRect().width"), 0)
        self.assert_no_problems()

    def test_ctrl_c_on_the_phone_s_keyboard_ends_the_program(self):
        self.start()
        self.b.key("KeyC", "c", "\x03", CTRL, ord("C"))
        self.b.wait_for(lambda: self.state() == "ended", timeout=10, what="the ended state")
        self.assert_no_problems()


class TypingTest(PhoneTest):
    screen = LANDSCAPE

    def typed(self):
        return self.b.evaluate("document.getElementById('typed').value")

    def text_keys(self, count):
        return self.b.evaluate("kavort_test.keys.slice(-%d)" % count)

    def echo_lit(self):
        """Lit pixels of the canvas where the first three characters of the top line are echoed."""
        w, h, shown = self.b.canvas()
        cw, ch = w * 24 // 640, h * 16 // 480
        return sum(1 for y in range(ch) for x in range(cw) if any(shown[(y * w + x) * 3:(y * w + x) * 3 + 3]))

    def test_the_pause_s_field_brings_the_keyboard_and_feeds_the_line(self):
        self.start()
        self.assertEqual(self.b.evaluate("document.getElementById('typed').getBoundingClientRect().width"), 0,
                         "no field while the animation runs")
        press(self.b, "0")  # ten lines, soon gone from the top left
        self.tap("button[data-key='f']")
        self.b.wait_for(self.prompt, what="the pause")
        self.assertEqual(self.b.evaluate("document.activeElement.id"), "typed", "the field has the focus")
        self.assertGreater(self.b.evaluate("document.getElementById('typed').getBoundingClientRect().width"), 0)
        empty = self.echo_lit()
        frozen = self.frames()
        self.b.insert_text("vat")
        self.assertEqual(self.text_keys(3), [{"usage": 0, "modifiers": 0, "text": c} for c in "vat"])
        self.b.wait_for(lambda: self.spoken()[-1:] == ["vat"], what="the echo 'vat'")
        self.b.wait_for(lambda: self.echo_lit() > empty + 50, what="'vat' echoed on the picture")
        with_t = self.echo_lit()
        press(self.b, "Backspace")
        self.assertEqual(self.typed(), "va")
        self.assertEqual(self.last_key(), {"usage": 42, "modifiers": 0, "text": ""}, "the keyboard's Backspace")
        self.b.wait_for(lambda: self.spoken()[-1:] == ["va"], what="the echo after Backspace")
        self.b.wait_for(lambda: self.echo_lit() < with_t, what="the 't' erased")
        # A keyboard that corrects a word replaces it: erased, then typed anew.
        self.b.evaluate("(() => { const t = document.getElementById('typed'); t.value = 'ca';"
                        "t.dispatchEvent(new InputEvent('input', { inputType: 'insertReplacementText' })); })()")
        self.assertEqual(self.text_keys(4), [{"usage": 42, "modifiers": 0, "text": ""}] * 2 +
                         [{"usage": 0, "modifiers": 0, "text": c} for c in "ca"])
        self.b.wait_for(lambda: self.spoken()[-1:] == ["ca"], what="the echo 'ca'")
        # A line holds 127 characters.
        self.b.insert_text("x" * 200)
        self.assertEqual(len(self.typed()), 127)
        self.b.wait_for(lambda: len(self.spoken()[-1]) == 127, what="127 characters echoed")
        self.assertEqual(self.frames(), frozen, "no frame during the pause")
        # Enter ends the line and the pause; the field goes, and the on-screen keyboard with it.
        press(self.b, "Enter")
        self.b.wait_for(lambda: self.frames() > frozen + 3, what="frames after Enter")
        self.assertEqual(self.last_key(), {"usage": 40, "modifiers": 0, "text": ""})
        self.assertEqual(self.typed(), "")
        self.assertEqual(self.b.evaluate("document.activeElement.id"), "picture")
        self.assertEqual(self.b.evaluate("document.getElementById('typed').getBoundingClientRect().width"), 0)
        self.assert_no_problems()


if __name__ == "__main__":
    unittest.main()
