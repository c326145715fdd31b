"""A headless Chromium driven through its DevTools protocol, for the page tests and the bench.

Debian's Chromium and Debian's python3-websocket, nothing downloaded. The browser gets a
fresh profile in a directory of its own and is ended by its pid when the test is done.
Input comes through Input.dispatchMouseEvent: the page sees trusted events, as from a
user's hand, so sound starts only as it would for a real click.
"""

import json
import os
import shutil
import subprocess
import tempfile
import time
import urllib.request

import websocket

# Everything that would talk to the network or the desktop behind the test's back is off.
BASE_FLAGS = [
    "--headless",
    "--disable-gpu",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--no-first-run",
    "--no-default-browser-check",
    "--disable-features=Translate,MediaRouter",
    "--remote-debugging-port=0",
]


class ProtocolError(Exception):
    pass


def chromium_binary():
    for name in ("chromium", "chromium-browser"):
        path = shutil.which(name)
        if path:
            return path
    return None


def wait_until(condition, timeout, step=0.02, what="condition"):
    """Polls `condition` until it gives something true; that is returned. A generous
    timeout, never a judgement: the caller fails with `what` when it runs out."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise TimeoutError(f"timed out after {timeout} s waiting for {what}")
        time.sleep(step)


class Browser:
    """One headless Chromium with a fresh profile; a context manager."""

    def __init__(self, extra_flags=(), profile=None, log=None):
        binary = chromium_binary()
        if not binary:
            raise FileNotFoundError("chromium is not installed (tools/setup installs it)")
        self._own_profile = profile is None
        self.profile = profile or tempfile.mkdtemp(prefix="mirelda-chromium.")
        flags = list(BASE_FLAGS) + [f"--user-data-dir={self.profile}"]
        # Chromium refuses to run as root inside its own sandbox.
        if os.geteuid() == 0:
            flags.append("--no-sandbox")
        flags += list(extra_flags)
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        if os.path.exists(port_file):
            os.unlink(port_file)
        self._log = log or open(os.path.join(self.profile, "chromium.log"), "wb")
        self.process = subprocess.Popen(
            [binary, *flags, "about:blank"],
            stdin=subprocess.DEVNULL,
            stdout=self._log,
            stderr=subprocess.STDOUT,
            start_new_session=True,
        )

        def port():
            if self.process.poll() is not None:
                raise RuntimeError(f"chromium exited with {self.process.returncode}")
            try:
                with open(port_file) as f:
                    first = f.readline().strip()
                return int(first) if first else None
            except (FileNotFoundError, ValueError):
                return None

        self.port = wait_until(port, 30, what="chromium's DevTools port")

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def targets(self):
        with urllib.request.urlopen(f"http://127.0.0.1:{self.port}/json/list") as r:
            return json.load(r)

    def page(self):
        """The first page target, connected."""
        pages = wait_until(
            lambda: [t for t in self.targets() if t.get("type") == "page"], 10, what="a page"
        )
        return Page(pages[0]["webSocketDebuggerUrl"])

    def pids(self):
        """The browser's processes: its own and every child (renderer, audio, GPU...)."""
        found = {self.process.pid}
        changed = True
        while changed:
            changed = False
            for entry in os.listdir("/proc"):
                if not entry.isdigit() or int(entry) in found:
                    continue
                try:
                    with open(f"/proc/{entry}/stat") as f:
                        parent = int(f.read().rsplit(")", 1)[1].split()[1])
                except (OSError, IndexError, ValueError):
                    continue
                if parent in found:
                    found.add(int(entry))
                    changed = True
        return found

    def close(self):
        if self.process.poll() is None:
            # The whole process group: the browser and the helpers it started.
            try:
                os.killpg(self.process.pid, 15)
            except ProcessLookupError:
                pass
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, 9)
                self.process.wait()
        if self._own_profile:
            shutil.rmtree(self.profile, ignore_errors=True)


class Page:
    """A page target: commands with answers, and the events that came meanwhile."""

    def __init__(self, url):
        self._ws = websocket.create_connection(url, timeout=60, suppress_origin=True)
        self._next = 0
        self.events = []

    def close(self):
        self._ws.close()

    def _receive(self):
        message = json.loads(self._ws.recv())
        if "id" not in message:
            self.events.append(message)
        return message

    def call(self, method, **params):
        self._next += 1
        mine = self._next
        self._ws.send(json.dumps({"id": mine, "method": method, "params": params}))
        while True:
            message = self._receive()
            if message.get("id") == mine:
                if "error" in message:
                    raise ProtocolError(f"{method}: {message['error']}")
                return message.get("result", {})

    def wait_event(self, method, timeout=30, match=lambda params: True):
        """The first event `method` (since the last wait) whose params satisfy `match`."""
        deadline = time.monotonic() + timeout
        while True:
            for i, event in enumerate(self.events):
                if event.get("method") == method and match(event.get("params", {})):
                    del self.events[: i + 1]
                    return event.get("params", {})
            left = deadline - time.monotonic()
            if left <= 0:
                raise TimeoutError(f"no {method} within {timeout} s")
            self._ws.settimeout(left)
            try:
                self._receive()
            except websocket.WebSocketTimeoutException:
                pass
            finally:
                self._ws.settimeout(60)

    def evaluate(self, expression, await_promise=False):
        """The value of a JavaScript expression in the page. Never a user gesture: sound
        started from here would prove nothing."""
        result = self.call(
            "Runtime.evaluate",
            expression=expression,
            returnByValue=True,
            awaitPromise=await_promise,
            userGesture=False,
        )
        if "exceptionDetails" in result:
            raise ProtocolError(f"{expression}: {result['exceptionDetails']}")
        return result.get("result", {}).get("value")

    def navigate(self, url, timeout=60):
        self.call("Page.enable")
        self.call("Page.navigate", url=url)
        self.wait_event("Page.loadEventFired", timeout)

    def click(self, x, y):
        """A left click at page coordinates, as a mouse gives it: press and release."""
        self.call("Input.dispatchMouseEvent", type="mouseMoved", x=x, y=y)
        for kind in ("mousePressed", "mouseReleased"):
            self.call(
                "Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left", buttons=1
                if kind == "mousePressed" else 0, clickCount=1
            )

    def drag(self, x0, y, x1, steps=8):
        """Presses at (x0, y), moves to (x1, y) and releases there."""
        self.call("Input.dispatchMouseEvent", type="mouseMoved", x=x0, y=y)
        self.call("Input.dispatchMouseEvent", type="mousePressed", x=x0, y=y, button="left",
                  buttons=1, clickCount=1)
        for i in range(1, steps + 1):
            x = x0 + (x1 - x0) * i / steps
            self.call("Input.dispatchMouseEvent", type="mouseMoved", x=x, y=y, button="left",
                      buttons=1)
        self.call("Input.dispatchMouseEvent", type="mouseReleased", x=x1, y=y, button="left",
                  buttons=0, clickCount=1)
