"""The Python module against the grainmap program itself.

The program runs as a user runs it: in a fresh temporary directory, the sample file's name on
standard input, its report read from grainmap.out. Every run has a deadline and a limit on the
size of every file it writes (standard output and error go to files too).

Environment: GRAINMAP_EXECUTABLE, the program; PYTHONPATH finds the module in the build.
"""
import ast
import contextlib
import ctypes
import ctypes.util
import doctest
import errno
import fractions
import os
import pathlib
import platform
import resource
import subprocess
import tempfile
import unittest

import numpy as np

import grainmap

GRAINMAP = os.environ["GRAINMAP_EXECUTABLE"]
RUN_DEADLINE_SECONDS = 120
OUTPUT_LIMIT_BYTES = 256 * 1024 * 1024
SAMPLE_NAME = "samples.txt"
ERROR_LINE = " ERROR - please check your inputs"
UNKNOWN = "unknown texture"
RANDOM_POINTS = 100_000
UNPRIVILEGED_ID = 65534


class Run:
    """One finished run of the program: its report lines and console records."""

    def __init__(self, report, console, errors, status):
        self.report = report
        self.console = console
        self.errors = errors
        self.status = status


def _limit_output():
    resource.setrlimit(resource.RLIMIT_FSIZE, (OUTPUT_LIMIT_BYTES, OUTPUT_LIMIT_BYTES))


def run_grainmap(sample_bytes):
    with tempfile.TemporaryDirectory(prefix="grainmap-python-") as work:
        work = pathlib.Path(work)
        (work / SAMPLE_NAME).write_bytes(sample_bytes)
        with open(work / "stdout", "wb") as out, open(work / "stderr", "wb") as err:
            finished = subprocess.run(
                [GRAINMAP], input=(SAMPLE_NAME + "\n").encode(), stdout=out, stderr=err,
                cwd=work, timeout=RUN_DEADLINE_SECONDS, preexec_fn=_limit_output, check=False)
        report = (work / "grainmap.out").read_bytes()
        return Run(records(report), records((work / "stdout").read_bytes()),
                   (work / "stderr").read_bytes(), finished.returncode)


def records(data):
    """The records of a text grainmap wrote: every one ends in CR LF."""
    if not data:
        return []
    if not data.endswith(b"\r\n"):
        raise AssertionError(f"output does not end in CR LF: {data[-20:]!r}")
    return [line.decode("ascii") for line in data[:-2].split(b"\r\n")]


def round_trip_text(value):
    """A decimal text that the reader stores as exactly this float32 (it reads "-0.0" as +0.0;
    a negative value too small for a float gives -0.0)."""
    value = float(value)
    return "-1e-50" if value == 0 and np.signbit(value) else repr(value)


def repr_text(value):
    """The shortest decimal text of a float64 or long double, as Python and numpy print it."""
    return str(value)


def sample_file_of(sand, clay, text=round_trip_text):
    return "".join(f"{text(s)} {text(c)}\n" for s, c in zip(sand, clay)).encode("ascii")


def class_edges():
    """(x1, y1, x2, y2) of every edge of every class polygon, as float64 of the float32s."""
    edges = []
    for polygon in grainmap.class_polygons():
        vertices = polygon.astype(np.float64)
        for (x1, y1), (x2, y2) in zip(vertices, np.roll(vertices, -1, axis=0)):
            edges.append((x1, y1, x2, y2))
    return edges


def float32_neighbours(values, steps):
    """Each float32 value moved by each number of ulps in `steps`."""
    values = np.asarray(values, dtype=np.float32)
    moved = []
    for step in steps:
        towards = np.float32(np.inf) if step > 0 else np.float32(-np.inf)
        at = values.copy()
        for _ in range(abs(step)):
            at = np.nextafter(at, towards)
        moved.append(at)
    return np.concatenate(moved)


def boundary_points():
    """Vertices, points on edges and their float neighbours, the tolerance bands above edges,
    and points outside the triangle: the points whose answer a loose test would get wrong."""
    rng = np.random.default_rng(13)
    sand, clay = [], []

    def add(s, c):
        s, c = np.broadcast_arrays(np.asarray(s, np.float64), np.asarray(c, np.float64))
        sand.append(s.astype(np.float32).ravel())
        clay.append(c.astype(np.float32).ravel())

    vertices = np.concatenate(grainmap.class_polygons())
    for ds in (-1, 0, 1):
        for dc in (-1, 0, 1):
            add(float32_neighbours(vertices[:, 0], [ds]) if ds else vertices[:, 0],
                float32_neighbours(vertices[:, 1], [dc]) if dc else vertices[:, 1])
    t = np.concatenate([np.linspace(0, 1, 21), rng.uniform(0, 1, 30)])
    for x1, y1, x2, y2 in class_edges():
        s32 = (x1 + t * (x2 - x1)).astype(np.float32)
        if x1 != x2:
            # The edge's clay at each float sand, and the floats around it.
            edge_clay = y1 + (s32.astype(np.float64) - x1) * (y2 - y1) / (x2 - x1)
            add(s32, edge_clay)
            around = float32_neighbours(edge_clay, [-2, -1, 1, 2, 3])
            add(np.tile(s32, 5), around)
            # The band above the edge is 0.001 / run high: inside it, at its top, beyond it.
            band = 0.001 / abs(x2 - x1)
            for fraction in (0.25, 0.5, 0.9, 0.99, 1.0, 1.01, 1.1, 2.0):
                add(s32, edge_clay + fraction * band)
        else:
            add(np.full_like(t, x1), y1 + t * (y2 - y1))
            add(float32_neighbours(np.full_like(t, x1), [-1, 1]), np.tile(y1 + t * (y2 - y1), 2))
    # Outside the triangle and odd values: negative, beyond 100, huge, subnormal, signed zero.
    odd = np.array([0.0, -0.0, -1.0, -0.04, 1e-40, -1e-40, 1e-45, 100.0, 101.0, 999.95, 1000.0,
                    -99.96, -100.0, 1e30, -1e30, 3.4e38, 27.0, 0.00001, 12.25, 0.35])
    add(odd[:, None], odd[None, :])
    along_long_side = rng.uniform(0, 100, 2000)
    add(along_long_side, 100 - along_long_side + rng.choice([0, 1e-5, 3e-5, 1e-4, 1e-3], 2000))
    return np.concatenate(sand), np.concatenate(clay)


