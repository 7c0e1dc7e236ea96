#!/usr/bin/python3
"""grainmap.exe waiting at its prompt under wine, in the cases that need wine's Unix side.

    console_test.py CASE WINE_RUN PREFIX TEST_DIR

CASE is one of
  interrupt                SIGINT sent to the process group, which wine turns into the
                           interrupt key's event: the control-C report and exit status C000013A.
  console-gone             standard input is wine's console on a pseudo-terminal, and the
                           terminal goes away (its hang-up ignored, so that wine lives on):
                           console input ends or fails, no event comes, and after its wait for
                           one the program reports the end (24, C0000018) or the failed read
                           (39, C0000027).
  console-gone-then-close  as console-gone, and a moment after the end of console input the
                           window-close event arrives, as the Windows console delivers it to
                           the processes attached to it when its window closes: the event's
                           report wins (window-CLOSE, exit status 2), not the end of input.

TEST_DIR holds launcher.exe, host_child.exe, grainmap.exe and fixtures/ (the build puts them
there). The launcher runs the program and tells its full exit status; the program's standard
output and standard error are files the launcher opens, bounded by its --limit. Every wait has a
deadline: a fault fails the test, it never hangs.
"""
import os
import pty
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

PROMPT = b"Enter input filename up to 12 characters: "
START_DEADLINE = 120  # seconds; the first run may make the wine prefix
END_DEADLINE = 30
OUTPUT_LIMIT = 1 << 20  # bytes, each file and what the terminal shows
WINE_NOT_READY = 21  # wine's error for a read on a console whose terminal is gone
TRACE_HEADER = b"Image              PC        Routine            Line        Source"


class Failure(Exception):
    pass


def read_file(path):
    try:
        with open(path, "rb") as f:
            return f.read(OUTPUT_LIMIT + 1)
    except FileNotFoundError:
        return None


def event_report(name):
    return b"kavund: error (200): program aborting due to " + name + b" event\r\n"


def banner_and_prompt(test_dir):
    console = read_file(os.path.join(test_dir, "fixtures", "normal_run", "console.txt"))
    if console is None or PROMPT not in console:
        raise Failure("no console text among the fixtures")
    return console[: console.index(PROMPT) + len(PROMPT)]


# wine's service processes, when a program of ours is the one that starts them, keep that
# program's standard streams open after it ends, for as long as they live: wine's programs write
# to files here, never to a pipe whose end the test would wait for.


def host_message(wine_run, prefix, test_dir, work, error):
    message = os.path.join(work, "message.txt")
    with open(message, "wb") as out:
        subprocess.run(
            [wine_run, prefix, os.path.join(test_dir, "host_child.exe"), "message", str(error)],
            stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT,
            timeout=START_DEADLINE, check=True)
    return read_file(message)


def launcher_command(wine_run, prefix, test_dir, *options):
    return [wine_run, prefix, os.path.join(test_dir, "launcher.exe"), "--timeout=60",
            "--limit=%d" % OUTPUT_LIMIT, "--stdout=file:out.txt", "--stderr=file:err.txt",
            "--status=status.txt", *options, "grainmap.exe"]


