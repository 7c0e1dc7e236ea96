#!/usr/bin/env python3
"""grainmap.html in real browsers, used as a person uses it, against the native programs.

Each part opens the page in a browser of its own (browsers.py), chooses files through the page's
file input (as the file dialog does), waits for the table, presses the page's buttons and reads
what they save, and compares with what grainmap, grainmap-check and grainmap-plot give for the
same file. Every part also holds the page to its word that nothing leaves the machine: no
request of the page or of its worker is for anything but the page itself and the worker's own
blob: script.

The first five parts run in headless Chromium (DevTools protocol over a pipe: devtools.py),
whose network events show every request of the page and of its workers. The part named after
an engine runs in that engine: chromium, firefox (headless Firefox through its own WebDriver
BiDi: bidi.py; its network events show the page's and its workers' requests) or webkit
(WebKitGTK's MiniBrowser through WebKitWebDriver under Xvfb: webkit.py; every request it sends
over a network goes through a proxy on 127.0.0.1 that notes it). Before the page, each engine
opens a probe page whose script and whose worker each make a request: the engine's watch must
see both, or its silence about the page would prove nothing.

  from_disk  examples/survey.txt from a file:// page: the table, the findings, the summary, the
             three saved files, a file dropped on the page, a finding's link to its row; the
             screenshot kept in OUT_DIR
  served     the page from a local web server (which sees one request, for the page),
             examples/commas.txt, pasted lines, the pages of a long table
  bad_input  an empty file, a binary file (and reading it anyway), UTF-16, a 2 GB file, a file
             the browser cannot read, Latin-1, a byte-order mark: a message on the page, never
             a blank page
  cancel     a million lines cancelled while they are read; the page reads the next file
  keyboard   every control named, the page used with the keyboard alone
  table      examples/laboratorio.csv read as grainmap-table reads it: the columns it took in
             plain words, the sample ids in the rows, the findings, the table with its classes
             and grainmap.out saved as grainmap-table writes them; another column chosen with
             the keyboard and the table read again; a table whose columns are not found,
             chosen by the user; the table read as a sample file instead
  chromium, firefox, webkit
             examples/survey.txt from a file:// page as in from_disk (the table, the findings,
             the summary's counts and its words, the three saved files), the file's name and a
             focus ring once the results come, then a file larger than the slices the page
             reads a file in, then examples/laboratorio.csv: its ids and its saved table

Usage: page_test.py PART GRAINMAP_HTML NATIVE_BUILD_DIR SOURCE_DIR OUT_DIR.
Exits 77 (skipped), saying why, when the part's browser is not there or does not start.
"""
import functools
import http.server
import os
import pathlib
import resource
import subprocess
import sys
import tempfile
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browsers  # noqa: E402

SKIPPED = 77
SAMPLE_NAME = "samples.txt"  # typed at grainmap's prompt: at most 12 characters
PROGRAM_DEADLINE = 60
FILE_SIZE_LIMIT = 256 << 20
DONE = "document.body.dataset.state === 'done' && !!document.querySelector('#record-table tbody tr')"
READY = "document.body.dataset.state === 'ready'"
FAILED = ("document.getElementById('status').textContent"
          ".startsWith('Something went wrong')")

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL:", message)
    return condition


def limit_file_size():
    resource.setrlimit(resource.RLIMIT_FSIZE, (FILE_SIZE_LIMIT, FILE_SIZE_LIMIT))