def test_points():
    """10^5 points: the boundary points, then random ones in and around the triangle."""
    sand, clay = boundary_points()
    rng = np.random.default_rng(7)
    left = RANDOM_POINTS - sand.size
    grid = left // 2  # survey-like values on a 0.1 % grid, and any floats
    random_sand = np.concatenate([rng.integers(-50, 1050, grid) / 10,
                                  rng.uniform(-10, 110, left - grid)]).astype(np.float32)
    random_clay = np.concatenate([rng.integers(-50, 1050, grid) / 10,
                                  rng.uniform(-10, 110, left - grid)]).astype(np.float32)
    return np.concatenate([sand, random_sand]), np.concatenate([clay, random_clay])


def label_of_mask(mask):
    """The report's label from the class bits: the names joined, cut at 41 characters."""
    if mask == 0:
        return UNKNOWN
    return "/".join(name for i, name in enumerate(grainmap.CLASS_NAMES) if mask >> i & 1)[:41]


class LongListCase(unittest.TestCase):
    """Compares long lists by their first differences: a full diff of 10^5 lines takes hours."""

    def assertSameEntries(self, ours, theirs, points=None):
        ours, theirs = list(ours), list(theirs)
        self.assertEqual(len(ours), len(theirs))
        differing = [i for i, (a, b) in enumerate(zip(ours, theirs)) if a != b]
        if differing:
            where = (lambda i: (points[0][i], points[1][i])) if points else (lambda i: i)
            self.fail(f"{len(differing)} entries differ, the first: " + "; ".join(
                f"{where(i)}: {ours[i]!r} != {theirs[i]!r}" for i in differing[:10]))


def report_line(sand, clay, label):
    return f" {grainmap.fixed_field(sand)} {grainmap.fixed_field(clay)} {label}"


class AgainstTheProgram(LongListCase):
    """classify, memberships and fixed_field give what the program writes, point for point."""

    @classmethod
    def setUpClass(cls):
        cls.sand, cls.clay = test_points()
        assert cls.sand.size == RANDOM_POINTS
        cls.sample_file = sample_file_of(cls.sand, cls.clay)
        cls.program = run_grainmap(cls.sample_file)

    def test_the_run_ends_normally(self):
        self.assertEqual(self.program.status, 0)
        self.assertEqual(self.program.errors, b"")
        self.assertEqual(len(self.program.report), RANDOM_POINTS)

    def test_classify_gives_the_report_labels(self):
        labels = grainmap.classify(self.sand, self.clay)
        self.assertEqual(labels.shape, self.sand.shape)
        written = [line[13:] for line in self.program.report]
        self.assertSameEntries(labels.tolist(), written, (self.sand, self.clay))
        # The set reaches the cut labels, the slivers and the points outside every class.
        self.assertIn("franco argilo limoso/franco argiloso/argi", written)
        self.assertIn("franco argilo arenoso/franco argiloso", written)
        self.assertIn(UNKNOWN, written)

    def test_fixed_field_gives_the_report_fields(self):
        sand_fields = grainmap.fixed_field(self.sand)
        clay_fields = grainmap.fixed_field(self.clay)
        self.assertEqual(sand_fields.dtype, np.dtype("<U5"))
        written = [(line[1:6], line[7:12]) for line in self.program.report]
        self.assertSameEntries(zip(sand_fields.tolist(), clay_fields.tolist()), written,
                               (self.sand, self.clay))
        self.assertIn(("*****", "*****"), written)

    def test_the_warnings_name_every_point_without_a_class(self):
        masks = grainmap.memberships(self.sand, self.clay)
        outside = np.flatnonzero(masks == 0)
        warnings = [record for record in self.program.console if record.startswith(" Texture")]
        expected = [f" Texture not found for {grainmap.fixed_field(self.sand[i])} sand and "
                    f"{grainmap.fixed_field(self.clay[i])} clay" for i in outside]
        self.assertSameEntries(warnings, expected)

    def test_memberships_agree_with_classify(self):
        masks = grainmap.memberships(self.sand, self.clay)
        self.assertEqual(masks.dtype, np.uint16)
        labels = grainmap.classify(self.sand, self.clay)
        mask_labels = {int(mask): label_of_mask(int(mask)) for mask in np.unique(masks)}
        self.assertSameEntries([mask_labels[int(mask)] for mask in masks], labels.tolist(),
                               (self.sand, self.clay))
        self.assertGreater(len(mask_labels), 20)  # many sets of classes, not just single ones

    def test_read_samples_stores_the_values_exactly(self):
        with tempfile.TemporaryDirectory() as work:
            path = pathlib.Path(work) / SAMPLE_NAME
            path.write_bytes(self.sample_file)
            samples = grainmap.read_samples(path)
        self.assertTrue(samples.ok.all())
        self.assertEqual(samples.sand.dtype, np.float32)
        # Bit for bit: -0.0 and the subnormals included.
        self.assertSameEntries(samples.sand.view(np.uint32), self.sand.view(np.uint32))
        self.assertSameEntries(samples.clay.view(np.uint32), self.clay.view(np.uint32))


