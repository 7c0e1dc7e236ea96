# The R section of the project's README, run as a reader runs it: its R code as one session in
# a copy of examples/, each printed result compared with the lines the README shows for it.

# The R code of the README's section "## R", and the output it shows ("#>" lines).
readme_session <- function(readme) {
  lines <- readLines(readme, warn = FALSE)
  start <- match("## R", lines)
  if (is.na(start)) stop("the README has no section \"## R\"")
  rest <- lines[-seq_len(start)]
  section <- rest[seq_len(match(TRUE, startsWith(rest, "## "), nomatch = length(rest) + 1) - 1)]
  code <- startsWith(section, "    ")
  block <- cumsum(c(TRUE, diff(code) != 0))
  blocks <- split(substring(section[code], 5), block[code])
  shell <- vapply(blocks, function(b) grepl("^(cmake|R CMD|apt-get) ", b[[1]]), logical(1))
  session <- unlist(blocks[!shell], use.names = FALSE)
  shown <- startsWith(session, "#>")
  list(code = session[!shown], output = sub("^#> ?", "", session[shown]))
}

test_that("the README's R example gives what the README shows", {
  readme <- Sys.getenv("GRAINMAP_README")
  examples <- Sys.getenv("GRAINMAP_EXAMPLES_DIR")
  if (!nzchar(readme) || !nzchar(examples)) {
    skip("GRAINMAP_README and GRAINMAP_EXAMPLES_DIR do not name the README and its examples")
  }
  skip_if_not_installed("ggplot2")
  skip_if_not_installed("readr")
  session <- readme_session(readme)
  expect_gt(length(session$code), 10)
  work <- tempfile("readme-")
  dir.create(work)
  on.exit(unlink(work, recursive = TRUE))
  file.copy(examples, work, recursive = TRUE)
  here <- setwd(file.path(work, basename(examples)))
  on.exit(setwd(here), add = TRUE, after = FALSE)
  # read_table's warning of the table's finding, which the README shows as an attribute.
  output <- withCallingHandlers(
    capture.output(source(exprs = parse(text = session$code), local = new.env(),
                          echo = FALSE, print.eval = TRUE)),
    grainmap_table_finding = function(w) invokeRestart("muffleWarning"))
  expect_identical(trimws(output, "right"), session$output)
  expect_gt(file.size("triangle.png"), 10000)
})
