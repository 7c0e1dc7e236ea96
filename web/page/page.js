// The page's own thread: the controls, the messages, the table. Every reading, classifying and
// checking is done by grainmap's code in the worker (worker.js); nothing here decides a class.
"use strict";

(function () {
  const kRowsPerPage = 100;
  const kFindingsPerPage = 100;
  const kNoFileChosen = "No file chosen.";
  const $ = (id) => document.getElementById(id);

  // The summary's counts in plain words, by the name grainmap-check's summary gives each: what
  // is counted, and what it means for the file. A class's count is in the table of classes.
  const kSummaryWords = {
    "records": ["Lines in grainmap.out",
                "one for each sample and each unreadable line, in the file's order"],
    "samples": ["Samples", "lines read as a sand % and a clay %, each given its class"],
    "bad records": ["Unreadable lines",
                    "lines grainmap cannot read as two numbers: grainmap.out has an ERROR line " +
                    "for each"],
    "unknown textures": ["Samples in no class",
                         "outside the triangle (a negative value, sand and clay together over " +
                         "100) or in the thin band just above its base: \u201cunknown " +
                         "texture\u201d"],
    "in several classes": ["Samples on a boundary",
                           "on the line between classes: counted in each class they touch"],
    "decimal comma warnings": ["Decimal commas",
                               "numbers written as 40,5, which grainmap reads as two numbers, " +
                               "40 and 5"],
    "cut label warnings": ["Class names cut short",
                           "grainmap.out has room for 41 characters of class names, so the " +
                           "last name may read as another class"],
    "more than two values warnings": ["Lines with more than two numbers",
                                      "only the first two are read, as sand and clay (sand, " +
                                      "silt, clay gives silt as the clay)"],
    "truth value warnings": ["Words read as numbers",
                             "a word beginning with T or F where a number should be, such as " +
                             "\u201cfalta\u201d: read as a yes-or-no value, T as \u22121 " +
                             "and F as 0"],
    "cut-off sample warnings": ["Last sample cut off",
                                "the file ends inside its last sample, which grainmap drops"],
    "lines not read after Ctrl-Z": ["Lines after an end mark",
                                    "a line that holds only Ctrl-Z (an end-of-file mark) ends " +
                                    "the file for grainmap: the lines after it are not read"],
    "file warnings": ["About the file itself",
                      "its name is longer than the 12 characters grainmap's prompt takes, it is " +
                      "UTF-16 text, or it is a spreadsheet table (which grainmap-table reads)"],
    // A spreadsheet table's, read as grainmap-table reads it.
    "table rows": ["Rows of samples",
                   "the table's rows with values after its header: one line each in grainmap.out"],
    "table rows without a class": ["Rows without a class",
                                   "a sand or clay cell that is empty or not a number: the " +
                                   "row's two texture cells are left empty, and grainmap.out " +
                                   "has an ERROR line for it"],
    "table errors": ["Errors", "cells that leave their row without a class, each named below " +
                               "with its line and column"],
    "table warnings": ["Warnings",
                       "what deserves a look but leaves the class as it is: sand, silt and clay " +
                       "far from 100 together, a silt cell not read, units that look wrong"],
  };
  // The selects of the table's columns, each named by the option of readTable it gives.
  const kColumnChoices = ["column-id", "column-sand", "column-coarse-sand", "column-fine-sand",
                          "column-silt", "column-clay"];
  const kSampleCaption = $("record-caption").textContent;

  const workerUrl = URL.createObjectURL(
    new Blob([$("worker-source").textContent], {type: "text/javascript"}));
  let worker = null;
  let workerReady = false;
  let classNames = [];
  let limit = 0;
  let loading = null;    // {source, name}: the file whose bytes the worker asks for
  let sheet = null;      // the "done" or "table" message of the file shown
  let tableRead = null;  // the "table" or "table-failed" message of the table being read
  let page = 0;
  let findingsPage = 0;
  let pendingRow = -1;   // a record to bring into view once its page has come
  let svgText = "";
  let saving = null;     // the button whose file is being made

  function setState(state) {
    document.body.dataset.state = state;
  }

  function say(text) {
    $("status").textContent = text;
  }

  function megabytes(bytes) {
    if (bytes >= 1 << 30) return (bytes / (1 << 30)).toFixed(1) + " GB";
    if (bytes >= 1 << 20) return (bytes / (1 << 20)).toFixed(1) + " MB";
    if (bytes >= 1024) return (bytes / 1024).toFixed(1) + " KB";
    return bytes + (bytes === 1 ? " byte" : " bytes");
  }

  // A browser's message as a sentence of the page's, ended by one full stop.
  function sentence(text) {
    return String(text).trim().replace(/\.*$/, ".");
  }

  function plural(count, one, many) {
    return count.toLocaleString("en") + " " + (count === 1 ? one : many);
  }

  function showMessage(text, canReadAnyway) {
    $("message-text").textContent = text;
    $("read-anyway").hidden = !canReadAnyway;
    $("message").hidden = false;
  }

  function hideMessage() {
    $("message").hidden = true;
  }

  function showProgress(shown) {
    $("progress-box").hidden = !shown;
    for (const id of ["file-input", "read-pasted", "read-table", "read-as-samples"]) {
      $(id).disabled = shown;
    }
  }

  function startWorker() {
    workerReady = false;
    worker = new Worker(workerUrl);
    worker.onmessage = (event) => received(event.data);
    worker.onerror = (event) => {
      event.preventDefault();
      workerFailed(event.message || "the page's worker stopped");
    };
  }

  function restartWorker() {
    if (worker) worker.terminate();
    hideTableBox();
    setState("loading");
    startWorker();
  }

  // A worker that failed at its start would fail again: only one that was working is replaced.
  function workerFailed(text) {
    const wasReady = workerReady;
    showProgress(false);
    setState("failed");
    say("Something went wrong.");
    showMessage("The page could not finish: " + sentence(text) + " Reload the page and try " +
                "again; for a very large file use the grainmap program itself.", false);
    if (wasReady) restartWorker();
  }

  // -- choosing a file ------------------------------------------------------------------------

  // A file chosen or dropped, or the pasted lines as the bytes of a file. The worker asks for
  // its bytes a slice at a time, and the page reads them for it (sendSlice).
  function read(source, name, shownName) {
    if (!worker || document.body.dataset.state === "working") return;
    hideMessage();
    hideTableBox();
    $("results").hidden = true;
    sheet = null;
    loading = {source: source, name: name};
    setState("working");
    const what = shownName + " (" + megabytes(source.size) + ")";
    $("chosen-file").textContent = "Chosen: " + what;
    say("Reading " + what + "…");
    $("progress").value = 0;
    showProgress(true);
    worker.postMessage({type: "read", name: name, size: source.size});
  }

  function readFile(file) {
    read(file, file.name, file.name);
  }

  function readPasted() {
    read(new Blob([$("pasted").value]), "pasted lines", "the pasted lines");
  }

  // A slice the worker asks for, read here and moved to it (not copied). A reading cancelled or
  // replaced meanwhile gets nothing.
  async function sendSlice(at, count) {
    const asked = loading;
    if (!asked) return;
    let bytes;
    try {
      bytes = await asked.source.slice(at, at + count).arrayBuffer();
    } catch (error) {
      if (asked === loading) {
        notRead(asked.name, asked.name + " could not be read: " + sentence(error.message) +
                " If it has changed or moved since it was chosen, choose it again.");
      }
      return;
    }
    if (asked === loading) worker.postMessage({type: "bytes", at: at, bytes: bytes}, [bytes]);
  }

  // The file is not read (too large for the page, or the browser could not read it: moved,
  // deleted or changed on disk since it was chosen): the page says why, and waits for another.
  function notRead(name, why) {
    loading = null;
    hideTableBox();  // the worker keeps nothing of a file it could not read
    showProgress(false);
    setState("message");
    say(name + " was not read.");
    showMessage(why, false);
  }

  function cancel() {
    loading = null;
    $("chosen-file").textContent = kNoFileChosen;
    restartWorker();
    showProgress(false);
    hideMessage();
    say("Cancelled. Choose a file to start again.");
  }

  // -- what the worker says -------------------------------------------------------------------

  function received(message) {
    switch (message.type) {
      case "ready":
        workerReady = true;
        classNames = message.classNames;
        limit = message.limit;
        if (document.body.dataset.state === "loading") {
          setState("ready");
          if (!$("status").textContent.startsWith("Cancelled") &&
              !$("status").textContent.startsWith("Something")) {
            say("Ready. Choose a sample file.");
          }
        }
        break;
      case "send":
        sendSlice(message.at, message.count);
        break;
      case "progress": {
        const part = message.total > 0 ? message.done / message.total : 1;
        const share = message.stage === "load" ? 0.2 * part : 0.2 + 0.8 * part;
        $("progress").value = share;
        break;
      }
      case "too-large":
        notRead(message.name, message.name + " is " + megabytes(message.size) + ": the page " +
                "reads files of up to " + megabytes(message.limit) + ". Use the grainmap " +
                "program for larger files, or split the file.");
        break;
      case "out-of-memory":
        notRead(message.name, message.name + " (" + megabytes(message.size) + ") needs more " +
                "memory than the browser gives the page. Use the grainmap program for it, or " +
                "split the file.");
        break;
      case "stopped":
        showProgress(false);
        setState("message");
        say(message.name + " was not read yet.");
        showMessage(stoppedText(message), true);
        break;
      case "done":
        showProgress(false);
        showSheet(message);
        break;
      case "table":
        showProgress(false);
        showTableBox(message);
        showTable(message);
        break;
      case "table-failed":
        showProgress(false);
        showTableBox(message);
        setState("message");
        say(message.name + " was not read.");
        showMessage(message.name + " could not be read as a table: " +
                    sentence(message.layout.message) + " Choose its columns under \u201cThe " +
                    "table's columns\u201d (grainmap-table's options --sand, --clay and the " +
                    "others are the choices there) and read it again, or read it as a sample " +
                    "file.", false);
        break;
      case "rows":
        if (sheet && message.first === page * kRowsPerPage) showRows(message.rows);
        break;
      case "found":
        if (!sheet) break;
        if (message.record < sheet.records) {
          goToRecord(message.record);
        } else {
          say("No row at line " + message.line.toLocaleString("en") + " or after it.");
        }
        break;
      case "saved":
        download(message.blob, message.what === "report" ? "grainmap.out"
                               : message.what === "table" ? sheet.tableName : csvName());
        break;
      case "save-failed":
        if (saving) {
          saving.disabled = false;
          saving = null;
        }
        say((message.what === "report" ? "grainmap.out" : sheet.tableName) + " could not be " +
            "saved: " + (message.memory ? "it needs more memory than the browser gives the page."
                                        : "the table could not be read again."));
        break;
      case "failed":
        workerFailed(message.memory ? "the file needs more memory than the browser gives the page"
                                    : message.message);
        break;
    }
  }

  function stoppedText(message) {
    const kind = message.kind;
    if (kind.kind === "Utf16") {
      return message.name + " is UTF-16 text (what some editors save as \u201cUnicode\u201d), " +
             "and grainmap reads ASCII: every line would be a bad record. Save the file as " +
             "plain text (ASCII, ANSI or UTF-8) and choose it again.";
    }
    return message.name + " does not look like a text file: it holds bytes no text file " +
           "holds (the first on line " + kind.line.toLocaleString("en") + ", byte " +
           (kind.at + 1).toLocaleString("en") + "). grainmap reads sand and clay values from " +
           "plain text; choose the text file of your samples.";
  }

  // -- the results ----------------------------------------------------------------------------

  function noticeOf(message) {
    const kind = message.kind ? message.kind.kind : "Ascii";
    if (message.size === 0) {
      return message.name + " is empty: it holds no sample, and grainmap writes an empty " +
             "grainmap.out for it.";
    }
    if (message.records === 0) {
      return message.name + " holds no sample that grainmap reads: grainmap writes an empty " +
             "grainmap.out for it.";
    }
    if (kind === "Utf8Mark") {
      return message.name + " begins with a byte-order mark (invisible bytes some editors " +
             "put first): grainmap reads them as part of the first line. Save the file " +
             "without it if the first line is a sample.";
    }
    if (kind === "OtherEncoding") {
      return message.name + " holds text in an encoding other than ASCII or UTF-8 (such as " +
             "Latin-1), first on line " + message.kind.line.toLocaleString("en") + ". grainmap " +
             "reads its digits all the same; other characters it does not read (shown as " +
             "\\xNN below).";
    }
    return "";
  }

  function countOf(summary, what) {
    const entry = summary.find((count) => count.what === what);
    return entry ? entry.count : 0;
  }

  // A file's results, read as a sample file ("done") or as a table ("table"): the status, the
  // summary's notice and counts, the findings, the picture and the first rows; the focus on the
  // summary.
  function showResults(message, status, notice, counts) {
    sheet = message;
    showKind(message.type === "table");
    // What the page read, and how long its worker took: for tests and benchmarks to read.
    document.body.dataset.file = message.name;
    document.body.dataset.seconds = message.seconds.toFixed(3);
    setState("done");
    say(status + ", read in " + message.seconds.toFixed(2) + " s.");
    $("summary-title").textContent = "Summary of " + message.name;
    $("notice").textContent = notice;
    $("notice").hidden = notice === "";
    showSummary(counts);
    showFindings(message);
    showPicture(message.plot);
    $("results").hidden = false;
    showPage(0);
    $("summary-title").focus();
  }

  function showSheet(message) {
    const unreadable = countOf(message.summary, "bad records");
    showResults(message, message.name + ": " +
                plural(countOf(message.summary, "samples"), "sample", "samples") +
                (unreadable > 0 ? " and " + plural(unreadable, "unreadable line",
                                                   "unreadable lines") : ""),
                noticeOf(message), message.summary);
  }

  // The counts, each {what, count, row}: a class's (row >= 0) in the table of classes, the others
  // in plain words.
  function showSummary(entries) {
    const counts = $("summary-counts");
    counts.replaceChildren();
    const classRows = $("class-table").tBodies[0];
    classRows.replaceChildren();
    for (const entry of entries) {
      if (entry.row >= 0) {
        const names = classNames[entry.row];
        const row = classRows.insertRow();
        row.insertCell().textContent = names.name;
        row.insertCell().textContent = names.english;
        const cell = row.insertCell();
        cell.className = "number";
        cell.textContent = entry.count.toLocaleString("en");
        if (entry.count === 0) row.className = "none";
        continue;
      }
      const [words, meaning] = kSummaryWords[entry.what] || [entry.what, ""];
      const term = document.createElement("dt");
      term.textContent = words;
      term.dataset.what = entry.what;
      const value = document.createElement("dd");
      value.className = "count";
      value.textContent = entry.count.toLocaleString("en");
      const explanation = document.createElement("dd");
      explanation.className = "meaning";
      explanation.textContent = meaning;
      const group = document.createElement("div");
      if (entry.count === 0) group.className = "none";
      group.append(term, value, explanation);
      counts.append(group);
    }
  }

  function findingLink(finding) {
    if (finding.record < 0) {
      const span = document.createElement("span");
      span.className = "where";
      span.textContent = finding.lines ? "Line " + finding.lines : "";
      return span;
    }
    const button = document.createElement("button");
    button.type = "button";
    button.className = "where link";
    button.textContent = "Line " + finding.lines;
    button.setAttribute("aria-label", "Line " + finding.lines + ": show it in the table");
    button.addEventListener("click", () => goToRecord(finding.record));
    return button;
  }

  // The findings a page at a time: a file can have a hundred thousand of them.
  function showFindings(message) {
    findingsPage = 0;
    const table = message.type === "table";
    const program = table ? "grainmap-table" : "grainmap-check";
    const found = table ? message.summary.findingsFound : message.findingsFound;
    let intro;
    if (found === 0) {
      intro = program + " finds nothing to look at in " + message.name + ".";
    } else {
      intro = program + "'s " + plural(found, "finding", "findings") + " for " + message.name +
              (table ? ", in the order of the table's lines, each naming its column. A line " +
                       "number takes you to the row in the table. The options a finding " +
                       "names (--units, --sand, ...) are the choices under \u201cThe table's " +
                       "columns\u201d."
                     : ", in the order of the file's lines. A line number takes you to the " +
                       "sample in the table.");
      if (message.findings.length < found) {
        intro += " The first " + message.findings.length.toLocaleString("en") + " are shown; " +
                 program + " lists them all.";
      }
    }
    $("findings-intro").textContent = intro;
    showFindingsPage(0);
  }

  function findingsPageCount() {
    return Math.max(1, Math.ceil(sheet.findings.length / kFindingsPerPage));
  }

  function showFindingsPage(number) {
    findingsPage = Math.min(Math.max(0, number), findingsPageCount() - 1);
    const first = findingsPage * kFindingsPerPage;
    const shown = sheet.findings.slice(first, first + kFindingsPerPage);
    const list = $("findings");
    list.replaceChildren();
    list.start = first + 1;
    for (const finding of shown) {
      const item = document.createElement("li");
      item.className = "finding " + finding.severity;
      item.dataset.lines = finding.lines;
      const text = document.createElement("span");
      text.className = "text";
      text.textContent = finding.text;
      item.append(findingLink(finding), " ", text);
      list.append(item);
    }
    $("findings-pager").hidden = sheet.findings.length <= kFindingsPerPage;
    $("findings-label").textContent = sheet.findings.length === 0 ? "" :
        "Findings " + (first + 1).toLocaleString("en") + "\u2013" +
        (first + shown.length).toLocaleString("en") + " of " +
        sheet.findings.length.toLocaleString("en");
    $("previous-findings").disabled = findingsPage === 0;
    $("next-findings").disabled = findingsPage >= findingsPageCount() - 1;
  }

  function showPicture(svg) {
    svgText = svg;
    const figure = $("picture");
    figure.replaceChildren();
    const parsed = new DOMParser().parseFromString(svg, "image/svg+xml");
    const picture = document.importNode(parsed.documentElement, true);
    // The picture's own ids (the saved file keeps them) would clash with the page's.
    for (const element of picture.querySelectorAll("[id]")) element.removeAttribute("id");
    picture.setAttribute("role", "img");
    picture.setAttribute("aria-label", "The samples of " + sheet.name +
                         " on the texture triangle, as grainmap-plot draws them");
    figure.append(picture);
    const caption = document.createElement("figcaption");
    caption.textContent = "Each sample is a dot in its first class's colour; a cross is a " +
                          "sample of unknown texture. " +
                          (sheet.type === "table"
                               ? "The picture grainmap-plot draws for the same values."
                               : "The same picture as grainmap-plot's.");
    figure.append(caption);
  }

  // -- the table ------------------------------------------------------------------------------

  function pageCount() {
    return Math.max(1, Math.ceil(sheet.records / kRowsPerPage));
  }

  function showPage(number) {
    page = Math.min(Math.max(0, number), pageCount() - 1);
    const first = page * kRowsPerPage;
    const last = Math.min(sheet.records, first + kRowsPerPage);
    $("page-label").textContent = sheet.records === 0
        ? "No rows"
        : "Rows " + (first + 1).toLocaleString("en") + "\u2013" + last.toLocaleString("en") +
          " of " + sheet.records.toLocaleString("en") + " (page " + (page + 1).toLocaleString("en") +
          " of " + pageCount().toLocaleString("en") + ")";
    $("first-page").disabled = $("previous-page").disabled = page === 0;
    $("next-page").disabled = $("last-page").disabled = page >= pageCount() - 1;
    worker.postMessage({type: "rows", first: first, count: kRowsPerPage});
  }

  function cell(row, text, className) {
    const td = row.insertCell();
    td.textContent = text;
    if (className) td.className = className;
    return td;
  }

  function showRows(rows) {
    const body = $("record-table").tBodies[0];
    body.replaceChildren();
    for (const record of rows) {
      const row = body.insertRow();
      row.id = "record-" + record.index;
      row.tabIndex = -1;
      if (!record.ok) row.className = "bad";
      else if (record.unknown) row.className = "unknown";
      const line = document.createElement("th");
      line.scope = "row";
      line.className = "number";
      line.textContent = record.lines;
      row.append(line);
      const table = sheet.type === "table";
      if (table) cell(row, record.id, "id");
      cell(row, record.sand, "number field");
      cell(row, record.clay, "number field");
      if (table) {
        cell(row, record.ok ? record.texture : "no class", "label");
        cell(row, record.english, "english");
      } else {
        cell(row, record.label, "label");
        cell(row, record.english.join("; "), "english");
      }
      const findings = cell(row, "", "row-findings");
      for (const finding of record.findings) {
        const note = document.createElement("div");
        note.className = "finding " + finding.severity;
        note.textContent = finding.text;
        findings.append(note);
      }
    }
    if (pendingRow >= 0) {
      const row = $("record-" + pendingRow);
      pendingRow = -1;
      if (row) {
        row.classList.add("sought");
        row.scrollIntoView({block: "center"});
        row.focus({preventScroll: true});
      }
    }
  }

  function goToRecord(index) {
    pendingRow = index;
    showPage(Math.floor(index / kRowsPerPage));
  }

  // The first record whose lines reach the line asked for, found by the worker.
  function goToLine() {
    const line = Number($("go-line").value);
    if (!sheet || !Number.isInteger(line) || line < 1) return;
    worker.postMessage({type: "find-line", line: line});
  }

  // -- a spreadsheet table --------------------------------------------------------------------

  // The results' parts that differ for a table: its ids, its class cells, its saves.
  function showKind(table) {
    $("id-head").hidden = !table;
    $("class-head").textContent = table ? "Class (texture, as the saved table has it)"
                                        : "Class (as grainmap writes it)";
    $("english-head").textContent = table ? "In English (texture_en)" : "In English";
    $("record-caption").textContent = table
        ? "Each row of samples of the table, with its line in the file and its sample id: one " +
          "line each in grainmap.out"
        : kSampleCaption;
    $("save-table").hidden = !table;
    $("save-csv").hidden = table;
    if (table) $("save-table").textContent = "Save " + sheet.tableName;
    $("notice").classList.toggle("table-read", table);
  }

  function hideTableBox() {
    tableRead = null;
    $("table-box").hidden = true;
  }

  // The columns to choose from, each select set to the column of its option in `chosen`
  // (numbers from 1; none or 0 for none chosen).
  function fillColumnChoices(names, chosen) {
    for (const id of kColumnChoices) {
      const select = $(id);
      const options = [new Option("not chosen (found by its name)", "0")];
      names.forEach((name, at) => options.push(new Option(name, String(at + 1))));
      select.replaceChildren(...options);
      const column = String(chosen[select.dataset.option] || 0);
      select.value = Number(column) <= names.length ? column : "0";
    }
  }

  // The choices show the columns and the dialect the reader took, or, where it could not read
  // the table, the options it was given, for the user to change.
  function showTableBox(message) {
    tableRead = message;
    const layout = message.layout;
    const given = message.options;
    fillColumnChoices(layout.columnNames, layout.ok ? layout.roles : given);
    $("table-delimiter").value = layout.ok ? layout.delimiter : given.delimiter || "";
    $("table-decimal").value = layout.ok ? layout.decimal : given.decimal || "";
    $("table-units").value = layout.units;
    $("table-look").textContent = layout.ok
        ? message.name + " is a spreadsheet table (" + message.look.description + "): the " +
          "page reads it as grainmap-table does, and saves it with its classes in two more " +
          "columns, texture and texture_en. If the columns below are not the right ones, " +
          "choose others and read it again."
        : message.name + " looks like a spreadsheet table (" + message.look.description +
          "). Choose its columns below and read it again, or read it as a sample file.";
    $("table-box").hidden = false;
  }

  function dialectWords(layout) {
    const words = [layout.delimiterWords + " between cells", layout.decimalWords,
                   "values in " + layout.units];
    if (layout.utf16) words.push(layout.form);
    return words.join(", ");
  }

  function showTable(message) {
    const summary = message.summary;
    const without = summary.rows - summary.classified;
    showResults(message, message.name + ": a table of " +
                plural(summary.rows, "sample", "samples") +
                (without > 0 ? ", " + plural(without, "row", "rows") + " without a class" : ""),
                "Read as a spreadsheet table, as grainmap-table reads it (" +
                dialectWords(message.layout) + "): " + message.layout.columns + ".", [
                  {what: "table rows", count: summary.rows, row: -1},
                  {what: "table rows without a class", count: without, row: -1},
                  {what: "unknown textures", count: summary.unknown, row: -1},
                  {what: "in several classes", count: summary.several, row: -1},
                  ...summary.inClass.map((count, row) => ({what: "class", count: count, row: row})),
                  {what: "table errors", count: summary.errors, row: -1},
                  {what: "table warnings", count: summary.warnings, row: -1},
                ]);
  }

  // The options of readTable as the choices give them.
  function tableOptions() {
    const options = {delimiter: $("table-delimiter").value, decimal: $("table-decimal").value,
                     units: $("table-units").value};
    for (const id of kColumnChoices) options[$(id).dataset.option] = Number($(id).value);
    return options;
  }

  function readTableAgain(asSamples) {
    if (!tableRead || document.body.dataset.state === "working") return;
    const name = tableRead.name;
    hideMessage();
    $("results").hidden = true;
    sheet = null;
    setState("working");
    say("Reading " + name + (asSamples ? " as a sample file…" : " again as a table…"));
    $("progress").value = 0.2;
    showProgress(true);
    if (asSamples) {
      hideTableBox();
      worker.postMessage({type: "read-as-samples"});
    } else {
      worker.postMessage({type: "read-table", options: tableOptions()});
    }
  }

  // A column chosen for one part is taken from any other, and sand is one column or coarse and
  // fine sand: the choices never give a column twice.
  function columnChosen(event) {
    const chosen = event.target;
    if (chosen.value === "0") return;
    for (const id of kColumnChoices) {
      if ($(id) !== chosen && $(id).value === chosen.value) $(id).value = "0";
    }
    if (chosen.dataset.option === "sand") {
      $("column-coarse-sand").value = $("column-fine-sand").value = "0";
    } else if (chosen.dataset.option === "coarseSand" || chosen.dataset.option === "fineSand") {
      $("column-sand").value = "0";
    }
  }

  // -- saving ---------------------------------------------------------------------------------

  function csvName() {
    const base = sheet.name.replace(/\.[^.]*$/, "");
    return (base || sheet.name) + ".csv";
  }

  function svgName() {
    const base = sheet.name.replace(/\.[^.]*$/, "");
    return (base || sheet.name) + ".svg";
  }

  function download(blob, name) {
    const url = URL.createObjectURL(blob);
    const link = document.createElement("a");
    link.href = url;
    link.download = name;
    link.hidden = true;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
    if (saving) {
      saving.disabled = false;
      saving = null;
    }
    say("Saved " + name + " to your downloads.");
  }

  function save(what, button) {
    if (!sheet) return;
    saving = button;
    button.disabled = true;
    worker.postMessage({type: "save", what: what});
  }

  // -- wiring ---------------------------------------------------------------------------------

  // The input is emptied once its file is taken, so that choosing the same file again (changed
  // on disk since, or after another file was dropped) reads it again.
  $("file-input").addEventListener("change", (event) => {
    const file = event.target.files[0];
    event.target.value = "";
    if (file) readFile(file);
  });
  $("read-pasted").addEventListener("click", readPasted);
  $("cancel").addEventListener("click", cancel);
  $("read-anyway").addEventListener("click", () => {
    hideMessage();
    setState("working");
    say("Reading it anyway…");
    showProgress(true);
    worker.postMessage({type: "read-anyway"});
  });
  $("save-report").addEventListener("click", (event) => save("report", event.target));
  $("save-table").addEventListener("click", (event) => save("table", event.target));
  $("read-table").addEventListener("click", () => readTableAgain(false));
  $("read-as-samples").addEventListener("click", () => readTableAgain(true));
  for (const id of kColumnChoices) $(id).addEventListener("change", columnChosen);
  // Column numbers of another delimiter's cells would name other columns.
  $("table-delimiter").addEventListener("change", () => {
    for (const id of kColumnChoices) $(id).value = "0";
  });
  $("save-csv").addEventListener("click", (event) => save("csv", event.target));
  $("save-svg").addEventListener("click", () => {
    if (sheet) download(new Blob([svgText], {type: "image/svg+xml"}), svgName());
  });
  $("previous-findings").addEventListener("click", () => showFindingsPage(findingsPage - 1));
  $("next-findings").addEventListener("click", () => showFindingsPage(findingsPage + 1));
  $("first-page").addEventListener("click", () => showPage(0));
  $("previous-page").addEventListener("click", () => showPage(page - 1));
  $("next-page").addEventListener("click", () => showPage(page + 1));
  $("last-page").addEventListener("click", () => showPage(pageCount() - 1));
  $("go").addEventListener("click", goToLine);
  $("go-line").addEventListener("keydown", (event) => {
    if (event.key === "Enter") goToLine();
  });

  // A file dropped anywhere on the page is read; the browser does not open it instead.
  document.addEventListener("dragover", (event) => {
    event.preventDefault();
    document.body.classList.add("dragging");
  });
  document.addEventListener("dragleave", (event) => {
    if (event.relatedTarget === null) document.body.classList.remove("dragging");
  });
  document.addEventListener("drop", (event) => {
    event.preventDefault();
    document.body.classList.remove("dragging");
    const file = event.dataTransfer && event.dataTransfer.files[0];
    if (file) readFile(file);
  });

  try {
    startWorker();
  } catch (error) {
    setState("failed");
    say("This browser cannot run the page's worker.");
    showMessage("The page needs a browser that runs web workers and WebAssembly (any " +
                "current Firefox, Chrome, Edge or Safari): " + error.message, false);
  }
})();
