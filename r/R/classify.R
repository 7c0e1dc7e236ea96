#' Texture labels of soil samples, as grainmap's report writes them
#'
#' Decides, for each sample, every class of the Portuguese soil texture triangle whose polygon
#' holds the point (sand %, clay %), boundaries and shared vertices included, exactly as the
#' console tool grainmap decides it, and gives the label its report writes: the names of those
#' classes in table order, joined by `"/"`, cut at 41 characters as the report cuts them, or
#' `"unknown texture"` when no class holds the point.
#'
#' @section Stored values:
#' grainmap stores each sample value in single precision, the float nearest to the text in
#' the sample file, and decides on those values. Each R value (a double) is stored the same
#' way: as the float nearest to it; and a double lying exactly halfway between two floats as
#' the float grainmap stores for the shortest decimal text that R reads back as that very
#' double (`sprintf("%.*g", d, x)` with the fewest digits `d` that give `x` back). So the
#' answer for `x` is always grainmap's answer for that text, the way R writes `x` without
#' losing it. (The same rule as grainmap's Python module.) Integers are exact. A value beyond
#' the single-precision range (about 3.4e38) is stored as an infinity, and an infinite value
#' lies in no class. `NA` and `NaN` in either argument give `NA`.
#'
#' @section Input:
#' `sand` and `clay` are numeric vectors (double or integer) of the same length, or one of
#' them of length 1, which is recycled; a vector of `NA` alone is taken as missing values.
#' Text, factors, lists, data frames and truth values are refused with an error, and so are
#' lengths that do not recycle. Large vectors are shared among up to 8 threads.
#'
#' @param sand,clay Sand and clay percentages.
#' @return A character vector, one label per sample, with the names of `sand` (or else of
#'   `clay`) where it has names and as many values as the result.
#' @seealso [memberships()] for every class of every point, [texture_class()] for a factor.
#' @examples
#' classify(c(40, 45, 60, 37), c(20, 27, 60, 40))
#'
#' samples <- data.frame(site = c("A", "B", "C"), sand = c(67.4, 21, 50), clay = c(3.5, 12, 50))
#' samples$texture <- classify(samples$sand, samples$clay)
#' samples
#' @export
classify <- function(sand, clay) {
  points <- points_of(sand, clay, sys.call())
  labels <- .classify(points$sand, points$clay)
  names(labels) <- points$names
  labels
}

#' Every class that holds each point
#'
#' The same decision as [classify()], as a logical matrix: one row per sample, one column per
#' class of the texture triangle, in table order, named by [class_names()]. A point on a
#' boundary is `TRUE` in every class that meets there; a point in no class is `FALSE` in all
#' twelve columns.
#'
#' @inheritSection classify Stored values
#' @inheritSection classify Input
#' @inheritParams classify
#' @return A logical matrix of `length` rows and 12 columns; a row of `NA` where `sand` or
#'   `clay` is `NA`. The row names are the names of `sand` or `clay`, as for [classify()].
#' @examples
#' memberships(c(40, 45), c(20, 27))
#'
#' # How many samples fall in each class
#' colSums(memberships(runif(1000, 0, 50), runif(1000, 0, 50)))
#' @export
memberships <- function(sand, clay) {
  points <- points_of(sand, clay, sys.call())
  if (points$count > .Machine$integer.max) {
    stop_input(sys.call(), "a matrix holds at most %d rows: classify fewer points at a time",
               .Machine$integer.max)
  }
  held <- .memberships(points$sand, points$clay)
  if (!is.null(points$names)) rownames(held) <- points$names
  held
}

#' The texture class of each point, as a factor
#'
#' A factor whose levels are the twelve class names of [class_names()], in table order. A point
#' that exactly one class holds gets that class. A point on a boundary, which several classes
#' hold, and a point that no class holds, get `NA`; for those the attribute `"classes"` tells
#' why.
#'
#' @section The attribute "classes":
#' `attr(result, "classes")` is a character vector as long as the result. Where the factor is
#' `NA` but neither `sand` nor `clay` is, it holds the names of every class that holds the
#' point, in table order, joined by `"/"` and never cut (`"franco/franco limoso/franco
#' argiloso"` for 45 % sand, 27 % clay), or `"unknown texture"` when no class holds it.
#' Everywhere else it is `NA`. The attribute goes where the vector goes whole (a data frame
#' column, say) and is lost when the factor is subset, as a factor's attributes are.
#'
#' @inheritSection classify Stored values
#' @inheritSection classify Input
#' @inheritParams classify
#' @return A factor, with the attribute `"classes"`, named as for [classify()].
#' @examples
#' texture <- texture_class(c(40, 45, 60, 24), c(20, 27, 60, 6))
#' texture
#' attr(texture, "classes")
#' table(texture_class(runif(1000, 0, 50), runif(1000, 0, 50)), useNA = "ifany")
#' @export
texture_class <- function(sand, clay) {
  points <- points_of(sand, clay, sys.call())
  decided <- .texture_class(points$sand, points$clay)
  texture <- structure(decided$codes, levels = class_names(), class = "factor")
  names(texture) <- points$names
  attr(texture, "classes") <- decided$classes
  texture
}

#' The classes of the texture triangle
#'
#' The twelve class names, in the order in which a label lists them and [memberships()] gives
#' its columns: the order of grainmap's class table.
#'
#' @return A character vector of 12 names.
#' @examples
#' class_names()
#' @export
class_names <- function() {
  .class_names()
}

#' The polygons of the texture triangle, for plotting
#'
#' Each class's polygon as grainmap holds it: its vertices in order, sand % and clay % in
#' single precision, widened exactly to double (so 53.74 is 53.740001678466796875). Ready for
#' `ggplot2::geom_polygon()`, one group per class.
#'
#' @return A data frame with one row per vertex: `class` (a factor with the levels of
#'   [class_names()]), `vertex` (its place in the polygon, from 1), `sand`, `clay`.
#' @examples
#' polygons <- class_polygons()
#' head(polygons)
#' if (requireNamespace("ggplot2", quietly = TRUE)) {
#'   ggplot2::ggplot(polygons, ggplot2::aes(sand, clay, group = class, fill = class)) +
#'     ggplot2::geom_polygon(colour = "black")
#' }
#' @export
class_polygons <- function() {
  table <- .class_polygons()
  names <- class_names()
  data.frame(class = factor(names[table$class], levels = names), vertex = table$vertex,
             sand = table$sand, clay = table$clay)
}

#' The 5-character field in which grainmap's report shows a value
#'
#' Each value, stored in single precision as grainmap stores a sample, written right-aligned in
#' 5 characters with one digit after the point, rounded to nearest with an exact half away from
#' zero: `" 40.0"`, `" 12.3"` for 12.25, `"  0.3"` for 0.35 (stored as 0.3499999940), `"100.0"`
#' for 99.96. `"*****"` when the text does not fit (1000 or more, -100 or less after rounding),
#' and for subnormal values and infinities.
#'
#' @inheritSection classify Stored values
#' @param x A numeric vector (double or integer).
#' @return A character vector of 5-character fields; `NA` where `x` is `NA`.
#' @examples
#' fixed_field(c(40, 12.25, 0.35, 99.96, 999.95, -0.04))
#' @export
fixed_field <- function(x) {
  values <- as_percentages(x, "x", sys.call())
  fields <- .fixed_field(values)
  names(fields) <- names(x)
  fields
}
