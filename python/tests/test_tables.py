"""The module on tables: pandas Series and Categoricals, and tables split among dask's workers.

pandas and dask are optional: their tests are skipped, with the reason, where Debian's
python3-pandas or python3-dask is not installed; the module without pandas is tested in an
interpreter in which pandas cannot be imported.
"""
import pathlib
import subprocess
import sys
import textwrap
import unittest

import numpy as np

import grainmap
from readme_sections import run_readme_section
from test_grainmap import UNKNOWN, LongListCase, label_of_mask, test_points

try:
    import pandas as pd
except ImportError:
    pd = None
try:
    import dask
    import dask.array as da
    import dask.dataframe as dd
except ImportError:
    dask = None

SOURCE = pathlib.Path(__file__).resolve().parents[2]
NEEDS_PANDAS = unittest.skipIf(pd is None, "needs pandas (python3-pandas)")
NEEDS_DASK = unittest.skipIf(pd is None or dask is None, "needs dask (python3-dask)")
CHILD_DEADLINE_SECONDS = 120
CHUNK = 16_384  # several chunks for the 10^5 test points


def test_table():
    """The 10^5 test points as a DataFrame whose index is neither 0, 1, ... nor in order."""
    sand, clay = test_points()
    index = np.random.default_rng(3).permutation(sand.size) * 10 + 7
    return pd.DataFrame({"sand": sand.astype(np.float64), "clay": clay}, index=index)


@NEEDS_PANDAS
class CategoricalLabels(LongListCase):
    """classify(..., categorical=True) is the Categorical pandas makes of classify's labels."""

    @classmethod
    def setUpClass(cls):
        cls.sand, cls.clay = test_points()
        cls.labels = grainmap.classify(cls.sand, cls.clay)

    def test_the_categorical_of_the_labels(self):
        # The boundary points come first: their rare labels are found by the first of the
        # threads that share the array, and reversed by the last.
        for order, step in (("as made", 1), ("reversed", -1)):
            with self.subTest(order):
                sand, clay = self.sand[::step], self.clay[::step]
                categorical = grainmap.classify(sand, clay, categorical=True)
                expected = pd.Categorical(self.labels[::step])
                self.assertIsInstance(categorical, pd.Categorical)
                self.assertEqual(categorical.categories.tolist(), expected.categories.tolist())
                self.assertSameEntries(categorical.codes.tolist(), expected.codes.tolist(),
                                       (sand, clay))
                self.assertEqual(categorical.codes.dtype, np.int8)
                self.assertIn(UNKNOWN, categorical.categories)

    def test_sets_of_classes_cut_to_one_label_share_its_code(self):
        masks = grainmap.memberships(self.sand, self.clay)
        by_label = {}
        for mask in np.unique(masks).tolist():
            by_label.setdefault(label_of_mask(mask), []).append(mask)
        shared = {label: sets for label, sets in by_label.items() if len(sets) > 1}
        self.assertNotEqual(shared, {}, "the points reach two sets of classes of one label")
        categorical = grainmap.classify(self.sand, self.clay, categorical=True)
        self.assertEqual(len(categorical.categories), len(by_label))
        for label, sets in shared.items():
            with self.subTest(label):
                codes = np.unique(categorical.codes[np.isin(masks, sets)])
                self.assertEqual(categorical.categories[codes].tolist(), [label])

    def test_arguments_as_classify_takes_them(self):
        cases = {
            "a single clay for all": (self.sand[:5000], 20.0),
            "lists": (self.sand[:50].tolist(), self.clay[:50].tolist()),
            "every third, reversed": (self.sand[::-3], self.clay[::-3]),
            "none": ([], []),
        }
        for name, (sand, clay) in cases.items():
            with self.subTest(name):
                categorical = grainmap.classify(sand, clay, categorical=True)
                self.assertTrue(categorical.equals(pd.Categorical(grainmap.classify(sand, clay))))

    def test_a_categorical_has_one_axis(self):
        cases = {
            "matrix": ((self.sand[:6].reshape(2, 3), self.clay[:6].reshape(2, 3)),
                       "is 2 by 3"),
            "column against row": ((self.sand[:3, None], self.clay[None, :4]), "is 3 by 4"),
            "single values": ((40, 20), "is a single value"),
        }
        for name, ((sand, clay), words) in cases.items():
            with self.subTest(name):
                with self.assertRaises(ValueError) as raised:
                    grainmap.classify(sand, clay, categorical=True)
                self.assertEqual(str(raised.exception),
                                 f"a Categorical has one axis, and the answer for sand and clay "
                                 f"{words}; give one-dimensional values (ravel() makes them so)")

    def test_bad_values_are_refused_as_without_it(self):
        with self.assertRaisesRegex(TypeError, r"^sand holds text \('40'\); give numbers$"):
            grainmap.classify(["40"], [20], categorical=True)
        with self.assertRaisesRegex(ValueError, "^sand has 2 values and clay has 3 values"):
            grainmap.classify([1, 2], [1, 2, 3], categorical=True)
        with self.assertRaises(TypeError):
            grainmap.classify(40, 20, True)  # categorical is given by its name only


