"""WebKit (WebKitGTK's MiniBrowser) driven through WebKitWebDriver with Selenium, under Xvfb.

MiniBrowser needs a display and has no headless mode: each browser gets an Xvfb of its own, on
the free display number Xvfb picks (-displayfd). WebKitWebDriver runs on a free port of
127.0.0.1 in a process group of its own, with MiniBrowser, which it starts, in that group; both
see only a throw-away home, whose user-dirs.dirs names the test's folder for downloads. WebKit
writes a download under its own name as it comes: it is complete once no process holds it open
and its size stays.

Requests are watched through a proxy: MiniBrowser sends every request that goes over a network
(http, https, websockets; the page's and its workers', loopback ones too) to a
browsers.RequestListener, which notes it and refuses it. file:, blob: and data: URLs stay
inside the browser. Under automation WebKit writes its console nowhere the test can read and
WebDriver has no log: console() holds what listeners put in the page after it loads see
(uncaught exceptions, unhandled rejections, what the content security policy blocked in the
page). The worker's own are not seen; a worker that fails makes the page say so.
"""
import os
import select
import shutil
import socket
import time
import urllib.request

import browsers
from browsers import Browser, CannotStart, ProtocolError

MINIBROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser"
SCREEN = "1280x1024x24"

LISTEN_IN_PAGE = """
if (!window.grainmapTestConsole) {
  const noted = window.grainmapTestConsole = [];
  addEventListener("error", (event) => noted.push("exception: " + event.message));
  addEventListener("unhandledrejection", (event) => noted.push("exception: " + event.reason));
  document.addEventListener("securitypolicyviolation", (event) => noted.push(
      "Content Security Policy: " + event.violatedDirective + " blocked " + event.blockedURI));
}
"""


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def read_line(fd, deadline):
    """A line from `fd`, without its end; what came, should it end or the deadline pass first.
    Xvfb writes its display number and then the line's end, and ends should that write find
    the pipe closed."""
    until = time.monotonic() + deadline
    text = b""
    while not text.endswith(b"\n"):
        ready, _, _ = select.select([fd], [], [], max(0, until - time.monotonic()))
        chunk = os.read(fd, 64) if ready else b""
        if not chunk:
            break
        text += chunk
    return text.decode().strip()


def start_xvfb(log, deadline):
    """An Xvfb on a display number of its choosing, and that number."""
    reading, writing = os.pipe()
    try:
        process = browsers.start_process(
            ["Xvfb", "-displayfd", str(writing), "-screen", "0", SCREEN, "-nolisten", "tcp"],
            dict(os.environ), log, pass_fds=(writing,))
    finally:
        os.close(writing)
    try:
        display = read_line(reading, deadline)
    finally:
        os.close(reading)
    if not display:
        browsers.end_process(process)
        raise CannotStart(f"Xvfb gave no display within {deadline} s: {browsers.tail(log)}")
    return process, display


def driver_ready(url, process, deadline):
    """Whether WebKitWebDriver answers at `url` before it ends or the deadline passes."""
    until = time.monotonic() + deadline
    while process.poll() is None and time.monotonic() < until:
        try:
            with urllib.request.urlopen(url + "/status", timeout=5) as answer:
                if answer.status == 200:
                    return True
        except OSError:
            pass
        time.sleep(0.05)
    return False


def start_driver(environment, log, deadline, attempts=3):
    """WebKitWebDriver on a free port, and its URL. The port is free when looked for, and
    another program may take it first: then the driver ends, and another port is tried."""
    for _ in range(attempts):
        url = f"http://127.0.0.1:{free_port()}"
        process = browsers.start_process(
            ["WebKitWebDriver", f"--port={url.rsplit(':', 1)[1]}"], environment, log)
        if driver_ready(url, process, deadline):
            return process, url
        browsers.end_process(process)
    raise CannotStart(f"WebKitWebDriver did not start: {browsers.tail(log)}")


def held_open(path):
    """Whether any process this test may look at has the file open."""
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            for fd in os.listdir(f"/proc/{pid}/fd"):
                if os.readlink(f"/proc/{pid}/fd/{fd}") == path:
                    return True
        except OSError:  # gone, or not ours
            continue
    return False