class Native:
    """What the three programs give for a sample file, run in a fresh directory."""

    def __init__(self, native_dir, data, name=SAMPLE_NAME):
        self.dir = native_dir
        with tempfile.TemporaryDirectory(prefix="grainmap-page-") as work:
            pathlib.Path(work, name).write_bytes(data)
            self._run("grainmap", [], work, (name + "\n").encode(), {0})
            self.report = pathlib.Path(work, "grainmap.out").read_bytes()
            self.check = self._run("grainmap-check", [name], work, b"", {0, 1}).decode("latin1")
            self._run("grainmap-plot", ["-o", "plot.svg", name], work, b"", {0})
            self.plot = pathlib.Path(work, "plot.svg").read_bytes()

    def _run(self, program, args, work, given, statuses):
        run = subprocess.run([os.path.join(self.dir, program), *args], cwd=work, input=given,
                             capture_output=True, timeout=PROGRAM_DEADLINE,
                             preexec_fn=limit_file_size)
        if run.returncode not in statuses:
            raise AssertionError(f"{program} ended with {run.returncode}: {run.stderr!r}")
        return run.stdout

    def findings(self, name):
        """grainmap-check's findings, each without its "NAME:" (the summary left out)."""
        head = name + ":"
        lines = [line[len(head):] for line in self.check.splitlines() if line.startswith(head)]
        return [line for line in lines if line[:1].isdigit()]

    def summary(self, name):
        head = name + ": "
        return [line[len(head):] for line in self.check.splitlines()
                if line.startswith(head) and not line[len(head):][:1].isdigit()]


class Page:
    """One browser showing grainmap.html (Chromium unless `engine` names another)."""

    def __init__(self, work, url, engine="chromium", before=None):
        self.browser = browsers.launch(engine, work)
        self.url = url
        try:
            if before:
                before(self.browser)
            self.seen_before = len(self.browser.requests()), len(self.browser.console())
            self.browser.navigate(url)
            self.browser.wait_for(READY, what="the page to be ready")
        except BaseException:
            self.browser.close()
            raise

    def __getattr__(self, name):
        return getattr(self.browser, name)

    def choose(self, path, until=DONE):
        """Chooses the file and waits for `until`, or for the page to say it failed."""
        self.browser.choose_file("#file-input", str(path))
        self.browser.wait_for(f"({until}) || {FAILED}", timeout=120,
                              what=f"the page to read {path}")
        if self.browser.evaluate(FAILED) and not self.browser.evaluate(until):
            raise browsers.ProtocolError(f"the page failed to read {path}: "
                                         f"{self.text('#message-text')}")

    def save(self, button, key_press=None):
        """Presses a save button (by mouse, or by the key given once it has the focus); the
        saved file's bytes and the name the page gave it. The file is removed once read."""
        path, name = self.browser.download(key_press or (lambda: self.browser.click(button)))
        saved = pathlib.Path(path)
        data = saved.read_bytes()
        saved.unlink()
        return data, name

    def rows(self):
        """The table's rows as their cells' texts."""
        return self.browser.evaluate(
            "[...document.querySelectorAll('#record-table tbody tr')].map("
            "r => [...r.cells].map(c => c.textContent))")

    def findings(self):
        return self.browser.evaluate(
            "[...document.querySelectorAll('#findings li')].map(li => [li.dataset.lines,"
            " li.querySelector('.text').textContent])")

    def text(self, selector):
        return self.browser.evaluate(f"document.querySelector({selector!r}).textContent")

    def shown(self, selector):
        return self.browser.evaluate(
            f"(() => {{ const e = document.querySelector({selector!r});"
            " return !!e && !e.closest('[hidden]'); })()")

    def only_its_own_requests(self):
        """No request but for the page and its worker's blob: script."""
        others = [url for url in self.browser.requests()
                  if url != self.url and not url.startswith("blob:")]
        check(not others, f"the page made requests: {others}")
        check(self.url in self.browser.requests(), "the page's own request was not seen")
        workers = len(self.browser.worker_sessions)
        check(workers >= 1, "no worker was seen")

    def no_requests(self):
        """No request since the page was opened, as far as the engine's watch sees. The
        page's own file: URL, its worker's blob: URL and data: URLs (Firefox tells of one, for
        a font of its own) are read inside the browser: no request over a network."""
        made = [url for url in self.browser.requests()[self.seen_before[0]:]
                if url != self.url and not url.startswith(("blob:", "data:"))]
        check(not made, f"the page made requests: {made}")

    def no_errors(self):
        exceptions = [line for line in self.browser.console()[self.seen_before[1]:]
                      if line.startswith("exception:") or "Content Security Policy" in line
                      or "Content-Security-Policy" in line]
        check(not exceptions, f"the page's console: {exceptions}")