@NEEDS_PANDAS
class SeriesArguments(LongListCase):
    """A Series gives a Series with its index: memberships of uint16, classify of str or, with
    categorical=True, of the category dtype; every value as for the plain arrays."""

    @classmethod
    def setUpClass(cls):
        cls.table = test_table()
        cls.sand = cls.table.sand.to_numpy()
        cls.clay = cls.table.clay.to_numpy()

    def assertSeriesOf(self, result, expected, dtype, index):
        self.assertIsInstance(result, pd.Series)
        self.assertEqual(result.dtype, dtype)
        self.assertTrue(result.index.equals(index))
        self.assertSameEntries(result.tolist(), list(expected))

    def test_the_index_is_kept(self):
        table = self.table
        labels = grainmap.classify(self.sand, self.clay).tolist()
        masks = grainmap.memberships(self.sand, self.clay).tolist()
        given = {
            "two Series": (table.sand, table.clay),
            "Series and array": (table.sand, self.clay),
            "array and Series": (self.sand, table.clay),
            "Series and list": (table.sand, self.clay.tolist()),
        }
        for name, (sand, clay) in given.items():
            with self.subTest(name):
                self.assertSeriesOf(grainmap.classify(sand, clay), labels, object, table.index)
                self.assertSeriesOf(grainmap.classify(sand, clay, categorical=True), labels,
                                    "category", table.index)
                self.assertSeriesOf(grainmap.memberships(sand, clay), masks, np.uint16,
                                    table.index)
        one_clay = grainmap.classify(table.sand, 20.0, categorical=True)
        self.assertSeriesOf(one_clay, grainmap.classify(self.sand, 20.0), "category",
                            table.index)

    def test_a_label_is_one_str_object(self):
        # 10^5 points and a few dozen labels: a few dozen objects, not one per point.
        labels = grainmap.classify(self.table.sand, self.table.clay)
        self.assertEqual(len({id(label) for label in labels}), labels.nunique())

    def test_pandas_nullable_numbers(self):
        sand = pd.Series([40.0, None, 45.0, 40.0], dtype="Float64", index=list("abcd"))
        clay = pd.Series([20, 20, 27, None], dtype="Int64", index=list("abcd"))
        expected = ["franco limoso", UNKNOWN, "franco/franco limoso/franco argiloso", UNKNOWN]
        self.assertSeriesOf(grainmap.classify(sand, clay), expected, object, sand.index)
        self.assertSeriesOf(grainmap.memberships(sand, clay), [32, 0, 296, 0], np.uint16,
                            sand.index)

    def test_series_that_do_not_fit(self):
        table = self.table.iloc[:4]
        refused = {
            "other indexes": ((table.sand, table.clay.reset_index(drop=True)),
                              "sand and clay are Series with different indexes; give Series of "
                              "one index (as the columns of one DataFrame are), or their values "
                              "(to_numpy()) to pair them by position"),
            "in another order": ((table.sand, table.clay[::-1]),
                                 "sand and clay are Series with different indexes"),
            "a Series of one against an array": (
                (table.sand[:1], np.zeros(4)),
                "sand is a Series of 1 value and the answer has 4 values, which its index does "
                "not fit; give clay as a single value, as 1 value or as a Series of the same "
                "index"),
            "against a matrix": ((np.zeros((2, 4)), table.clay),
                                 "clay is a Series of 4 values and the answer is 2 by 4, which "
                                 "its index does not fit; give sand as a single value, as 4 "
                                 "values or as a Series of the same index"),
        }
        for name, ((sand, clay), message) in refused.items():
            for function in (grainmap.classify, grainmap.memberships):
                with self.subTest(f"{name}, {function.__name__}"):
                    with self.assertRaises(ValueError) as raised:
                        function(sand, clay)
                    self.assertTrue(str(raised.exception).startswith(message),
                                    str(raised.exception))

    def test_a_series_of_text_is_refused(self):
        with self.assertRaisesRegex(TypeError, r"^clay holds text \('20'\) at index 0"):
            grainmap.memberships(pd.Series([40]), pd.Series(["20"]))


