// The page's worker: grainmap's code (the module before this script) runs here, off the page's
// thread, so that the page stays responsive and can be cancelled (by ending the worker).
//
// Messages from the page:
//   {type: "read", name, size}      a file (or pasted lines) of `size` bytes: the worker asks
//                                   for its bytes a slice at a time ("send"), then reads them
//   {type: "bytes", at, bytes}      the slice asked for, from byte `at`: an ArrayBuffer
//   {type: "read-anyway"}           read the file the last "read" stopped at (binary, UTF-16)
//   {type: "read-table", options}   read the table again with other options (module.cpp's
//                                   readTable)
//   {type: "read-as-samples"}       read the table as a sample file instead
//   {type: "rows", first, count}    a page of the table
//   {type: "find-line", line}       the first record at or after a line of the file
//   {type: "save", what}            "report" (grainmap.out) or "csv", and for a table "table"
//                                   (the table with its classes): a Blob comes back
// Messages to the page: ready, send {at, count}, progress, stopped (binary, UTF-16), too-large,
// out-of-memory, done (a sample file read), table (a table read), table-failed (its columns
// not found), rows, found, saved, save-failed, failed.
//
// A file that looks like a spreadsheet table is read as one, as grainmap-table reads it; its
// bytes stay in the module, to be read again with other options or as a sample file.
//
// The page reads the file, not the worker: WebKit's workers cannot read a File or any other
// Blob the page hands them ("The I/O read operation failed"), and an ArrayBuffer is moved to
// the worker without a copy. Asking for one slice at a time keeps at most one slice of the
// file on its way, whatever its size.
"use strict";

const kLoadSlice = 8 << 20;     // bytes read from the file at a time
const kPieceRecords = 100000;   // records made into bytes at a time when saving

let grainmap = null;
let reader = null;
let current = null;  // {name, size, kind, look, table, started}: table while read as a table
let loading = null;  // while the file's bytes come: {at, done, asked}, where they go in memory

function post(message) {
  self.postMessage(message);
}

function failed(error) {
  const text = String(error && error.message ? error.message : error);
  const memory = /OOM|out of memory|Cannot enlarge memory|Aborted/i.test(text);
  post({type: "failed", memory: memory, message: text});
}

function tooMuchMemory() {
  post({type: "out-of-memory", name: current.name, size: current.size});
}

// The module's reading of the file, `read(progress)`, with its progress told: its outcome, or
// null once the page is told why the file was not read (too large, out of memory).
function reading(read) {
  const outcome = read((done, total) => {
    post({type: "progress", stage: "read", done: done, total: total});
  });
  if (outcome === "too-large") {
    post({type: "too-large", name: current.name, size: current.size,
          limit: grainmap.largestSampleFile()});
    return null;
  }
  if (outcome === "out-of-memory") {
    tooMuchMemory();
    return null;
  }
  return outcome;
}

function readSheet() {
  if (reading((progress) => reader.read(current.name, progress)) === null) return;
  post({
    type: "done",
    name: current.name,
    size: current.size,
    kind: current.kind,
    records: reader.recordCount(),
    summary: reader.summary(),
    findings: reader.findings(0, grainmap.mostFindingsKept()),
    findingsFound: reader.findingsFound(),
    plot: reader.plot(),
    seconds: (performance.now() - current.started) / 1000,
  });
}

function readTable(options) {
  current.table = true;
  const read = reading((progress) => reader.readTable(current.name, options, progress));
  if (read === null) return;
  const about = {name: current.name, size: current.size, look: current.look,
                 layout: reader.tableLayout(), options: options};
  if (read === "not-a-table") {
    post({type: "table-failed", ...about});
    return;
  }
  post({
    type: "table",
    ...about,
    records: reader.tableRowCount(),
    summary: reader.tableSummary(),
    findings: reader.tableFindings(0, grainmap.mostFindingsKept()),
    plot: reader.tablePlot(),
    tableName: grainmap.tableFileName(current.name),
    seconds: (performance.now() - current.started) / 1000,
  });
}

// As a sample file: UTF-16 text is stopped at, as any file's.
function readAsSamples() {
  current.table = false;
  if (current.kind.kind === "Utf16") {
    post({type: "stopped", name: current.name, size: current.size, kind: current.kind});
    return;
  }
  readSheet();
}

