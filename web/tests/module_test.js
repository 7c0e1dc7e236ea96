// The page's WebAssembly module against the native programs, on the same sample files: the
// report bytes grainmap writes, the findings and summary grainmap-check prints, the picture
// grainmap-plot draws; on spreadsheet tables in many dialects, the table and the report
// grainmap-table writes and the findings it prints. Also what the page alone decides: the kind
// of text a file holds, which files it reads as tables, the size it refuses, the findings it
// keeps, the English names beside the classes.
//
// Usage: node --no-experimental-fetch module_test.js MODULE.js NATIVE_BUILD_DIR SOURCE_DIR
//        SMALL_MEMORY_MODULE.js
"use strict";

const assert = require("node:assert/strict");
const buffer = require("node:buffer");
const childProcess = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const test = require("node:test");

const [modulePath, nativeDir, sourceDir, smallMemoryPath] =
    process.argv.slice(2).map((arg) => path.resolve(arg));
const createModule = require(modulePath);
const made = createModule();
const ready = typeof made.then === "function" ? made : made.ready;

// Every run of a native program has a deadline and a limit on what it may write.
const kDeadlineMs = 60000;
const kOutputLimit = 64 << 20;
const kFileBlocks = (256 << 20) / 512;  // ulimit -f, in the shell's 512-byte blocks
const kSampleName = "samples.txt";  // typed at grainmap's prompt: at most 12 characters

function runNative(program, args, directory, input) {
  const result = childProcess.spawnSync(
      "/bin/sh", ["-c", `ulimit -f ${kFileBlocks} && exec "$0" "$@"`,
                  path.join(nativeDir, program), ...args],
      {cwd: directory, input: input || "", timeout: kDeadlineMs, maxBuffer: kOutputLimit});
  if (result.error) throw result.error;
  return result;
}

// What the three programs give for `bytes`, run as a user would in a fresh directory.
function nativeResults(bytes) {
  const directory = fs.mkdtempSync(path.join(os.tmpdir(), "grainmap-web-"));
  try {
    fs.writeFileSync(path.join(directory, kSampleName), bytes);
    const run = runNative("grainmap", [], directory, kSampleName + "\n");
    assert.equal(run.status, 0, `grainmap ended with ${run.status}: ${run.stderr}`);
    const report = fs.readFileSync(path.join(directory, "grainmap.out"));
    const check = runNative("grainmap-check", [kSampleName], directory);
    assert.ok(check.status === 0 || check.status === 1,
              `grainmap-check ended with ${check.status}: ${check.stderr}`);
    const plot = runNative("grainmap-plot", ["-o", "plot.svg", kSampleName], directory);
    assert.equal(plot.status, 0, `grainmap-plot ended with ${plot.status}: ${plot.stderr}`);
    return {report, check: check.stdout.toString("latin1"),
            plot: fs.readFileSync(path.join(directory, "plot.svg"), "utf8")};
  } finally {
    fs.rmSync(directory, {recursive: true, force: true});
  }
}

function readWithModule(grainmap, bytes, name = kSampleName) {
  const reader = new grainmap.SheetReader();
  grainmap.HEAPU8.set(bytes, reader.input(bytes.length));
  const progress = [];
  const read = reader.read(name, (done, total) => progress.push([done, total]));
  return {reader, read, progress};
}

// The whole report, taken in pieces as the page saves it.
function moduleReport(reader, piece = 1000) {
  const parts = [];
  for (let first = 0; first < reader.recordCount(); first += piece) {
    parts.push(Buffer.from(reader.report(first, piece)));
  }
  return Buffer.concat(parts);
}

// grainmap-check's output as the module holds it: its findings with their heads again, then
// the summary.
function moduleCheckText(reader, name = kSampleName) {
  const lines = reader.findings(0, reader.findingsFound()).map(
      (finding) => `${name}:${finding.lines}: ${finding.text}\n`);
  for (const count of reader.summary()) lines.push(`${name}: ${count.what}: ${count.count}\n`);
  return lines.join("");
}

function sameBytes(actual, expected, what) {
  if (Buffer.compare(actual, expected) === 0) return;
  const at = [...actual].findIndex((byte, i) => byte !== expected[i]);
  const from = Math.max(0, (at < 0 ? Math.min(actual.length, expected.length) : at) - 60);
  assert.fail(`${what} differ at byte ${at} (${actual.length} bytes, expected ` +
              `${expected.length}):\n  got      ${JSON.stringify(actual.subarray(from, from + 160).toString("latin1"))}\n` +
              `  expected ${JSON.stringify(expected.subarray(from, from + 160).toString("latin1"))}`);
}