def float32_midpoints():
    """float64 values exactly halfway between two float32s, next to the edges: where rounding
    the double itself and rounding its decimal text can give different floats."""
    sand, clay = boundary_points()
    up = np.nextafter(clay, np.float32(np.inf))
    clay_mid = (clay.astype(np.float64) + up.astype(np.float64)) / 2
    right = np.nextafter(sand, np.float32(np.inf))
    sand_mid = (sand.astype(np.float64) + right.astype(np.float64)) / 2
    keep = np.isfinite(clay_mid) & np.isfinite(sand_mid) & (np.abs(clay) < 200)
    both = np.concatenate([sand[keep].astype(np.float64), sand_mid[keep], sand_mid[keep]])
    return both, np.concatenate([clay_mid[keep], clay[keep].astype(np.float64), clay_mid[keep]])


class WiderValues(LongListCase):
    """A float64 is stored as the program stores its shortest decimal text."""

    def test_halfway_values_give_the_label_of_their_text(self):
        sand64, clay64 = float32_midpoints()
        # The shortest text of a long double has more digits than that of the same double, and
        # may lie on the other side of the halfway point.
        for dtype in (np.float64, np.longdouble):
            with self.subTest(np.dtype(dtype).name):
                sand, clay = sand64.astype(dtype), clay64.astype(dtype)
                run = run_grainmap(sample_file_of(sand, clay, text=repr_text))
                self.assertEqual(run.status, 0)
                labels = grainmap.classify(sand, clay).tolist()
                self.assertSameEntries(labels, [line[13:] for line in run.report], (sand, clay))
                # The set holds values whose nearest-even float32 is not the one their text
                # gives, where that changes the label: rounding the value alone would fail here.
                even = grainmap.classify(sand.astype(np.float32), clay.astype(np.float32))
                self.assertGreater(sum(a != b for a, b in zip(labels, even.tolist())), 0)

    def test_each_number_type_gives_the_float32_answer(self):
        sand32 = np.array([40, 45, 60, 0, 100, 21, 64], dtype=np.float32)
        clay32 = np.array([20, 27, 60, 0, 0, 12, 8], dtype=np.float32)
        expected = grainmap.classify(sand32, clay32).tolist()
        same_values = {
            "float64": (sand32.astype(np.float64), clay32.astype(np.float64)),
            "longdouble": (sand32.astype(np.longdouble), clay32.astype(np.longdouble)),
            "float16": (sand32.astype(np.float16), clay32.astype(np.float16)),
            "int64": (sand32.astype(np.int64), clay32.astype(np.int64)),
            "uint8": (sand32.astype(np.uint8), clay32.astype(np.uint8)),
            "big-endian": (sand32.astype(">f8"), clay32.astype(">f4")),
            "lists": (sand32.tolist(), [int(c) for c in clay32]),
            "objects": (np.array([fractions.Fraction(int(s)) for s in sand32], dtype=object),
                        np.array([np.float32(c) for c in clay32], dtype=object)),
        }
        for kind, (sand, clay) in same_values.items():
            with self.subTest(kind):
                self.assertEqual(grainmap.classify(sand, clay).tolist(), expected)
                self.assertEqual(grainmap.memberships(sand, clay).tolist(),
                                 grainmap.memberships(sand32, clay32).tolist())


def neighbours_where_answers_differ(answer, start):
    """The first two neighbouring float32s from `start` upwards whose answers differ."""
    below = np.float32(start)
    for _ in range(1_000_000):
        above = np.nextafter(below, np.float32(np.inf))
        if answer(below) != answer(above):
            return below, above
        below = above
    raise AssertionError(f"no change of answer above {start}")


class OtherRealNumbers(unittest.TestCase):
    """A number that is no float (a Fraction, an integer beyond 64 bits, numpy's long double in
    an object array) is rounded once to the nearest float32, never through a float64 first."""

    def test_a_hair_beside_a_halfway_point_gives_the_float_on_its_side(self):
        # Neighbouring float32s with different answers: the field at 12.35, and the top of the
        # band above the edge at clay 12 (0.001 / 42 high), where "limoso" ends.
        # Each answer is asked of an object array, as a sequence of Fractions would be.
        def objects(value):
            return np.array([value], dtype=object)

        cases = {
            "fixed_field": (lambda value: grainmap.fixed_field(objects(value))[0], 12.3499),
            "memberships": (lambda clay: grainmap.memberships(21, objects(clay))[0], 12.00002),
        }
        for name, (answer, start) in cases.items():
            below, above = neighbours_where_answers_differ(answer, start)
            halfway = (fractions.Fraction(float(below)) + fractions.Fraction(float(above))) / 2
            hair = halfway / 2**70
            # Through a float64, both would land on the halfway point itself.
            self.assertEqual(float(halfway + hair), float(halfway))
            self.assertEqual(float(halfway - hair), float(halfway))
            tiny = np.longdouble(2.0) ** -58  # far below a float64's spacing at 12
            given = {
                "Fraction above": (halfway + hair, above),
                "Fraction below": (halfway - hair, below),
                "Fraction on it, as its float64": (halfway, np.float64(halfway)),
                "long double above": (np.longdouble(float(halfway)) + tiny, above),
                "long double below": (np.longdouble(float(halfway)) - tiny, below),
            }
            for kind, (value, same_as) in given.items():
                with self.subTest(f"{name}, {kind}"):
                    self.assertEqual(answer(value), answer(same_as))

    def test_integers_beyond_64_bits(self):
        self.assertEqual(grainmap.fixed_field([2**64 + 1, -(2**70), 10**400]).tolist(),
                         ["*****"] * 3)
        self.assertEqual(grainmap.classify(2**64 + 1, 20), UNKNOWN)
        self.assertEqual(grainmap.memberships(np.array([40, 2**65], dtype=object), 20).tolist(),
                         [1 << 5, 0])