class NativeTable:
    """What grainmap-table writes for a table, run in a fresh directory: the table with its
    classes (under the name it gives it), grainmap.out (--grainmap-out), its findings."""

    def __init__(self, native_dir, data, name, args=()):
        with tempfile.TemporaryDirectory(prefix="grainmap-page-table-") as work:
            pathlib.Path(work, name).write_bytes(data)
            run = subprocess.run([os.path.join(native_dir, "grainmap-table"), "--grainmap-out",
                                  "grainmap.out", *args, name], cwd=work, capture_output=True,
                                 timeout=PROGRAM_DEADLINE, preexec_fn=limit_file_size)
            if run.returncode not in (0, 1):
                raise AssertionError(f"grainmap-table ended with {run.returncode}: {run.stderr!r}")
            self.written = sorted(set(os.listdir(work)) - {name, "grainmap.out"})
            self.table = pathlib.Path(work, self.written[0]).read_bytes()
            self.report = pathlib.Path(work, "grainmap.out").read_bytes()
            head = name + ":"
            self.findings = [line[len(head):] for line in run.stderr.decode().splitlines()]


def same_as_grainmap_table(page, native, ids):
    """The rows' ids and classes, the findings and both saved files against grainmap-table's."""
    rows = page.rows()
    check([row[1] for row in rows] == ids, f"the rows' ids: {[row[1] for row in rows]}")
    cells = [line.split(";")[-2:] for line in native.table.decode().split("\r\n")[1:-1]]
    shown = [[row[4] if row[4] != "no class" else "", row[5]] for row in rows]
    check(shown == cells, f"the rows' classes {shown}, grainmap-table's {cells}")
    findings = [f"{lines}: {text}" for lines, text in page.findings()]
    check(findings == native.findings,
          f"findings shown: {findings}; grainmap-table: {native.findings}")
    table, table_name = page.save("#save-table")
    check(table_name == native.written[0],
          f"the table was saved as {table_name}, grainmap-table names it {native.written[0]}")
    check(table == native.table, f"the saved table differs from grainmap-table's: {table!r}")
    report, report_name = page.save("#save-report")
    check(report_name == "grainmap.out" and report == native.report,
          f"the saved {report_name} differs from grainmap-table's --grainmap-out: {report!r}")


def report_lines_of(rows):
    """grainmap.out's lines as the table shows them: the two fields, the label."""
    lines = []
    for _, sand, clay, label, _, _ in rows:
        lines.append(f" {label}" if not sand else f" {sand} {clay} {label}")
    return lines


def same_as_programs(page, native, name, data):
    """The table, the findings, the summary and the three saved files against the programs."""
    rows = page.rows()
    expected = native.report.decode("latin1").split("\r\n")[:-1]
    check(report_lines_of(rows) == expected[:100],
          f"the table's rows differ from grainmap.out: {report_lines_of(rows)[:5]} ...")
    shown = [f"{lines}: {text}" for lines, text in page.findings()]
    check(shown == native.findings(name),
          f"findings shown: {shown}; grainmap-check: {native.findings(name)}")
    summary = page.browser.evaluate(
        "[...document.querySelectorAll('#summary-counts dt')].map(dt => dt.dataset.what"
        " + ': ' + dt.nextElementSibling.textContent.replaceAll(',', ''))")
    classes = page.browser.evaluate(
        "[...document.querySelectorAll('#class-table tbody tr')].map(r => 'class ' +"
        " r.cells[0].textContent + ': ' + r.cells[2].textContent.replaceAll(',', ''))")
    expected_summary = native.summary(name)
    check(sorted(summary + classes) == sorted(expected_summary),
          f"summary shown: {summary + classes}; grainmap-check: {expected_summary}")
    report, report_name = page.save("#save-report")
    check(report_name == "grainmap.out", f"the report was saved as {report_name}")
    check(report == native.report, f"the saved grainmap.out differs from grainmap's "
          f"({len(report)} bytes, grainmap's {len(native.report)})")
    svg, svg_name = page.save("#save-svg")
    check(svg == native.plot, f"the saved picture {svg_name} differs from grainmap-plot's")
    csv, csv_name = page.save("#save-csv")
    csv_lines = csv.decode("ascii").split("\r\n")
    check(csv_lines[0] == "line,sand,clay,label" and len(csv_lines) == len(expected) + 2
          and csv_lines[-1] == "", f"the table saved as {csv_name}: {csv_lines[:3]} ...")
    for row, line in zip(rows, csv_lines[1:]):
        first_line = row[0].split("-")[0]
        wanted = ",".join([first_line, row[1].strip(), row[2].strip(), row[3]])
        if not check(line == wanted, f"CSV line {line!r}, the table's row {row}"):
            break