function sameAsPrograms(grainmap, bytes) {
  const native = nativeResults(bytes);
  const {reader, read} = readWithModule(grainmap, bytes);
  assert.ok(read, "the module refused the file");
  sameBytes(moduleReport(reader), native.report, "grainmap.out's bytes");
  assert.equal(moduleCheckText(reader), native.check, "grainmap-check's findings and summary");
  assert.equal(reader.plot(), native.plot, "grainmap-plot's picture");
  reader.delete();
}

// -- the files: the reader's fixtures, the fuzz seeds, the examples ---------------------------

function filesUnder(directory) {
  const files = [];
  for (const entry of fs.readdirSync(directory, {withFileTypes: true})) {
    const full = path.join(directory, entry.name);
    if (entry.isDirectory()) files.push(...filesUnder(full));
    else if (entry.isFile()) files.push(full);
  }
  return files.sort();
}

// The edge cases of the sample reader, one file each: what a line gives depends on the lines
// around it, the file's end and its line ends.
const kReaderCases = [
  "40 20\n", "40,20\n", "40 , 20\n", "40\t20\n", "40\n20\n", "40\n\n   \n20\n", "40 20 99\n",
  "40,,20\n", ",20\n", ",,\n", "40,\n,20\n", "40\n,20\n", "40 /\n", "/\n", "2*35\n", "2*\n",
  "1*35 20\n", "0*35 20\n", "40 2*\n", "40*\n", "40,5 20,3\n", "1,000 20\n",
  "4.5e1 2.0D1\n", "4.5Q1 20\n", "45. 20.\n", "1.5+1 2-1\n", ".5 5e\n", "+ 20\n", "- 20\n",
  ". 20\n", "-0.0 20\n", "-1e-50 20\n", "T 20\n", ".false. 20\n", "F 20\n", "falta 20\n",
  "(40,1) 20\n", "(40,0.5) 20\n", "(40, 1) 20\n", "40 20)\n", "40) 20\n", "abc 20\n",
  "40 2O\n", "NaN 20\n", "Infinity 20\n", "0x10 20\n", "40;20\n", "1..5 20\n", "1e2e3 20\n",
  "e5 20\n", "40 1e39\n", "1e39 40\n", "40 1e-50\n", "40 1e5.0\n", "1-2.5 20\n", "40 1e5-3\n",
  "'40' 20\n", "\"40\" 20\n", "'40 20\n", "40\n", "", "\n\n  \n", "40 20", "40 20\r\n",
  "40 20\r\r\n", "\x1a\n", "\x1a\r\n", "40 20\n\x1a\n50 20\n", "40 20\x1a\n", "40 20\r50 30\r",
  "\xef\xbb\xbf40 20\n", "40 20\n" + "9".repeat(100000) + " 5\n", "45 27 28\n", "45 27 28 29\n",
  "60 20 20\n", "1e-40 33\n", "12.25 -0.04\n", "999.95 -99.95\n", "37 40\n", "65 20\n",
  "44 27\n", "53.74 35\n", "51.71 40\n", "2*3*4 5\n", "(2*3,1) 5\n", "40 20 # plot 7\n",
];

test("reads the project's sample files as the programs do", async (t) => {
  const grainmap = await ready;
  const files = [
    ...filesUnder(path.join(sourceDir, "tests", "fixtures")),
    ...filesUnder(path.join(sourceDir, "fuzz", "corpus")),
    ...filesUnder(path.join(sourceDir, "examples")),
  ];
  assert.ok(files.length > 10, `only ${files.length} files found`);
  for (const file of files) {
    await t.test(path.relative(sourceDir, file), () => {
      sameAsPrograms(grainmap, fs.readFileSync(file));
    });
  }
});

test("reads the reader's edge cases as the programs do", async (t) => {
  const grainmap = await ready;
  for (const text of kReaderCases) {
    await t.test(JSON.stringify(text.slice(0, 40)), () => {
      sameAsPrograms(grainmap, Buffer.from(text, "latin1"));
    });
  }
});

// -- 10^5 random and boundary points ----------------------------------------------------------