# The floating-point modes of the calling thread, as another library (one built for speed, say)
# may leave them: set through libm's fesetround and fesetenv. The layout of fenv_t and the mode
# numbers are those of glibc on x86-64.
IEEE_MODES_TESTABLE = platform.machine() == "x86_64" and platform.libc_ver()[0] == "glibc"
LIBM = ctypes.CDLL(ctypes.util.find_library("m")) if IEEE_MODES_TESTABLE else None
FE_TONEAREST, FE_DOWNWARD, FE_UPWARD, FE_TOWARDZERO = 0x000, 0x400, 0x800, 0xC00
FENV_SIZE = 32
MXCSR_OFFSET = 28
FLUSH_TO_ZERO = 0x8000
DENORMALS_ARE_ZERO = 0x0040
CALLER_MODES = {
    "upward": (FE_UPWARD, 0),
    "downward": (FE_DOWNWARD, 0),
    "toward zero": (FE_TOWARDZERO, 0),
    "flush to zero": (FE_TONEAREST, FLUSH_TO_ZERO),
    "denormals are zero": (FE_TONEAREST, DENORMALS_ARE_ZERO),
    "flush to zero and denormals are zero": (FE_TONEAREST, FLUSH_TO_ZERO | DENORMALS_ARE_ZERO),
    "upward, flush to zero and denormals are zero": (FE_UPWARD,
                                                     FLUSH_TO_ZERO | DENORMALS_ARE_ZERO),
}


def floating_point_environment():
    environment = (ctypes.c_uint8 * FENV_SIZE)()
    if LIBM.fegetenv(environment) != 0:
        raise OSError("fegetenv failed")
    return environment


def current_modes():
    """The rounding mode fegetround reports (the x87 unit's) and the whole SSE MXCSR."""
    environment = floating_point_environment()
    return LIBM.fegetround(), int.from_bytes(
        bytes(environment[MXCSR_OFFSET:MXCSR_OFFSET + 4]), "little")


@contextlib.contextmanager
def callers_modes(rounding, mxcsr_bits):
    """The thread's modes for the length of the block; the test's own ones back after it."""
    saved = floating_point_environment()
    try:
        if LIBM.fesetround(rounding) != 0:
            raise OSError("fesetround failed")
        environment = floating_point_environment()
        _, mxcsr = current_modes()
        armed = (mxcsr | mxcsr_bits).to_bytes(4, "little")
        environment[MXCSR_OFFSET:MXCSR_OFFSET + 4] = list(armed)
        if LIBM.fesetenv(environment) != 0:
            raise OSError("fesetenv failed")
        yield
    finally:
        LIBM.fesetenv(saved)


