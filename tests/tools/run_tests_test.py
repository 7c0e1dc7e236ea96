#!/usr/bin/env python3
"""tools/run-tests before its first build: its options, what it says it will install, its
question on a terminal and its answers, the parts it skips with --no-install.

The script runs in its dry mode (--dry-run), which installs and builds nothing, or stops at a
"no" before anything is installed. It finds stand-ins first on PATH: dpkg-query (the packages
named in FAKE_MISSING are not installed), apt-get (writes each call to a log and reports as
apt does, from package lists that are out of date until an update where FAKE_STALE_LISTS is
set) and id (root unless FAKE_UID says otherwise); cmake and ctest stand-ins fail, so that a
fault that lets the script go on to its builds fails the test at once. Every run has a
deadline.

Usage: run_tests_test.py TOOLS_RUN_TESTS
"""
import os
import pathlib
import pty
import select
import subprocess
import sys
import tempfile
import time
import unittest

RUN_TESTS = None  # set from the command line
DEADLINE_SECONDS = 60
OUTPUT_LIMIT = 1 << 20
PROMPT = "Install them? [y/N] "
EVERY_PART = "fuzz release sanitize tsan web windows zip"

FAKE_DPKG_QUERY = r"""#!/bin/sh
# dpkg-query -W -f='${Status}' PACKAGE
for package do :; done
case " $FAKE_MISSING " in
  *" $package "*) echo "dpkg-query: no packages found matching $package" >&2; exit 1 ;;
esac
printf 'install ok installed'
"""

FAKE_APT_GET = r"""#!/bin/sh
echo "apt-get $*" >>"$FAKE_LOG"
case " $* " in
  *" update "*) touch "$FAKE_LOG.updated"; exit 0 ;;
  *" --print-uris "*) ;;
  *) exit 0 ;;
esac
packages=
for argument do
  case $argument in -*|install) ;; *) packages="$packages $argument" ;; esac
done
echo "Reading package lists..."
if [ -n "$FAKE_STALE_LISTS" ] && [ ! -e "$FAKE_LOG.updated" ]; then
  echo "E: Unable to locate package${packages% *}"
  exit 100
fi
echo "Building dependency tree..."
echo "Reading state information..."
echo "The following packages were automatically installed and are no longer required:"
echo "  libunused1"
echo "Use 'apt autoremove' to remove them."
echo "The following additional packages will be installed:"
echo "  libextra0"
echo "Suggested packages:"
echo "  something-else"
echo "The following NEW packages will be installed:"
echo "  libextra0$packages"
echo "0 upgraded, 3 newly installed, 0 to remove and 170 not upgraded."
echo "Need to get 120 MB of archives."
echo "After this operation, 850 MB of additional disk space will be used."
echo "'http://deb.debian.org/debian/pool/main/l/libextra/libextra0_1.0_amd64.deb' libextra0_1.0_amd64.deb 1234 MD5Sum:0123"
"""

FAKE_ID = r"""#!/bin/sh
echo "${FAKE_UID:-0}"
"""

# No run here may build: a script that went past its dry mode would build in the source tree.
NO_BUILD = r"""#!/bin/sh
echo "run-tests went on to a build: $0 $*" >&2
exit 97
"""

# What apt's report shows, indented, of the stand-in's output for "python3-numpy wine".
APT_REPORT = """apt-get reports, for installing python3-numpy wine:
  The following NEW packages will be installed:
    libextra0 python3-numpy wine
  0 upgraded, 3 newly installed, 0 to remove and 170 not upgraded.
  Need to get 120 MB of archives.
  After this operation, 850 MB of additional disk space will be used.
"""
WOULD_INSTALL = ("dry run: would now run apt-get update and apt-get install -y "
                 "--no-install-recommends python3-numpy wine\n")


class Run:
    def __init__(self, output, status, apt_calls):
        self.output = output
        self.status = status
        self.apt_calls = apt_calls