# -- the parts -------------------------------------------------------------------------------

def from_disk(page_file, native_dir, source_dir, out_dir, work):
    survey = pathlib.Path(source_dir, "examples", "survey.txt")
    native = Native(native_dir, survey.read_bytes(), "survey.txt")
    page = Page(work, page_file.as_uri())
    try:
        check("makes no network request" in page.text("#privacy"), "no word that nothing leaves")
        page.choose(survey)
        page.screenshot(os.path.join(out_dir, "grainmap-page-survey.png"))
        same_as_programs(page, native, "survey.txt", survey.read_bytes())
        # Another file dropped on the page is read in its place.
        commas = pathlib.Path(source_dir, "examples", "commas.txt")
        page.drop_file(str(commas))
        page.wait_for(DONE + " && document.body.dataset.file === 'commas.txt'",
                      what="the dropped file to be read")
        check(page.rows()[0][3] == "limoso", f"the dropped file's first row: {page.rows()[0]}")
        page.choose(survey, DONE + " && document.body.dataset.file === 'survey.txt'")
        # A finding's line takes the reader to its row.
        page.click("#findings li:last-child .where")
        focused = page.wait_for("document.activeElement.id", what="a row to have the focus")
        check(focused == "record-61", f"the finding's link brought {focused} into focus")
        check(page.evaluate("document.activeElement.classList.contains('sought')"),
              "the row the finding is about is not marked")
        page.no_errors()
        page.only_its_own_requests()
    finally:
        page.close()


class OnePageServer(http.server.BaseHTTPRequestHandler):
    """Serves grainmap.html at /grainmap.html and nothing else, noting every request."""

    def do_GET(self):
        self.server.paths.append(self.path)
        if self.path != "/grainmap.html":
            self.send_error(404)
            return
        body = self.server.page.read_bytes()
        self.send_response(200)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def served(page_file, native_dir, source_dir, out_dir, work):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), OnePageServer)
    server.page, server.paths = page_file, []
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    page = None
    try:
        page = Page(work, f"http://127.0.0.1:{server.server_port}/grainmap.html")
        commas = pathlib.Path(source_dir, "examples", "commas.txt")
        page.choose(commas)
        same_as_programs(page, Native(native_dir, commas.read_bytes(), "commas.txt"),
                         "commas.txt", commas.read_bytes())
        check(any("decimal comma" in text for _, text in page.findings()),
              "commas.txt's decimal commas are not shown")

        # Pasted lines, read as the same bytes in a file.
        pasted = "40 20\n45 27\n40,5 20,1\nabc 20\n60 60\n2*35"
        page.click("#paste-box summary")
        page.click("#pasted")
        page.call("Input.insertText", {"text": pasted})
        page.click("#read-pasted")
        page.wait_for(DONE + " && document.getElementById('status').textContent"
                      ".startsWith('pasted lines')", what="the pasted lines to be read")
        same_as_programs(page, Native(native_dir, pasted.encode(), "pasted lines"),
                         "pasted lines", pasted.encode())

        # A table longer than a page, and more findings than a page shows: every other line
        # a bad record.
        long_file = pathlib.Path(work, "long.txt")
        long_file.write_text("".join("abc 20\n" if i % 2 == 0 else f"{i % 100} {(i * 7) % 50}\n"
                                     for i in range(250)))
        page.choose(long_file, DONE + " && document.getElementById('status').textContent"
                               ".startsWith('long.txt')")
        check(page.text("#page-label").startswith("Rows 1\u2013100 of 250"),
              f"first page: {page.text('#page-label')}")
        page.click("#next-page")
        page.wait_for("document.querySelector('#record-table tbody th').textContent === '101'",
                      what="the second page")
        page.click("#last-page")
        page.wait_for("document.querySelector('#record-table tbody th').textContent === '201'",
                      what="the last page")
        check(len(page.rows()) == 50, f"the last page holds {len(page.rows())} rows")
        check(page.shown("#findings-pager") and len(page.findings()) == 100,
              f"first page of findings: {len(page.findings())}")
        page.click("#next-findings")
        hundred_and_first = Native(native_dir, long_file.read_bytes(), "long.txt").findings(
            "long.txt")[100].split(":")[0]
        page.wait_for("document.querySelector('#findings li').dataset.lines === "
                      f"{hundred_and_first!r}", what="the second page of findings")
        check(page.text("#findings-label").startswith("Findings 101\u2013"),
              f"findings pager: {page.text('#findings-label')!r}")
        page.no_errors()
        page.only_its_own_requests()
    finally:
        if page:
            page.close()
        server.shutdown()
    check(server.paths == ["/grainmap.html"], f"the server was asked for {server.paths}")