function read(message) {
  current = {name: message.name, size: message.size, kind: null, look: null, table: false,
             started: performance.now()};
  loading = null;
  if (current.size > grainmap.largestSampleFile()) {
    post({type: "too-large", name: current.name, size: current.size,
          limit: grainmap.largestSampleFile()});
    return;
  }
  const at = reader.input(current.size);
  if (at === 0 && current.size > 0) {
    tooMuchMemory();
    return;
  }
  loading = {at: at, done: 0, asked: 0};
  askOrRead();
}

// The next slice of the file, or, once every byte is in the module's memory, the reading.
function askOrRead() {
  if (loading.done < current.size) {
    loading.asked = Math.min(kLoadSlice, current.size - loading.done);
    post({type: "send", at: loading.done, count: loading.asked});
    return;
  }
  loading = null;
  current.kind = reader.textKind();
  if (current.kind.kind === "Binary") {
    post({type: "stopped", name: current.name, size: current.size, kind: current.kind});
    return;
  }
  current.look = reader.tableLook();
  if (current.look.table) {
    readTable({});
    return;
  }
  readAsSamples();
}

// A slice not asked for (of a file read before) is left alone. One shorter than asked for
// means the file changed on disk since it was chosen.
function received(message) {
  if (!loading || message.at !== loading.done) return;
  const bytes = new Uint8Array(message.bytes);
  if (bytes.length !== loading.asked) {
    loading = null;
    failed(current.name + " changed while it was read");
    return;
  }
  grainmap.HEAPU8.set(bytes, loading.at + loading.done);  // HEAPU8 as it is after input()
  loading.done += bytes.length;
  post({type: "progress", stage: "load", done: loading.done, total: current.size});
  askOrRead();
}

function saveTable(what) {
  const parts = [];
  const saved = reader.saveTable(what, (piece) => parts.push(piece.slice()));
  if (saved === "done") {
    post({type: "saved", what: what, blob: new Blob(parts, {type: "application/octet-stream"})});
  } else {
    post({type: "save-failed", what: what, memory: saved === "out-of-memory"});
  }
}

function save(what) {
  if (current.table) {
    saveTable(what);
    return;
  }
  const parts = [];
  const records = reader.recordCount();
  if (what === "report") {
    for (let first = 0; first < records; first += kPieceRecords) {
      parts.push(reader.report(first, kPieceRecords).slice());
    }
    post({type: "saved", what: what, blob: new Blob(parts, {type: "application/octet-stream"})});
  } else {
    for (let first = 0; first === 0 || first < records; first += kPieceRecords) {
      parts.push(reader.csv(first, kPieceRecords));
    }
    post({type: "saved", what: what, blob: new Blob(parts, {type: "text/csv"})});
  }
}

self.onmessage = (event) => {
  const message = event.data;
  try {
    if (message.type === "read") {
      read(message);
    } else if (message.type === "bytes") {
      received(message);
    } else if (message.type === "read-anyway") {
      current.started = performance.now();
      readSheet();
    } else if (message.type === "read-table") {
      current.started = performance.now();
      readTable(message.options);
    } else if (message.type === "read-as-samples") {
      current.started = performance.now();
      readAsSamples();
    } else if (message.type === "rows") {
      const rows = current.table ? reader.tableRows(message.first, message.count)
                                 : reader.rows(message.first, message.count);
      post({type: "rows", first: message.first, rows: rows});
    } else if (message.type === "find-line") {
      const record = current.table ? reader.tableRowAtLine(message.line)
                                   : reader.recordAtLine(message.line);
      post({type: "found", line: message.line, record: record});
    } else if (message.type === "save") {
      save(message.what);
    }
  } catch (error) {
    failed(error);
  }
};

// Compiled at once (a worker may compile WebAssembly synchronously), so that the code inside the
// module is never fetched, not even from its data: URL; the factory gives the module, whose
// `ready` settles once its runtime has started.
const made = createGrainmapModule();
(typeof made.then === "function" ? made : made.ready).then((module) => {
  grainmap = module;
  reader = new grainmap.SheetReader();
  post({type: "ready", classNames: grainmap.classNames(), limit: grainmap.largestSampleFile()});
}, failed);