class RunTests(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.TemporaryDirectory(prefix="grainmap-run-tests-")
        work = pathlib.Path(self.work.name)
        self.bin = work / "bin"
        self.bin.mkdir()
        for name, text in (("dpkg-query", FAKE_DPKG_QUERY), ("apt-get", FAKE_APT_GET),
                           ("id", FAKE_ID), ("cmake", NO_BUILD), ("ctest", NO_BUILD)):
            (self.bin / name).write_text(text)
            (self.bin / name).chmod(0o755)
        self.log = work / "apt-get.log"

    def tearDown(self):
        self.work.cleanup()

    def environment(self, missing, uid, stale_lists):
        """A fresh apt-get log, and the stand-ins' settings."""
        self.log.unlink(missing_ok=True)
        self.log.with_suffix(".log.updated").unlink(missing_ok=True)
        environment = dict(os.environ)
        environment.update(PATH=f"{self.bin}:{os.environ['PATH']}", FAKE_LOG=str(self.log),
                           FAKE_MISSING=" ".join(missing), FAKE_UID=str(uid),
                           FAKE_STALE_LISTS="1" if stale_lists else "")
        environment.pop("GRAINMAP_WERROR", None)
        return environment

    def apt_calls(self):
        return self.log.read_text().splitlines() if self.log.exists() else []

    def run_without_terminal(self, *options, missing=(), uid=0, stale_lists=False):
        finished = subprocess.run(
            [RUN_TESTS, *options], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
            stderr=subprocess.STDOUT, env=self.environment(missing, uid, stale_lists),
            timeout=DEADLINE_SECONDS, check=False)
        return Run(finished.stdout.decode(), finished.returncode, self.apt_calls())

    def run_on_terminal(self, *options, answer, missing=(), uid=0, stale_lists=False):
        """Runs the script on a pseudo-terminal and types `answer` and Enter at its question
        (or never, for answer None)."""
        controller, terminal = pty.openpty()
        process = subprocess.Popen(
            [RUN_TESTS, *options], stdin=terminal, stdout=terminal, stderr=terminal,
            env=self.environment(missing, uid, stale_lists), start_new_session=True)
        os.close(terminal)
        output = b""
        answered = answer is None
        deadline = time.monotonic() + DEADLINE_SECONDS
        try:
            while True:
                left = deadline - time.monotonic()
                self.assertGreater(left, 0, f"no end before the deadline: {output!r}")
                ready, _, _ = select.select([controller], [], [], left)
                if not ready:
                    continue
                try:
                    chunk = os.read(controller, 4096)
                except OSError:  # the terminal's last holder has gone
                    break
                if not chunk:
                    break
                output += chunk
                self.assertLess(len(output), OUTPUT_LIMIT)
                if not answered and PROMPT.encode() in output:
                    os.write(controller, answer.encode() + b"\n")
                    answered = True
            status = process.wait(timeout=max(deadline - time.monotonic(), 1))
        finally:
            os.close(controller)
            if process.poll() is None:
                process.kill()
                process.wait()
        text = output.decode().replace("\r\n", "\n")
        return Run(text, status, self.apt_calls())

    def test_nothing_missing_installs_nothing_and_asks_nothing(self):
        run = self.run_on_terminal("--dry-run", answer=None)
        self.assertEqual(run.status, 0, run.output)
        self.assertIn("install from Debian: nothing, all that is needed is there\n", run.output)
        self.assertNotIn(PROMPT, run.output)
        self.assertEqual(run.apt_calls, [])
        self.assertTrue(run.output.endswith(f"dry run: would now run: {EVERY_PART}\n"),
                        run.output)

    def test_missing_packages_are_shown_as_apt_reports_them(self):
        run = self.run_without_terminal("--dry-run", missing=("wine", "python3-numpy"))
        self.assertEqual(run.status, 0, run.output)
        self.assertIn("install from Debian: python3-numpy wine\n", run.output)
        self.assertIn(APT_REPORT, run.output)
        self.assertEqual(run.apt_calls, [
            "apt-get install --no-install-recommends --print-uris -q python3-numpy wine"])

    def test_the_question_on_a_terminal(self):
        answers = {"y": True, "yes": True, "Y": True, "n": False, "": False, "no": False,
                   "maybe": False}
        for answer, installs in answers.items():
            with self.subTest(answer=answer):
                run = self.run_on_terminal("--dry-run", answer=answer,
                                           missing=("wine", "python3-numpy"))
                # The question comes after apt's report, before anything is installed.
                self.assertIn(APT_REPORT + PROMPT, run.output)
                if installs:
                    self.assertEqual(run.status, 0, run.output)
                    self.assertIn(WOULD_INSTALL, run.output)
                    self.assertTrue(run.output.endswith(f"would now run: {EVERY_PART}\n"))
                else:
                    self.assertEqual(run.status, 1, run.output)
                    self.assertIn("Nothing installed.", run.output)
                    self.assertNotIn("would now run", run.output)
                self.assertEqual(len(run.apt_calls), 1, run.apt_calls)

    def test_installing_without_asking(self):
        runs = {
            "--yes on a terminal": lambda: self.run_on_terminal(
                "--dry-run", "--yes", answer=None, missing=("wine", "python3-numpy")),
            "no terminal": lambda: self.run_without_terminal(
                "--dry-run", missing=("wine", "python3-numpy")),
        }
        for case, start in runs.items():
            with self.subTest(case):
                run = start()
                self.assertEqual(run.status, 0, run.output)
                self.assertNotIn(PROMPT, run.output)
                self.assertIn(APT_REPORT, run.output)
                self.assertIn(WOULD_INSTALL, run.output)

    def test_out_of_date_package_lists_are_refreshed_before_the_report(self):
        run = self.run_on_terminal(answer="n", missing=("wine", "python3-numpy"),
                                   stale_lists=True)
        self.assertEqual(run.status, 1, run.output)
        self.assertIn("(the package lists are refreshed first: apt-get update)\n", run.output)
        self.assertIn(APT_REPORT.split("\n", 1)[1] + PROMPT, run.output)
        self.assertEqual([call.split()[1] for call in run.apt_calls],
                         ["install", "update", "install"])
        self.assertNotIn("-y", " ".join(run.apt_calls))

    def test_without_root_nothing_is_installed_and_the_command_is_named(self):
        run = self.run_on_terminal("--dry-run", answer=None, missing=("wine", "python3-numpy"),
                                   uid=1000)
        self.assertEqual(run.status, 1, run.output)
        self.assertIn(APT_REPORT + "Installing needs root", run.output)
        self.assertIn("  sudo apt-get install --no-install-recommends python3-numpy wine\n",
                      run.output)
        self.assertNotIn(PROMPT, run.output)

    def test_no_install_skips_what_needs_a_missing_package(self):
        cases = {
            "wine": (("wine",), "fuzz release sanitize tsan web zip",
                     ["skipping windows: needs wine (not installed)"]),
            "the Python module and the browser": (
                ("python3-numpy", "pybind11-dev", "chromium"), EVERY_PART,
                ["skipping the Python module and its tests: needs pybind11-dev python3-numpy "
                 "(not installed)",
                 "skipping the plot in a browser (its test is skipped): needs chromium "
                 "(not installed)",
                 "skipping the page in Chromium (its tests are skipped): needs chromium "
                 "(not installed)"]),
            "Firefox and WebKit": (
                ("python3-websockets", "xvfb"), EVERY_PART,
                ["skipping the page in Firefox (its test is skipped): needs python3-websockets "
                 "(not installed)",
                 "skipping the page in WebKit (its test is skipped): needs xvfb "
                 "(not installed)"]),
            "clang": (("clang",), "release web windows zip",
                      ["skipping fuzz: needs clang (not installed)",
                       "skipping sanitize: needs clang (not installed)",
                       "skipping tsan: needs clang (not installed)"]),
            "the cross compiler": (("g++-mingw-w64-x86-64-posix",),
                                   "fuzz release sanitize tsan web",
                                   ["skipping windows: needs g++-mingw-w64-x86-64-posix "
                                    "(not installed)",
                                    "skipping zip: needs g++-mingw-w64-x86-64-posix "
                                    "(not installed)"]),
            "emscripten": (("emscripten",), "fuzz release sanitize tsan windows zip",
                           ["skipping web: needs emscripten (not installed)"]),
            "GDAL": (("libgdal-dev", "python3-rioxarray"), EVERY_PART,
                     ["skipping grainmap-map and its tests (sanitize and tsan too): needs "
                      "libgdal-dev (not installed)",
                      "skipping the Python module's texture maps (their tests are skipped): "
                      "needs python3-rioxarray (not installed)"]),
            "cmake": (("cmake",), "nothing",
                      [f"skipping {part}: needs cmake (not installed)"
                       for part in EVERY_PART.split()]),
        }
        for case, (missing, parts, skips) in cases.items():
            with self.subTest(case):
                run = self.run_on_terminal("--no-install", "--dry-run", answer=None,
                                           missing=missing)
                self.assertEqual(run.status, 0, run.output)
                self.assertEqual(run.apt_calls, [])
                self.assertNotIn(PROMPT, run.output)
                self.assertIn("install from Debian: nothing (--no-install); missing: ",
                              run.output)
                shown = [line.strip() for line in run.output.splitlines()
                         if line.strip().startswith("skipping ")]
                self.assertEqual(shown, skips)
                self.assertTrue(run.output.endswith(f"dry run: would now run: {parts}\n"),
                                run.output)

    def test_options_it_refuses(self):
        for options in (("--yes", "--no-install"), ("--no-install", "--yes"), ("--install",),
                        ("dry-run",)):
            with self.subTest(options=options):
                run = self.run_without_terminal(*options, missing=("wine",))
                self.assertEqual(run.status, 2, run.output)
                self.assertIn("usage: tools/run-tests [--yes | --no-install] [--dry-run]\n",
                              run.output)
                self.assertNotIn("tools/run-tests will:", run.output)
                self.assertEqual(run.apt_calls, [])


if __name__ == "__main__":
    RUN_TESTS = os.path.abspath(sys.argv.pop(1))
    unittest.main()