def bad_input(page_file, native_dir, source_dir, out_dir, work):
    page = Page(work, page_file.as_uri())
    folder = pathlib.Path(work, "files")
    folder.mkdir()
    message = ("document.body.dataset.state === 'message' && "
               "!document.getElementById('message').hidden")
    try:
        # An empty file: the page says so, and grainmap.out is empty as grainmap leaves it.
        empty = folder / "empty.txt"
        empty.write_bytes(b"")
        page.choose(empty, "document.body.dataset.state === 'done'")
        check("is empty" in page.text("#notice") and page.shown("#notice"),
              f"empty file: {page.text('#notice')!r}")
        report, _ = page.save("#save-report")
        check(report == b"" == Native(native_dir, b"").report, "empty file's grainmap.out")

        # A binary file: stopped with a message, read on request as grainmap reads it.
        binary = folder / "photo.png"
        data = b"\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR" + bytes(range(256)) + b"\n40 20\n"
        binary.write_bytes(data)
        page.choose(binary, message)
        check("does not look like a text file" in page.text("#message-text"),
              f"binary file: {page.text('#message-text')!r}")
        check(page.shown("#read-anyway"), "no button to read the binary file anyway")
        page.click("#read-anyway")
        page.wait_for(DONE, what="the binary file read anyway")
        report, _ = page.save("#save-report")
        check(report == Native(native_dir, data).report, "binary file's grainmap.out")

        # UTF-16 text.
        utf16 = folder / "unicode.txt"
        utf16.write_bytes("\ufeff40 20\r\n50 30\r\n".encode("utf-16-le"))
        page.choose(utf16, message)
        check("UTF-16" in page.text("#message-text"), f"UTF-16: {page.text('#message-text')!r}")

        # 2 GB (a sparse file): refused, with the limit said.
        large = folder / "large.txt"
        with open(large, "wb") as out:
            out.truncate(2 << 30)
        page.choose(large, message)
        text = page.text("#message-text")
        check("2.0 GB" in text and "64.0 MB" in text, f"2 GB file: {text!r}")
        check(not page.shown("#read-anyway"), "a file too large offered to be read anyway")

        # A file the browser cannot read (a folder given as one, as a file deleted after it
        # was chosen): a message, and the next file is read.
        unreadable = folder / "folder.txt"
        unreadable.mkdir()
        page.choose(unreadable, message)
        check("could not be read" in page.text("#message-text"),
              f"a file that cannot be read: {page.text('#message-text')!r}")
        page.choose(empty, "document.body.dataset.state === 'done'")

        # Latin-1 and a byte-order mark: read, with a word about them.
        for name, data, words in [
                ("latin1.txt", "40 20\n# solo arg\xedloso\n50 30\n".encode("latin-1"),
                 "encoding other than ASCII or UTF-8"),
                ("marked.txt", b"\xef\xbb\xbf40 20\n50 30\n", "byte-order mark")]:
            path = folder / name
            path.write_bytes(data)
            page.choose(path, DONE + " && document.getElementById('status').textContent"
                                     f".startsWith({name!r})")
            check(words in page.text("#notice") and page.shown("#notice"),
                  f"{name}: {page.text('#notice')!r}")
            report, _ = page.save("#save-report")
            check(report == Native(native_dir, data).report, f"{name}'s grainmap.out")
        page.no_errors()
        page.only_its_own_requests()
    finally:
        page.close()


