"""Saves a screenshot of the page in headless Chromium as PNG: the ribbon
with left-right symmetry, a few seconds into the animation.

    python3 tests/web/screenshot.py build-web/kavort.html docs/web.png"""

import pathlib
import sys
import time

from browser import Browser, press


def main():
    page, out = pathlib.Path(sys.argv[1]).resolve(), pathlib.Path(sys.argv[2])
    with Browser(1024, 768) as b:
        b.set_viewport(800, 560)
        b.open(page.as_uri())
        b.wait_for(lambda: b.evaluate("kavort_test.presents") > 0, what="the title screen")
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