class Terminal:
    """The launcher on a pseudo-terminal of its own, with the hang-up ignored."""

    def __init__(self, command, work):
        self.pid, self.master = pty.fork()
        if self.pid == 0:
            try:
                os.chdir(work)
                log = os.open("launcher.log", os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
                os.dup2(log, 2)
                signal.signal(signal.SIGHUP, signal.SIG_IGN)
                os.execv(command[0], command)
            finally:
                os._exit(127)
        self.shown = 0
        self.exit_code = None

    def poll(self):
        """True once the launcher has ended (and been waited for)."""
        if self.exit_code is None:
            ended_pid, status = os.waitpid(self.pid, os.WNOHANG)
            if ended_pid != 0:
                self.exit_code = os.waitstatus_to_exitcode(status)
        return self.exit_code is not None

    def end(self):
        if not self.poll():
            end_group(self.pid)
            os.waitpid(self.pid, 0)
        if self.master >= 0:
            os.close(self.master)
            self.master = -1

    def drain(self):
        """Takes what wine shows on the terminal, so that its writes never wait."""
        while self.master >= 0 and select.select([self.master], [], [], 0)[0]:
            try:
                got = os.read(self.master, 65536)
            except OSError:
                return
            if not got:
                return
            self.shown += len(got)
            if self.shown > OUTPUT_LIMIT:
                raise Failure("more than %d bytes shown on the terminal" % OUTPUT_LIMIT)

    def hang_up(self):
        os.close(self.master)
        self.master = -1


def wait_until(deadline, ready, what, tick=None):
    end = time.monotonic() + deadline
    while not ready():
        if time.monotonic() > end:
            raise Failure("%s within %d s" % (what, deadline))
        if tick:
            tick()
        time.sleep(0.01)


def end_group(pid):
    try:
        os.killpg(pid, signal.SIGKILL)
    except ProcessLookupError:
        pass


def check(work, shown, outcomes):
    """outcomes: the (standard error's test, exit status) pairs of which one must hold."""
    out_bytes = read_file(os.path.join(work, "out.txt"))
    err_bytes = read_file(os.path.join(work, "err.txt")) or b""
    status_bytes = read_file(os.path.join(work, "status.txt"))
    problems = []
    if out_bytes != shown:
        problems.append("standard output: %r" % out_bytes)
    if not any(err(err_bytes) and status_bytes == status for err, status in outcomes):
        problems.append("standard error %r with exit status %r" % (err_bytes, status_bytes))
    if os.path.exists(os.path.join(work, "grainmap.out")):
        problems.append("grainmap.out was made")
    if problems:
        raise Failure("; ".join(problems))


def run_interrupt(wine_run, prefix, test_dir, work):
    command = launcher_command(wine_run, prefix, test_dir, "--ignore-interrupt")
    # A process group of its own, so that the signal reaches only the launcher and the program;
    # standard input a pipe that stays open, so that the program waits at its prompt.
    with open(os.path.join(work, "launcher.log"), "wb") as log:
        launcher = subprocess.Popen(command, cwd=work, stdin=subprocess.PIPE, stdout=log,
                                    stderr=subprocess.STDOUT, start_new_session=True)
    try:
        out = os.path.join(work, "out.txt")
        wait_until(START_DEADLINE, lambda: PROMPT in (read_file(out) or b""), "no prompt")
        os.killpg(launcher.pid, signal.SIGINT)
        launcher.wait(timeout=END_DEADLINE)
    except subprocess.TimeoutExpired:
        raise Failure("the run did not end within %d s of SIGINT" % END_DEADLINE)
    finally:
        if launcher.poll() is None:
            end_group(launcher.pid)
        launcher.stdin.close()
        launcher.wait()
    check(work, banner_and_prompt(test_dir),
          [(lambda err: err == event_report(b"control-C"), b"C000013A\n")])


def run_console_gone(wine_run, prefix, test_dir, work, close_event):
    options = ["--close-when-console-ends"] if close_event else []
    expected_error_line = b"kavund: " + host_message(wine_run, prefix, test_dir, work,
                                                     WINE_NOT_READY)
    terminal = Terminal(launcher_command(wine_run, prefix, test_dir, *options), work)
    try:
        out = os.path.join(work, "out.txt")
        wait_until(START_DEADLINE, lambda: PROMPT in (read_file(out) or b""), "no prompt",
                   terminal.drain)
        terminal.hang_up()
        wait_until(END_DEADLINE, terminal.poll, "the run did not end after the terminal went away")
    finally:
        terminal.end()
    if close_event:
        check(work, banner_and_prompt(test_dir),
              [(lambda err: err == event_report(b"window-CLOSE"), b"00000002\n")])
    else:
        # wine's console ends a waiting read either way: without data, or failed.
        ended = b"kavund: severe (24): end-of-file during read, unit 5, file CONIN$\r\n"
        failed = (expected_error_line + b"\r\n" +
                  b"kavund: severe (39): error during read, unit 5, file CONIN$\r\n")
        check(work, banner_and_prompt(test_dir),
              [(lambda err: err.startswith(ended + TRACE_HEADER), b"C0000018\n"),
               (lambda err: err.startswith(failed + TRACE_HEADER), b"C0000027\n")])


def main():
    if len(sys.argv) != 5:
        print(__doc__, file=sys.stderr)
        return 2
    case, wine_run, prefix, test_dir = sys.argv[1:]
    work = tempfile.mkdtemp(prefix="grainmap-console-")
    try:
        if case == "interrupt":
            run_interrupt(wine_run, prefix, test_dir, work)
        elif case in ("console-gone", "console-gone-then-close"):
            run_console_gone(wine_run, prefix, test_dir, work, case.endswith("close"))
        else:
            print("unknown case " + case, file=sys.stderr)
            return 2
    except Failure as failure:
        print("%s: %s" % (case, failure), file=sys.stderr)
        for name in ("out.txt", "err.txt", "status.txt", "launcher.log"):
            print("%s: %r" % (name, read_file(os.path.join(work, name))), file=sys.stderr)
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
