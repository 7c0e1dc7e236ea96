#!/usr/bin/env python3
"""The web page's time for a sample file, and for a spreadsheet table, beside the native programs'.

Generates realistic sample files (whole_run.py's samples) and, for each size, in turn:
chooses the file in grainmap.html in a browser (headless Chromium unless --engine names firefox
or webkit; driven as in the page's tests: web/tests/browsers.py) and times it until the table
shows, and runs the native grainmap, grainmap-check and
grainmap-plot on it, which together give what the page shows. Prints medians: the page from
choosing to its table (wall), the page's worker alone (loading the file into the module,
reading it for the report and the plot, checking it, drawing the picture), saving grainmap.out,
and the programs one by one and together.

With --tables, a laboratory's export of each number of rows (table_bench.py's: a header, ids,
";", decimal commas, coarse and fine sand) the same way: the page from choosing it to its
table, its worker alone (loading, reading the table, the picture), saving the table with its
classes and saving grainmap.out, beside grainmap-table writing both files (--grainmap-out).

usage: bench/web_bench.py [--page build/web/grainmap.html] [--native build/release]
                          [--runs 5] [--sizes 100000 1000000] [--tables 1000000]
                          [--engine chromium]
       (--sizes with no number leaves the sample files out)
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
import table_bench  # noqa: E402
import whole_run  # noqa: E402

DONE = ("document.body.dataset.state === 'done' && document.body.dataset.file === {name!r}"
        " && !!document.querySelector('#record-table tbody tr')")


def page_run(browser, path, saves=("#save-report",)):
    """Seconds from choosing the file to the table shown, the worker's own seconds, and the
    seconds to save each of `saves` (grainmap.out by default)."""
    browser.evaluate("document.body.dataset.file = ''")
    started = time.monotonic()
    browser.choose_file("#file-input", str(path))
    browser.wait_for(DONE.format(name=path.name), timeout=300)
    shown = time.monotonic() - started
    worker = float(browser.evaluate("document.body.dataset.seconds"))
    times = [shown, worker]
    for button in saves:
        started = time.monotonic()
        saved, _ = browser.download(lambda: browser.click(button), timeout=300)
        times.append(time.monotonic() - started)
        os.remove(saved)
    return times


def table_native_run(native, path, work):
    """Seconds of grainmap-table writing the table and grainmap.out."""
    started = time.monotonic()
    subprocess.run([native / "grainmap-table", "--grainmap-out", "table.out", path.name], cwd=work,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=600)
    return [time.monotonic() - started]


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
    parser.add_argument("--sizes", type=int, nargs="*", default=[100_000, 1_000_000])
    parser.add_argument("--tables", type=int, nargs="*", default=[])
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
        tables = []
        for rows in args.tables:
            folder = work / f"t{rows}"
            folder.mkdir()
            table, _ = table_bench.write_files(str(folder), rows, seed=rows)
            tables.append((rows, pathlib.Path(table).rename(folder / f"lab{rows}.csv")))
        try:
            browser = browsers.launch(args.engine, str(work), deadline=300)
        except browsers.CannotStart as reason:
            sys.exit(f"{args.engine}: {reason}")
        try:
            browser.navigate(page.as_uri())
            browser.wait_for("document.body.dataset.state === 'ready'")
            results = {size: {"page": [], "native": []} for size, _ in files}
            table_results = {rows: {"page": [], "native": []} for rows, _ in tables}
            for _ in range(args.runs):
                for size, path in files:
                    results[size]["page"].append(page_run(browser, path))
                    results[size]["native"].append(native_run(native, path, work))
                for rows, path in tables:
                    table_results[rows]["page"].append(
                        page_run(browser, path, ("#save-table", "#save-report")))
                    table_results[rows]["native"].append(
                        table_native_run(native, path, path.parent))
        finally:
            browser.close()
    if files:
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
    if tables:
        print()
        print("| Table rows | page, to its table | page's worker | saving the table "
              "| saving grainmap.out | grainmap-table (both files) |")
        print("|---|---|---|---|---|---|")
    for rows, _ in tables:
        medians = [statistics.median(times) for times in
                   list(zip(*table_results[rows]["page"])) + list(zip(*table_results[rows]["native"]))]
        print(f"| {rows:,} | " + " | ".join(f"{m:.2f} s" for m in medians) + " |")


if __name__ == "__main__":
    main()
