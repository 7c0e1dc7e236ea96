# The checks every function makes of its arguments, and the points they give.

# An error of the user's call `call`, its message made by sprintf.
stop_input <- function(call, format, ...) {
  stop(simpleError(sprintf(format, ...), call))
}

# A file's name, one character string, or an error of `call`.
check_path <- function(path, call) {
  if (!is.character(path)) {
    stop_input(call, "path must be a file name (a character string), not %s",
               describe_type(path))
  }
  if (length(path) != 1L || is.na(path)) {
    stop_input(call, "path must be one file name, not %s",
               if (length(path) == 1L) "NA" else sprintf("%d", length(path)))
  }
}

describe_type <- function(x) {
  if (is.null(x)) "NULL" else if (is.object(x)) {
    sprintf("of class %s", class(x)[[1L]])
  } else {
    sprintf("of type %s", typeof(x))
  }
}

# The values of argument `name` as the double vector the compiled code takes: any numeric
# vector (integers are exact as doubles), or NA alone. Text, factors, lists, truth values and
# everything else are refused with an error of `call`.
as_percentages <- function(x, name, call) {
  if (is.factor(x)) {
    stop_input(call, paste0("%s is a factor; give numbers (as.numeric(as.character(%s)) if",
                            " its levels are numbers)"), name, name)
  }
  if (is.character(x)) {
    shown <- if (length(x)) sprintf(" (%s)", encodeString(x[[1L]], quote = "\"")) else ""
    stop_input(call, "%s holds text%s; give numbers", name, shown)
  }
  if (is.data.frame(x)) {
    stop_input(call, "%s is a data frame; give one of its columns", name)
  }
  if (is.list(x)) {
    stop_input(call, "%s is a list; give a numeric vector (unlist() it if it holds numbers)",
               name)
  }
  if (is.logical(x)) {
    if (all(is.na(x))) return(as.double(x))
    stop_input(call, "%s holds truth values (TRUE, FALSE); give numbers", name)
  }
  if (!is.numeric(x)) {
    stop_input(call, "%s is %s; give numbers", name, describe_type(x))
  }
  if (is.double(x)) x else as.double(x)
}

# The names the result takes: those of whichever argument has as many values as the result.
point_names <- function(sand, clay, count) {
  if (!is.null(names(sand)) && length(sand) == count) return(names(sand))
  if (!is.null(names(clay)) && length(clay) == count) return(names(clay))
  NULL
}

# sand and clay checked and recycled as R recycles them: equal lengths, or one of length 1.
points_of <- function(sand, clay, call) {
  sand_values <- as_percentages(sand, "sand", call)
  clay_values <- as_percentages(clay, "clay", call)
  sand_count <- length(sand_values)
  clay_count <- length(clay_values)
  if (sand_count != clay_count && sand_count != 1L && clay_count != 1L) {
    stop_input(call, paste0("sand has %.0f values and clay %.0f: give as many of each, or a",
                            " single value for either"), sand_count, clay_count)
  }
  count <- if (sand_count == 0L || clay_count == 0L) 0 else max(sand_count, clay_count)
  list(sand = sand_values, clay = clay_values, count = count,
       names = point_names(sand, clay, count))
}
