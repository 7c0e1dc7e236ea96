# read_table: spreadsheet tables read with grainmap's table reader, held to read_samples on the
# same values as a two-column sample file, and to grainmap-table's findings.

example_file <- function(name) {
  directory <- Sys.getenv("GRAINMAP_EXAMPLES_DIR")
  if (!nzchar(directory)) skip("GRAINMAP_EXAMPLES_DIR does not name the examples")
  file.path(directory, name)
}

table_file <- function(lines, bytes = NULL) {
  path <- tempfile(fileext = ".csv")
  if (is.null(bytes)) writeLines(lines, path) else writeBin(bytes, path)
  path
}

test_that("the laboratory's export gives grainmap's values and classes", {
  table <- suppressWarnings(read_table(example_file("laboratorio.csv")))
  expect_identical(names(table), c("line", "id", "sand", "silt", "clay", "texture", "texture_en"))
  expect_identical(table$line, 2:13)
  expect_identical(table$id, paste0("P", 1:12))
  # The same values as a two-column file, coarse plus fine sand written out; the n.d. row a
  # bad record.
  pairs <- table_file(c("45.7 34.0", "50.7 35.7", "21.6 31.2", "13.5 18.9", "45.0 27.0",
                        "67.4 3.5", "19.2 1.9", "n.d.", "7.7 28.4", "44.6 50.7", "51.7 38.8",
                        "50.0 40.1"))
  on.exit(unlink(pairs))
  samples <- read_samples(pairs)
  expect_identical(table$sand, samples$sand)
  expect_identical(table$clay, samples$clay)
  expect_identical(is.na(table$texture), !samples$ok)
  expect_identical(table$texture[5], "franco/franco limoso/franco argiloso")
  expect_identical(table$texture_en[5], "loam/silt loam/clay loam")
  expect_true(is.na(table$silt[8]))
})

test_that("its finding is grainmap-table's, and one warning", {
  path <- example_file("laboratorio.csv")
  finding <- paste0(path, ":9: error: column 5 \"Argila (%)\": \"n.d.\" is not a number: ",
                    "the row gets no class")
  expect_warning(table <- read_table(path), finding, fixed = TRUE,
                 class = "grainmap_table_finding")
  expect_identical(attr(table, "findings"), finding)
  expect_match(attr(table, "columns"), "clay in column 5 \"Argila (%)\"", fixed = TRUE)
  clean <- table_file(c("sand;clay", "40;20"))
  on.exit(unlink(clean))
  expect_no_warning(read_table(clean))
})

test_that("options: units, columns by name or number, ids in Latin-1", {
  grams <- table_file(c("\"site\",\"x\",\"sand\",\"clay\"", "\"Alentejo, 1\",7,457,340"))
  latin1 <- table_file(bytes = c(charToRaw("Amostra;Areia;Argila\nS"), as.raw(0xE9),
                                 charToRaw("rie;40;20\n")))
  on.exit(unlink(c(grams, latin1)))
  table <- read_table(grams, units = "g/kg", id = 1)
  expect_identical(table$id, "Alentejo, 1")
  expect_identical(table$sand, read_samples(table_file("45.7 34.0"))$sand)
  expect_false("silt" %in% names(table))
  chosen <- read_table(grams, units = "g/kg", sand = 3L, clay = "clay", id = "x")
  expect_identical(chosen$id, "7")
  expect_identical(chosen$texture, "franco argiloso")
  expect_identical(read_table(latin1)$id, "S\u00e9rie")
})

test_that("bad tables and options are errors in the reader's words", {
  path <- table_file(c("Amostra;Areia", "P1;40"))
  on.exit(unlink(path))
  expect_error(read_table(path), paste0("no clay column (argila, clay): the header row (line ",
                                        "1) has the columns 1 \"Amostra\", 2 \"Areia\""),
               fixed = TRUE)
  expect_error(read_table(path, units = "ppm"),
               "units takes \"percent\", \"g/kg\" or \"fraction\", not 'ppm'", fixed = TRUE)
  expect_error(read_table(path, clay = 7), "--clay 7: there is no such column", fixed = TRUE)
  expect_error(read_table(path, clay = 0), "clay must be a column's number from 1, not 0")
  expect_error(read_table(path, clay = TRUE), "clay must be one character string")
  expect_error(read_table(42), "path must be a file name")
  expect_error(read_table(tempfile()), "cannot open table file")
})