def cancel(page_file, native_dir, source_dir, out_dir, work):
    million = pathlib.Path(work, "million.txt")
    with open(million, "w") as out:
        for i in range(1_000_000):
            out.write(f"{(i * 37) % 1000 / 10} {(i * 11) % 600 / 10}\n")
    page = Page(work, page_file.as_uri())
    try:
        page.choose(million, "document.body.dataset.state === 'working' && "
                             "document.getElementById('progress').value > 0")
        page.click("#cancel")
        page.wait_for(READY, what="the page to be ready again")
        check(page.text("#status").startswith("Cancelled"), f"status: {page.text('#status')!r}")
        check(not page.shown("#results"), "results shown after a cancel")
        survey = pathlib.Path(source_dir, "examples", "survey.txt")
        page.choose(survey)
        check(len(page.rows()) == 62, f"after the cancel: {len(page.rows())} rows")
        page.no_errors()
        page.only_its_own_requests()
    finally:
        page.close()


def every_control_named(page):
    """Every control in the accessibility tree has a name."""
    tree = page.call("Accessibility.getFullAXTree")["nodes"]
    controls = [node for node in tree if not node.get("ignored")
                and node.get("role", {}).get("value") in
                ("button", "textbox", "spinbutton", "link", "checkbox", "combobox")]
    unnamed = [node.get("role", {}).get("value") for node in controls
               if not node.get("name", {}).get("value", "").strip()]
    check(len(controls) > 10 and not unnamed, f"controls without a name: {unnamed}")


def keyboard(page_file, native_dir, source_dir, out_dir, work):
    survey = pathlib.Path(source_dir, "examples", "survey.txt")
    page = Page(work, page_file.as_uri())
    try:
        page.choose(survey)
        every_control_named(page)

        # The tab key reaches every control in the page's order, and Enter presses a button.
        def tab_to(element_id, limit=80):
            for _ in range(limit):
                page.press_key("Tab", "Tab", 9)
                if page.evaluate("document.activeElement.id") == element_id:
                    return True
            return check(False, f"the tab key never reached #{element_id}")

        page.evaluate("document.activeElement.blur()")
        reached = []
        for element_id in ("file-input", "save-report", "save-csv"):
            if tab_to(element_id):
                reached.append(element_id)
            if element_id == "file-input":
                # The input is out of sight: its button shows where the focus is.
                ring = page.evaluate("getComputedStyle(document.querySelector('.file-button'))"
                                     ".outlineStyle")
                check(ring != "none", "no focus ring on the file's button when its input has "
                                      "the focus")
        if "save-report" in reached:
            page.evaluate("document.getElementById('save-report').focus()")
            report, _ = page.save(None, lambda: page.press_key("Enter", "Enter", 13, "\r"))
            check(report == Native(native_dir, survey.read_bytes(), "survey.txt").report,
                  "grainmap.out saved with the keyboard")
        # A finding's link, pressed with Enter, puts the focus on its row.
        page.evaluate("document.querySelector('#findings li .where').focus()")
        page.press_key("Enter", "Enter", 13, "\r")
        focused = page.wait_for("document.activeElement.id", what="a row to have the focus")
        check(focused == "record-60", f"the finding's link focused {focused}")
        page.no_errors()
        page.only_its_own_requests()
    finally:
        page.close()


LABORATORY_IDS = [f"P{i}" for i in range(1, 13)]


