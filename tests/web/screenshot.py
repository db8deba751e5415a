"""Saves a screenshot of the page in headless Chromium as PNG: the ribbon
with left-right symmetry, a few seconds into the animation; in a desktop
window, or on an emulated phone (390 x 844 at a device pixel ratio of 3, a
touch screen) upright or on its side, started with a tap.

    python3 tests/web/screenshot.py build-web/kavort.html docs/web.png [portrait|landscape]"""

import pathlib
import sys
import time

from browser import Browser, press

PHONES = {"portrait": (390, 844, 3), "landscape": (844, 390, 3)}


def main():
    page, out = pathlib.Path(sys.argv[1]).resolve(), pathlib.Path(sys.argv[2])
    phone = PHONES[sys.argv[3]] if len(sys.argv) > 3 else None
    with Browser(1024, 768) as b:
        if phone:
            b.emulate_phone(*phone)
        else:
            b.set_viewport(800, 560)
        b.open(page.as_uri())
        b.wait_for(lambda: b.evaluate("kavort_test.presents") > 0 and b.evaluate("kavort_test.prompt"),
                   what="the title screen")
        if phone:
            r = b.evaluate("(() => { const r = document.getElementById('picture').getBoundingClientRect();"
                           "return [r.left + r.width / 2, r.top + r.height / 2]; })()")
            b.tap(*r)
        else:
            press(b, "Enter")
        press(b, "9")
        b.wait_for(lambda: b.evaluate("kavort_test.frames.length") >= 200, what="200 frames")
        press(b, "h")
        b.wait_for(lambda: b.evaluate("kavort_test.frames.length") >= 330, what="330 frames")
        time.sleep(0.1)
        out.write_bytes(b.screenshot())
    print(out)


if __name__ == "__main__":
    main()
