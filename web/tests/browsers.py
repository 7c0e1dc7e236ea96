"""What the page tests ask of every browser engine, and what the engines' drivers share.

An engine's driver (devtools.Chromium, bidi.Firefox, webkit.WebKit) shows one page and gives:
navigate(url), evaluate(expression) (the value of a JavaScript expression, a promise awaited),
wait_for(expression), choose_file(selector, path) (as the file dialog does), click(selector) (a
pointer's click), download(action) (the file that `action` makes the page save: its path and
name), requests() (every URL the engine's watch saw asked for, in order), console() (what the
page wrote to the console and every uncaught exception, "exception: " first, as far as the
engine shows them) and close(). Every wait has a deadline; every browser runs in a process
group of its own with a fresh profile folder, and is ended by its process id.

Only Debian's packages are used: the standard library, python3-websockets for Firefox,
python3-selenium for WebKit.
"""
import http.server
import os
import pathlib
import signal
import subprocess
import threading
import time


class ProtocolError(Exception):
    pass


class CannotStart(Exception):
    """The engine is not there or does not start: the test is skipped, with this reason."""


STATE = ("document.body ? document.body.dataset.state + ': ' +"
         " document.getElementById('status').textContent : 'no page yet'")


class Browser:
    deadline = 60

    def pump(self, seconds):
        """Takes in what the engine says in the next `seconds`."""
        time.sleep(seconds)

    def wait_for(self, expression, timeout=None, what=None):
        """Evaluates `expression` until it is truthy; gives its value. An expression that
        throws (the page's document not there yet, while it loads) is not true yet."""
        until = time.monotonic() + (timeout or self.deadline)
        while True:
            try:
                value = self.evaluate(expression)
            except ProtocolError as error:
                value, failure = None, error
            else:
                failure = None
            if value:
                return value
            if time.monotonic() > until:
                raise ProtocolError(f"waited in vain for {what or expression}; "
                                    f"the page says {self.evaluate(STATE)!r}"
                                    + (f"; the expression threw: {failure}" if failure else ""))
            self.pump(0.05)


class ProtocolBrowser(Browser):
    """A browser spoken to in JSON messages: commands with an id, answered with that id, and
    events between the answers. A driver gives _receive(until) (the next message, or None once
    the time.monotonic value `until` has passed), _is_event(message) and _handle_event."""

    def _answer(self, method, wanted, timeout=None):
        """The answer to command number `wanted`, the events before it handled."""
        until = time.monotonic() + (timeout or self.deadline)
        while True:
            message = self._receive(until)
            if message is None:
                raise ProtocolError(f"no answer to {method} in time")
            if message.get("id") == wanted:
                return message
            if self._is_event(message):
                self._handle_event(message)

    def pump(self, seconds):
        until = time.monotonic() + seconds
        while True:
            message = self._receive(until)
            if message is None:
                return
            if self._is_event(message):
                self._handle_event(message)


