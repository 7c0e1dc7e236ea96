#' Read a spreadsheet's table of soil samples with grainmap's table reader
#'
#' Reads a table of samples as a spreadsheet or a laboratory saves it, with the reader of the
#' program `grainmap-table`: `;`, `,` or tabs between cells (found from the header row),
#' decimal points or commas (found from the numbers), quoted cells, UTF-8 or UTF-16. Its
#' columns are found by their names, in Portuguese or English, with case, accents, units and
#' blanks ignored: sand (`areia`, `sand`), or coarse and fine sand (`areia grossa` and
#' `areia fina`, added exactly), silt (`limo`, `silte`, `silt`), clay (`argila`, `clay`), the
#' sample id (`amostra`, `sample`, `id`, or else the first column that holds no value). Each
#' value is stored as grainmap stores the same number written with a decimal point, and
#' classified as grainmap classifies it.
#'
#' @param path The table file's name.
#' @param delimiter `";"`, `","` or `"tab"`; `NULL` to find it from the header row.
#' @param decimal `"point"` or `"comma"`; `NULL` to find it from the numbers.
#' @param units `"percent"` (the default), `"g/kg"` (divided by 10, exactly) or `"fraction"`
#'   (times 100, exactly).
#' @param sand,coarse_sand,fine_sand,silt,clay,id The column of that role, by its header name
#'   or its number from 1; `NULL` to find it by its name.
#' @return A data frame with one row for each row of samples: `line`, the row's first line in
#'   the file; `id`, the id cell's text (`NA` without an id column); `sand`, `silt` (where the
#'   table has a silt column) and `clay`, the values grainmap stores (`NA` for a row without a
#'   class, and for a silt cell that could not be read); `texture`, the Portuguese names of
#'   the sample's classes joined by "/", never cut (or "unknown texture"), and `texture_en`,
#'   the English names (or "outside the triangle"), both `NA` for a row without a class. The
#'   attribute `"findings"` holds what the reader found, as `grainmap-table` writes it
#'   (`"FILE:LINE: error: ..."`), and a table with findings gives one warning (of class
#'   `grainmap_table_finding`), naming the first; the attribute
#'   `"columns"` says which columns were taken. A file that cannot be read, and a table whose
#'   sand or clay column is not found, are errors that say why (the message lists the
#'   header's columns).
#' @examples
#' path <- tempfile(fileext = ".csv")
#' writeLines(c("Amostra;Areia (%);Argila (%)", "P1;45,7;34,0", "P2;n.d.;20,1"), path)
#' samples <- suppressWarnings(read_table(path))
#' samples
#' attr(samples, "findings")
#' unlink(path)
#' @export
read_table <- function(path, delimiter = NULL, decimal = NULL, units = NULL, sand = NULL,
                       coarse_sand = NULL, fine_sand = NULL, silt = NULL, clay = NULL,
                       id = NULL) {
  call <- sys.call()
  check_path(path, call)
  options <- c(delimiter = option_text(delimiter, "delimiter", call),
               decimal = option_text(decimal, "decimal", call),
               units = option_text(units, "units", call),
               sand = column_text(sand, "sand", call),
               coarse_sand = column_text(coarse_sand, "coarse_sand", call),
               fine_sand = column_text(fine_sand, "fine_sand", call),
               silt = column_text(silt, "silt", call),
               clay = column_text(clay, "clay", call),
               id = column_text(id, "id", call))
  read <- .read_table(enc2native(path.expand(path)), enc2utf8(path), options)
  if (!is.null(read$failure)) {
    stop(simpleError(sprintf("cannot %s table file '%s': %s",
                             if (read$opening) "open" else "read", path, read$failure), call))
  }
  if (!is.null(read$error)) stop_input(call, "%s", read$error)
  line <- if (all(read$line <= .Machine$integer.max)) as.integer(read$line) else read$line
  table <- data.frame(line = line, id = read$id, sand = read$sand)
  if (!is.null(read$silt)) table$silt <- read$silt
  table$clay <- read$clay
  table$texture <- read$texture
  table$texture_en <- read$texture_en
  attr(table, "findings") <- read$findings
  attr(table, "columns") <- read$columns
  if (length(read$findings) > 0L) {
    more <- if (length(read$findings) > 1L) {
      sprintf(" (and %d more: attr(, \"findings\"))", length(read$findings) - 1L)
    } else {
      ""
    }
    warning(structure(class = c("grainmap_table_finding", "warning", "condition"),
                      list(message = paste0(read$findings[[1L]], more), call = call)))
  }
  table
}

# An option's text for the compiled code: "" when it is not given.
option_text <- function(value, name, call) {
  if (is.null(value)) return("")
  if (!is.character(value) || length(value) != 1L || is.na(value)) {
    stop_input(call, "%s must be one character string, not %s", name, describe_type(value))
  }
  value
}

# A column by its header name, or by its number from 1 (given as digits).
column_text <- function(value, name, call) {
  if (is.null(value)) return("")
  if (is.numeric(value) && length(value) == 1L && !is.na(value)) {
    if (value < 1 || value != round(value) || value > .Machine$integer.max) {
      stop_input(call, "%s must be a column's number from 1, not %s", name, format(value))
    }
    return(format(value, scientific = FALSE))
  }
  option_text(value, name, call)
}
