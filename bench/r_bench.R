#!/usr/bin/env Rscript
# The R package's memberships against R's geometry packages, over the twelve class polygons of
# class_polygons(): sp::point.in.polygon (one call per class, a point on the boundary counted
# as inside) and sf::st_intersects (the points against all twelve polygons at once, GEOS,
# boundary included). For each set of points: the median time of each, its throughput, the
# ratio of the faster peer's time to its own, and how many points it gives other classes than
# grainmap does. grainmap shares a large vector among up to 8 threads; it is also timed in one
# thread, in chunks of 16 384 points, too small to be shared.
#
# usage: bench/r_bench.R [--runs 3] [--sizes 1e6 1e7] [--sets survey uniform] [--library DIR]
#                        [--peers sp sf]
# (the package installed, or in DIR: R CMD INSTALL -l DIR build/release/r/grainmap_*.tar.gz;
# sp and sf from Debian: r-cran-sp, r-cran-sf)

options_of <- function(args) {
  options <- list(runs = 3, sizes = c(1e6, 1e7), sets = c("survey", "uniform"), library = NULL,
                  peers = c("sp", "sf"))
  name <- NULL
  for (arg in args) {
    if (startsWith(arg, "--")) {
      name <- substring(arg, 3)
      if (!name %in% names(options)) stop("unknown option --", name)
      options[[name]] <- character()
    } else {
      options[[name]] <- c(options[[name]], arg)
    }
  }
  options$runs <- as.integer(options$runs)
  options$sizes <- as.numeric(options$sizes)
  options
}

options(width = 160)
options <- options_of(commandArgs(trailingOnly = TRUE))
if (length(options$library)) .libPaths(c(options$library, .libPaths()))
suppressPackageStartupMessages({
  library(grainmap)
  if ("sp" %in% options$peers) library(sp)
  if ("sf" %in% options$peers) library(sf)
})

# Survey values: sand and clay at 0.1 % inside the triangle, as surveys give them, many on the
# class edges. Uniform: any doubles over the square 0..100 by 0..100, half outside the triangle.
points_of_set <- function(set, n) {
  set.seed(20261226)
  if (set == "survey") {
    sand <- round(runif(n, 0, 100), 1)
    clay <- round(runif(n, 0, 100 - sand), 1)
  } else {
    sand <- runif(n, 0, 100)
    clay <- runif(n, 0, 100)
  }
  list(sand = sand, clay = clay)
}

polygons <- split(class_polygons(), class_polygons()$class)

sp_memberships <- function(points) {
  held <- vapply(polygons, function(polygon) {
    point.in.polygon(points$sand, points$clay, polygon$sand, polygon$clay) > 0
  }, logical(length(points$sand)))
  if (is.null(dim(held))) dim(held) <- c(length(points$sand), length(polygons))
  held
}

sf_polygons <- st_sfc(lapply(polygons, function(polygon) {
  ring <- cbind(polygon$sand, polygon$clay)
  st_polygon(list(rbind(ring, ring[1, ])))
})) |> tryCatch(error = function(e) NULL)

# The points made once per set (not timed with the test, but reported).
sf_points <- function(points) {
  st_as_sf(data.frame(sand = points$sand, clay = points$clay), coords = c("sand", "clay"))
}

sf_memberships <- function(points_sf) {
  hits <- st_intersects(points_sf, sf_polygons)
  held <- matrix(FALSE, length(hits), length(polygons))
  held[cbind(rep(seq_along(hits), lengths(hits)), unlist(hits))] <- TRUE
  held
}

one_thread <- function(points) {
  n <- length(points$sand)
  for (start in seq(1, n, by = 16384)) {
    chunk <- start:min(n, start + 16383)
    memberships(points$sand[chunk], points$clay[chunk])
  }
}

timed <- function(runs, work) {
  times <- numeric(runs)
  for (run in seq_len(runs)) {
    gc()
    start <- Sys.time()
    result <- work()
    times[run] <- as.numeric(Sys.time() - start, units = "secs")
  }
  list(time = median(times), low = min(times), high = max(times), result = result)
}

# How many points a peer gives other classes than grainmap, and how many of those it puts in
# no class at all where grainmap finds one.
differing <- function(held, reference) {
  differ <- rowSums(held != reference) > 0
  c(differ = sum(differ), none = sum(differ & rowSums(held) == 0 & rowSums(reference) > 0))
}

rows <- list()
for (set in options$sets) {
  for (n in options$sizes) {
    points <- points_of_set(set, n)
    line <- function(classifier, measured, differ = c(NA, NA)) {
      data.frame(points = set, n = n, classifier = classifier, time = measured$time,
                 low = measured$low, high = measured$high, differ = differ[[1]],
                 in_no_class = differ[[2]])
    }
    grainmap_run <- timed(options$runs, function() memberships(points$sand, points$clay))
    reference <- unname(grainmap_run$result)
    found <- list(line("grainmap memberships", grainmap_run))
    found[[2]] <- line("grainmap memberships, one thread",
                       timed(options$runs, function() one_thread(points)))
    if ("sp" %in% options$peers) {
      sp_run <- timed(options$runs, function() sp_memberships(points))
      found[[length(found) + 1]] <- line("sp::point.in.polygon", sp_run,
                                         differing(unname(sp_run$result), reference))
    }
    if ("sf" %in% options$peers) {
      made <- system.time(points_sf <- sf_points(points))[["elapsed"]]
      sf_run <- timed(options$runs, function() sf_memberships(points_sf))
      found[[length(found) + 1]] <- line(sprintf("sf::st_intersects (points made in %.1f s)",
                                                 made), sf_run,
                                         differing(sf_run$result, reference))
      rm(points_sf)
    }
    found <- do.call(rbind, found)
    peers <- found$time[!startsWith(found$classifier, "grainmap")]
    fastest_peer <- if (length(peers)) min(peers) else NA
    found$throughput <- n / found$time / 1e6
    found$ratio <- fastest_peer / found$time
    print(format(found, digits = 3), row.names = FALSE)
    rows[[length(rows) + 1]] <- found
    rm(points, grainmap_run, reference)
    invisible(gc())
  }
}
