# The labels, memberships and factor of points whose answers are known: the class table's
# corners, interiors, shared vertices and edges, the overlap slivers, the tolerance band above an
# edge, points outside, each with the label grainmap's report gives it.
known_points <- data.frame(
  sand = c(0, 100, 0, 60, 24, 87.25, 13.5, 54.91, 64, 45, 91, 51.71, 37, 65, 44, 53.74, 21,
           22.5, 0, 50, 55.7782, 55.777, 50.973, 21, 21, 50, 50, 60, -5, 101, 0, 27, 27, 20,
           -0.0, 27),
  clay = c(0, 0, 100, 18, 6, 6.25, 50, 41.33, 8, 27, 0, 40, 40, 20, 27, 35, 12, 27, 20, 50,
           30, 30, 41.8, 12.00002, 12.0001, 50.00003, 50.0001, 60, 10, 0, -1, 0, 0.00001,
           -0.04, -0.0, 1e-40),
  label = c("limoso", "arenoso", "argiloso", "franco", "limoso", "arenoso franco",
            "argilo limoso", "argilo arenoso", "franco arenoso/franco/franco limoso",
            "franco/franco limoso/franco argiloso", "arenoso/arenoso franco",
            "franco argiloso/argilo arenoso/argiloso",
            "franco argilo limoso/franco argiloso/argi",
            "franco arenoso/franco/franco argilo areno",
            "franco limoso/franco argilo limoso/franco",
            "franco argilo arenoso/franco argiloso/arg", "limoso/franco limoso",
            "franco limoso/franco argilo limoso", "franco limoso", "argilo arenoso",
            "franco argilo arenoso/franco argiloso", "franco argiloso",
            "argilo arenoso/argiloso", "limoso", "franco limoso", "argilo arenoso",
            "unknown texture", "unknown texture", "unknown texture", "unknown texture",
            "unknown texture", "limoso", "unknown texture", "unknown texture", "limoso",
            "unknown texture"))

test_that("classify gives the report's label of points whose classes are known", {
  expect_identical(classify(known_points$sand, known_points$clay), known_points$label)
})

# The label as the report cuts it, from all the names of a point's classes.
cut_label <- function(names) substr(names, 1, 41)

test_that("memberships, texture_class and classify decide alike", {
  held <- memberships(known_points$sand, known_points$clay)
  expect_identical(dim(held), c(nrow(known_points), 12L))
  expect_identical(colnames(held), class_names())
  names_held <- apply(held, 1, function(row) {
    if (any(row)) paste(class_names()[row], collapse = "/") else "unknown texture"
  })
  expect_identical(cut_label(names_held), known_points$label)

  texture <- texture_class(known_points$sand, known_points$clay)
  expect_identical(levels(texture), class_names())
  one_class <- rowSums(held) == 1
  expect_identical(as.character(texture[one_class]), known_points$label[one_class])
  expect_true(all(is.na(texture[!one_class])))
  expect_identical(attr(texture, "classes")[!one_class], names_held[!one_class])
  expect_true(all(is.na(attr(texture, "classes")[one_class])))
})

test_that("the class names and polygons are the class table's", {
  expect_identical(class_names(), c(
    "arenoso", "arenoso franco", "franco arenoso", "franco", "limoso", "franco limoso",
    "franco argilo limoso", "franco argilo arenoso", "franco argiloso", "argilo arenoso",
    "argilo limoso", "argiloso"))
  polygons <- class_polygons()
  expect_identical(names(polygons), c("class", "vertex", "sand", "clay"))
  expect_identical(levels(polygons$class), class_names())
  expect_identical(as.vector(table(polygons$class)), c(3L, 4L, 7L, 5L, 4L, 7L, 4L, 5L, 4L, 3L,
                                                       4L, 6L))
  expect_identical(polygons$vertex, unlist(lapply(table(polygons$class), seq_len),
                                           use.names = FALSE))
  # The two coordinates that are not whole numbers, as floats.
  expect_setequal(polygons$sand[polygons$sand != round(polygons$sand)],
                  c(53.740001678466796875, 51.70999908447265625))
  # Every vertex lies on its own polygon's boundary.
  held <- memberships(polygons$sand, polygons$clay)
  expect_true(all(held[cbind(seq_len(nrow(polygons)), as.integer(polygons$class))]))
})

test_that("NA and NaN give NA, infinities and values beyond the float range no class", {
  sand <- c(NA, 40, NaN, 40, Inf, 40, -Inf, 1e39)
  clay <- c(20, NA, 20, NaN, 20, Inf, 20, 20)
  expect_identical(classify(sand, clay),
                   c(rep(NA_character_, 4), rep("unknown texture", 4)))
  held <- memberships(sand, clay)
  expect_true(all(is.na(held[1:4, ])))
  expect_false(any(held[5:8, ]))
  texture <- texture_class(sand, clay)
  expect_true(all(is.na(texture)))
  expect_identical(attr(texture, "classes"), c(rep(NA_character_, 4),
                                               rep("unknown texture", 4)))
  expect_identical(classify(NA, 20), NA_character_)
  expect_identical(classify(c(NA, NA), 20L), c(NA_character_, NA_character_))
})

test_that("one value recycles over the other; names come with the values", {
  expect_identical(classify(45, c(27, 20)), classify(c(45, 45), c(27, 20)))
  expect_identical(classify(c(40, 60), 18), classify(c(40, 60), c(18, 18)))
  expect_identical(classify(45L, 27L), "franco/franco limoso/franco argiloso")
  expect_identical(classify(numeric(), 20), character())
  expect_identical(dim(memberships(numeric(), numeric())), c(0L, 12L))
  expect_identical(length(texture_class(20, numeric())), 0L)
  expect_identical(names(classify(c(a = 45, b = 40), 27)), c("a", "b"))
  expect_identical(names(classify(45, c(x = 27, y = 20))), c("x", "y"))
  expect_identical(rownames(memberships(c(a = 45, b = 40), 27)), c("a", "b"))
  expect_identical(names(texture_class(c(a = 45, b = 40), 20)), c("a", "b"))
  expect_identical(names(fixed_field(c(a = 1, b = 2))), c("a", "b"))
})