def table(page_file, native_dir, source_dir, out_dir, work):
    laboratory = pathlib.Path(source_dir, "examples", "laboratorio.csv")
    data = laboratory.read_bytes()
    page = Page(work, page_file.as_uri())
    try:
        page.choose(laboratory)
        page.screenshot(os.path.join(out_dir, "grainmap-page-table.png"))
        notice = page.text("#notice")
        # The columns in the words grainmap-check gives them.
        check_words = subprocess.run([os.path.join(native_dir, "grainmap-check"), str(laboratory)],
                                     capture_output=True, timeout=PROGRAM_DEADLINE).stdout.decode()
        columns = check_words.split("grainmap-table reads it (")[1].split(")\n")[0]
        check(page.shown("#notice") and columns in notice and "Areia grossa" in columns,
              f"the columns taken: {notice!r}, grainmap-check's {columns!r}")
        check(page.shown("#table-box") and
              page.evaluate("document.getElementById('column-fine-sand').value") == "3",
              "the choices do not show fine sand in column 3")
        same_as_grainmap_table(page, NativeTable(native_dir, data, laboratory.name),
                               LABORATORY_IDS)
        every_control_named(page)
        # The finding about P8's clay cell takes the reader to P8's row.
        page.click("#findings li .where")
        focused = page.wait_for("document.activeElement.id", what="a row to have the focus")
        check(focused == "record-7" and page.rows()[7][1] == "P8",
              f"the finding's link brought {focused} into focus")

        # Another column, chosen with the keyboard: sand from column 2 alone.
        page.evaluate("document.getElementById('column-sand').focus()")
        for _ in range(2):
            page.press_key("ArrowDown", "ArrowDown", 40)
        page.wait_for("document.getElementById('column-sand').value === '2'",
                      what="column 2 to be chosen as sand")
        page.evaluate("document.getElementById('read-table').focus()")
        page.press_key("Enter", "Enter", 13, "\r")
        page.wait_for(DONE + " && document.getElementById('notice').textContent"
                      ".includes('sand in column 2')", what="the table read again")
        focused = page.evaluate("document.activeElement.id")
        check(focused == "summary-title", f"the focus after reading again: {focused}")
        same_as_grainmap_table(page, NativeTable(native_dir, data, laboratory.name,
                                                 ["--sand", "2"]), LABORATORY_IDS)

        # A table whose columns the reader does not know: the user names them.
        unknown = pathlib.Path(work, "names.csv")
        unknown.write_bytes(b"Amostra;Grossa;Fina;Barro\r\nA1;20,4;25,3;34,0\r\n"
                            b"A2;9,4;12,7;15,3\r\nA3;1;2;n.d.\r\n")
        page.choose(unknown, "document.body.dataset.state === 'message'")
        message = page.text("#message-text")
        check("no sand column" in message and page.shown("#table-box") and
              not page.shown("#results"), f"a table whose columns are not found: {message!r}")
        choices = page.evaluate("[...document.getElementById('column-clay').options]"
                                ".map(o => o.textContent)")
        check(choices[1:] == ['column 1 "Amostra"', 'column 2 "Grossa"', 'column 3 "Fina"',
                              'column 4 "Barro"'], f"the columns to choose from: {choices}")
        for select, column in [("column-coarse-sand", 2), ("column-fine-sand", 3),
                               ("column-clay", 4)]:
            page.evaluate(f"(() => {{ const s = document.getElementById({select!r});"
                          f" s.value = '{column}';"
                          " s.dispatchEvent(new Event('change', {bubbles: true})); })()")
        page.click("#read-table")
        page.wait_for(DONE + " && document.body.dataset.file === 'names.csv'",
                      what="the table read with the columns chosen")
        same_as_grainmap_table(page, NativeTable(native_dir, unknown.read_bytes(), unknown.name,
                                                 ["--coarse-sand", "2", "--fine-sand", "3",
                                                  "--clay", "4"]), ["A1", "A2", "A3"])

        # The laboratory's export read as a sample file, as grainmap reads it.
        page.choose(laboratory, DONE + " && document.body.dataset.file === 'laboratorio.csv'")
        page.click("#read-as-samples")
        page.wait_for(DONE + " && !document.getElementById('id-head').checkVisibility()",
                      what="the table read as a sample file")
        check(not page.shown("#table-box"), "the table's choices shown for a sample file")
        check(any("spreadsheet table, not a sample file" in text for _, text in page.findings()),
              "no word that the sample file is a table")
        report, _ = page.save("#save-report")
        check(report == Native(native_dir, data).report,
              "the table read as a sample file gives another grainmap.out than grainmap's")
        page.no_errors()
        page.only_its_own_requests()
    finally:
        page.close()