@unittest.skipUnless(IEEE_MODES_TESTABLE, "arms the modes through glibc's fenv_t on x86-64")
class CallersModes(LongListCase):
    """Whatever rounding mode, flush-to-zero or denormals-are-zero the caller's thread has, every
    function gives its answer in IEEE arithmetic and leaves the caller's modes as they were."""

    @classmethod
    def setUpClass(cls):
        sand, clay = boundary_points()
        sand64, clay64 = float32_midpoints()
        odd = np.array([1e-40, -1e-40, 1e-45, 3e-39, 0.35, 12.25, 999.95, 0.1, 0.7, 1e-320])
        cls.work = tempfile.TemporaryDirectory()
        cls.path = pathlib.Path(cls.work.name) / SAMPLE_NAME
        lines = [f"{s!r} {c!r}" for s, c in zip(sand64[:5000].tolist(), clay64[:5000].tolist())]
        lines += ["27 1e-40", "0.1 0.7", "12345.678 16777217", "1e-40 -1e-40"]
        cls.path.write_text("\n".join(lines) + "\n")
        # Long doubles a hair beside each float64 halfway point: the float on that side, whatever
        # way the x87 unit rounds (it runs long double arithmetic, and the modes armed here
        # through fesetround are its modes too).
        hair = np.abs(clay64[:5000]).astype(np.longdouble) * np.longdouble(2.0) ** -40
        sand_wide = np.tile(sand64[:5000].astype(np.longdouble), 2)
        clay_beside = np.concatenate([clay64[:5000] + hair, clay64[:5000] - hair])
        fields = np.concatenate([odd, sand64])
        fractions_beside = np.array(
            [fractions.Fraction(v) + fractions.Fraction(1, 3 * 10**30) for v in odd], dtype=object)
        # Fractions a hair above points near the edges, and the subnormal clay: stored in the
        # calling thread, from their float64s.
        picked = np.random.default_rng(5).choice(sand.size, 3000, replace=False)

        def fractions_above(values, last):
            hair = 1 + fractions.Fraction(1, 2**30)
            return np.array([fractions.Fraction(float(v)) * hair for v in values] + [last],
                            dtype=object)

        sand_fractions = fractions_above(sand[picked], fractions.Fraction(27))
        clay_fractions = fractions_above(clay[picked], fractions.Fraction(1, 10**40))
        # Only the module's own functions run while the caller's modes are armed.
        cls.calls = {
            "classify, float32": lambda: grainmap.classify(sand, clay),
            "classify, Fractions": lambda: grainmap.classify(sand_fractions, clay_fractions),
            "memberships, Fractions": lambda: grainmap.memberships(sand_fractions, clay_fractions),
            "memberships, float64 halfway points": lambda: grainmap.memberships(sand64, clay64),
            "memberships, long double beside them": lambda: grainmap.memberships(sand_wide,
                                                                                 clay_beside),
            "memberships, subnormal clay": lambda: grainmap.memberships(27.0, odd),
            "fixed_field, float64": lambda: grainmap.fixed_field(fields),
            "fixed_field, Fractions": lambda: grainmap.fixed_field(fractions_beside),
            "read_samples": lambda: grainmap.read_samples(cls.path),
            "class_polygons": grainmap.class_polygons,
        }

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    @staticmethod
    def comparable(result):
        """Every value bit for bit, labels and fields as text."""
        if isinstance(result, (tuple, list)):
            return [CallersModes.comparable(part) for part in result]
        result = np.asarray(result)
        if result.dtype.kind == "f":
            result = result.view(np.uint32 if result.dtype.itemsize == 4 else np.uint64)
        return result.ravel().tolist()

    def test_every_function_gives_the_ieee_answer_and_leaves_the_modes(self):
        ieee = {name: self.comparable(call()) for name, call in self.calls.items()}
        self.assertIn("unknown texture", ieee["classify, float32"])
        for mode, (rounding, mxcsr_bits) in CALLER_MODES.items():
            for name, call in self.calls.items():
                with self.subTest(f"{name}, caller's modes: {mode}"):
                    with callers_modes(rounding, mxcsr_bits):
                        before = current_modes()
                        result = call()
                        after = current_modes()
                    self.assertEqual(before[0], rounding)
                    self.assertEqual(before[1] & mxcsr_bits, mxcsr_bits)
                    self.assertEqual(after, before, "the caller's modes are given back")
                    self.assertSameEntries(self.comparable(result), ieee[name])

    def test_subnormal_values_are_kept_under_flush_to_zero(self):
        subnormal32 = np.float32(1e-40)  # made before numpy's own conversion would flush it
        with callers_modes(FE_TONEAREST, FLUSH_TO_ZERO | DENORMALS_ARE_ZERO):
            field = grainmap.fixed_field(1e-40)
            label = grainmap.classify(27, 1e-40)
            memberships = grainmap.memberships(27.0, subnormal32)
        self.assertEqual(field, "*****")
        self.assertEqual(label, UNKNOWN)
        self.assertEqual(memberships, 0)

    def test_raising_gives_the_modes_back_too(self):
        for mode, (rounding, mxcsr_bits) in CALLER_MODES.items():
            with self.subTest(mode):
                with callers_modes(rounding, mxcsr_bits):
                    before = current_modes()
                    with self.assertRaises(TypeError):
                        grainmap.classify(np.array([40, "x"], dtype=object), 20)
                    with self.assertRaises(FileNotFoundError):
                        grainmap.read_samples(os.path.join(self.work.name, "missing.txt"))
                    after = current_modes()
                self.assertEqual(after, before)


