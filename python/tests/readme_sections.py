"""The README's >>> examples, section by section, as the tests run them."""
import doctest
import os
import pathlib

SOURCE = pathlib.Path(__file__).resolve().parents[2]


def run_readme_section(title, directory):
    """Runs the >>> examples of the README's section "## title" in `directory`, as a reader
    there would; gives (how many examples, how many failed)."""
    readme = (SOURCE / "README.md").read_text()
    section = readme[readme.index(f"\n## {title}\n"):]
    section = section[:section.index("\n## ", 1)]
    examples = doctest.DocTestParser().get_doctest(section, {}, f"README.md, {title}", None, 0)
    runner = doctest.DocTestRunner(verbose=False, optionflags=doctest.NORMALIZE_WHITESPACE)
    here = os.getcwd()
    os.chdir(directory)
    try:
        runner.run(examples)
    finally:
        os.chdir(here)
    return len(examples.examples), runner.failures
