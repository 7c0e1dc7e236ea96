"""Headless Firefox driven through its own WebDriver BiDi, as a person would use a page.

Debian's firefox-esr speaks WebDriver BiDi itself (no geckodriver): started with
--remote-debugging-port 0 it takes a free port on 127.0.0.1 and says which on standard error
("WebDriver BiDi listening on ws://127.0.0.1:PORT"); the test connects a websocket to
ws://127.0.0.1:PORT/session (python3-websockets) and sends JSON commands. A fresh profile folder
holds the preferences that save downloads to the test's folder without asking.

Requests are watched through BiDi's network events (network.beforeRequestSent), which Firefox
gives for the page's requests and its workers' alike; the console through log.entryAdded, which
also carries the workers' messages, their uncaught exceptions and what the content security
policy blocked.
"""
import asyncio
import json
import os
import re
import shutil
import time

import browsers
from browsers import CannotStart, ProtocolBrowser, ProtocolError

LISTENING = re.compile(rb"WebDriver BiDi listening on (ws://\S+)")
EVENTS = ["network.beforeRequestSent", "log.entryAdded", "browsingContext.downloadWillBegin",
          "browsingContext.downloadEnd"]


def find_firefox():
    return shutil.which("firefox-esr") or shutil.which("firefox")


def preferences(downloads):
    """The profile's user.js: downloads saved in `downloads`, never a question."""
    settings = {"browser.download.dir": downloads, "browser.download.folderList": 2,
                "browser.download.useDownloadDir": True,
                "browser.download.always_ask_before_handling_new_types": False,
                "browser.download.start_downloads_in_tmp_dir": False}
    return "".join(f"user_pref({json.dumps(name)}, {json.dumps(value)});\n"
                   for name, value in settings.items())


def plain_value(remote):
    """A BiDi remote value (script.evaluate's result) as a Python value."""
    kind, value = remote.get("type"), remote.get("value")
    if kind in ("undefined", "null"):
        return None
    if kind in ("array", "set"):
        return [plain_value(item) for item in value]
    if kind == "object":
        return {plain_value(key) if isinstance(key, dict) else key: plain_value(item)
                for key, item in value}
    if kind == "number" and isinstance(value, str):  # NaN, Infinity, -0
        return float(value.replace("Infinity", "inf"))
    return value


