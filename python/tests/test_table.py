"""grainmap.read_table: spreadsheet tables read with grainmap's table reader, held to the
program grainmap reading the same values as a two-column sample file, and to grainmap-table's
findings.
"""
import os
import pathlib
import tempfile
import unittest
import warnings

import numpy as np

import grainmap

try:
    import pandas as pd
except ImportError:
    pd = None

SOURCE = pathlib.Path(__file__).resolve().parents[2]
EXAMPLES = SOURCE / "examples"
NEEDS_PANDAS = unittest.skipIf(pd is None, "needs pandas (python3-pandas)")


def read_quietly(path, **options):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", grainmap.TableWarning)
        return grainmap.read_table(path, **options)


class TableFiles(unittest.TestCase):
    def setUp(self):
        self.directory = tempfile.TemporaryDirectory()
        self.addCleanup(self.directory.cleanup)

    def path(self, name, content):
        path = pathlib.Path(self.directory.name) / name
        path.write_bytes(content if isinstance(content, bytes) else content.encode())
        return path


@NEEDS_PANDAS
class LaboratoryExport(TableFiles):
    """The laboratory's export of examples/: ';', decimal commas, coarse and fine sand, n.d."""

    def test_values_and_classes_are_grainmaps_for_the_same_values(self):
        table = read_quietly(EXAMPLES / "laboratorio.csv")
        self.assertEqual(list(table.columns),
                         ["line", "id", "sand", "silt", "clay", "texture", "texture_en"])
        self.assertEqual(table.line.tolist(), list(range(2, 14)))
        self.assertEqual(table.id.tolist(), [f"P{i}" for i in range(1, 13)])
        self.assertEqual(table.sand.dtype, np.float32)
        # The two-column file of the same values, read by grainmap's own reader: coarse plus
        # fine sand written out, and a bad record for the row of the n.d.
        pairs = self.path("pairs.txt", "45.7 34.0\n50.7 35.7\n21.6 31.2\n13.5 18.9\n45.0 27.0\n"
                                       "67.4 3.5\n19.2 1.9\nn.d.\n7.7 28.4\n44.6 50.7\n51.7 38.8\n"
                                       "50.0 40.1\n")
        samples = grainmap.read_samples(pairs)
        ok = samples.ok
        self.assertEqual(ok.tolist(), table.texture.notna().tolist())
        self.assertEqual(table.sand[ok].to_numpy().view(np.uint32).tolist(),
                         samples.sand[ok].view(np.uint32).tolist())
        self.assertEqual(table.clay[ok].to_numpy().view(np.uint32).tolist(),
                         samples.clay[ok].view(np.uint32).tolist())
        self.assertEqual(table.texture[4], "franco/franco limoso/franco argiloso")
        self.assertEqual(table.texture_en[4], "loam/silt loam/clay loam")
        self.assertTrue(table.iloc[7][["sand", "silt", "clay"]].isna().all())
        self.assertIsNone(table.texture[7])

    def test_its_finding_is_grainmap_tables_and_one_warning(self):
        with self.assertWarns(grainmap.TableWarning) as caught:
            table = grainmap.read_table(str(EXAMPLES / "laboratorio.csv"))
        finding = (f'{EXAMPLES / "laboratorio.csv"}:9: error: column 5 "Argila (%)": "n.d." is '
                   "not a number: the row gets no class")
        self.assertEqual(table.attrs["findings"], [finding])
        self.assertEqual(str(caught.warning), finding)
        self.assertIn('clay in column 5 "Argila (%)"', table.attrs["columns"])


@NEEDS_PANDAS
class Options(TableFiles):
    def test_units_columns_by_name_and_number_and_ids(self):
        path = self.path("g.csv", '"site","x","sand","clay"\n"Alentejo, 1",7,457,340\n')
        table = read_quietly(path, units="g/kg", id=1)
        self.assertEqual(table.id.tolist(), ["Alentejo, 1"])
        self.assertEqual(table.sand.tolist(), [np.float32(45.7)])
        self.assertNotIn("silt", table.columns)
        by_number = read_quietly(path, units="g/kg", sand=3, clay="clay", id="x")
        self.assertEqual(by_number.id.tolist(), ["7"])
        self.assertEqual(by_number.texture.tolist(), ["franco argiloso"])
        latin1 = read_quietly(self.path("l.csv", "Amostra;Areia;Argila\nS\xe9rie;40;20\n".encode("latin-1")))
        self.assertEqual(latin1.id.tolist(), ["S\xe9rie"])
        none = read_quietly(self.path("n.csv", "sand,clay\n40,20\n"))
        self.assertEqual(none.id.tolist(), [None])

    def test_bad_tables_and_options_raise_with_the_readers_words(self):
        path = self.path("t.csv", "Amostra;Areia\nP1;40\n")
        with self.assertRaisesRegex(ValueError, r'^no clay column \(argila, clay\): the header row'
                                                r' \(line 1\) has the columns 1 "Amostra", 2 "Areia"'):
            grainmap.read_table(path)
        with self.assertRaisesRegex(ValueError, "^units takes \"percent\", \"g/kg\" or \"fraction\", not 'ppm'$"):
            grainmap.read_table(path, units="ppm")
        with self.assertRaisesRegex(ValueError, "^--clay 7: there is no such column"):
            grainmap.read_table(path, clay=7)
        with self.assertRaises(ValueError):
            grainmap.read_table(path, clay=0)
        with self.assertRaises(TypeError):
            grainmap.read_table(path, clay=True)
        with self.assertRaises(TypeError):
            grainmap.read_table(path, clay=2.5)
        with self.assertRaises(FileNotFoundError) as missing:
            grainmap.read_table(pathlib.Path(self.directory.name) / "missing.csv")
        self.assertEqual(missing.exception.errno, 2)

    def test_a_table_without_findings_gives_no_warning(self):
        with warnings.catch_warnings():
            warnings.simplefilter("error")
            table = grainmap.read_table(self.path("t.csv", "sand;clay\n40;20\n"))
        self.assertEqual(table.attrs["findings"], [])
        self.assertEqual(table.texture.tolist(), ["franco limoso"])


if __name__ == "__main__":
    unittest.main()