class Arrays(LongListCase):
    """Any layout and any broadcast give the answers of the plain arrays, element for element."""

    @classmethod
    def setUpClass(cls):
        cls.sand, cls.clay = (values[:60_000] for values in test_points())
        cls.labels = grainmap.classify(cls.sand, cls.clay)
        cls.masks = grainmap.memberships(cls.sand, cls.clay)

    def test_layouts_and_broadcasts(self):
        sand2d = self.sand.reshape(300, 200)
        clay2d = self.clay.reshape(300, 200)
        labels2d = self.labels.reshape(300, 200)
        cases = {
            "every third": (self.sand[::3], self.clay[::3], self.labels[::3]),
            "reversed": (self.sand[::-1], self.clay[::-1], self.labels[::-1]),
            "transposed": (sand2d.T, clay2d.T, labels2d.T),
            "Fortran order": (np.asfortranarray(sand2d), clay2d, labels2d),
            "one clay for all": (self.sand, self.clay[5], None),
            "column against row": (self.sand[:300, None], self.clay[None, :200], None),
        }
        for name, (sand, clay, expected) in cases.items():
            with self.subTest(name):
                if expected is None:
                    s, c = np.broadcast_arrays(sand, clay)
                    flat = grainmap.classify(s.ravel().copy(), c.ravel().copy())
                    expected = flat.reshape(s.shape)
                labels = grainmap.classify(sand, clay)
                self.assertEqual(labels.shape, expected.shape)
                self.assertTrue((labels == expected).all())
                self.assertEqual(grainmap.memberships(sand, clay).shape, expected.shape)

    def test_large_arrays_give_the_answers_of_small_ones(self):
        # Large arrays are shared among threads, small ones are not: the split must not show.
        sand = np.tile(self.sand.astype(np.float64), 4)
        clay = np.tile(self.clay.astype(np.float64), 4)[::-1]
        small = 4096
        for name, whole, part in [
            ("classify", grainmap.classify(sand, clay),
             lambda i: grainmap.classify(sand[i:i + small], clay[i:i + small])),
            ("memberships", grainmap.memberships(sand, clay),
             lambda i: grainmap.memberships(sand[i:i + small], clay[i:i + small])),
            ("fixed_field", grainmap.fixed_field(sand),
             lambda i: grainmap.fixed_field(sand[i:i + small])),
        ]:
            with self.subTest(name):
                parts = np.concatenate([part(i) for i in range(0, sand.size, small)])
                self.assertSameEntries(whole.tolist(), parts.tolist(), (sand, clay))

    def test_scalars_give_scalars(self):
        self.assertEqual(grainmap.classify(45, 27), "franco/franco limoso/franco argiloso")
        self.assertIsInstance(grainmap.classify(np.float32(40), 20.0), str)
        self.assertEqual(grainmap.memberships(np.float64(40), 20), np.uint16(1 << 5))
        self.assertIsInstance(grainmap.memberships(40, 20), np.uint16)
        self.assertEqual(grainmap.fixed_field(40), " 40.0")
        self.assertIsInstance(grainmap.fixed_field(np.array(40.0)), str)

    def test_empty_arrays(self):
        self.assertEqual(grainmap.classify([], []).shape, (0,))
        self.assertEqual(grainmap.memberships(np.zeros((0, 3)), 1).shape, (0, 3))
        self.assertEqual(grainmap.fixed_field(np.zeros((2, 0))).shape, (2, 0))

    def test_values_the_reader_never_gives_lie_in_no_class(self):
        odd = [np.nan, np.inf, -np.inf, 1e39, -1e300]
        for value in odd:
            with self.subTest(value):
                self.assertEqual(grainmap.classify(value, 20), UNKNOWN)
                self.assertEqual(grainmap.classify(20, value), UNKNOWN)
                self.assertEqual(grainmap.memberships(value, value), 0)
                self.assertEqual(grainmap.fixed_field(value), "*****")
        self.assertEqual(grainmap.classify(np.array([np.nan, 40]), 20).tolist(),
                         [UNKNOWN, "franco limoso"])

    def test_fixed_field_rounds_halves_away_from_zero(self):
        cases = {12.25: " 12.3", -0.25: " -0.3", 0.35: "  0.3", 999.95: "*****", 9.96: " 10.0",
                 99.96: "100.0", -99.9: "-99.9", -0.0: "  0.0", -0.04: "  0.0", 0.5: "  0.5",
                 1e-40: "*****"}
        self.assertEqual(grainmap.fixed_field(list(cases)).tolist(), list(cases.values()))

    def test_the_class_table(self):
        self.assertEqual(len(grainmap.CLASS_NAMES), 12)
        self.assertEqual(grainmap.CLASS_NAMES[5], "franco limoso")
        polygons = grainmap.class_polygons()
        self.assertEqual([p.shape for p in polygons][:3], [(3, 2), (4, 2), (7, 2)])
        self.assertEqual(polygons[7].dtype, np.float32)
        # 53.74 as the class table holds it
        self.assertEqual(polygons[7][2].view(np.uint32)[0], 0x4256F5C3)
        # Fresh arrays: changing one changes nothing for the next caller.
        polygons[0][:] = 0
        self.assertEqual(grainmap.class_polygons()[0][0].tolist(), [91, 0])


class Documentation(unittest.TestCase):
    """What an editor shows: the stub declares every exported name, everything has a docstring,
    and the package's example gives what it says."""

    def test_every_name_is_declared_for_type_checkers(self):
        # What the extension exports is declared in its stub; the rest is Python of the package.
        stub = pathlib.Path(grainmap._grainmap.__file__).with_name("_grainmap.pyi")
        declared = set()
        for source in (stub, pathlib.Path(grainmap.__file__),
                       pathlib.Path(grainmap._tables.__file__),
                       pathlib.Path(grainmap._maps.__file__),
                       pathlib.Path(grainmap._table.__file__)):
            tree = ast.parse(source.read_text())
            declared |= {node.name for node in tree.body
                         if isinstance(node, (ast.FunctionDef, ast.ClassDef))}
            declared |= {node.target.id for node in tree.body if isinstance(node, ast.AnnAssign)}
        self.assertEqual(set(grainmap.__all__) - declared, set())
        self.assertTrue(stub.with_name("py.typed").exists())

    def test_every_name_has_a_docstring(self):
        for name in grainmap.__all__:
            value = getattr(grainmap, name)
            if callable(value):
                with self.subTest(name):
                    self.assertGreater(len(value.__doc__ or ""), 80)

    def test_the_package_example(self):
        self.assertEqual(doctest.testmod(grainmap).failed, 0)


