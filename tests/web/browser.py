"""Headless Chromium driven over the DevTools protocol, with nothing but the
standard library: the browser talks over a pipe (--remote-debugging-pipe), so
no WebSocket client is needed. Used by the page's tests and its benchmark.
Firefox, with the same methods, is in firefox.py; start_browser picks one."""

import base64
import fcntl
import json
import os
import shutil
import subprocess
import tempfile
import threading
import time

WIDTH, HEIGHT = 640, 480
# Before the page loads: asks it to keep its records of frames and keys for
# the tests (window.kavort_test); the page users get keeps none.
RECORD = "window.kavort_record = true;"

# Generous: headless Chromium starts slowly on a loaded machine.
START_TIMEOUT = 90.0
COMMAND_TIMEOUT = 60.0


class BrowserError(Exception):
    pass


def find_chromium():
    for name in ("chromium", "chromium-browser", "google-chrome"):
        path = shutil.which(name)
        if path:
            return path
    raise BrowserError("no chromium on PATH")


class PageDriver:
    """What both browsers' drivers share: waiting and reading the canvas."""

    name = ""
    # Whether a key event's code (the key's place) and key (what the layout
    # calls it) can be set apart, as on a layout other than US.
    sets_code_apart_from_key = False

    # Commands and their replies: _lock guards _next_id and _replies, which
    # the reading thread fills by id (None when the connection closed).
    def _new_id(self):
        with self._lock:
            self._next_id += 1
            return self._next_id

    def _reply(self, ident, method, timeout):
        deadline = time.monotonic() + timeout
        with self._lock:
            while ident not in self._replies:
                if None in self._replies:
                    raise BrowserError("the browser closed the connection during " + method)
                left = deadline - time.monotonic()
                if left <= 0:
                    raise BrowserError("no answer to " + method)
                self._lock.wait(left)
            return self._replies.pop(ident)

    def _wait_for_exit(self):
        """Waits for the browser to end after it was asked to close; kills it if it does not."""
        try:
            self.process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            os.killpg(self.process.pid, 9)
            self.process.wait()

    def wait_for(self, condition, timeout=COMMAND_TIMEOUT, interval=0.05, what="a condition"):
        """Polls condition() until it returns a true value, which is returned."""
        deadline = time.monotonic() + timeout
        while True:
            value = condition()
            if value:
                return value
            if time.monotonic() > deadline:
                raise BrowserError("timed out waiting for " + what)
            time.sleep(interval)

    def canvas(self, width=None, height=None):
        """The canvas's pixels as (width, height, bytes), three (red, green,
        blue) a pixel: its top left width x height, or all of it."""
        data = self.evaluate("""(() => {
            const c = document.getElementById('picture');
            const w = %s, h = %s;
            const d = c.getContext('2d').getImageData(0, 0, w, h).data;
            const rgb = new Uint8Array(d.length / 4 * 3);
            for (let i = 0, j = 0; i < d.length; i += 4) {
                rgb[j++] = d[i]; rgb[j++] = d[i + 1]; rgb[j++] = d[i + 2];
            }
            let s = '';
            for (let i = 0; i < rgb.length; i += 8192) s += String.fromCharCode.apply(null, rgb.subarray(i, i + 8192));
            return [w, h, btoa(s)];
        })()""" % (width or "c.width", height or "c.height"))
        return data[0], data[1], base64.b64decode(data[2])

    def picture(self):
        """The canvas's top left 640 x 480 pixels as bytes, three (red, green, blue) a pixel."""
        return self.canvas(WIDTH, HEIGHT)[2]

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


