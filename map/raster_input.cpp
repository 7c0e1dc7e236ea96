/*
 * Opens a raster and turns what GDAL says of its band into the rule by which its pixels are read:
 * type, scale, offset, nodata and unit. What cannot be used comes back as a Raster with a failure
 * and a ready message, so a caller checks `failure` before it touches the dataset or the band.
 * Once both rasters are open, grid_difference compares size, geotransform and coordinate system
 * and words every difference. Nothing is resampled or reprojected here: rasters that differ are
 * only described.
 */
#include "map/raster_input.h"

#include <ogr_spatialref.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>

#include "common/table.h"
#include "host/error_text.h"
#include "host/files.h"
#include "map/gdal_failures.h"
#include "map/message_text.h"

namespace grainmap::map {
namespace {

using bindings::PixelType;

// The dataset of the raster returned is empty; one opened earlier is closed when the caller's own
// Raster goes.
Raster failed(RasterFailure failure, std::string message) {
  Raster raster;
  raster.failure = failure;
  raster.message = std::move(message);
  return raster;
}

// A raster GDAL cannot open: one the host cannot open to read either is not to be had at all
// (its reason says why); any other is no raster GDAL reads.
Raster unopened(std::string_view path) {
  // A missing file ends as CannotOpen with the host's reason, a readable text file as Unfit with
  // GDAL's message in brackets.
  const std::string gdal = gdal_failure("GDAL does not read it");
  const host::OpenResult opened = host::open_for_reading_alongside(path);
  if (opened.failure != host::OpenFailure::None) {
    return failed(RasterFailure::CannotOpen,
                  "cannot open " + quoted(path) + ": " + reason_text(opened.reason));
  }
  (void)host::close_file(opened.handle);
  return failed(RasterFailure::Unfit, quoted(path) + " is not a raster (" + gdal + ")");
}

// The complex types are left out on purpose: open_raster refuses a type that has no row here.
constexpr std::array<TableRow<GDALDataType, PixelType>, 9> kPixelTypes{{
    {GDT_Byte, PixelType::UInt8},
    {GDT_UInt16, PixelType::UInt16},
    {GDT_Int16, PixelType::Int16},
    {GDT_UInt32, PixelType::UInt32},
    {GDT_Int32, PixelType::Int32},
    {GDT_UInt64, PixelType::UInt64},
    {GDT_Int64, PixelType::Int64},
    {GDT_Float32, PixelType::Float32},
    {GDT_Float64, PixelType::Float64},
}};

// GDAL before 3.7 keeps signed bytes as Byte, marked in the band's image structure.
std::optional<PixelType> pixel_type_of(GDALRasterBand& band) {
#if GDAL_VERSION_NUM >= GDAL_COMPUTE_VERSION(3, 7, 0)
  // GDT_Int8 exists only from GDAL 3.7 on, so the name may not even be compiled with older
  // headers.
  if (band.GetRasterDataType() == GDT_Int8) return PixelType::Int8;
#endif
  const char* structure = band.GetMetadataItem("PIXELTYPE", "IMAGE_STRUCTURE");
  // Has to be tested before the table, which would read the marked band as UInt8: the byte 0xFF is
  // -1 here, not 255.
  if (band.GetRasterDataType() == GDT_Byte && structure != nullptr &&
      std::string_view(structure) == "SIGNEDBYTE") {
    return PixelType::Int8;
  }
  return look_up(kPixelTypes, band.GetRasterDataType());
}

// GDAL has separate getters for the nodata of 64-bit integer bands, hence the switch. `has` stays
// 0 when none is set, which tells a missing nodata from a nodata of 0.
std::optional<double> nodata_of(GDALRasterBand& band) {
  int has = 0;
  double nodata = 0.0;
  switch (band.GetRasterDataType()) {
    case GDT_Int64: nodata = static_cast<double>(band.GetNoDataValueAsInt64(&has)); break;
    case GDT_UInt64: nodata = static_cast<double>(band.GetNoDataValueAsUInt64(&has)); break;
    default: nodata = band.GetNoDataValue(&has); break;
  }
  return has != 0 ? std::optional<double>(nodata) : std::nullopt;
}

// Nodata is left out because the rule already carries it, and all-valid because there is nothing
// to mask. What remains is a mask of its own, such as one for the whole dataset or an alpha band.
bool has_mask_band(GDALRasterBand& band) {
  const int flags = band.GetMaskFlags();
  return (flags & (GMF_ALL_VALID | GMF_NODATA)) == 0;
}

std::string pixel_size_text(GDALDataset& dataset) {
  return std::to_string(dataset.GetRasterXSize()) + " x " +
         std::to_string(dataset.GetRasterYSize());
}

struct GeoTransform {
  bool has = false;
  std::array<double, 6> coefficients{};
};

GeoTransform geotransform_of(GDALDataset& dataset) {
  GeoTransform transform;
  transform.has = dataset.GetGeoTransform(transform.coefficients.data()) == CE_None;
  return transform;
}

// Two rasters without a transform agree; one with and one without do not. Otherwise each
// coefficient may differ by a millionth of the largest pixel term of `a`, which absorbs rounding
// in the files: with pixels of 30 the limit is 0.00003, so origins 0.00002 apart agree and origins
// 0.00005 apart do not.
bool same_transform(const GeoTransform& a, const GeoTransform& b) {
  if (a.has != b.has) return false;
  if (!a.has) return true;
  const auto& x = a.coefficients;
  double pixel = 0.0;
  // Coefficients 0 and 3 are the origin and would make the tolerance far too wide, so only the
  // pixel size and rotation terms count.
  for (const std::size_t i : {std::size_t{1}, std::size_t{2}, std::size_t{4}, std::size_t{5}})
    pixel = std::max(pixel, std::abs(x[i]));
  for (std::size_t i = 0; i < x.size(); ++i) {
    // Written as a negated <= so that a NaN, for which every comparison is false, counts as a
    // difference.
    if (!(std::abs(x[i] - b.coefficients[i]) <= pixel * 1e-6)) return false;
  }
  return true;
}

// to_chars gives the shortest text that reads back as the same double, whatever the locale, so two
// values that differ never look alike in a message. 32 characters hold any double in this form.
std::string number_text(double value) {
  std::array<char, 32> text{};
  const auto written = std::to_chars(text.data(), text.data() + text.size(), value);
  return std::string(text.data(), written.ptr);
}

// The coefficients 512345, 30, 0, 4612345, 0, -30 give "origin 512345, 4612345, pixel 30 x -30";
// the rotation is added only when one of its terms is not zero.
std::string transform_text(const GeoTransform& transform) {
  if (!transform.has) return "none";
  const auto& c = transform.coefficients;
  std::string text = "origin " + number_text(c[0]) + ", " + number_text(c[3]) + ", pixel " +
                     number_text(c[1]) + " x " + number_text(c[5]);
  if (c[2] != 0.0 || c[4] != 0.0)
    text += ", rotation " + number_text(c[2]) + ", " + number_text(c[4]);
  return text;
}

// Prefers the short form, such as "EPSG:4326", and falls back to the quoted name when authority or
// code is missing.
std::string crs_text(const OGRSpatialReference* crs) {
  if (crs == nullptr) return "none";
  const char* authority = crs->GetAuthorityName(nullptr);
  const char* code = crs->GetAuthorityCode(nullptr);
  if (authority != nullptr && code != nullptr) return std::string(authority) + ":" + code;
  const char* name = crs->GetName();
  return name != nullptr ? std::string("'") + name + "'" : "unnamed";
}

bool same_crs(const OGRSpatialReference* a, const OGRSpatialReference* b) {
  // Two missing systems agree and a single missing one differs; past this line both pointers can
  // be followed.
  if (a == nullptr || b == nullptr) return a == b;
  return a->IsSame(b) != 0;
}

}  // namespace

Raster open_raster(std::string_view path, std::optional<int> band_number,
                   std::optional<Units> units) {
  // Makes sure that the message unopened quotes comes from this attempt and not from an earlier
  // raster.
  forget_gdal_failures();
  Raster raster;
  // The verbose flag makes GDAL report why an open failed; without it the failure may be silent
  // and the message would have only its general words.
  raster.dataset = GDALDatasetUniquePtr(GDALDataset::Open(
      std::string(path).c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY | GDAL_OF_VERBOSE_ERROR));
  if (!raster.dataset) return unopened(path);
  const int bands = raster.dataset->GetRasterCount();
  if (bands == 0) return failed(RasterFailure::Unfit, quoted(path) + " holds no raster band");
  // A raster with several bands is never read by guess: without a band number the user is asked to
  // choose.
  if (!band_number && bands > 1) {
    return failed(RasterFailure::Unfit, quoted(path) + " holds " + std::to_string(bands) +
                                            " bands; choose one with --band");
  }
  // Only the upper end is checked here; the number must already be 1 or more, as the command line
  // requires.
  if (band_number && *band_number > bands) {
    return failed(RasterFailure::Unfit,
                  quoted(path) + " has no band " + std::to_string(*band_number) + ", only " +
                      std::to_string(bands) + (bands == 1 ? " band" : " bands"));
  }
  // The band belongs to the dataset, so the pointer is good only as long as raster.dataset is
  // open.
  raster.band = raster.dataset->GetRasterBand(band_number.value_or(1));
  GDALRasterBand& band = *raster.band;
  const std::optional<PixelType> type = pixel_type_of(band);
  if (!type) {
    const GDALDataType data_type = band.GetRasterDataType();
    const std::string kind =
        GDALDataTypeIsComplex(data_type) != 0 ? "complex numbers" : "pixels of no number type";
    return failed(RasterFailure::Unfit, quoted(path) + " holds " + kind + " (" +
                                            GDALGetDataTypeName(data_type) +
                                            "); give a raster of real numbers");
  }
  raster.type = *type;
  raster.data_type = band.GetRasterDataType();
  // GDAL gives scale 1 and offset 0 for a band that sets neither, which leaves its values as they
  // are.
  raster.rule.scale = band.GetScale();
  raster.rule.offset = band.GetOffset();
  raster.rule.nodata = nodata_of(band);
  if (!bindings::usable_rule(raster.rule)) {
    return failed(RasterFailure::Unfit, quoted(path) +
                                            " gives a scale or offset that is not a "
                                            "finite number (scale " +
                                            number_text(raster.rule.scale) + ", offset " +
                                            number_text(raster.rule.offset) + ")");
  }
  const std::string_view unit_text = band.GetUnitType();
  const std::optional<Units> own_units = bindings::units_of_unit_text(unit_text);
  if (!units && !own_units) {
    return failed(RasterFailure::Unfit,
                  quoted(path) + " gives its unit as '" + std::string(unit_text) +
                      "', which grainmap-map does not know; give --units percent, g/kg or "
                      "fraction");
  }
  // Units from the command line win, even over a unit text that is not known. Without them
  // own_units holds a value, since the check above has returned otherwise.
  raster.rule.units = units ? *units : *own_units;
  raster.has_mask_band = has_mask_band(band);
  return raster;
}

// An empty text means the same grid. All differences are gathered, joined by "; ", so that the
// user sees them in one run.
std::string grid_difference(const Raster& sand, const Raster& clay) {
  GDALDataset& a = *sand.dataset;
  GDALDataset& b = *clay.dataset;
  std::string differences;
  const auto add = [&differences](const std::string& what) {
    differences += (differences.empty() ? "" : "; ") + what;
  };
  if (a.GetRasterXSize() != b.GetRasterXSize() || a.GetRasterYSize() != b.GetRasterYSize()) {
    add("their sizes differ (" + pixel_size_text(a) + " and " + pixel_size_text(b) + " pixels)");
  }
  const GeoTransform transform_a = geotransform_of(a);
  const GeoTransform transform_b = geotransform_of(b);
  if (!same_transform(transform_a, transform_b)) {
    add("their geotransforms differ (" + transform_text(transform_a) + "; " +
        transform_text(transform_b) + ")");
  }
  if (!same_crs(a.GetSpatialRef(), b.GetSpatialRef())) {
    add("their coordinate systems differ (" + crs_text(a.GetSpatialRef()) + " and " +
        crs_text(b.GetSpatialRef()) + ")");
  }
  return differences;
}

}  // namespace grainmap::map