class BadInput(unittest.TestCase):
    """Values that are not real numbers, and shapes that do not fit, raise with a message that
    says in plain words what the argument holds; nothing crashes."""

    def test_values_that_are_not_real_numbers(self):
        # What each argument is told, after its name.
        refused = {
            "str": ("40", "holds text ('40'); give numbers"),
            "str array": (np.array(["40", "20"]), "holds text ('40'); give numbers"),
            "list of str": (["40", "20"], "holds text ('40'); give numbers"),
            "empty str array": (np.array([], dtype=str), "holds text; give numbers"),
            # Cut to 40 characters with its quote, not in the middle of a character.
            "long str": ("4" * 100, "holds text ('" + "4" * 36 + "...); give numbers"),
            "long str beyond ASCII": ("é" * 100, "holds text ('" + "é" * 36 + "...); give numbers"),
            "object array holding a str": (np.array([40, "x"], dtype=object),
                                           "holds text ('x') at index 1; give numbers"),
            "object array holding None": (np.array([40, None], dtype=object),
                                          "holds None at index 1; give numbers"),
            "object matrix holding None": (np.array([[40, 20, 30], [None, 10, 0]], dtype=object),
                                           "holds None at index (1, 0); give numbers"),
            "bytes": ([b"40"], "holds bytes (b'40'); give numbers"),
            "complex": ([1 + 2j], "holds complex numbers (1+2j); give real numbers"),
            "complex scalar": (3j, "holds complex numbers (3j); give real numbers"),
            "bool": (np.array([True, False]), "holds truth values (True); give numbers"),
            "object array holding a bool": (np.array([40, True], dtype=object),
                                            "holds a truth value (True) at index 1; give numbers"),
            "object array holding numpy's bool": (
                np.array([40, np.bool_(False)], dtype=object),
                "holds a truth value (False) at index 1; give numbers"),
            "object array holding complex": (np.array([40, 1j], dtype=object),
                                             "holds a complex number (1j) at index 1; "
                                             "give real numbers"),
            "date": (np.array(["2020-01-01"], dtype="datetime64[D]"),
                     "holds dates (2020-01-01); give numbers"),
            "time span": (np.array([3], dtype="timedelta64[D]"),
                          "holds time spans (3 days); give numbers"),
            "records": (np.zeros(1, dtype=[("sand", "f4")]), "holds records ((0.,)); give numbers"),
            "None": (None, "holds None; give numbers"),
            "dict": ({"sand": 40}, "holds a dict ({'sand': 40}); give numbers"),
            "object array holding a list": (np.array([40, [1]], dtype=object),
                                            "holds a list ([1]) at index 1; give numbers"),
        }
        for case, (value, message) in refused.items():
            with self.subTest(case):
                with self.assertRaises(TypeError) as raised:
                    grainmap.classify(value, 20)
                self.assertEqual(str(raised.exception), "sand " + message)
                with self.assertRaises(TypeError) as raised:
                    grainmap.memberships(20, value)
                self.assertEqual(str(raised.exception), "clay " + message)
                with self.assertRaises(TypeError) as raised:
                    grainmap.fixed_field(value)
                self.assertEqual(str(raised.exception), "values " + message)

    def test_shapes_that_do_not_broadcast(self):
        refused = {
            "lengths": (([1, 2], [1, 2, 3]), "sand has 2 values and clay has 3 values; give as "
                        "many of each, or a single value for one of them"),
            "matrices": ((np.zeros((2, 3)), np.zeros((3, 2))),
                         "sand is 2 by 3 and clay is 3 by 2, which do not fit together; give "
                         "along each axis, counted from the last, equal lengths or a length of 1"),
            "row and matrix": ((np.zeros(4), np.zeros((2, 3))),
                               "sand has 4 values and clay is 2 by 3, which do not fit "
                               "together; give along each axis, counted from the last, equal "
                               "lengths or a length of 1"),
            "ragged": (([[1, 2], [3]], 1), "sand has rows of different lengths: row 0 has 2 "
                       "values, row 1 has 1 value; give rows of one length"),
            "ragged clay": ((1, [[1, 2, 3], [4, 5]]), "clay has rows of different lengths: "
                            "row 0 has 3 values, row 1 has 2 values; give rows of one length"),
            "a row beside a number": (([[1, 2], 3], 1), "sand has rows of different lengths: "
                                      "row 0 has 2 values, row 1 is a single value; give rows "
                                      "of one length"),
            "ragged in depth": (([[[1, 2], [3, 4]], [[1], [2]]], 1),
                                "sand has rows of different lengths: row (0, 0) has 2 values, "
                                "row (1, 0) has 1 value; give rows of one length"),
        }
        for case, ((sand, clay), message) in refused.items():
            with self.subTest(case):
                for function in (grainmap.classify, grainmap.memberships):
                    with self.assertRaises(ValueError) as raised:
                        function(sand, clay)
                    self.assertEqual(str(raised.exception), message)

    def test_paths_that_are_not_paths(self):
        for value in (123, None, 4.5):
            with self.subTest(value):
                with self.assertRaises(TypeError):
                    grainmap.read_samples(value)


# Sample files in every form the reader knows, each line chosen where a form ends or fails.
SAMPLE_FILES = {
    "separators": b"40 20\n40\t20\n40 , 20\n40\n20\n40\n\n   \n\t\n20\n40 20 99\n",
    "commas": b"40,20\n40,,20\n,20\n,,\n40,\n,20\n40\n,20\n40,5 20,3\n1,000 20\n40,20 ,\n",
    "nulls and slashes": b"40 /\n/\n40,/\n,/\n40 20 / 30\n",
    "repeats": b"2*35\n2*\n1*35 20\n0*35 20\n40 2*\n40*\n3*12.5\n-1*7 8\n2*3*4\n*5 6\n1.5*3\n"
               b"99999999999*1 2\n2*,\n",
    "exponents": b"4.5e1 2.0D1\n4.5Q1 20\n45. 20.\n1.5+1 2-1\n.5 5e\n+ 20\n- 20\n. 20\n-0.0 20\n"
                 b"-1e-50 20\n40 1e39\n1e39 40\n40 1e-50\n40 1e5.0\n1-2.5 20\n40 1e5-3\n"
                 b"1e-40 27\n3.4028235e38 1\n0.1234567890123456789012345678901 2\n",
    "truth values": b"T 20\n.false. 20\nF 20\n.t 3\ntrue false\n",
    "pairs": b"(40,1) 20\n(40,0.5) 20\n(40, 1) 20\n40 20)\n40) 20\n(40\n,1) 20\n(40,1e5) 2\n"
             b"((40,1) 2\n(40,1 2\n",
    "quotes": b"'40' 20\n\"40\" 20\n40 'it''s'\n40 20 'ignored\n",
    "bad characters": b"abc 20\n40 2O\nNaN 20\nInfinity 20\n0x10 20\n40;20\n1..5 20\n"
                      b"1e2e3 20\ne5 20\n\xef\xbb\xbf40 20\n40 \xe9\n",
    "CR LF": b"40 20\r\n45,27\r\n\r\n60 60\r\r\n12 30\r\n",
    "CR alone": b"40 20\r45 27\r",
    "last line without line end": b"40 20\n45 27",
    "lone value at the end": b"40 20\n45\n",
    "Ctrl-Z": b"40 20\n\x1a\n45 27\n",
    "Ctrl-Z with CR": b"40 20\n\x1a\r\n45 27\n",
    "Ctrl-Z after values": b"40 20\x1a\n45 27\n",
    "quote never closed": b"40 20\n'40 20\n45 27\n",
    "long line": b"40" + b" " * 100_000 + b"20\n45 27\n",
    "long quoted text": b"'" + b"x" * 2050 + b"' 20\n45 27\n",
    "empty": b"",
    "blank lines only": b"\n \n\t\n",
}


