"""Headless Firefox driven over WebDriver BiDi, the protocol Firefox speaks on
--remote-debugging-port (a WebSocket; no geckodriver), with the methods of
browser.Browser that the page's tests use."""

import base64
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

from browser import ALT, COMMAND_TIMEOUT, CTRL, META, RECORD, SHIFT, START_TIMEOUT, BrowserError, PageDriver

try:
    import websocket
except ImportError:
    # Debian's python3-websocket, when the tests run on another Python 3.
    sys.path.append("/usr/lib/python3/dist-packages")
    import websocket

# WebDriver's code points for keys that type no character.
KEY_VALUES = {
    "Cancel": "\ue001", "Backspace": "\ue003", "Tab": "\ue004", "Enter": "\ue006", "Shift": "\ue008",
    "Control": "\ue009", "Alt": "\ue00a", "Pause": "\ue00b", "Escape": "\ue00c", "PageUp": "\ue00e",
    "PageDown": "\ue00f", "End": "\ue010", "Home": "\ue011", "ArrowLeft": "\ue012", "ArrowUp": "\ue013",
    "ArrowRight": "\ue014", "ArrowDown": "\ue015", "Insert": "\ue016", "Delete": "\ue017", "Meta": "\ue03d",
    **{"F%d" % i: chr(0xE031 + i - 1) for i in range(1, 13)},
}
MODIFIER_VALUES = [(SHIFT, KEY_VALUES["Shift"]), (CTRL, KEY_VALUES["Control"]), (ALT, KEY_VALUES["Alt"]),
                   (META, KEY_VALUES["Meta"])]

# A profile that goes straight to the page: no first-run pages, updates or reports.
PREFERENCES = {
    "browser.shell.checkDefaultBrowser": False,
    "browser.startup.homepage_override.mstone": "ignore",
    "browser.aboutwelcome.enabled": False,
    "datareporting.policy.dataSubmissionEnabled": False,
    "toolkit.telemetry.reportingpolicy.firstRun": False,
    "app.update.disabledForTesting": True,
    "full-screen-api.transition-duration.enter": "0 0",
    "full-screen-api.transition-duration.leave": "0 0",
    "full-screen-api.warning.timeout": 0,
}


