# read_samples against the real program's report on the same files, and the line of each record.

# The free forms of values and the bad records of grainmap's reader, one case a line or two.
kFreeFormLines <- c(
  "40 20", "40,20", "40 , 20", "40\t20", "40", "", "   ", "20", "40 20 99", "40,,20", ",20", ",,",
  "40,", ",20", "40", ",20", "40 /", "/", "2*35", "2*", "1*35 20", "0*35 20", "40 2*", "40*",
  "40,5 20,3", "1,000 20", "4.5e1 2.0D1", "4.5Q1 20", "45. 20.", "1.5+1 2-1", ".5 5e", "+ 20",
  "- 20", ". 20", "-0.0 20", "-1e-50 20", "T 20", ".false. 20", "F 20", "(40,1) 20",
  "(40,0.5) 20", "(40, 1) 20", "40 20)", "40) 20", "abc 20", "40 2O", "NaN 20", "Infinity 20",
  "0x10 20", "40;20", "1..5 20", "1e2e3 20", "e5 20", "40 1e39", "1e39 40", "40 1e-50",
  "40 1e5.0", "1-2.5 20", "40 1e5-3", "'40' 20", "\"40\" 20", "40 20\r", "40 20\r\r",
  "12.25 -0.04", "0.35 0.5", "999.95 9.96", "1e-40 33", "40 20")

fixture_files <- function() {
  directory <- Sys.getenv("GRAINMAP_FIXTURES_DIR")
  if (!nzchar(directory)) skip("GRAINMAP_FIXTURES_DIR does not name the test fixtures")
  files <- list.files(directory, pattern = "\\.txt$", recursive = TRUE, full.names = TRUE)
  files[basename(files) != "console.txt"]
}

# read_samples of `bytes` (lines ending in LF, or raw bytes) and grainmap's report of them.
read_both <- function(bytes) {
  path <- tempfile(fileext = ".txt")
  on.exit(unlink(path))
  if (is.character(bytes)) bytes <- charToRaw(paste0(bytes, "\n", collapse = ""))
  writeBin(bytes, path)
  list(samples = read_samples(path), report = report_lines(run_grainmap(bytes)$lines))
}

expect_same_as_report <- function(both, what) {
  samples <- both$samples
  report <- both$report
  expect_identical(nrow(samples), nrow(report), label = paste("records of", what))
  expect_identical(!samples$ok, report$error, label = paste("bad records of", what))
  ok <- samples$ok
  expect_identical(fixed_field(samples$sand[ok]), report$sand[ok], label = paste("sand of", what))
  expect_identical(fixed_field(samples$clay[ok]), report$clay[ok], label = paste("clay of", what))
  expect_identical(classify(samples$sand[ok], samples$clay[ok]), report$label[ok],
                   label = paste("labels of", what))
  expect_true(all(is.na(samples$sand[!ok]) & is.na(samples$clay[!ok])))
}

test_that("read_samples reads the test fixtures as grainmap does", {
  for (file in fixture_files()) {
    expect_same_as_report(read_both(readBin(file, "raw", file.size(file))), basename(file))
  }
})

test_that("read_samples reads every free form and bad record as grainmap does", {
  expect_same_as_report(read_both(kFreeFormLines), "the free forms")
  # A file without a line end at its end, one in CR LF, one ending in an end-of-file mark with
  # a sample after it, one of CR line ends alone.
  expect_same_as_report(read_both(charToRaw("40 20\n45 27")), "a last line without LF")
  expect_same_as_report(read_both(charToRaw("40 20\r\n45 27\r\n")), "CR LF lines")
  expect_same_as_report(read_both(charToRaw("40 20\n\x1a\r\n45 27\n")), "an end-of-file mark")
  expect_same_as_report(read_both(charToRaw("40 20\r45 27\r")), "CR line ends")
  expect_same_as_report(read_both(raw()), "an empty file")
})

test_that("read_samples gives each record the number of its first line that is not blank", {
  path <- tempfile(fileext = ".txt")
  on.exit(unlink(path))
  writeBin(charToRaw(paste0(
    "\n",            # 1
    "40 20\n",       # 2: a sample
    "  \t \n",       # 3
    "\n",            # 4
    "45\n",          # 5: a sample over three lines
    "\n",            # 6
    "27\n",          # 7
    "abc 20\r\n",    # 8: a bad record
    "(40\n",         # 9: a pair over two lines
    ",1) 20\n",      # 10
    "'a\n",          # 11: a quoted text over two lines, a bad record
    "b' 20\n",       # 12
    "60 60\n",       # 13
    "\x1a\n",        # 14: the end of the samples
    "30 10\n")), path)
  samples <- read_samples(path)
  expect_identical(samples$line, c(2L, 5L, 8L, 9L, 11L, 13L))
  expect_identical(samples$ok, c(TRUE, TRUE, FALSE, TRUE, FALSE, TRUE))
  expect_identical(samples$sand, c(40, 45, NA, 40, NA, 60))
  expect_identical(samples$clay, c(20, 27, NA, 20, NA, 60))
  expect_identical(names(samples), c("line", "sand", "clay", "ok"))
})

test_that("a file that cannot be read is an error with the system's reason", {
  missing <- file.path(tempdir(), "no such directory", "samples.txt")
  # R's own reason for the same file, from the same system.
  reason <- tryCatch(readLines(missing), warning = function(w) conditionMessage(w))
  reason <- sub(".*: ", "", reason)
  expect_error(read_samples(missing),
               sprintf("cannot open sample file '%s': %s", missing, reason), fixed = TRUE)
  expect_error(read_samples(tempdir()), sprintf("cannot read sample file '%s': ", tempdir()),
               fixed = TRUE)
  expect_error(read_samples(42), "path must be a file name (a character string), not of type double",
               fixed = TRUE)
  expect_error(read_samples(c("a", "b")), "path must be one file name, not 2", fixed = TRUE)
  expect_error(read_samples(NA_character_), "path must be one file name, not NA", fixed = TRUE)
})
