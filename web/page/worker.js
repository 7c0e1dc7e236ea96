// The page's worker: grainmap's code (the module before this script) runs here, off the page's
// thread, so that the page stays responsive and can be cancelled (by ending the worker).
//
// Messages from the page:
//   {type: "read", file}            a File, or {type: "read", text, name} pasted lines (bytes)
//   {type: "read-anyway"}           read the file the last "read" stopped at (binary, UTF-16)
//   {type: "rows", first, count}    a page of the table
//   {type: "find-line", line}       the first record at or after a line of the file
//   {type: "save", what}            "report" (grainmap.out) or "csv": a Blob comes back
// Messages to the page: ready, progress, stopped (binary, UTF-16), too-large, out-of-memory,
// done, rows, found, saved, failed.
"use strict";

const kLoadSlice = 8 << 20;     // bytes read from the file at a time
const kPieceRecords = 100000;   // records made into bytes at a time when saving

let grainmap = null;
let reader = null;
let current = null;  // {name, size, kind, started}

function post(message) {
  self.postMessage(message);
}

function failed(error) {
  const text = String(error && error.message ? error.message : error);
  const memory = /OOM|out of memory|Cannot enlarge memory|Aborted/i.test(text);
  post({type: "failed", memory: memory, message: text});
}

// The file's bytes into the module's memory, a slice at a time, telling how far it has come;
// false when the module cannot have the memory for them.
function loadFile(file) {
  const at = reader.input(file.size);
  if (at === 0 && file.size > 0) return false;
  const sync = new FileReaderSync();
  for (let done = 0; done < file.size;) {
    const end = Math.min(file.size, done + kLoadSlice);
    const bytes = new Uint8Array(sync.readAsArrayBuffer(file.slice(done, end)));
    grainmap.HEAPU8.set(bytes, at + done);
    done = end;
    post({type: "progress", stage: "load", done: done, total: file.size});
  }
  return true;
}

function loadBytes(bytes) {
  const at = reader.input(bytes.length);
  if (at === 0 && bytes.length > 0) return false;
  grainmap.HEAPU8.set(bytes, at);
  return true;
}

function tooMuchMemory() {
  post({type: "out-of-memory", name: current.name, size: current.size});
}

function readSheet() {
  const read = reader.read(current.name, (done, total) => {
    post({type: "progress", stage: "read", done: done, total: total});
  });
  if (read === "too-large") {
    post({type: "too-large", name: current.name, size: current.size,
          limit: grainmap.largestSampleFile()});
    return;
  }
  if (read === "out-of-memory") {
    tooMuchMemory();
    return;
  }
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

function read(message) {
  const started = performance.now();
  const name = message.file ? message.file.name : message.name;
  const size = message.file ? message.file.size : message.text.length;
  current = {name: name, size: size, kind: null, started: started};
  if (size > grainmap.largestSampleFile()) {
    post({type: "too-large", name: name, size: size, limit: grainmap.largestSampleFile()});
    return;
  }
  if (!(message.file ? loadFile(message.file) : loadBytes(message.text))) {
    tooMuchMemory();
    return;
  }
  current.kind = reader.textKind();
  if (current.kind.kind === "Binary" || current.kind.kind === "Utf16") {
    post({type: "stopped", name: name, size: size, kind: current.kind});
    return;
  }
  readSheet();
}

function save(what) {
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
    } else if (message.type === "read-anyway") {
      current.started = performance.now();
      readSheet();
    } else if (message.type === "rows") {
      post({type: "rows", first: message.first, rows: reader.rows(message.first, message.count)});
    } else if (message.type === "find-line") {
      post({type: "found", line: message.line, record: reader.recordAtLine(message.line)});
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
