#' grainmap: soil texture classes of the Portuguese texture triangle, decided exactly
#'
#' The classifier and the sample-file reader of the console tool grainmap, on R vectors and
#' data frames. Every class whose polygon holds a point is found, boundaries and shared
#' vertices included, on the values as grainmap stores them (single precision); sample files
#' are read exactly as grainmap reads them.
#'
#' The functions: [classify()], [memberships()] and [texture_class()] decide the classes of
#' sand and clay percentages; [class_names()] and [class_polygons()] give the class table;
#' [fixed_field()] gives the 5-character field in which grainmap's report shows a value;
#' [read_samples()] reads a sample file; [read_table()] a spreadsheet's table of samples.
#'
#' @keywords internal
#' @useDynLib grainmap, .registration = TRUE
#' @importFrom Rcpp sourceCpp
"_PACKAGE"