def slices_file(path, source_dir):
    """survey.txt's samples over and over, each line made 100 bytes long by a comment, until
    the file is larger than the page's slices (8 MB) and ends within its second."""
    samples = [line for line in pathlib.Path(source_dir, "examples", "survey.txt")
               .read_text().splitlines() if line[:1].isdigit()]
    with open(path, "w") as out:
        for i in range(88_000):
            line = f"{samples[i % len(samples)]} # sample {i}"
            out.write(line.ljust(99, ".") + "\n")


def in_engine(engine, page_file, native_dir, source_dir, out_dir, work):
    survey = pathlib.Path(source_dir, "examples", "survey.txt")
    listener = browsers.RequestListener()

    def watch_sees_requests(browser):
        missing = browsers.probe_requests(browser, listener, work)
        check(not missing, f"{engine}'s watch did not see the probe's requests for {missing}")

    page = Page(work, page_file.as_uri(), engine, before=watch_sees_requests)
    try:
        check("makes no network request" in page.text("#privacy"), "no word that nothing leaves")
        page.choose(survey)
        # The focus on the results, with a ring to show it.
        focus = page.evaluate("(() => { const e = document.activeElement, s = getComputedStyle(e);"
                              " return [e.id, s.outlineStyle, parseFloat(s.outlineWidth)]; })()")
        check(focus[0] == "summary-title" and focus[1] != "none" and focus[2] >= 2,
              f"the focus once the results came: {focus}")
        same_as_programs(page, Native(native_dir, survey.read_bytes(), "survey.txt"),
                         "survey.txt", survey.read_bytes())
        # Every count in plain words, with what it means beside it.
        words = page.evaluate(
            "[...document.querySelectorAll('#summary-counts dt')].map(dt => [dt.dataset.what,"
            " dt.textContent, dt.parentElement.querySelector('.meaning').textContent])")
        unexplained = [what for what, _, meaning in words if not meaning.strip()]
        check(len(words) == 12 and not unexplained,
              f"counts without their meaning: {unexplained} (of {len(words)})")
        # The file's name beside the results, where the file input would say none is chosen.
        check("survey.txt" in page.text("#chosen-file") and page.shown("#chosen-file"),
              f"the chosen file is shown as {page.text('#chosen-file')!r}")
        box = page.evaluate("(() => { const r = document.getElementById('file-input')"
                            ".getBoundingClientRect(); return [r.width, r.height]; })()")
        check(max(box) <= 1, f"the file input, which says no file is chosen, is {box} large")

        large = pathlib.Path(work, "slices.txt")
        slices_file(large, source_dir)
        page.choose(large, DONE + " && document.body.dataset.file === 'slices.txt'")
        report, _ = page.save("#save-report")
        check(report == Native(native_dir, large.read_bytes()).report,
              f"the saved grainmap.out of {large.stat().st_size} bytes, read in slices, "
              f"differs from grainmap's ({len(report)} bytes)")

        laboratory = pathlib.Path(source_dir, "examples", "laboratorio.csv")
        page.choose(laboratory, DONE + " && document.body.dataset.file === 'laboratorio.csv'")
        same_as_grainmap_table(page, NativeTable(native_dir, laboratory.read_bytes(),
                                                 laboratory.name), LABORATORY_IDS)
        page.no_errors()
        page.no_requests()
    finally:
        page.close()
        listener.close()


PARTS = {"from_disk": from_disk, "served": served, "bad_input": bad_input, "cancel": cancel,
         "keyboard": keyboard, "table": table, **{engine: functools.partial(in_engine, engine)
                                  for engine in ("chromium", "firefox", "webkit")}}


def main():
    part, page_file, native_dir, source_dir, out_dir = sys.argv[1:6]
    try:
        with tempfile.TemporaryDirectory(prefix=f"grainmap-page-{part}-") as work:
            PARTS[part](pathlib.Path(page_file).resolve(), os.path.abspath(native_dir),
                        os.path.abspath(source_dir), os.path.abspath(out_dir), work)
    except browsers.CannotStart as reason:
        print(f"{reason}: skipped")
        return SKIPPED
    if failures:
        print(f"{len(failures)} failures")
        return 1
    print(f"{part}: the page did as the programs do")
    return 0


if __name__ == "__main__":
    sys.exit(main())
