# The package against the real program: the same values, written as R writes them without
# losing them, give the report's labels and fields.

# A double between two neighbouring floats exactly halfway, beside each value (positive values
# in the normal range).
halfway_above <- function(x) {
  exponent <- floor(log2(x))
  spacing <- 2^(exponent - 23)
  floor(x / spacing) * spacing + spacing / 2
}

# Points where classes meet and where a float's rounding decides: every vertex, points on edges
# at few decimals, a half-percent grid, floats and halfway doubles beside vertices and field
# roundings, and random points of every kind, 10^5 or more in all.
program_points <- function() {
  set.seed(20261226)
  polygons <- class_polygons()
  vertex_sand <- polygons$sand
  vertex_clay <- polygons$clay
  grid <- expand.grid(sand = seq(0, 100, by = 0.5), clay = seq(0, 100, by = 0.5))
  # On each edge at one or two decimals of sand, the clay rounded to the same.
  edges <- do.call(rbind, lapply(split(polygons, polygons$class), function(polygon) {
    to <- c(seq_len(nrow(polygon))[-1], 1)
    data.frame(from_sand = polygon$sand, from_clay = polygon$clay,
               to_sand = polygon$sand[to], to_clay = polygon$clay[to])
  }))
  along <- sample(nrow(edges), 20000, replace = TRUE)
  t <- runif(20000)
  digits <- sample(1:2, 20000, replace = TRUE)
  on_edge_sand <- round(edges$from_sand[along] + t * (edges$to_sand[along] -
                                                      edges$from_sand[along]), digits)
  on_edge_clay <- round(edges$from_clay[along] + t * (edges$to_clay[along] -
                                                      edges$from_clay[along]), digits)
  # Beside the vertices: the neighbouring floats and the doubles halfway to them.
  beside <- sample(length(vertex_sand), 5000, replace = TRUE)
  nudge <- function(x, n) {
    step <- 2^(floor(log2(pmax(abs(x), 1))) - 23)
    x + sample(-3:3, n, replace = TRUE) * step / 2
  }
  # The fields' rounding: halfway doubles next to d.d5.
  roundings <- halfway_above(seq(0.05, 99.95, by = 0.1))
  n_random <- 30000
  data.frame(
    sand = c(vertex_sand, grid$sand, on_edge_sand, nudge(vertex_sand[beside], 5000),
             roundings, rev(roundings), runif(n_random, -5, 105),
             round(runif(5000, 0, 100), 1), -1e30, 1e30, 1e-40, -1e-40, 5e-324),
    clay = c(vertex_clay, grid$clay, on_edge_clay, nudge(vertex_clay[beside], 5000),
             roundings, roundings, runif(n_random, -5, 105),
             round(runif(5000, 0, 100), 1), 20, 20, 20, 1e-40, 20))
}

test_that("classify and fixed_field give grainmap's report for 10^5 points", {
  points <- program_points()
  expect_gte(nrow(points), 1e5)
  run <- run_grainmap(sample_lines(points$sand, points$clay))
  expect_identical(run$status, 0L)
  report <- report_lines(run$lines)
  expect_identical(nrow(report), nrow(points))
  expect_false(any(report$error))
  labels <- classify(points$sand, points$clay)
  differ <- which(labels != report$label)
  expect_identical(head(points[differ, ]), head(points[integer(), ]))
  expect_identical(labels, report$label)
  expect_identical(fixed_field(points$sand), report$sand)
  expect_identical(fixed_field(points$clay), report$clay)
})

test_that("a double halfway between two floats is stored as grainmap stores its shortest text", {
  # Halfway doubles beside the fields' rounding points: the floats on either side show as
  # different fields, so the field tells which float grainmap stored.
  x <- halfway_above(seq(0.05, 99.95, by = 0.1))
  spacing <- 2^(floor(log2(x)) - 23)
  below <- x - spacing / 2
  above <- x + spacing / 2
  telling <- fixed_field(below) != fixed_field(above)
  run <- run_grainmap(paste(shortest_text(x), "0"))
  stored_fields <- report_lines(run$lines)$sand
  expect_identical(fixed_field(x), stored_fields)
  # The points tell rules apart: grainmap stores some below and some above, and some of each
  # in the float whose last bit is odd (neither truncation, nor rounding up, nor ties to even).
  stored_above <- (stored_fields == fixed_field(above))[telling]
  odd_above <- (floor(above / spacing) %% 2 == 1)[telling]
  expect_true(any(stored_above & odd_above) && any(!stored_above & !odd_above))
  expect_true(any(stored_above & !odd_above) && any(!stored_above & odd_above))
})