def home_environment(home, **more):
    """The environment with the home and XDG folders in the throw-away `home`, so that the
    browser writes nothing into the user's own."""
    environment = dict(os.environ, HOME=home, XDG_CACHE_HOME=os.path.join(home, "cache"),
                       XDG_CONFIG_HOME=os.path.join(home, "config"),
                       XDG_DATA_HOME=os.path.join(home, "data"),
                       XDG_RUNTIME_DIR=os.path.join(home, "runtime"), **more)
    for folder in ("cache", "config", "data"):
        os.makedirs(environment[f"XDG_{folder.upper()}_HOME"], exist_ok=True)
    os.makedirs(environment["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
    return environment


def start_process(command, environment, log, **options):
    """`command` in a process group of its own, its output to the file `log`. setpriv (of
    util-linux) has the kernel end it should the test itself be killed."""
    with open(log, "ab") as out:
        return subprocess.Popen(["setpriv", "--pdeathsig", "KILL", "--", *command],
                                stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT,
                                env=environment, start_new_session=True, **options)


def end_process(process, grace=5):
    """Ends the process group that `process` leads, by its id: asked first, then killed."""
    for ending in (signal.SIGTERM, signal.SIGKILL):
        if process.poll() is not None:
            break
        try:
            os.killpg(process.pid, ending)
        except ProcessLookupError:
            break
        try:
            process.wait(timeout=grace)
        except subprocess.TimeoutExpired:
            pass
    process.wait()


def wait_for_line(log, looked_for, process, deadline, what):
    """The first match of the regular expression `looked_for` (bytes) in the file `log`, which
    `process` writes, within `deadline` seconds."""
    until = time.monotonic() + deadline
    while True:
        with open(log, "rb") as written:
            found = looked_for.search(written.read())
        if found:
            return found
        if process.poll() is not None:
            raise CannotStart(f"{what} ended with status {process.returncode} before it was "
                              f"ready: {tail(log)}")
        if time.monotonic() > until:
            raise CannotStart(f"{what} was not ready within {deadline} s: {tail(log)}")
        time.sleep(0.05)


def tail(log, size=400):
    with open(log, "rb") as written:
        return written.read()[-size:].decode("utf-8", "replace").strip()


class RequestListener:
    """Listens on 127.0.0.1 and notes the request line of every request made to it: the target
    of the request probe, and WebKit's proxy. It answers with nothing, a 204 that any origin
    may read (so that the probe leaves no error in the console, which the test reads after
    it), and refuses a tunnel (CONNECT)."""

    def __init__(self):
        self.lines = []

        class Noting(http.server.BaseHTTPRequestHandler):
            def parse_request(handler):
                parsed = super().parse_request()
                self.lines.append(handler.requestline)
                return parsed

            def __getattr__(handler, name):  # do_GET, do_POST, ...: any method
                if name == "do_CONNECT":
                    return lambda: handler.send_error(403)
                if name.startswith("do_"):
                    return handler.nothing
                raise AttributeError(name)

            def nothing(handler):
                handler.send_response(204)
                handler.send_header("Access-Control-Allow-Origin", "*")
                handler.end_headers()

            def log_message(handler, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Noting)
        self.url = f"http://127.0.0.1:{self.server.server_port}"
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def close(self):
        self.server.shutdown()
        self.server.server_close()


PROBE_PAGE = """<!DOCTYPE html>
<meta charset="utf-8"><title>request probe</title>
<script>
fetch("{url}/from-the-page").catch(() => {{}});
new Worker(URL.createObjectURL(new Blob(['fetch("{url}/from-a-worker").catch(() => {{}})'],
                                        {{type: "text/javascript"}})));
</script>
"""


def probe_requests(browser, listener, work):
    """Opens a page from file:// that asks `listener` for a URL, and whose worker asks for
    another: the engine's watch must see both, or it could not see the page's requests either.
    Gives what is missing, or nothing."""
    probe = os.path.join(work, "probe.html")
    with open(probe, "w") as out:
        out.write(PROBE_PAGE.format(url=listener.url))
    wanted = [f"{listener.url}/from-the-page", f"{listener.url}/from-a-worker"]
    browser.navigate(pathlib.Path(probe).as_uri())
    until = time.monotonic() + browser.deadline
    while True:
        seen = browser.requests()
        missing = [url for url in wanted if url not in seen]
        if not missing or time.monotonic() > until:
            return missing
        browser.pump(0.05)


def launch(engine, work, window=(1280, 900), deadline=60):
    """A browser of `engine` showing about:blank, its profile and downloads in `work`, each of
    its waits bounded by `deadline` seconds; or CannotStart."""
    profile = os.path.join(work, "profile")
    downloads = os.path.join(work, "downloads")
    os.makedirs(downloads, exist_ok=True)
    if engine == "chromium":
        import devtools
        if devtools.find_chromium() is None:
            raise CannotStart("chromium is not on PATH")
        browser = devtools.Chromium(profile, window=window, deadline=deadline)
        browser.open_page(downloads)
        return browser
    if engine == "firefox":
        import bidi
        return bidi.Firefox(profile, downloads, window=window, deadline=deadline)
    if engine == "webkit":
        import webkit
        return webkit.WebKit(profile, downloads, window=window, deadline=deadline)
    raise ValueError(engine)