class WithoutPandas(unittest.TestCase):
    """The module never imports pandas for numbers and arrays, and works where there is none;
    categorical=True says what it needs."""

    def test_in_an_interpreter_without_pandas(self):
        script = textwrap.dedent("""
            import sys
            import grainmap
            assert grainmap.classify(45, 27) == "franco/franco limoso/franco argiloso"
            assert grainmap.classify([40.0], [20.0]).tolist() == ["franco limoso"]
            assert grainmap.memberships([40.0], [20.0]).tolist() == [32]
            assert "pandas" not in sys.modules, "grainmap imported pandas"
            sys.modules["pandas"] = None  # import pandas now raises ImportError
            try:
                grainmap.classify([40.0], [20.0], categorical=True)
            except ImportError as error:
                assert isinstance(error.__cause__, ImportError), error.__cause__
                print(error)
            else:
                sys.exit("no ImportError")
            """)
        finished = subprocess.run([sys.executable, "-c", script], capture_output=True,
                                  text=True, timeout=CHILD_DEADLINE_SECONDS, check=False)
        self.assertEqual(finished.returncode, 0, finished.stderr)
        self.assertEqual(finished.stdout,
                         "classify(..., categorical=True) gives a pandas Categorical and needs "
                         "pandas, which cannot be imported here (import of pandas halted; None "
                         "in sys.modules); install it (on Debian: apt-get install "
                         "python3-pandas), or leave categorical out for a numpy str array of "
                         "the labels\n")


@NEEDS_DASK
class DaskTables(LongListCase):
    """A table split into chunks or partitions, classified by dask's local schedulers, gives the
    answers of one call on the whole table."""

    SCHEDULERS = ("threads", "sync")

    @classmethod
    def setUpClass(cls):
        cls.table = test_table()
        cls.sand = cls.table.sand.to_numpy()
        cls.clay = cls.table.clay.to_numpy()
        cls.masks = grainmap.memberships(cls.sand, cls.clay)
        cls.labels = grainmap.classify(cls.sand, cls.clay).tolist()

    def test_array_blocks(self):
        square = int(np.sqrt(self.sand.size))
        cases = {
            "chunks of a row": (da.from_array(self.sand, chunks=CHUNK),
                                da.from_array(self.clay, chunks=CHUNK), self.masks),
            "blocks of a matrix": (
                da.from_array(self.sand[:square**2].reshape(square, square), chunks=(70, 90)),
                da.from_array(self.clay[:square**2].reshape(square, square), chunks=(70, 90)),
                self.masks[:square**2].reshape(square, square)),
        }
        for name, (sand, clay, expected) in cases.items():
            self.assertGreater(sand.npartitions, 4)
            masks = da.map_blocks(grainmap.memberships, sand, clay, dtype=np.uint16)
            for scheduler in self.SCHEDULERS:
                with self.subTest(f"{name}, {scheduler}"):
                    computed = masks.compute(scheduler=scheduler)
                    self.assertEqual(computed.dtype, np.uint16)
                    self.assertEqual(computed.shape, expected.shape)
                    self.assertSameEntries(computed.ravel().tolist(), expected.ravel().tolist())

    def test_dataframe_partitions(self):
        table = dd.from_pandas(self.table, chunksize=CHUNK, sort=False)  # in its own order
        self.assertGreater(table.npartitions, 4)
        texture = table.map_partitions(
            lambda part: grainmap.classify(part.sand, part.clay, categorical=True),
            meta=("texture", "category"))
        labels = table.map_partitions(lambda part: grainmap.classify(part.sand, part.clay),
                                      meta=("texture", object))
        masks = table.map_partitions(lambda part: grainmap.memberships(part.sand, part.clay),
                                     meta=("memberships", np.uint16))
        with_texture = table.assign(texture=texture)
        for scheduler in self.SCHEDULERS:
            with self.subTest(scheduler):
                computed = {name: series.compute(scheduler=scheduler)
                            for name, series in (("texture", texture), ("labels", labels),
                                                 ("masks", masks))}
                for name, series in computed.items():
                    self.assertTrue(series.index.equals(self.table.index), name)
                self.assertEqual(computed["texture"].dtype, "category")
                self.assertSameEntries(computed["texture"].tolist(), self.labels)
                self.assertSameEntries(computed["labels"].tolist(), self.labels)
                self.assertEqual(computed["masks"].dtype, np.uint16)
                self.assertSameEntries(computed["masks"].tolist(), self.masks.tolist())
                whole = with_texture.compute(scheduler=scheduler)
                self.assertSameEntries(whole.texture.tolist(), self.labels)


@NEEDS_DASK
class ReadmeExamples(unittest.TestCase):
    """The Python section's >>> examples give what the README shows, run in examples/."""

    def test_the_python_section(self):
        examples, failures = run_readme_section("Python", SOURCE / "examples")
        self.assertGreater(examples, 10)
        self.assertEqual(failures, 0)


if __name__ == "__main__":
    unittest.main()