class Browser(PageDriver):
    """One headless Chromium with a fresh profile and one page."""

    name = "chromium"
    sets_code_apart_from_key = True

    def __init__(self, width=1024, height=768, record=True):
        self.profile = tempfile.mkdtemp(prefix="kavort-chromium-")
        self.events = []  # (method, params) of every event, in order
        self._lock = threading.Condition()
        self._replies = {}
        self._next_id = 0
        self._buffer = b""
        self.session = None
        args = [
            find_chromium(),
            "--headless=new",
            "--disable-gpu",
            "--no-first-run",
            "--no-default-browser-check",
            "--disable-background-networking",
            "--disable-component-update",
            "--disable-sync",
            "--disable-extensions",
            "--mute-audio",
            "--user-data-dir=" + self.profile,
            "--remote-debugging-pipe",
            "--window-size=%d,%d" % (width, height),
            "about:blank",
        ]
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")  # Chromium's sandbox refuses to run as root
        to_browser_r, self._to_browser = os.pipe()
        self._from_browser, from_browser_w = os.pipe()

        def child_fds():
            # The browser reads commands on descriptor 3 and writes on 4.
            a = fcntl.fcntl(to_browser_r, fcntl.F_DUPFD, 10)
            b = fcntl.fcntl(from_browser_w, fcntl.F_DUPFD, 10)
            os.dup2(a, 3)
            os.dup2(b, 4)

        self.process = subprocess.Popen(
            args,
            stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
            pass_fds=(3, 4),
            preexec_fn=child_fds,
            start_new_session=True,
        )
        os.close(to_browser_r)
        os.close(from_browser_w)
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        self._attach(time.monotonic() + START_TIMEOUT)
        if record:
            self.before_load(RECORD)

    # ---- protocol ------------------------------------------------------

    def _read(self):
        while True:
            try:
                chunk = os.read(self._from_browser, 1 << 16)
            except OSError:
                chunk = b""
            if not chunk:
                with self._lock:
                    self._replies[None] = "closed"
                    self._lock.notify_all()
                return
            self._buffer += chunk
            while b"\0" in self._buffer:
                raw, self._buffer = self._buffer.split(b"\0", 1)
                message = json.loads(raw)
                with self._lock:
                    if "id" in message:
                        self._replies[message["id"]] = message
                    else:
                        self.events.append((message.get("method"), message.get("params", {})))
                    self._lock.notify_all()

    def _send(self, method, params=None, session=True, timeout=COMMAND_TIMEOUT):
        ident = self._new_id()
        message = {"id": ident, "method": method, "params": params or {}}
        if session and self.session:
            message["sessionId"] = self.session
        os.write(self._to_browser, json.dumps(message).encode() + b"\0")
        reply = self._reply(ident, method, timeout)
        if "error" in reply:
            raise BrowserError("%s: %s" % (method, reply["error"]))
        return reply.get("result", {})

    def send(self, method, params=None, timeout=COMMAND_TIMEOUT):
        return self._send(method, params, timeout=timeout)

    def _attach(self, deadline):
        while True:
            try:
                targets = self._send("Target.getTargets", session=False, timeout=max(1.0, deadline - time.monotonic()))
                pages = [t for t in targets["targetInfos"] if t["type"] == "page"]
                if pages:
                    break
            except BrowserError:
                if time.monotonic() > deadline:
                    raise
            if time.monotonic() > deadline:
                raise BrowserError("the browser shows no page")
            time.sleep(0.2)
        attached = self._send("Target.attachToTarget", {"targetId": pages[0]["targetId"], "flatten": True}, session=False)
        self.session = attached["sessionId"]
        for domain in ("Page", "Runtime", "Log"):
            self.send(domain + ".enable")
        # A page in the background would have its timers throttled.
        self.send("Emulation.setFocusEmulationEnabled", {"enabled": True})

    def close(self):
        try:
            if self.process.poll() is None:
                try:
                    self._send("Browser.close", session=False, timeout=10)
                except BrowserError:
                    pass
                self._wait_for_exit()
        finally:
            for fd in (self._to_browser, self._from_browser):
                try:
                    os.close(fd)
                except OSError:
                    pass
            shutil.rmtree(self.profile, ignore_errors=True)

    # ---- the page ------------------------------------------------------

    def before_load(self, script):
        """Runs script in every document before the document's own scripts."""
        self.send("Page.addScriptToEvaluateOnNewDocument", {"source": script})

    def set_viewport(self, width, height, scale=1.0):
        self.send("Emulation.setDeviceMetricsOverride",
                  {"width": width, "height": height, "deviceScaleFactor": scale, "mobile": False})

    def emulate_phone(self, width, height, scale):
        """A phone's screen and its touch screen: the mobile layout, a coarse
        pointer, no mouse."""
        self.send("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
        self.send("Emulation.setEmitTouchEventsForMouse", {"enabled": True, "configuration": "mobile"})
        self.send("Emulation.setDeviceMetricsOverride",
                  {"width": width, "height": height, "deviceScaleFactor": scale, "mobile": True,
                   "screenOrientation": {"type": "portraitPrimary" if height >= width else "landscapePrimary",
                                         "angle": 0 if height >= width else 90}})

    def tap(self, x, y):
        """A finger's tap at (x, y) in CSS pixels."""
        self.send("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": [{"x": x, "y": y}]})
        self.send("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})

    def insert_text(self, text):
        """Text as an on-screen keyboard commits it into the focused field."""
        self.send("Input.insertText", {"text": text})

    def open(self, url):
        self.send("Page.navigate", {"url": url})
        self.wait_for(lambda: self.evaluate("document.readyState") == "complete", what="the page to load")

    def evaluate(self, expression):
        result = self.send("Runtime.evaluate", {"expression": expression, "returnByValue": True})
        if "exceptionDetails" in result:
            raise BrowserError("%s: %s" % (expression, result["exceptionDetails"]))
        return result["result"].get("value")

    def screenshot(self):
        return base64.b64decode(self.send("Page.captureScreenshot", {"format": "png"})["data"])

    def console(self, kinds=("log",)):
        """Texts of console calls of these kinds, in order."""
        out = []
        with self._lock:
            events = list(self.events)
        for method, params in events:
            if method == "Runtime.consoleAPICalled" and params.get("type") in kinds:
                out.append(" ".join(str(a.get("value", a.get("description", ""))) for a in params.get("args", [])))
        return out

    def problems(self):
        """Uncaught exceptions, console errors and warnings, and browser log errors."""
        out = []
        with self._lock:
            events = list(self.events)
        for method, params in events:
            if method == "Runtime.exceptionThrown":
                out.append("exception: %s" % params.get("exceptionDetails"))
            elif method == "Runtime.consoleAPICalled" and params.get("type") in ("error", "warning", "assert"):
                out.append("console %s: %s" % (params["type"], [a.get("value", a.get("description")) for a in params.get("args", [])]))
            elif method == "Log.entryAdded" and params.get("entry", {}).get("level") == "error":
                out.append("log: %s" % params["entry"].get("text"))
        return out

    # ---- input ---------------------------------------------------------

    def key(self, code, key, text="", modifiers=0, vk=0, up=True):
        """A key press as the keyboard sends it: keyDown (with its text, if any), then keyUp."""
        down = {"type": "keyDown" if text else "rawKeyDown", "code": code, "key": key,
                "modifiers": modifiers, "windowsVirtualKeyCode": vk, "nativeVirtualKeyCode": vk}
        if text:
            down["text"] = text
            down["unmodifiedText"] = text
        self.send("Input.dispatchKeyEvent", down)
        if up:
            self.send("Input.dispatchKeyEvent", {"type": "keyUp", "code": code, "key": key,
                                                 "modifiers": modifiers, "windowsVirtualKeyCode": vk,
                                                 "nativeVirtualKeyCode": vk})

    def click(self, x, y):
        for kind in ("mousePressed", "mouseReleased"):
            self.send("Input.dispatchMouseEvent",
                      {"type": kind, "x": x, "y": y, "button": "left", "clickCount": 1})


# Modifier bits of Input.dispatchKeyEvent.
ALT, CTRL, META, SHIFT = 1, 2, 4, 8

# Named keys: (code, key, windows virtual key code).
KEYS = {
    "Enter": ("Enter", "Enter", 13),
    "Escape": ("Escape", "Escape", 27),
    "Backspace": ("Backspace", "Backspace", 8),
    "Tab": ("Tab", "Tab", 9),
    "ArrowUp": ("ArrowUp", "ArrowUp", 38),
    "ArrowDown": ("ArrowDown", "ArrowDown", 40),
    "ArrowLeft": ("ArrowLeft", "ArrowLeft", 37),
    "ArrowRight": ("ArrowRight", "ArrowRight", 39),
    "Home": ("Home", "Home", 36),
    "PageDown": ("PageDown", "PageDown", 34),
    **{"F%d" % i: ("F%d" % i, "F%d" % i, 111 + i) for i in range(1, 13)},
}


def press(browser, name, modifiers=0):
    """A named key (KEYS) or a character of the US layout."""
    if name in KEYS:
        code, key, vk = KEYS[name]
        browser.key(code, key, "\r" if name == "Enter" else "", modifiers, vk)
        return
    ch = name
    if ch == " ":
        browser.key("Space", " ", " ", modifiers, 32)
    elif ch.isdigit():
        browser.key("Digit" + ch, ch, ch, modifiers, ord(ch))
    elif ch.isalpha() and ch.isascii():
        shifted = ch.isupper()
        browser.key("Key" + ch.upper(), ch, ch, modifiers | (SHIFT if shifted else 0), ord(ch.upper()))
    else:
        raise ValueError("no key for %r" % ch)


def type_text(browser, text):
    for ch in text:
        press(browser, "Enter" if ch == "\n" else ch)


def start_browser(**options):
    """The browser KAVORT_BROWSER names (chromium, the default, or firefox)."""
    name = os.environ.get("KAVORT_BROWSER", "chromium")
    if name == "chromium":
        return Browser(**options)
    if name == "firefox":
        from firefox import Firefox
        return Firefox(**options)
    raise BrowserError("no driver for the browser %r" % name)