class Firefox(PageDriver):
    """One headless Firefox with a fresh profile and one page."""

    name = "firefox"

    def __init__(self, width=1024, height=768, record=True):
        self.profile = tempfile.mkdtemp(prefix="kavort-firefox-")
        with open(os.path.join(self.profile, "user.js"), "w") as f:
            for name, value in PREFERENCES.items():
                f.write("user_pref(%s, %s);\n" % (json.dumps(name), json.dumps(value)))
        self.events = []  # log entries, in order
        self._lock = threading.Condition()
        self._replies = {}
        self._next_id = 0
        self._held = []  # key values held down between calls of key()
        self._size = (width, height)
        self._address = None
        self.ws = None
        args = [shutil.which("firefox-esr") or shutil.which("firefox") or "firefox-esr", "--headless",
                "--no-remote", "--profile", self.profile, "--remote-debugging-port", "0", "about:blank"]
        self.process = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.PIPE, start_new_session=True)
        threading.Thread(target=self._read_log, daemon=True).start()
        try:
            self._connect(time.monotonic() + START_TIMEOUT)
            if record:
                self.before_load(RECORD)
        except BaseException:
            self.close()
            raise

    # ---- protocol ------------------------------------------------------

    def _read_log(self):
        # Firefox says where BiDi listens on standard error, which is read to
        # its end so that the browser never blocks on it.
        for line in self.process.stderr:
            found = re.search(rb"WebDriver BiDi listening on (ws://\S+)", line)
            if found:
                with self._lock:
                    self._address = found.group(1).decode()
                    self._lock.notify_all()

    def _connect(self, deadline):
        with self._lock:
            while self._address is None:
                if self.process.poll() is not None:
                    raise BrowserError("firefox ended at start-up")
                left = deadline - time.monotonic()
                if left <= 0:
                    raise BrowserError("firefox opened no WebDriver BiDi port")
                self._lock.wait(min(left, 0.5))
        self.ws = websocket.create_connection(self._address + "/session", timeout=START_TIMEOUT,
                                              suppress_origin=True)
        self.ws.settimeout(None)
        threading.Thread(target=self._read, daemon=True).start()
        self.send("session.new", {"capabilities": {"alwaysMatch": {"unhandledPromptBehavior": "ignore"}}})
        self.send("session.subscribe", {"events": ["log.entryAdded"]})
        self.context = self.send("browsingContext.getTree", {})["contexts"][0]["context"]
        self.set_viewport(*self._size)
        # Headless Firefox has no focused window, so no document has the focus:
        # pages are told theirs has, as Chromium's focus emulation does.
        self.before_load("Document.prototype.hasFocus = function () { return true; };")

    def _read(self):
        while True:
            try:
                raw = self.ws.recv()
            except Exception:
                raw = None
            if not raw:
                with self._lock:
                    self._replies[None] = "closed"
                    self._lock.notify_all()
                return
            message = json.loads(raw)
            with self._lock:
                if message.get("type") == "event":
                    if message.get("method") == "log.entryAdded":
                        self.events.append(message["params"])
                elif "id" in message:
                    self._replies[message["id"]] = message
                self._lock.notify_all()

    def send(self, method, params=None, timeout=COMMAND_TIMEOUT):
        ident = self._new_id()
        self.ws.send(json.dumps({"id": ident, "method": method, "params": params or {}}))
        reply = self._reply(ident, method, timeout)
        if reply.get("type") == "error":
            raise BrowserError("%s: %s: %s" % (method, reply.get("error"), reply.get("message")))
        return reply.get("result", {})

    def close(self):
        try:
            if self.ws is not None:
                try:
                    self.send("browser.close", timeout=10)
                except BrowserError:
                    pass
                try:
                    self.ws.close()
                except Exception:
                    pass
            self._wait_for_exit()
        finally:
            self.process.stderr.close()
            shutil.rmtree(self.profile, ignore_errors=True)

    # ---- the page ------------------------------------------------------

    def before_load(self, script):
        """Runs script in every document before the document's own scripts."""
        self.send("script.addPreloadScript", {"functionDeclaration": "() => {\n%s\n}" % script})

    def set_viewport(self, width, height, scale=1.0):
        self.send("browsingContext.setViewport",
                  {"context": self.context, "viewport": {"width": width, "height": height},
                   "devicePixelRatio": scale})

    def open(self, url):
        self.send("browsingContext.navigate", {"context": self.context, "url": url, "wait": "complete"})
        self.wait_for(lambda: self.evaluate("document.readyState") == "complete", what="the page to load")

    def evaluate(self, expression):
        # Evaluated as a script (statements too), its value returned as JSON.
        wrapped = "(() => { const v = (0, eval)(%s); return v === undefined ? undefined : JSON.stringify(v); })()" % \
            json.dumps(expression)
        result = self.send("script.evaluate", {"expression": wrapped, "target": {"context": self.context},
                                               "awaitPromise": False, "resultOwnership": "none"})
        if result.get("type") == "exception":
            raise BrowserError("%s: %s" % (expression, result.get("exceptionDetails")))
        value = result["result"]
        return json.loads(value["value"]) if value.get("type") == "string" else None

    def screenshot(self):
        return base64.b64decode(self.send("browsingContext.captureScreenshot", {"context": self.context})["data"])

    def console(self, kinds=("log",)):
        """Texts of console calls of these kinds, in order."""
        with self._lock:
            events = list(self.events)
        return [e.get("text", "") for e in events if e.get("type") == "console" and e.get("method") in kinds]

    def problems(self):
        """Uncaught exceptions, console errors and warnings."""
        out = []
        with self._lock:
            events = list(self.events)
        for e in events:
            if e.get("type") == "javascript":
                out.append("exception: %s" % e.get("text"))
            elif e.get("type") == "console" and e.get("method") in ("error", "warn", "assert"):
                out.append("console %s: %s" % (e["method"], e.get("text")))
        return out

    # ---- input ---------------------------------------------------------

    def _perform(self, actions):
        self.send("input.performActions", {"context": self.context, "actions": actions})

    def key(self, code, key, text="", modifiers=0, vk=0, up=True):
        """A key press as the keyboard sends it, its modifiers held around it.
        WebDriver names a key by the character it types (or a code point of
        its own), and Firefox gives it the code of that key on a US layout:
        code and vk are not needed."""
        value = KEY_VALUES.get(key, key)
        held = [v for bit, v in MODIFIER_VALUES if modifiers & bit and v != value and v not in self._held]
        steps = [{"type": "keyDown", "value": v} for v in held]
        if value not in self._held:
            steps.append({"type": "keyDown", "value": value})
        if up:
            steps.append({"type": "keyUp", "value": value})
            if value in self._held:
                self._held.remove(value)
        elif value not in self._held:
            self._held.append(value)
        steps += [{"type": "keyUp", "value": v} for v in reversed(held)]
        self._perform([{"type": "key", "id": "keyboard", "actions": steps}])

    def click(self, x, y):
        self._perform([{"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"},
                        "actions": [{"type": "pointerMove", "x": int(x), "y": int(y)},
                                    {"type": "pointerDown", "button": 0}, {"type": "pointerUp", "button": 0}]}])
