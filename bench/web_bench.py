#!/usr/bin/env python3
"""The web page's time for a sample file beside the native programs'.

Generates realistic sample files (whole_run.py's samples) and, for each size, in turn:
chooses the file in grainmap.html in a browser (headless Chromium unless --engine names firefox
or webkit; driven as in the page's tests: web/tests/browsers.py) and times it until the table
shows, and runs the native grainmap, grainmap-check and
grainmap-plot on it, which together give what the page shows. Prints medians: the page from
choosing to its table (wall), the page's worker alone (loading the file into the module,
reading it for the report and the plot, checking it, drawing the picture), saving grainmap.out,
and the programs one by one and together.

usage: bench/web_bench.py [--page build/web/grainmap.html] [--native build/release]
                          [--runs 5] [--sizes 100000 1000000] [--engine chromium]
"""
import argparse
import os
import pathlib
import statistics
import subprocess
import sys
import tempfile
import time

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
sys.path.insert(0, str(HERE.parent / "web" / "tests"))
import browsers  # noqa: E402
import whole_run  # noqa: E402

DONE = ("document.body.dataset.state === 'done' && document.body.dataset.file === {name!r}"
        " && !!document.querySelector('#record-table tbody tr')")


def page_run(browser, path):
    """Seconds from choosing the file to the table shown, the worker's own seconds, and the
    seconds to save grainmap.out."""
    browser.evaluate("document.body.dataset.file = ''")
    started = time.monotonic()
    browser.choose_file("#file-input", str(path))
    browser.wait_for(DONE.format(name=path.name), timeout=300)
    shown = time.monotonic() - started
    worker = float(browser.evaluate("document.body.dataset.seconds"))
    started = time.monotonic()
    saved, _ = browser.download(lambda: browser.click("#save-report"), timeout=300)
    saving = time.monotonic() - started
    os.remove(saved)
    return shown, worker, saving


def native_run(native, path, work):
    """Seconds of grainmap, grainmap-check and grainmap-plot on the file, each run alone."""
    times = []
    for argv, typed in [([native / "grainmap"], f"{path.name}\n"),
                        ([native / "grainmap-check", path.name], ""),
                        ([native / "grainmap-plot", "-o", "plot.svg", path.name], "")]:
        started = time.monotonic()
        subprocess.run(argv, cwd=work, input=typed, text=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=600)
        times.append(time.monotonic() - started)
    return times


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--page", default="build/web/grainmap.html")
    parser.add_argument("--native", default="build/release")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--sizes", type=int, nargs="+", default=[100_000, 1_000_000])
    parser.add_argument("--engine", choices=["chromium", "firefox", "webkit"], default="chromium")
    args = parser.parse_args()
    page = pathlib.Path(args.page).resolve()
    native = pathlib.Path(args.native).resolve()
    with tempfile.TemporaryDirectory(prefix="grainmap-web-bench-") as work:
        work = pathlib.Path(work)
        files = []
        for size in args.sizes:
            path = work / f"s{size}.txt"
            whole_run.write_samples(path, size, whole_run.realistic_line, seed=size)
            files.append((size, path))
        try:
            browser = browsers.launch(args.engine, str(work), deadline=300)
        except browsers.CannotStart as reason:
            sys.exit(f"{args.engine}: {reason}")
        try:
            browser.navigate(page.as_uri())
            browser.wait_for("document.body.dataset.state === 'ready'")
            results = {size: {"page": [], "native": []} for size, _ in files}
            for _ in range(args.runs):
                for size, path in files:
                    results[size]["page"].append(page_run(browser, path))
                    results[size]["native"].append(native_run(native, path, work))
        finally:
            browser.close()
    print(f"| Samples | page, to its table | page's worker | saving grainmap.out | grainmap "
          f"| grainmap-check | grainmap-plot | the three programs |")
    print("|---|---|---|---|---|---|---|---|")
    for size, _ in files:
        page_times = list(zip(*results[size]["page"]))
        native_times = list(zip(*results[size]["native"]))
        medians = [statistics.median(times) for times in page_times + native_times]
        together = statistics.median(sum(run) for run in results[size]["native"])
        print(f"| {size:,} | " + " | ".join(f"{m:.2f} s" for m in medians) +
              f" | {together:.2f} s |")


if __name__ == "__main__":
    main()
