# Runs of the real program grainmap, for the tests that hold the package to its answers. The
# program is named by GRAINMAP_EXECUTABLE (the project's test run sets it); without it those
# tests are skipped.

grainmap_program <- function() {
  program <- Sys.getenv("GRAINMAP_EXECUTABLE")
  if (!nzchar(program)) skip("GRAINMAP_EXECUTABLE does not name the grainmap program")
  if (!file.exists(program)) stop("GRAINMAP_EXECUTABLE names no file: ", program)
  program
}

# Seconds a run may take, and the most it may write to a file (in 512-byte blocks): a fault
# fails the test, it never hangs it or fills the disk.
kRunDeadline <- 60
kRunFileBlocks <- 400000

# Runs grainmap in a fresh directory on a sample file holding `bytes` (a raw vector or a
# character vector of lines, each ending in LF), the file's name typed at the prompt as a user
# types it. Gives the report's lines (without their CR LF) and the exit status.
run_grainmap <- function(bytes) {
  program <- grainmap_program()
  directory <- tempfile("grainmap-run-")
  dir.create(directory)
  on.exit(unlink(directory, recursive = TRUE))
  if (is.character(bytes)) bytes <- charToRaw(paste0(bytes, "\n", collapse = ""))
  writeBin(bytes, file.path(directory, "samples.txt"))
  writeLines("samples.txt", file.path(directory, "answer.txt"))
  script <- sprintf("ulimit -f %d; cd \"$1\" && exec \"$2\" < answer.txt > console.txt 2> errors.txt",
                    kRunFileBlocks)
  status <- suppressWarnings(system2("sh", c("-c", shQuote(script), "grainmap-run",
                                             shQuote(directory), shQuote(program)),
                                     timeout = kRunDeadline))
  if (identical(status, 124L)) stop("grainmap ran past its deadline of ", kRunDeadline, " s")
  report <- file.path(directory, "grainmap.out")
  text <- if (file.exists(report)) rawToChar(readBin(report, "raw", file.size(report))) else ""
  lines <- strsplit(text, "\r\n", fixed = TRUE)[[1]]
  if (nzchar(text) && !endsWith(text, "\r\n")) stop("the report does not end with CR LF")
  list(status = status, lines = lines)
}

kErrorLine <- " ERROR - please check your inputs"

# The report's lines taken apart: each sample's two fields and its label, or an error line.
report_lines <- function(lines) {
  error <- lines == kErrorLine
  field <- function(text) replace(text, error, NA_character_)
  data.frame(error = error, sand = field(substr(lines, 2, 6)), clay = field(substr(lines, 8, 12)),
             label = field(substring(lines, 14)))
}

# The shortest text that R reads back as each value: what grainmap is given for it.
shortest_text <- function(x) {
  text <- rep(NA_character_, length(x))
  for (digits in 1:17) {
    open <- is.na(text)
    if (!any(open)) break
    candidate <- sprintf("%.*g", digits, x[open])
    text[open] <- ifelse(as.numeric(candidate) == x[open], candidate, NA_character_)
  }
  text
}

# Each point as a line of a sample file.
sample_lines <- function(sand, clay) {
  paste(shortest_text(sand), shortest_text(clay))
}
