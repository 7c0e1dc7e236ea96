#' Read a sample file as grainmap reads it
#'
#' Reads a sample file with grainmap's own reader: the values in free form (blanks, tabs, a
#' comma, line ends between them; exponents, repeat counts, a slash, values spread over lines),
#' each stored in single precision as grainmap stores it. One row per line of the report
#' grainmap writes for the file: a sample, or a bad record where grainmap writes its error
#' line and reads on. A line holding only Ctrl-Z ends the file, as in grainmap.
#'
#' @param path The sample file's name.
#' @return A data frame with one row per record: `line`, the number of the record's first line
#'   in the file that is not blank (every line counts, blank ones included, from 1); `sand` and
#'   `clay`, the values grainmap stores (`NA` for a bad record); `ok`, `FALSE` for a bad
#'   record. `classify(samples$sand, samples$clay)` then gives the labels of grainmap's report.
#'   A file that cannot be opened or read is an error with the system's reason.
#' @examples
#' path <- tempfile(fileext = ".txt")
#' writeLines(c("40 20", "", "45,27", "abc 20", "4.5e1", "2.7D1"), path)
#' samples <- read_samples(path)
#' samples
#' classify(samples$sand, samples$clay)
#' unlink(path)
#' @export
read_samples <- function(path) {
  call <- sys.call()
  check_path(path, call)
  read <- .read_samples(enc2native(path.expand(path)))
  if (!is.null(read$failure)) {
    stop(simpleError(sprintf("cannot %s sample file '%s': %s",
                             if (read$opening) "open" else "read", path, read$failure),
                     call))
  }
  line <- if (all(read$line <= .Machine$integer.max)) as.integer(read$line) else read$line
  data.frame(line = line, sand = read$sand, clay = read$clay, ok = read$ok)
}