class ReadSamples(unittest.TestCase):
    """read_samples gives one entry per report line, as the program reads the same file."""

    def test_every_reader_form(self):
        for name, content in SAMPLE_FILES.items():
            with self.subTest(name):
                run = run_grainmap(content)
                self.assertEqual(run.status, 0)
                with tempfile.TemporaryDirectory() as work:
                    path = os.path.join(work, SAMPLE_NAME)
                    pathlib.Path(path).write_bytes(content)
                    samples = grainmap.read_samples(path)
                expected = [
                    report_line(s, c, grainmap.classify(s, c)) if ok else ERROR_LINE
                    for s, c, ok in zip(samples.sand, samples.clay, samples.ok)]
                self.assertEqual(expected, run.report)
                self.assertTrue((samples.sand[~samples.ok] == 0).all())

    def test_paths_of_every_kind(self):
        with tempfile.TemporaryDirectory() as work:
            path = pathlib.Path(work) / "two samples.txt"
            path.write_bytes(b"40 20\nabc\n")
            for given in (path, str(path), os.fsencode(path)):
                with self.subTest(type(given).__name__):
                    samples = grainmap.read_samples(given)
                    sand, clay, ok = samples
                    self.assertEqual((sand.tolist(), clay.tolist(), ok.tolist()),
                                     ([40.0, 0.0], [20.0, 0.0], [True, False]))
                    self.assertIs(samples.clay, clay)
                    self.assertIs(samples["ok"], ok)

    def test_files_that_cannot_be_read_raise_the_hosts_reason(self):
        with tempfile.TemporaryDirectory() as work:
            missing = os.path.join(work, "missing.txt")
            with self.assertRaises(FileNotFoundError) as raised:
                grainmap.read_samples(missing)
            self.assertEqual(raised.exception.errno, errno.ENOENT)
            self.assertEqual(raised.exception.filename, missing)
            self.assertEqual(raised.exception.strerror, os.strerror(errno.ENOENT))
            with self.assertRaises(IsADirectoryError):
                grainmap.read_samples(work)
            with self.assertRaises(FileNotFoundError):
                grainmap.read_samples(os.path.join(missing, "below.txt"))

    def test_a_file_the_user_may_not_read(self):
        with tempfile.TemporaryDirectory() as work:
            os.chmod(work, 0o755)
            pathlib.Path(work, "readable.txt").write_bytes(b"40 20\n")
            pathlib.Path(work, "forbidden.txt").write_bytes(b"40 20\n")
            os.chmod(os.path.join(work, "forbidden.txt"), 0)
            # Root reads whatever the permission bits say: the check drops to another user.
            # The names are relative to the folder, entered before: that user may be unable to
            # enter a folder above it (a temporary folder in root's 0700 home), and the refusal
            # must be the file's own, as the file beside it, which that user reads, shows.
            as_root = os.geteuid() == 0
            before = os.getcwd()
            os.chdir(work)
            if as_root:
                os.setegid(UNPRIVILEGED_ID)
                os.seteuid(UNPRIVILEGED_ID)
            try:
                readable = grainmap.read_samples("readable.txt")
                with self.assertRaises(PermissionError) as raised:
                    grainmap.read_samples("forbidden.txt")
            finally:
                if as_root:
                    os.seteuid(0)
                    os.setegid(0)
                os.chdir(before)
            self.assertEqual(readable.ok.tolist(), [True])
            self.assertEqual(raised.exception.errno, errno.EACCES)



class ReadSamplesBesideGrainmap(unittest.TestCase):
    """grainmap lets others read the sample file it holds: read_samples reads it meanwhile."""

    def test_a_sample_file_grainmap_holds(self):
        import fcntl  # the lock grainmap takes on its sample file, here on Linux

        with tempfile.TemporaryDirectory() as work:
            path = os.path.join(work, SAMPLE_NAME)
            pathlib.Path(path).write_bytes(b"40 20\nabc\n")
            with open(path, "r+b") as held:
                fcntl.flock(held, fcntl.LOCK_EX | fcntl.LOCK_NB)
                samples = grainmap.read_samples(path)
            self.assertEqual((samples.sand.tolist(), samples.clay.tolist(), samples.ok.tolist()),
                             ([40.0, 0.0], [20.0, 0.0], [True, False]))


if __name__ == "__main__":
    unittest.main()
