"""Headless Chromium driven through the DevTools protocol, as a person would use a page.

Chromium is started with --remote-debugging-pipe: it reads the protocol's JSON messages, each
ended by a NUL byte, from its file descriptor 3 and writes its own to 4. One page is opened and
attached to (flat sessions); the page's workers are attached to as they start, paused until
their network events are on, so that no request of the page or of a worker goes unseen.

Only the standard library is used. Every wait has a deadline: a page that never answers fails
the test instead of hanging it.
"""
import json
import os
import select
import shutil
import signal
import subprocess
import tempfile
import time

from browsers import ProtocolBrowser, ProtocolError

CHROMIUM_FLAGS = [
    "--headless", "--disable-gpu", "--no-first-run", "--no-default-browser-check",
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
    "--disable-default-apps", "--disable-extensions", "--disable-quic", "--mute-audio",
    "--hide-scrollbars", "--force-device-scale-factor=1", "--remote-debugging-pipe",
]


def find_chromium():
    return shutil.which("chromium") or shutil.which("chromium-browser")


class Chromium(ProtocolBrowser):
    """One headless Chromium with one page; `events` keeps every event received, in order.
    Its requests are watched through the protocol's network events, of the page and of every
    worker (attached to before it runs)."""

    def __init__(self, profile, window=(1280, 1000), deadline=60):
        self.deadline = deadline
        self.events = []
        self._next_id = 0
        self._buffer = b""
        to_browser_read, self._to_browser = os.pipe()
        self._from_browser, from_browser_write = os.pipe()
        home = os.path.join(profile, "home")
        os.makedirs(home, exist_ok=True)
        # Chromium makes its lock socket in a folder of TMPDIR, and a socket's path holds at most
        # 107 bytes: a TMPDIR of more than about 60 characters makes it abort. It gets a short
        # temporary folder of its own, in /tmp, whatever TMPDIR is.
        self._scratch = tempfile.mkdtemp(prefix="grainmap-", dir="/tmp")
        environment = dict(os.environ, HOME=home, XDG_CACHE_HOME=os.path.join(home, "cache"),
                           XDG_CONFIG_HOME=os.path.join(home, "config"),
                           XDG_RUNTIME_DIR=os.path.join(home, "runtime"), TMPDIR=self._scratch)
        os.makedirs(environment["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
        command = [find_chromium(), *CHROMIUM_FLAGS, f"--user-data-dir={profile}",
                   f"--window-size={window[0]},{window[1]}", "about:blank"]
        if os.geteuid() == 0:
            command.insert(1, "--no-sandbox")

        def pipe_ends_on_3_and_4():
            reading, writing = os.dup(to_browser_read), os.dup(from_browser_write)
            os.dup2(reading, 3)
            os.dup2(writing, 4)

        self.process = subprocess.Popen(
            command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL, env=environment, pass_fds=(3, 4),
            preexec_fn=pipe_ends_on_3_and_4, start_new_session=True)
        os.close(to_browser_read)
        os.close(from_browser_write)
        self.session = None
        self.downloads = None
        self.worker_sessions = []

    # -- the protocol ---------------------------------------------------------------------------

    def _send(self, method, params=None, session=None):
        self._next_id += 1
        message = {"id": self._next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        data = json.dumps(message).encode() + b"\0"
        while data:
            data = data[os.write(self._to_browser, data):]
        return self._next_id

    def _receive(self, until):
        """The next message, or None when `until` (a time.monotonic value) has passed."""
        while b"\0" not in self._buffer:
            left = until - time.monotonic()
            if left <= 0:
                return None
            ready, _, _ = select.select([self._from_browser], [], [], left)
            if not ready:
                return None
            chunk = os.read(self._from_browser, 1 << 20)
            if not chunk:
                raise ProtocolError("chromium closed its end of the pipe")
            self._buffer += chunk
        message, self._buffer = self._buffer.split(b"\0", 1)
        return json.loads(message)

    def _is_event(self, message):
        return "method" in message

    def _handle_event(self, message):
        self.events.append(message)
        if message.get("method") == "Target.attachedToTarget":
            info = message["params"]["targetInfo"]
            session = message["params"]["sessionId"]
            if info["type"] in ("worker", "shared_worker", "service_worker"):
                self.worker_sessions.append(session)
                # The worker waits for this before it runs a line.
                self._send("Network.enable", session=session)
                self._send("Runtime.enable", session=session)
                self._send("Runtime.runIfWaitingForDebugger", session=session)

    def call(self, method, params=None, session="page", timeout=None):
        session = self.session if session == "page" else session
        message = self._answer(method, self._send(method, params, session), timeout)
        if "error" in message:
            raise ProtocolError(f"{method}: {message['error']}")
        return message.get("result", {})

    # -- the page -------------------------------------------------------------------------------

    def open_page(self, downloads):
        target = self.call("Target.createTarget", {"url": "about:blank"}, session=None)
        attached = self.call("Target.attachToTarget",
                             {"targetId": target["targetId"], "flatten": True}, session=None)
        self.session = attached["sessionId"]
        # Each download is saved under its guid: the test knows its path.
        self.downloads = downloads
        self.call("Browser.setDownloadBehavior",
                  {"behavior": "allowAndName", "downloadPath": downloads, "eventsEnabled": True},
                  session=None)
        for domain in ("Page", "Network", "Runtime", "Log", "DOM"):
            self.call(f"{domain}.enable")
        self.call("Target.setAutoAttach",
                  {"autoAttach": True, "waitForDebuggerOnStart": True, "flatten": True})

    def navigate(self, url):
        self.call("Page.navigate", {"url": url})

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                                "awaitPromise": True})
        if "exceptionDetails" in result:
            raise ProtocolError(f"{expression}: {result['exceptionDetails']}")
        return result["result"].get("value")

    def choose_file(self, selector, path):
        """Chooses a file in a file input, as the file dialog does: the input's change fires."""
        found = self.call("Runtime.evaluate", {"expression": f"document.querySelector({json.dumps(selector)})"})
        self.call("DOM.setFileInputFiles", {"files": [path], "objectId": found["result"]["objectId"]})

    def drop_file(self, path, x=400, y=300):
        """Drags a file from outside the browser and drops it on the page at (x, y)."""
        data = {"items": [], "files": [path], "dragOperationsMask": 1}
        for kind in ("dragEnter", "dragOver", "drop"):
            self.call("Input.dispatchDragEvent", {"type": kind, "x": x, "y": y, "data": data})

    def click(self, selector):
        """A real mouse click in the middle of the element, scrolled into view first."""
        box = self.evaluate(
            f"(() => {{ const e = document.querySelector({json.dumps(selector)});"
            " e.scrollIntoView({block: 'center'}); const r = e.getBoundingClientRect();"
            " return [r.x + r.width / 2, r.y + r.height / 2]; })()")
        for kind in ("mousePressed", "mouseReleased"):
            self.call("Input.dispatchMouseEvent", {"type": kind, "x": box[0], "y": box[1],
                                                   "button": "left", "clickCount": 1})

    def press_key(self, key, code, key_code, text=None):
        down = {"type": "keyDown", "key": key, "code": code, "windowsVirtualKeyCode": key_code}
        if text:
            down["text"] = text
        self.call("Input.dispatchKeyEvent", down)
        self.call("Input.dispatchKeyEvent", {"type": "keyUp", "key": key, "code": code,
                                             "windowsVirtualKeyCode": key_code})

    def event_count(self):
        return len(self.events)

    def wait_for_download(self, since, timeout=None):
        """The path of the first download completed after event number `since`, and the name
        the page gave it."""
        until = time.monotonic() + (timeout or self.deadline)
        names = {}
        while True:
            for event in self.events[since:]:
                method, params = event.get("method"), event.get("params", {})
                if method == "Browser.downloadWillBegin":
                    names[params["guid"]] = params["suggestedFilename"]
                elif (method == "Browser.downloadProgress" and params["state"] == "completed"
                      and params["guid"] in names):
                    return os.path.join(self.downloads, params["guid"]), names[params["guid"]]
            if time.monotonic() > until:
                raise ProtocolError("no download completed in time")
            self.pump(0.05)

    def download(self, action, timeout=None):
        """The path and name of the file that `action` makes the page save."""
        since = self.event_count()
        action()
        return self.wait_for_download(since, timeout)

    def screenshot(self, path):
        import base64
        size = self.evaluate("[document.documentElement.scrollWidth,"
                             " document.documentElement.scrollHeight]")
        shot = self.call("Page.captureScreenshot",
                         {"format": "png", "captureBeyondViewport": True,
                          "clip": {"x": 0, "y": 0, "width": size[0], "height": size[1],
                                   "scale": 1}})
        with open(path, "wb") as out:
            out.write(base64.b64decode(shot["data"]))

    def requests(self):
        """Every URL a request was made for, by the page or by a worker."""
        return [event["params"]["request"]["url"] for event in self.events
                if event.get("method") == "Network.requestWillBeSent"]

    def console(self):
        """What the page and its workers wrote to the console, and every exception."""
        lines = []
        for event in self.events:
            method = event.get("method")
            if method == "Runtime.consoleAPICalled":
                lines.append(" ".join(str(arg.get("value", arg.get("description", "")))
                                      for arg in event["params"]["args"]))
            elif method == "Runtime.exceptionThrown":
                details = event["params"]["exceptionDetails"]
                lines.append("exception: " + details.get("exception", {}).get(
                    "description", details.get("text", "")))
            elif method == "Log.entryAdded":
                lines.append("log: " + event["params"]["entry"]["text"])
        return lines

    def close(self):
        try:
            self._send("Browser.close")
            self.process.wait(timeout=10)
        except (OSError, subprocess.TimeoutExpired):
            pass
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGKILL)
            self.process.wait()
        os.close(self._to_browser)
        os.close(self._from_browser)
        shutil.rmtree(self._scratch, ignore_errors=True)