def url_of(request_line):
    """The URL a proxy's request line asks for: "GET http://host/path HTTP/1.1" or
    "CONNECT host:443 HTTP/1.1"."""
    parts = request_line.split()
    if len(parts) < 2:
        return request_line
    return f"https://{parts[1]}" if parts[0] == "CONNECT" else parts[1]


class WebKit(Browser):
    """One MiniBrowser with one page, through WebKitWebDriver."""

    def __init__(self, profile, downloads, window=(1280, 900), deadline=60):
        try:
            from selenium import webdriver
            from selenium.webdriver.remote.file_detector import UselessFileDetector
            from selenium.webdriver.remote.remote_connection import RemoteConnection
            from selenium.webdriver.webkitgtk.options import Options
        except ImportError:
            raise CannotStart("python3-selenium is not installed (import selenium failed)")
        for program in ("Xvfb", "WebKitWebDriver", MINIBROWSER):
            if shutil.which(program) is None:
                raise CannotStart(f"{program} is not installed (xvfb, webkit2gtk-driver)")
        self.deadline = deadline
        self.downloads = downloads
        self.driver = self.driver_process = self.xvfb = self.listener = None
        home = profile + "-home"
        os.makedirs(os.path.join(home, "config"))
        with open(os.path.join(home, "config", "user-dirs.dirs"), "w") as out:
            out.write(f'XDG_DOWNLOAD_DIR="{downloads}"\n')
        log = profile + ".log"
        try:
            self.listener = browsers.RequestListener()
            self.xvfb, display = start_xvfb(log, deadline)
            self.driver_process, url = start_driver(
                browsers.home_environment(home, DISPLAY=f":{display}"), log, deadline)
            options = Options()
            options.binary_location = MINIBROWSER
            options.add_argument("--automation")
            options.add_argument(f"--proxy={self.listener.url}")
            RemoteConnection.set_timeout(deadline)
            self.driver = webdriver.Remote(command_executor=url, options=options)
            self.driver.file_detector = UselessFileDetector()  # the driver reads them here
            self.driver.set_window_size(*window)
        except BaseException:
            self.close()
            raise

    def _run(self, step, *args):
        from selenium.common.exceptions import WebDriverException
        try:
            return step(*args)
        except WebDriverException as error:
            raise ProtocolError(f"{step.__name__}{args!r}: {error.msg}") from None

    def navigate(self, url):
        self._run(self.driver.get, url)
        self._run(self.driver.execute_script, LISTEN_IN_PAGE)

    def evaluate(self, expression):
        return self._run(self.driver.execute_script, f"return ({expression});")

    def _element(self, selector):
        return self._run(self.driver.find_element, "css selector", selector)

    def choose_file(self, selector, path):
        self._run(self._element(selector).send_keys, path)

    def click(self, selector):
        self._run(self._element(selector).click)

    def download(self, action, timeout=None):
        before = set(os.listdir(self.downloads))
        action()
        until = time.monotonic() + (timeout or self.deadline)
        sizes = {}
        while True:
            for name in sorted(set(os.listdir(self.downloads)) - before):
                path = os.path.join(self.downloads, name)
                size = os.path.getsize(path)
                if sizes.get(name) == size and not held_open(path):
                    return path, name
                sizes[name] = size
            if time.monotonic() > until:
                raise ProtocolError("no download completed in time")
            time.sleep(0.05)

    def requests(self):
        return [url_of(line) for line in self.listener.lines]

    def console(self):
        try:
            return self.evaluate("window.grainmapTestConsole || []")
        except ProtocolError as error:
            return [f"exception: the page's console could not be read: {error}"]

    def screenshot(self, path):
        self._run(self.driver.get_screenshot_as_file, path)

    def close(self):
        if self.driver is not None:
            try:
                self.driver.quit()
            except Exception:  # the browser may be gone already
                pass
        for process in (self.driver_process, self.xvfb):
            if process is not None:
                browsers.end_process(process)
        if self.listener is not None:
            self.listener.close()
