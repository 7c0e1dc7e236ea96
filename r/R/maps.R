# texture_map: sand and clay rasters (terra SpatRasters) to a texture map, block by block.

# The unit a raster's file gives its band (GDAL's unit type), "" when none or in memory: terra
# does not keep it, gdalinfo's description shows it.
file_unit <- function(x) {
  source <- terra::sources(x)[1L]
  if (!nzchar(source)) return("")
  line <- grep("^\\s*Unit Type: ", terra::describe(source), value = TRUE)
  if (length(line)) sub("^\\s*Unit Type: ", "", line[[1L]]) else ""
}

# How the compiled code reads a raster's values: its type, scale, offset and units; the
# raster itself with its scale and offset taken off, so that terra gives its own pixels.
raster_rule <- function(x, name, units, call) {
  if (!inherits(x, "SpatRaster")) {
    stop_input(call, "%s is %s; give a terra SpatRaster (terra::rast(\"file.tif\"))", name,
               describe_type(x))
  }
  if (terra::nlyr(x) != 1L) {
    stop_input(call, "%s holds %d layers; give one (%s[[1]])", name, terra::nlyr(x), name)
  }
  type <- terra::datatype(x)
  if (is.na(type)) type <- ""
  if (!.is_pixel_type(type)) {
    stop_input(call, "%s holds pixels of type %s; give a raster of real numbers", name, type)
  }
  if (is.null(units)) {
    unit <- file_unit(x)
    units <- .units_of_unit_text(unit)
    if (is.na(units)) {
      stop_input(call, paste0("%s gives its unit as '%s', which grainmap does not know;",
                              " give units = \"percent\", \"g/kg\" or \"fraction\""), name, unit)
    }
  }
  scoff <- terra::scoff(x)
  if (!all(is.finite(scoff))) {
    stop_input(call, "%s has a scale or offset that is not a finite number", name)
  }
  own <- x
  terra::scoff(own) <- NULL
  list(raster = own, rule = list(type = type, scale = scoff[1L, 1L], offset = scoff[1L, 2L],
                                 units = units))
}

#' The texture map of sand and clay rasters
#'
#' Every pixel of two terra rasters on one grid, decided as `grainmap-map` decides it: the
#' pixel stands for its value times the band's scale plus its offset, in the raster's units,
#' and is stored as grainmap stores the decimal text of that quantity in percent, rounded once
#' (an integer pixel is its integer, a float pixel its shortest decimal text, the scale and
#' offset their shortest decimal texts: 345 g/kg with scale 0.1 is 34.5 exactly), then
#' classified by grainmap's own classifier. The rasters are read and the map written block by
#' block (terra's `blocks()`), so a map of any size fits in memory.
#'
#' @param sand,clay terra `SpatRaster`s of one layer each, on the same grid (the same
#'   rows, columns, extent and coordinate system: `terra::compareGeom`), of any integer or
#'   float pixel type. Missing values (the file's nodata, NaN) are no data.
#' @param units `"percent"`, `"g/kg"` or `"fraction"` for both rasters; `NULL` (the
#'   default) takes the unit each raster's file gives its band (none, `"%"` or `"percent"`,
#'   `"g/kg"` or `"g kg-1"`, `"fraction"`).
#' @param filename where terra writes the map (a GeoTIFF of two layers); `""` lets terra
#'   choose (in memory when small enough, else a temporary file).
#' @param overwrite passed to terra when `filename` exists.
#' @return A `SpatRaster` of two layers with the grid of `sand`: `texture_class`, a
#'   categorical layer (the first class that holds the pixel, 1 to 12 in the order of
#'   [class_names()], 0 for unknown texture), whose categories (`terra::cats`) give each
#'   value's `portuguese` name (the active one) and `english` name and whose colour table holds grainmap's colours; and
#'   `texture_classes`, the bits of every class that holds the pixel (bit k-1 for class k, so
#'   that a pixel on a boundary keeps all its classes, 0 for unknown texture). Both are `NA`
#'   where sand or clay is missing, where `grainmap-map` writes 255 and 65535.
#' @examples
#' if (requireNamespace("terra", quietly = TRUE)) {
#'   grid <- terra::rast(nrows = 2, ncols = 2, xmin = 0, xmax = 2, ymin = 0, ymax = 2)
#'   sand <- terra::rast(grid, vals = c(40, 45, 60, NA))
#'   clay <- terra::rast(grid, vals = c(20, 27, 60, 10))
#'   texture <- texture_map(sand, clay)
#'   terra::values(texture)
#' }
#' @export
texture_map <- function(sand, clay, units = NULL, filename = "", overwrite = FALSE) {
  call <- sys.call()
  if (!requireNamespace("terra", quietly = TRUE)) {
    stop_input(call, "texture_map needs the package terra (on Debian: r-cran-terra)")
  }
  if (!is.null(units) && !(is.character(units) && length(units) == 1L &&
                           units %in% c("percent", "g/kg", "fraction"))) {
    stop_input(call, "units is %s; give \"percent\", \"g/kg\" or \"fraction\"",
               if (is.character(units)) encodeString(units[1L], quote = "\"")
               else describe_type(units))
  }
  sand_read <- raster_rule(sand, "sand", units, call)
  clay_read <- raster_rule(clay, "clay", units, call)
  if (!isTRUE(terra::compareGeom(sand, clay, stopOnError = FALSE))) {
    stop_input(call, paste0("sand and clay do not lie on the same grid (their rows,",
                            " columns, extent or coordinate system differ)"))
  }
  map <- terra::rast(sand, nlyrs = 2L)
  names(map) <- c("texture_class", "texture_classes")
  columns <- terra::ncol(sand)
  terra::readStart(sand_read$raster)
  on.exit(terra::readStop(sand_read$raster), add = TRUE)
  terra::readStart(clay_read$raster)
  on.exit(terra::readStop(clay_read$raster), add = TRUE)
  blocks <- terra::writeStart(map, filename, overwrite = overwrite, datatype = "INT2U",
                              names = names(map))
  for (i in seq_len(blocks$n)) {
    rows <- c(blocks$row[i], blocks$nrows[i])
    layers <- .texture_layers(
      terra::readValues(sand_read$raster, rows[1L], rows[2L], 1L, columns), sand_read$rule,
      terra::readValues(clay_read$raster, rows[1L], rows[2L], 1L, columns), clay_read$rule)
    terra::writeValues(map, c(layers$texture_class, layers$texture_classes), rows[1L],
                       rows[2L])
  }
  map <- terra::writeStop(map)
  legend <- .texture_legend()
  levels(map) <- list(legend[c("value", "portuguese", "english")], NULL)
  terra::coltab(map, layer = 1L) <- data.frame(value = legend$value, col = legend$colour)
  names(map) <- c("texture_class", "texture_classes")  # terra names a layer by its levels
  map
}