// A small deterministic generator (mulberry32), so that a failure can be run again.
function generator(seed) {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// Shortest text that reads back as the float nearest `value`.
function floatText(value) {
  const float = Math.fround(value);
  for (let digits = 1; digits <= 9; ++digits) {
    const text = float.toPrecision(digits);
    if (Math.fround(Number(text)) === float) return text;
  }
  return float.toPrecision(9);
}

function nextFloatUp(value, steps) {
  const view = new DataView(new ArrayBuffer(4));
  view.setFloat32(0, value);
  const bits = view.getInt32(0);
  view.setInt32(0, value >= 0 ? bits + steps : bits - steps);
  return view.getFloat32(0);
}

// Points on and around every class's edges and vertices, on the axes and the long side, the
// triangle's corners, grid points, a few beyond the field's width, and random ones.
function pointLines(count) {
  const random = generator(20240601);
  const grainmap = {classes: [
    [[91, 0], [90, 10], [100, 0]], [[83, 0], [85, 15], [90, 10], [91, 0]],
    [[71, 0], [64, 8], [69, 8], [65, 20], [80, 20], [85, 15], [83, 0]],
    [[64, 8], [45, 27], [57, 27], [65, 20], [69, 8]], [[0, 12], [42, 12], [54, 0], [0, 0]],
    [[0, 12], [0, 27], [45, 27], [64, 8], [71, 0], [54, 0], [42, 12]],
    [[0, 27], [0, 40], [37, 40], [44, 27]], [[65, 20], [57, 27], [53.74, 35], [65, 35], [80, 20]],
    [[44, 27], [37, 40], [51.71, 40], [57, 27]], [[53.74, 35], [46, 54], [65, 35]],
    [[0, 40], [0, 60], [17, 60], [37, 40]],
    [[0, 60], [0, 100], [46, 54], [51.71, 40], [37, 40], [17, 60]],
  ]};
  const lines = [];
  const add = (sand, clay) => lines.push(`${floatText(sand)} ${floatText(clay)}`);
  for (const polygon of grainmap.classes) {
    for (let i = 0; i < polygon.length; ++i) {
      const [x1, y1] = polygon[i];
      const [x2, y2] = polygon[(i + 1) % polygon.length];
      for (let step = 0; step <= 64; ++step) {
        const sand = x1 + (x2 - x1) * step / 64;
        const clay = y1 + (y2 - y1) * step / 64;
        add(sand, clay);
        for (const ulps of [1, 2, 16]) {
          add(nextFloatUp(Math.fround(sand), ulps), clay);
          add(sand, nextFloatUp(Math.fround(clay), ulps));
          add(nextFloatUp(Math.fround(sand), -ulps), nextFloatUp(Math.fround(clay), -ulps));
        }
      }
    }
  }
  for (let sand = -1; sand <= 101; sand += 0.5) {
    add(sand, 100 - sand);
    add(sand, 0);
    add(sand, 1e-5);
    add(0, sand);
  }
  for (const [sand, clay] of [[12.25, 0.35], [-0.04, 99.96], [999.95, 1e-40], [-99.95, 1000],
                              [9.96, 3.4e38], [0.05, 0.15], [1e-45, 27]]) {
    add(sand, clay);
  }
  while (lines.length < count) {
    const sand = random() * 110 - 5;
    const clay = random() * 110 - 5;
    const form = random();
    if (form < 0.4) add(sand, clay);
    else if (form < 0.7) lines.push(`${sand.toFixed(1)} ${clay.toFixed(1)}`);
    else if (form < 0.9) lines.push(`${sand.toFixed(2)}\t${clay.toFixed(2)}`);
    else lines.push(`${(sand / 10).toExponential(3)} ${Math.round(clay)}`);
  }
  return lines.slice(0, count);
}

test("classifies 10^5 random and boundary points as grainmap does", async () => {
  const grainmap = await ready;
  const lines = pointLines(100000);
  assert.equal(lines.length, 100000);
  sameAsPrograms(grainmap, Buffer.from(lines.join("\r\n") + "\r\n", "latin1"));
});

// -- spreadsheet tables, as grainmap-table reads them -----------------------------------------

// What grainmap-table writes for the table `bytes` under `name` with `args`, run as a user would
// in a fresh directory: its table, its --grainmap-out report, its findings, its status.
function nativeTable(bytes, name, args = []) {
  const directory = fs.mkdtempSync(path.join(os.tmpdir(), "grainmap-web-table-"));
  try {
    fs.writeFileSync(path.join(directory, name), bytes);
    const run = runNative("grainmap-table", ["-o", "out.table", "--grainmap-out", "grainmap.out",
                                             ...args, name], directory);
    const written = (file) => fs.existsSync(path.join(directory, file))
                                  ? fs.readFileSync(path.join(directory, file)) : null;
    // The page shows a table's texts in UTF-8, and those of a table that is not UTF-8 as
    // Latin-1: so does this.
    const stderr = buffer.isUtf8(run.stderr) ? run.stderr.toString() : run.stderr.toString("latin1");
    return {status: run.status, stderr,
            table: written("out.table"), report: written("grainmap.out")};
  } finally {
    fs.rmSync(directory, {recursive: true, force: true});
  }
}

function savedTable(reader, what) {
  const pieces = [];
  assert.equal(reader.saveTable(what, (piece) => pieces.push(Buffer.from(piece))), "done");
  return Buffer.concat(pieces);
}

// The module's table of `bytes`, held to grainmap-table's with the same options: the two saved
// files byte for byte, the findings as grainmap-table prints them, each row's fields as
// grainmap.out's line for it; or, for a table it cannot read, grainmap-table's message.
function sameAsGrainmapTable(grainmap, bytes, name, options = {}, args = []) {
  const native = nativeTable(bytes, name, args);
  const reader = new grainmap.SheetReader();
  grainmap.HEAPU8.set(bytes, reader.input(bytes.length));
  const read = reader.readTable(name, options, () => {});
  const layout = reader.tableLayout();
  if (native.status === 2) {
    assert.equal(read, "not-a-table");
    assert.equal(`grainmap-table: cannot read '${name}' as a table: ${layout.message}\n`,
                 native.stderr);
    reader.delete();
    return {layout};
  }
  assert.equal(read, "done", layout.message);
  sameBytes(savedTable(reader, "table"), native.table, "the table's bytes");
  sameBytes(savedTable(reader, "report"), native.report, "grainmap.out's bytes");
  const summary = reader.tableSummary();
  const findings = reader.tableFindings(0, summary.findingsFound);
  assert.equal(findings.map((finding) => `${name}:${finding.lines}: ${finding.text}\n`).join(""),
               native.stderr, "grainmap-table's findings");
  assert.equal(native.status, summary.findingsFound === 0 ? 0 : 1);
  const rows = reader.tableRows(0, reader.tableRowCount());
  const lines = native.report.toString("latin1").split("\r\n").slice(0, -1);
  assert.equal(rows.length, lines.length);
  rows.forEach((row, at) => {
    const line = lines[at];
    assert.equal(row.ok, !line.startsWith(" ERROR"), line);
    if (row.ok) assert.ok(line.startsWith(` ${row.sand} ${row.clay} `), `${line}: ${row.sand}`);
    for (const finding of row.findings) assert.equal(finding.lines, row.lines);
  });
  // "Go to line": each row found at its own line, the first at any line before it.
  rows.forEach((row, at) => assert.equal(reader.tableRowAtLine(Number(row.lines)), at));
  assert.equal(reader.tableRowAtLine(1), 0);
  assert.equal(reader.tableRowAtLine(1e6), rows.length);
  const result = {layout, summary, rows, findings, plot: reader.tablePlot()};
  reader.delete();
  return result;
}

const kLaboratory = fs.readFileSync(path.join(sourceDir, "examples", "laboratorio.csv"));

function utf16(text, bigEndian, mark) {
  const little = Buffer.from((mark ? "\ufeff" : "") + text, "utf16le");
  return bigEndian ? Buffer.from(little.map((_, i) => little[i ^ 1])) : little;
}

// The dialects a table comes in, the options the page gives (and grainmap-table's for them),
// and the cells the reader finds fault with.
const kTableCases = [
  ["the laboratory's export", kLaboratory, "laboratorio.csv"],
  ["an English CSV", fs.readFileSync(path.join(sourceDir, "examples", "field-survey.csv")),
   "field-survey.csv"],
  ["g/kg read as percent", fs.readFileSync(path.join(sourceDir, "examples", "soilgrids-gkg.csv")),
   "soilgrids-gkg.csv"],
  ["g/kg", fs.readFileSync(path.join(sourceDir, "examples", "soilgrids-gkg.csv")),
   "soilgrids-gkg.csv", {units: "g/kg"}, ["--units", "g/kg"]],
  ["tabs, decimal commas", Buffer.from("Amostra\tAreia (%)\tArgila (%)\r\nP1\t45,7\t34,0\r\n" +
                                      "P2\t12,25\t-0,04\r\n"), "tabs.txt"],
  ["quoted cells", Buffer.from('"Sample","Sand","Clay"\n"Alentejo, ""1""",45.7,34.0\n' +
                               '"two\nlines",40,"20"\n'), "quoted.csv"],
  ["UTF-16 with its mark", utf16(kLaboratory.toString("latin1"), false, true), "unicode.txt"],
  ["UTF-16 big-endian", utf16("Amostra;Areia;Argila\r\nS\u00e3o Jo\u00e3o;45,7;34,0\r\n", true,
                              false), "unicode-be.txt"],
  ["Latin-1", Buffer.from("Amostra;Areia;Argila;Observa\xe7\xe3o\r\nS\xe3o Jo\xe3o;45,7;34,0;\r\n" +
                          "P2;40;n\xe3o;\r\n", "latin1"), "latin1.csv"],
  ["bad cells", Buffer.from("id;sand;silt;clay\nA;45;20;n.d.\nB;<2;20;30\nC;-;20;30\nD;;20;30\n" +
                            "E;40\nF;40;20;20;7\nG;60;60;60\nH;40;x;20\n;;;\nI;40,5;20;20\n"),
   "bad.csv"],
  ["columns chosen by number", Buffer.from("Amostra;Grossa;Fina;Silte;Barro\r\n" +
                                           "P1;20,4;25,3;20,3;34,0\r\nP2;9,4;12,7;62,6;15,3\r\n"),
   "chosen.csv", {coarseSand: 2, fineSand: 3, clay: 5, id: 1},
   ["--coarse-sand", "2", "--fine-sand", "3", "--clay", "5", "--id", "1"]],
  ["one column chosen over the names", kLaboratory, "laboratorio.csv", {sand: 2},
   ["--sand", "2"]],
  ["every option given", kLaboratory, "laboratorio.csv",
   {delimiter: ";", decimal: "comma", units: "percent", id: 1, coarseSand: 2, fineSand: 3,
    silt: 4, clay: 5},
   ["--delimiter", ";", "--decimal", "comma", "--units", "percent", "--id", "1",
    "--coarse-sand", "2", "--fine-sand", "3", "--silt", "4", "--clay", "5"]],
  ["a delimiter given", Buffer.from("Amostra;lab,Areia,Argila\nP1;a,45,34\n"), "given.csv",
   {delimiter: ","}, ["--delimiter", ","]],
  ["the other decimal mark given", fs.readFileSync(path.join(sourceDir, "examples",
                                                             "field-survey.csv")),
   "field-survey.csv", {decimal: "comma"}, ["--decimal", "comma"]],
  ["no sand column", Buffer.from("Amostra;Grossa;Argila\nP1;45;34\n"), "nosand.csv"],
  ["a column given twice", kLaboratory, "laboratorio.csv", {sand: 2, clay: 2},
   ["--sand", "2", "--clay", "2"]],
  ["no such column", kLaboratory, "laboratorio.csv", {clay: 9}, ["--clay", "9"]],
];

test("reads tables in every dialect as grainmap-table does", async (t) => {
  const grainmap = await ready;
  for (const [what, bytes, name, options, args] of kTableCases) {
    await t.test(what, () => {
      sameAsGrainmapTable(grainmap, bytes, name, options, args);
    });
  }
});

test("gives a table's ids, its columns in plain words and its counts", async () => {
  const grainmap = await ready;
  const laboratory = sameAsGrainmapTable(grainmap, kLaboratory, "laboratorio.csv");
  assert.deepEqual(laboratory.rows.map((row) => row.id),
                   Array.from({length: 12}, (_, i) => `P${i + 1}`));
  assert.deepEqual(laboratory.rows.map((row) => row.lines).slice(0, 2), ["2", "3"]);
  // The words grainmap-check gives for the same file.
  const check = runNative("grainmap-check", [path.join(sourceDir, "examples", "laboratorio.csv")],
                          sourceDir).stdout.toString();
  assert.ok(check.includes(`grainmap-table reads it (${laboratory.layout.columns})`), check);
  assert.equal(laboratory.layout.columns, 'sample id in column 1 "Amostra", sand added from ' +
               'column 2 "Areia grossa (%)" and column 3 "Areia fina (%)", silt in column 4 ' +
               '"Limo (%)", clay in column 5 "Argila (%)"');
  assert.deepEqual(laboratory.layout.roles,
                   {id: 1, sand: 0, coarseSand: 2, fineSand: 3, silt: 4, clay: 5});
  assert.deepEqual([laboratory.layout.delimiter, laboratory.layout.decimal,
                    laboratory.layout.units], [";", "comma", "percent"]);
  assert.equal(laboratory.layout.columnNames[1], 'column 2 "Areia grossa (%)"');
  const {rows, classified, unknown, several, errors, warnings, inClass} = laboratory.summary;
  assert.deepEqual([rows, classified, unknown, several, errors, warnings], [12, 11, 0, 1, 1, 0]);
  assert.equal(inClass.reduce((a, b) => a + b), 11 - 1 + 3);  // P5 is in three classes
  const p8 = laboratory.rows[7];
  assert.deepEqual([p8.ok, p8.texture, p8.findings.map((finding) => finding.column)],
                   [false, "", [5]]);
  assert.deepEqual([laboratory.rows[4].texture, laboratory.rows[4].english],
                   ["franco/franco limoso/franco argiloso", "loam/silt loam/clay loam"]);

  const quoted = sameAsGrainmapTable(grainmap, kTableCases[5][1], "quoted.csv");
  assert.deepEqual(quoted.rows.map((row) => [row.lines, row.id]),
                   [["2", 'Alentejo, "1"'], ["3", "two\nlines"]]);
  const latin1 = sameAsGrainmapTable(grainmap, kTableCases[8][1], "latin1.csv");
  assert.deepEqual(latin1.rows.map((row) => row.id), ["S\u00e3o Jo\u00e3o", "P2"]);
  assert.match(latin1.findings[0].text, /"n\u00e3o" is not a number/);
  // A table it cannot read still names the columns of its header, to choose from.
  const failed = sameAsGrainmapTable(grainmap, kTableCases[15][1], "nosand.csv");
  assert.deepEqual([failed.layout.ok, failed.layout.hasHeader, failed.layout.columnNames],
                   [false, true, ['column 1 "Amostra"', 'column 2 "Grossa"',
                                  'column 3 "Argila"']]);
  assert.equal(grainmap.tableFileName("laboratorio.csv"), "laboratorio-texture.csv");
  const named = nativeTable(kLaboratory, "laboratorio.csv");
  assert.ok(named.table, "grainmap-table wrote no table");
});

test("draws a table's samples as grainmap-plot draws the same values", async () => {
  const grainmap = await ready;
  // The laboratory's values as a sample file: coarse and fine sand added in tenths, a bad
  // record for the row without a class.
  const pairs = kLaboratory.toString("latin1").split("\r\n").slice(1, -1).map((line) => {
    const cells = line.split(";").slice(1).map((cell) => Math.round(Number(cell.replace(",", ".")) * 10));
    if (cells.some(Number.isNaN)) return "n.d. n.d.";
    const tenths = (value) => `${Math.floor(value / 10)}.${value % 10}`;
    return `${tenths(cells[0] + cells[1])} ${tenths(cells[3])}`;
  });
  const directory = fs.mkdtempSync(path.join(os.tmpdir(), "grainmap-web-plot-"));
  try {
    fs.writeFileSync(path.join(directory, "laboratorio.csv"), pairs.join("\n") + "\n");
    const plot = runNative("grainmap-plot", ["-o", "plot.svg", "laboratorio.csv"], directory);
    assert.equal(plot.status, 0, plot.stderr.toString());
    const table = sameAsGrainmapTable(grainmap, kLaboratory, "laboratorio.csv");
    assert.equal(table.plot, fs.readFileSync(path.join(directory, "plot.svg"), "utf8"));
  } finally {
    fs.rmSync(directory, {recursive: true, force: true});
  }
});

test("reads as a table what looks like one, and only that", async (t) => {
  const grainmap = await ready;
  const cases = [
    ["the laboratory's export", kLaboratory, true],
    ["a sample file", fs.readFileSync(path.join(sourceDir, "examples", "survey.txt")), false],
    ["pairs between commas", Buffer.from("45.7,34.0\n40,20\n"), false],
    ["a UTF-16 table", utf16(kLaboratory.toString("latin1"), false, true), true],
    ["a UTF-16 sample file", utf16("40 20\r\n50 30\r\n", false, true), false],
    ["a table without its columns", Buffer.from("Nome;Valor\nA;1,5\n"), true],
  ];
  for (const [what, bytes, table] of cases) {
    await t.test(what, () => {
      const reader = new grainmap.SheetReader();
      grainmap.HEAPU8.set(bytes, reader.input(bytes.length));
      assert.equal(reader.tableLook().table, table);
      reader.delete();
    });
  }
});

test("tells a table that needs more memory than it has, and reads the next one", async () => {
  const small = require(smallMemoryPath)();
  const grainmap = await (typeof small.then === "function" ? small : small.ready);
  const reader = new grainmap.SheetReader();
  const many = Buffer.from("id;sand;clay\n" + "1;40;20\n".repeat(1000000));  // 8 MB
  grainmap.HEAPU8.set(many, reader.input(many.length));
  assert.equal(reader.readTable("many.csv", {}, () => {}), "out-of-memory");
  assert.equal(reader.tableRowCount(), 0);
  const few = Buffer.from("id;sand;clay\nA;40;20\n");
  grainmap.HEAPU8.set(few, reader.input(few.length));
  assert.equal(reader.readTable("few.csv", {}, () => {}), "done");
  assert.deepEqual(reader.tableRows(0, 10).map((row) => [row.id, row.texture]),
                   [["A", "franco limoso"]]);
  assert.equal(savedTable(reader, "report").toString(), "  40.0  20.0 franco limoso\r\n");
  reader.delete();
});

// -- what the page alone decides --------------------------------------------------------------

test("tells what kind of text a file holds", async (t) => {
  const grainmap = await ready;
  const utf16 = Buffer.from("40 20\r\n50 30\r\n", "utf16le");
  const cases = [
    ["empty", Buffer.alloc(0), "Empty", 0, 0],
    ["ASCII", Buffer.from("40 20\n50 30\n"), "Ascii", 0, 0],
    ["UTF-16 with its mark", Buffer.concat([Buffer.from([0xff, 0xfe]), utf16]), "Utf16", 0, 0],
    ["UTF-16 big-endian mark", Buffer.from([0xfe, 0xff, 0, 0x34, 0, 0x30]), "Utf16", 0, 0],
    ["UTF-16 without a mark", utf16, "Utf16", 1, 1],
    ["a NUL byte", Buffer.from("40 20\n50\x0030\n", "latin1"), "Binary", 8, 2],
    ["control bytes", Buffer.from("40 20\n" + "\x01\x02\x03\x04", "latin1"), "Binary", 6, 2],
    ["a Ctrl-Z line is text", Buffer.from("40 20\n\x1a\n", "latin1"), "Ascii", 0, 0],
    ["UTF-8 mark", Buffer.from("\xef\xbb\xbf40 20\n", "latin1"), "Utf8Mark", 0, 0],
    ["Latin-1", Buffer.from("40 20\n# solo ar\xe9nico\n", "latin1"), "OtherEncoding", 15, 2],
    ["an overlong UTF-8 form", Buffer.from("40 20 \xc0\xaf\n", "latin1"), "OtherEncoding", 6, 1],
    ["a cut UTF-8 sequence", Buffer.from("40 20 \xe2\x82", "latin1"), "OtherEncoding", 6, 1],
    ["a UTF-16 surrogate in UTF-8", Buffer.from("\xed\xa0\x80", "latin1"), "OtherEncoding", 0, 1],
    ["UTF-8", Buffer.from("40 20\n# solo arenoso, 5 cm \u2013 ok\n", "utf8"), "Utf8", 27, 2],
  ];
  for (const [what, bytes, kind, at, line] of cases) {
    await t.test(what, () => {
      const reader = new grainmap.SheetReader();
      grainmap.HEAPU8.set(bytes, reader.input(bytes.length));
      assert.deepEqual(reader.textKind(), {kind, at, line});
      reader.delete();
    });
  }
});

test("refuses a file larger than the page's limit, reads one at the limit", async () => {
  const grainmap = await ready;
  const limit = grainmap.largestSampleFile();
  assert.equal(limit, 64 * 1024 * 1024);
  for (const [size, reads] of [[limit + 1, "too-large"], [limit, "done"]]) {
    const reader = new grainmap.SheetReader();
    const at = reader.input(size);
    grainmap.HEAPU8.fill(0x20, at, at + size);  // blanks: no record
    assert.equal(reader.read(kSampleName, () => {}), reads, `a file of ${size} bytes`);
    assert.equal(reader.recordCount(), 0);
    reader.delete();
  }
});

test("tells a file that needs more memory than it has, and reads the next one", async () => {
  const small = require(smallMemoryPath)();
  const grainmap = await (typeof small.then === "function" ? small : small.ready);
  const reader = new grainmap.SheetReader();
  assert.equal(reader.input(64 << 20), 0, "64 MB of input in a module of 32 MB");
  const many = Buffer.from("40 20\n45 27\n".repeat(400000));  // 4.8 MB, 800 000 records
  grainmap.HEAPU8.set(many, reader.input(many.length));
  assert.equal(reader.read(kSampleName, () => {}), "out-of-memory");
  assert.equal(reader.recordCount(), 0);
  const few = Buffer.from("40 20\nabc\n");
  grainmap.HEAPU8.set(few, reader.input(few.length));
  assert.equal(reader.read(kSampleName, () => {}), "done");
  assert.equal(reader.recordCount(), 2);
  assert.equal(Buffer.from(reader.report(0, 10)).toString(),
               "  40.0  20.0 franco limoso\r\n ERROR - please check your inputs\r\n");
  reader.delete();
});

test("tells its progress through its one reading of the file", async () => {
  const grainmap = await ready;
  const bytes = Buffer.from("40 20\n".repeat(800000));
  const {reader, progress} = readWithModule(grainmap, bytes);
  assert.ok(progress.length >= 4, `only ${progress.length} calls`);
  for (let i = 1; i < progress.length; ++i) assert.ok(progress[i][0] >= progress[i - 1][0]);
  assert.deepEqual(progress.at(-1), [bytes.length, bytes.length]);
  reader.delete();
});

test("keeps the first findings of a file full of them, and counts them all", async () => {
  const grainmap = await ready;
  const kept = grainmap.mostFindingsKept();
  const bytes = Buffer.from("abc 20\n".repeat(kept + 7) + "40 20\n");
  const {reader} = readWithModule(grainmap, bytes);
  assert.equal(reader.findingsFound(), kept + 7);
  const findings = reader.findings(0, kept + 100);
  assert.equal(findings.length, kept);
  assert.equal(findings.at(-1).lines, String(kept));
  assert.equal(findings.at(-1).record, kept - 1);
  // A row beyond the findings kept shows none.
  assert.deepEqual(reader.rows(kept + 6, 2).map((row) => row.findings.length), [0, 0]);
  reader.delete();
});

test("gives each record its lines, its fields and the findings about it", async () => {
  const grainmap = await ready;
  // A record over three lines, warned of on its last: the findings of a line go to the record
  // whose lines hold it.
  const text = "\n  \n40\n\n20 7\n40,5 20,1\nabc 20\n60 60\n45 27 28\nT 20\n40";
  const {reader} = readWithModule(grainmap, Buffer.from(text));
  const rows = reader.rows(0, 100).map((row) => [row.lines, row.sand, row.clay, row.label,
                                                 row.english.join("; "), row.ok, row.unknown,
                                                 row.findings.map((f) => f.text.split(":")[0])]);
  assert.deepEqual(rows, [
    ["3-5", " 40.0", " 20.0", "franco limoso", "silt loam", true, false, ["warning"]],
    ["6", " 40.0", "  5.0", "limoso", "silt", true, false, ["warning"]],
    ["7", "", "", "ERROR - please check your inputs", "", false, false, ["error"]],
    ["8", " 60.0", " 60.0", "unknown texture", "outside the triangle", true, true, ["note"]],
    ["9", " 45.0", " 27.0", "franco/franco limoso/franco argiloso", "loam; silt loam; clay loam",
     true, false, ["warning"]],
    ["10", " -1.0", " 20.0", "unknown texture", "outside the triangle", true, true,
     ["note", "warning"]],
  ]);
  // The cut-off sample at the end belongs to no record.
  const last = reader.findings(0, 100).at(-1);
  assert.match(last.text, /^warning: cut-off sample/);
  assert.deepEqual([last.lines, last.record], ["11", -1]);
  assert.deepEqual([reader.recordAtLine(1), reader.recordAtLine(4), reader.recordAtLine(6),
                    reader.recordAtLine(11)], [0, 0, 1, 6]);
  const csv = reader.csv(0, 3) + reader.csv(3, 100);
  assert.equal(csv.split("\r\n")[0], "line,sand,clay,label");
  assert.deepEqual(csv.split("\r\n").slice(1, 4),
                   ["3,40.0,20.0,franco limoso", "6,40.0,5.0,limoso",
                    "7,,,ERROR - please check your inputs"]);
  assert.equal(csv.split("\r\n").length, 8);
  reader.delete();
});

test("names the classes in Portuguese and English as the README's table does", async () => {
  const grainmap = await ready;
  const readme = fs.readFileSync(path.join(sourceDir, "README.md"), "utf8");
  const table = readme.slice(readme.indexOf("| Class | In English |"));
  const pairs = [...table.matchAll(/^\| ([a-z ]+) \| ([a-z ]+) \|$/gm)].slice(0, 12)
      .map((match) => ({name: match[1], english: match[2]}));
  assert.deepEqual(grainmap.classNames(), pairs);
});