class Firefox(ProtocolBrowser):
    """One headless Firefox with one tab; `events` keeps every event received, in order."""

    def __init__(self, profile, downloads, window=(1280, 900), deadline=60):
        try:
            import websockets
        except ImportError:
            raise CannotStart("python3-websockets is not installed (import websockets failed)")
        executable = find_firefox()
        if executable is None:
            raise CannotStart("firefox-esr is not on PATH")
        self.deadline = deadline
        self.events = []
        self._next_id = 0
        os.makedirs(profile)
        with open(os.path.join(profile, "user.js"), "w") as out:
            out.write(preferences(downloads))
        home = profile + "-home"
        self.log = profile + ".log"
        self.process = browsers.start_process(
            [executable, "--headless", "--no-remote", "--profile", profile,
             "--remote-debugging-port", "0", "about:blank"],
            browsers.home_environment(home, MOZ_CRASHREPORTER_DISABLE="1"), self.log)
        self._loop = asyncio.new_event_loop()
        asyncio.set_event_loop(self._loop)  # websockets 10 takes the loop it is set to
        try:
            found = browsers.wait_for_line(self.log, LISTENING, self.process, deadline,
                                           "firefox")
            self._socket = self._run(websockets.connect(found.group(1).decode() + "/session",
                                                        max_size=None, open_timeout=deadline))
            self.call("session.new", {"capabilities": {}})
            self.call("session.subscribe", {"events": EVENTS})
            # The tab Firefox starts with leaves the focus in the window's own controls, so
            # that the page would never have it (no :focus): the page gets a tab of its own.
            first = self.call("browsingContext.getTree", {})["contexts"][0]["context"]
            self.context = self.call("browsingContext.create",
                                     {"type": "tab", "background": False})["context"]
            self.call("browsingContext.close", {"context": first})
            self.call("browsingContext.setViewport",
                      {"context": self.context,
                       "viewport": {"width": window[0], "height": window[1]}})
        except BaseException:
            self.close()
            raise

    # -- the protocol ---------------------------------------------------------------------------

    def _run(self, step, timeout=None):
        try:
            return self._loop.run_until_complete(asyncio.wait_for(step, timeout or self.deadline))
        except asyncio.TimeoutError:
            raise ProtocolError("firefox did not answer in time")

    def _receive(self, until):
        """The next message, or None when `until` (a time.monotonic value) has passed."""
        left = until - time.monotonic()
        if left <= 0:
            return None
        try:
            return json.loads(self._run(self._socket.recv(), left))
        except ProtocolError:
            return None

    def call(self, method, params, timeout=None):
        self._next_id += 1
        wanted = self._next_id
        self._run(self._socket.send(json.dumps({"id": wanted, "method": method,
                                                "params": params})))
        message = self._answer(method, wanted, timeout)
        if message.get("type") == "error":
            raise ProtocolError(f"{method}: {message.get('error')}: {message.get('message')}")
        return message["result"]

    def _is_event(self, message):
        return message.get("type") == "event"

    def _handle_event(self, message):
        self.events.append(message)

    def _evaluate(self, expression):
        answer = self.call("script.evaluate",
                           {"expression": expression, "target": {"context": self.context},
                            "awaitPromise": True, "resultOwnership": "root"})
        if answer.get("type") == "exception":
            raise ProtocolError(f"{expression}: {answer['exceptionDetails'].get('text')}")
        return answer["result"]

    def _element(self, selector):
        return {"sharedId": self._evaluate(
            f"document.querySelector({json.dumps(selector)})")["sharedId"]}

    # -- the page -------------------------------------------------------------------------------

    def navigate(self, url):
        self.call("browsingContext.navigate",
                  {"context": self.context, "url": url, "wait": "complete"})

    def evaluate(self, expression):
        return plain_value(self._evaluate(expression))

    def choose_file(self, selector, path):
        self.call("input.setFiles", {"context": self.context, "element": self._element(selector),
                                     "files": [path]})

    def click(self, selector):
        """A real mouse click in the middle of the element, scrolled into view first."""
        self.evaluate(f"document.querySelector({json.dumps(selector)})"
                      ".scrollIntoView({block: 'center'})")
        origin = {"type": "element", "element": self._element(selector)}
        self.call("input.performActions", {"context": self.context, "actions": [
            {"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"},
             "actions": [{"type": "pointerMove", "x": 0, "y": 0, "origin": origin},
                         {"type": "pointerDown", "button": 0},
                         {"type": "pointerUp", "button": 0}]}]})

    def download(self, action, timeout=None):
        since = len(self.events)
        action()
        until = time.monotonic() + (timeout or self.deadline)
        names = {}
        while True:
            for event in self.events[since:]:
                params = event["params"]
                if event["method"] == "browsingContext.downloadWillBegin":
                    names[params["url"]] = params["suggestedFilename"]
                elif event["method"] == "browsingContext.downloadEnd" and params["url"] in names:
                    if params["status"] != "complete":
                        raise ProtocolError(f"the download ended {params['status']}")
                    return params["filepath"], names[params["url"]]
            if time.monotonic() > until:
                raise ProtocolError("no download completed in time")
            self.pump(0.05)

    def requests(self):
        return [event["params"]["request"]["url"] for event in self.events
                if event["method"] == "network.beforeRequestSent"]

    def console(self):
        lines = []
        for event in self.events:
            if event["method"] == "log.entryAdded":
                entry = event["params"]
                thrown = entry["type"] == "javascript" and entry["level"] == "error"
                prefix = "exception: " if thrown else ""
                lines.append(prefix + (entry.get("text") or ""))
        return lines

    def screenshot(self, path):
        import base64
        shot = self.call("browsingContext.captureScreenshot",
                         {"context": self.context, "origin": "document"})
        with open(path, "wb") as out:
            out.write(base64.b64decode(shot["data"]))

    def close(self):
        if getattr(self, "_socket", None) is not None:
            try:
                self.call("browser.close", {}, timeout=5)
                self._run(self._socket.close(), 5)
            except Exception:  # the browser may close its end before it answers
                pass
        browsers.end_process(self.process)
        self._loop.close()
