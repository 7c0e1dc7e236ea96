# texture_map against grainmap-map: rasters made here with terra, every pixel of both layers
# the same as the program's maps of the same files (its no data, 255 and 65535, read as NA).

map_program <- function() {
  program <- Sys.getenv("GRAINMAP_MAP_EXECUTABLE")
  if (!nzchar(program)) skip("GRAINMAP_MAP_EXECUTABLE does not name grainmap-map")
  program
}

# Runs grainmap-map, bounded in time like every run of a program here.
run_map <- function(arguments) {
  status <- system2("timeout", c(kRunDeadline, map_program(), arguments), stdout = FALSE,
                    stderr = FALSE, env = character())
  expect_equal(status, 0L)
}

write_pair <- function(directory, sand, clay, datatype, scale = 1, nodata = NULL) {
  grid <- terra::rast(nrows = nrow(sand), ncols = ncol(sand), xmin = 2600000,
                      xmax = 2600000 + 250 * ncol(sand), ymin = 2200000 - 250 * nrow(sand),
                      ymax = 2200000, crs = "EPSG:3035")
  for (layer in list(list("sand.tif", sand), list("clay.tif", clay))) {
    raster <- terra::rast(grid, vals = as.vector(t(layer[[2]])))
    path <- file.path(directory, layer[[1]])
    terra::writeRaster(raster, path, datatype = datatype, overwrite = TRUE,
                       NAflag = if (is.null(nodata)) NA else nodata)
    if (scale != 1) {
      # terra writes no scale: GDAL's own tool sets it in the file.
      scaled <- file.path(directory, "scaled.tif")
      expect_equal(system2("gdal_translate", c("-q", "-a_scale", scale, path, scaled)), 0L)
      file.rename(scaled, path)
    }
  }
}

expect_program_pixels <- function(directory, texture) {
  paths <- file.path(directory, c("sand.tif", "clay.tif", "map.tif"))
  run_map(c(paths[1:2], "-o", paths[3]))
  first <- terra::values(terra::rast(file.path(directory, "map.tif")), mat = FALSE)
  all <- terra::values(terra::rast(file.path(directory, "map-classes.tif")), mat = FALSE)
  expect_equal(as.vector(terra::values(texture[[1]], mat = FALSE)), first)
  expect_equal(as.vector(terra::values(texture[[2]], mat = FALSE)), all)
}

test_that("float percentages give grainmap-map's pixels, every vertex and edge included", {
  skip_if_not_installed("terra")
  directory <- tempfile("grainmap-map-")
  dir.create(directory)
  on.exit(unlink(directory, recursive = TRUE))
  polygons <- class_polygons()
  edges <- do.call(rbind, lapply(split(polygons, polygons$class), function(p) {
    n <- nrow(p)
    next_vertex <- c(2:n, 1)
    rbind(data.frame(sand = p$sand, clay = p$clay),
          data.frame(sand = (p$sand + p$sand[next_vertex]) / 2,
                     clay = (p$clay + p$clay[next_vertex]) / 2))
  }))
  set.seed(27)
  count <- 40 * 30
  sand <- c(edges$sand, runif(count - nrow(edges), -3, 103))
  clay <- c(edges$clay, runif(count - nrow(edges), -3, 103))
  sand[count] <- NA
  write_pair(directory, matrix(sand, 30, 40, byrow = TRUE), matrix(clay, 30, 40, byrow = TRUE),
             "FLT4S", nodata = -9999)
  texture <- texture_map(terra::rast(file.path(directory, "sand.tif")),
                         terra::rast(file.path(directory, "clay.tif")))
  expect_program_pixels(directory, texture)
  expect_equal(names(texture), c("texture_class", "texture_classes"))
  expect_true(terra::is.factor(texture)[1])
  levels <- terra::cats(texture)[[1]]
  expect_equal(levels$portuguese[levels$value == 6], "franco limoso")
  expect_equal(levels$english[levels$value == 6], "silt loam")
  expect_equal(levels$portuguese[levels$value == 0], "unknown texture")
})

test_that("integers in g/kg with a scale of 0.1 are percent of their decimal value", {
  skip_if_not_installed("terra")
  directory <- tempfile("grainmap-map-")
  dir.create(directory)
  on.exit(unlink(directory, recursive = TRUE))
  tenths <- -10:1010
  sand <- matrix(tenths, 1)
  clay <- matrix((tenths * 7919) %% 1021 - 10, 1)
  sand[1, 1] <- NA
  write_pair(directory, sand, clay, "INT2S", scale = 0.1, nodata = -32768)
  sand_raster <- terra::rast(file.path(directory, "sand.tif"))
  expect_equal(unname(terra::scoff(sand_raster)[1, 1]), 0.1)
  texture <- texture_map(sand_raster, terra::rast(file.path(directory, "clay.tif")))
  expect_program_pixels(directory, texture)
})

test_that("rasters that do not fit are refused with a message", {
  skip_if_not_installed("terra")
  grid <- terra::rast(nrows = 2, ncols = 2, xmin = 0, xmax = 2, ymin = 0, ymax = 2)
  sand <- terra::rast(grid, vals = c(40, 45, 60, 10))
  wide <- terra::rast(nrows = 2, ncols = 3, xmin = 0, xmax = 3, ymin = 0, ymax = 2, vals = 1:6)
  expect_error(texture_map(sand, wide), "sand and clay do not lie on the same grid")
  expect_error(texture_map(c(sand, sand), sand), "sand holds 2 layers; give one")
  expect_error(texture_map(1:4, sand), "sand is of type integer; give a terra SpatRaster")
  expect_error(texture_map(sand, sand, units = "ppm"), "units is \"ppm\"")
})
