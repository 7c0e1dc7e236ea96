// grainmap-map as a user runs it: rasters made here with GDAL's API, the two maps it writes read
// back pixel by pixel and held to the texture library's decision for the same values, its
// failures (status, message, nothing left behind), an output folder it may not write, a disk
// that fills, the interrupt key and its progress on a terminal.
#include <fcntl.h>
#include <gdal_priv.h>
#include <gdal_rat.h>
#include <gtest/gtest.h>
#include <ogr_spatialref.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "bindings/stored_value.h"
#include "driver/reader/number_conversion.h"
#include "tests/support/run_program.h"
#include "texture/class_colours.h"
#include "texture/class_names.h"
#include "texture/class_table.h"
#include "texture/classify_texture.h"

// GDAL, which is not built for the thread sanitizer, takes two of its own locks in either order
// while this test makes and reads rasters on its one thread: none of grainmap's.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
extern "C" const char* __tsan_default_suppressions() { return "deadlock:libgdal.so\n"; }
#endif
#endif

namespace grainmap::testing {
namespace {

namespace fs = std::filesystem;

// The help test expects this line and a blank one at the start of the help text, and the failure
// test looks for it in standard error to tell a usage error from the other failures. A change of
// the program's synopsis has to be made here too.
constexpr std::string_view kUsageLine = "Usage: grainmap-map [OPTION]... SAND CLAY -o OUT.tif\n";

// Puts the program's own path in front of the arguments, so a test lists only what a user would
// type after the command. The file names the tests pass are bare and stand for files in the
// sandbox.
RunResult run_map(const Sandbox& sandbox, std::vector<std::string> arguments,
                  RunOptions options = {}) {
  arguments.insert(arguments.begin(), GRAINMAP_MAP_EXECUTABLE);
  return run_program(sandbox, arguments, options);
}

// The tests fill this with designated initialisers, which C++ accepts only in the order the fields
// are declared. A new field needs a default, and moving one breaks the callers that name it.
struct RasterMade {
  int width = 1;
  int height = 1;
  GDALDataType type = GDT_Float32;
  int bands = 1;
  // Left unset, the scale and the nodata value are not written to the band at all, which is a
  // different raster from one that declares a scale of 1 or a nodata of 0.
  std::optional<double> scale{};
  std::optional<double> nodata{};
  std::string unit{};
  int epsg = 3035;
  // GDAL's order: origin x, pixel width, row rotation, origin y, column rotation, pixel height.
  // The negative height makes rows run south, so a 2 x 2 raster spans x from 2600000 to 2600500
  // and y from 2200000 down to 2199500.
  std::array<double, 6> transform{2'600'000, 250, 0, 2'200'000, 0, -250};
  // Goes with GDT_Byte only: it adds the creation option that marks the bytes as signed and makes
  // write_raster hand the pixels over as raw bytes.
  bool signed_byte = false;
};

// A GeoTIFF of `values` (row by row, converted by GDAL to the raster's type).
void write_raster(const fs::path& path, const RasterMade& made, const std::vector<double>& values) {
  // Must come before the driver is looked up. Calling it again is harmless, and read_map relies on
  // it: it opens files without registering any driver itself.
  GDALAllRegister();
  GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GTiff");
  char** options = nullptr;
  // CSLSetNameValue may return a new list, so its result has to be kept. With no option set the
  // list stays null, which Create takes as no options.
  if (made.signed_byte) options = CSLSetNameValue(options, "PIXELTYPE", "SIGNEDBYTE");
  GDALDatasetUniquePtr dataset(
      driver->Create(path.c_str(), made.width, made.height, made.bands, made.type, options));
  // Create has finished with the options by now, and freeing them before the assertion keeps its
  // early return from leaking them.
  CSLDestroy(options);
  ASSERT_TRUE(dataset) << path;
  // SetGeoTransform is given a pointer to mutable doubles, which the const `made` cannot supply,
  // hence the copy.
  std::array<double, 6> transform = made.transform;
  dataset->SetGeoTransform(transform.data());
  OGRSpatialReference crs;
  crs.importFromEPSG(made.epsg);
  dataset->SetSpatialRef(&crs);
  // GDAL numbers bands from 1. Every band gets the same values and the same tags, so a raster of
  // three bands differs from one of a single band only in their number.
  for (int b = 1; b <= made.bands; ++b) {
    GDALRasterBand* band = dataset->GetRasterBand(b);
    if (made.scale) band->SetScale(*made.scale);
    if (made.nodata) band->SetNoDataValue(*made.nodata);
    if (!made.unit.empty()) band->SetUnitType(made.unit.c_str());
    // RasterIO takes a non-const buffer even when writing, so each band is written from a copy.
    std::vector<double> data = values;
    // GDAL converts to Byte as unsigned, clamping: a signed byte goes as its bits.
    std::vector<std::int8_t> signed_bytes;
    // The values must fit -128 to 127. For example -5 becomes the byte 251 (0xFB), whereas handing
    // GDAL the double -5 for a Byte band would store 0.
    if (made.signed_byte) signed_bytes.assign(data.begin(), data.end());
    // A failed ASSERT leaves only this function, not the test that called it. On the normal path
    // the dataset is closed as the function returns, which flushes the file, so the program can be
    // run on it straight away.
    ASSERT_EQ(made.signed_byte
                  ? band->RasterIO(GF_Write, 0, 0, made.width, made.height, signed_bytes.data(),
                                   made.width, made.height, GDT_Byte, 0, 0, nullptr)
                  : band->RasterIO(GF_Write, 0, 0, made.width, made.height, data.data(), made.width,
                                   made.height, GDT_Float64, 0, 0, nullptr),
              CE_None);
  }
}

// `Pixel` and `type` must name the same representation: GDAL writes `type`-sized elements into a
// buffer sized for `Pixel`, and a wider `type` would run past its end.
template <typename Pixel>
std::vector<Pixel> read_map(const fs::path& path, GDALDataType type) {
  GDALDatasetUniquePtr dataset(GDALDataset::Open(path.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY));
  if (!dataset) {
    // ASSERT macros work only in functions that return void, so the failure is recorded by hand.
    // The empty result then fails the size check in expect_maps.
    ADD_FAILURE() << "cannot open " << path;
    return {};
  }
  const int width = dataset->GetRasterXSize();
  const int height = dataset->GetRasterYSize();
  // Both sides are widened before they are multiplied, so the product is not computed in int.
  std::vector<Pixel> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  // The two zeros are the pixel and line spacing: GDAL packs the pixels with no gaps, so pixel (x,
  // y) lands at index y * width + x, the order in which the tests build their expectations.
  EXPECT_EQ(dataset->GetRasterBand(1)->RasterIO(GF_Read, 0, 0, width, height, pixels.data(), width,
                                                height, type, 0, 0, nullptr),
            CE_None);
  return pixels;
}

// What the map holds for a point: the first class and all of them, from the library's own
// decision; no data for NaN.
struct Expected {
  // 1 to 12 for a class, 0 where no class holds the point, 255 for no data.
  std::uint8_t first;
  // Bit k - 1 is set for class k, so a point on an edge shared by classes 1 and 3 holds binary
  // 101, which is 5. No data is 65535, every bit set.
  std::uint16_t all;
};

// Takes floats because the library's decision is made on floats; a test with wider values must
// first turn them into the float the program is expected to use.
Expected expected_for(float sand, float clay) {
  // NaN is tested before infinity, so a pair of one NaN and one infinity is no data and not merely
  // a point without a class.
  if (std::isnan(sand) || std::isnan(clay)) return {255, 65535};
  // An infinite percentage counts as a value, one that lies in no class, so it gives 0 in both
  // maps rather than no data.
  if (std::isinf(sand) || std::isinf(clay)) return {0, 0};
  const ClassRows rows = class_memberships(sand, clay);
  std::uint8_t first = 0;
  // The lowest set bit wins. With rows of binary 1010, k = 1 finds a 0, k = 2 finds a 1, and the
  // first class is 2. With no bit set the loop runs out and `first` stays 0.
  for (std::uint8_t k = 1; k <= kTextureClasses.size(); ++k) {
    if ((rows >> (k - 1)) & 1u) {
      first = k;
      break;
    }
  }
  return {first, rows};
}

// Checks every pixel of the two maps against `expected` of the same index.
void expect_maps(const Sandbox& sandbox, const std::vector<Expected>& expected,
                 const std::string& out = "map.tif",
                 const std::string& classes = "map-classes.tif") {
  const std::vector<std::uint8_t> first = read_map<std::uint8_t>(sandbox.path(out), GDT_Byte);
  const std::vector<std::uint16_t> all = read_map<std::uint16_t>(sandbox.path(classes), GDT_UInt16);
  // The loop below indexes both maps by the size of `expected`, so a map of another size has to
  // stop the check here.
  ASSERT_EQ(first.size(), expected.size());
  ASSERT_EQ(all.size(), expected.size());
  // Reporting stops after ten wrong pixels; the largest map here has 8200 * 260 = 2,132,000 of
  // them.
  int wrong = 0;
  for (std::size_t i = 0; i < expected.size() && wrong < 10; ++i) {
    if (first[i] != expected[i].first || all[i] != expected[i].all) {
      // A uint8_t would be streamed as a character; int{} makes it print as a number.
      ADD_FAILURE() << "pixel " << i << ": class " << int{first[i]} << " classes " << all[i]
                    << ", expected " << int{expected[i].first} << " and " << expected[i].all;
      ++wrong;
    }
  }
}

// Walks subfolders too and lists a folder as an entry of its own, so "maps" and "maps/old.tif"
// both appear. Being a set, the result does not depend on the order the file system gives.
// Comparing the whole set is how the tests catch temporaries left behind.
std::set<std::string> names_in(const Sandbox& sandbox) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(sandbox.dir())) {
    names.insert(fs::relative(entry.path(), sandbox.dir()).string());
  }
  return names;
}

// The points the triangle's decision turns on: every vertex of every class, the middle and
// the quarter points of every edge (exact in float: the coordinates are whole or 53.74 and
// 51.71), a hair to either side of each, and points outside: negative, past 100.
std::vector<std::pair<float, float>> decisive_points() {
  std::vector<std::pair<float, float>> points;
  for (const TextureClass& texture_class : kTextureClasses) {
    const auto n = static_cast<std::size_t>(texture_class.vertex_count);
    // Each edge yields 13 points: its first vertex, then four at each of three positions along it.
    for (std::size_t i = 0; i < n; ++i) {
      const Vertex a = texture_class.vertices[i];
      // The modulo closes the polygon: after the last vertex comes the first, so with four
      // vertices the edge from index 3 ends at index 0.
      const Vertex b = texture_class.vertices[(i + 1) % n];
      points.emplace_back(a.sand, a.clay);
      for (const float t : {0.25f, 0.5f, 0.75f}) {
        const float sand = a.sand + t * (b.sand - a.sand);
        const float clay = a.clay + t * (b.clay - a.clay);
        points.emplace_back(sand, clay);
        // nextafter moves by exactly one float towards its second argument. 200 and -200 lie
        // beyond the percentages used here, so they serve purely as directions, up and down.
        points.emplace_back(sand, std::nextafter(clay, 200.0f));
        points.emplace_back(sand, std::nextafter(clay, -200.0f));
        points.emplace_back(std::nextafter(sand, 200.0f), clay);
      }
    }
  }
  // Among these are sums just over and far over 100 (50 + 50.00003, 60 + 60), a negative zero,
  // which compares equal to zero, and 1e-40, a subnormal float that arithmetic flushing subnormals
  // would turn into 0.
  for (const auto& [sand, clay] : std::vector<std::pair<float, float>>{{-5, 10},
                                                                       {101, 0},
                                                                       {0, -1},
                                                                       {60, 60},
                                                                       {150, -20},
                                                                       {-0.0f, -0.0f},
                                                                       {27, 1e-40f},
                                                                       {55.7782f, 30},
                                                                       {50.973f, 41.8f},
                                                                       {21, 12.00002f},
                                                                       {50, 50.00003f}}) {
    points.emplace_back(sand, clay);
  }
  return points;
}

TEST(MapEndToEnd, EveryPixelHasTheClassesTheLibraryGivesItsValues) {
  Sandbox sandbox;
  std::vector<std::pair<float, float>> points = decisive_points();
  // The fixed seed gives the same points on each run, so a failing pixel index can be looked up
  // again.
  std::mt19937 random(27);
  std::uniform_real_distribution<float> percent(-2.0f, 102.0f);
  while (points.size() < 40 * 30) points.emplace_back(percent(random), percent(random));
  // The last four of the 1200 points are replaced by special values, so the decisive points must
  // number at most 1196 or some of them would be lost. The total must also equal the raster's 40 *
  // 30 pixels.
  points[points.size() - 1] = {std::numeric_limits<float>::quiet_NaN(), 20};
  points[points.size() - 2] = {40, std::numeric_limits<float>::quiet_NaN()};
  points[points.size() - 3] = {std::numeric_limits<float>::infinity(), 20};
  points[points.size() - 4] = {-9999, 20};  // the declared nodata
  std::vector<double> sand, clay;
  std::vector<Expected> expected;
  for (const auto& [s, c] : points) {
    sand.push_back(static_cast<double>(s));
    clay.push_back(static_cast<double>(c));
    // The library knows nothing of a raster's declared nodata and would treat -9999 as an ordinary
    // value, so this case is settled before expected_for is asked. The comparison is exact because
    // -9999 is a whole number a float holds.
    expected.push_back(s == -9999 ? Expected{255, 65535} : expected_for(s, c));
  }
  const RasterMade made{.width = 40, .height = 30, .nodata = -9999};
  write_raster(sandbox.path("sand.tif"), made, sand);
  write_raster(sandbox.path("clay.tif"), made, clay);
  // No --classes is given, so the second map takes its name from the first: map.tif leads to
  // map-classes.tif.
  const RunResult run = run_map(sandbox, {"sand.tif", "clay.tif", "-o", "map.tif"});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  // Standard output is not a terminal here, so no progress may appear on it.
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  expect_maps(sandbox, expected);
  // The exact list shows that no temporary stays behind. The .aux.xml beside the map is GDAL's
  // sidecar for metadata it does not keep in the GeoTIFF itself.
  EXPECT_EQ(names_in(sandbox), (std::set<std::string>{"sand.tif", "clay.tif", "map.tif",
                                                      "map.tif.aux.xml", "map-classes.tif"}));
}

TEST(MapEndToEnd, TheClassMapCarriesItsGridColoursNamesAndAttributeTable) {
  Sandbox sandbox;
  // The grid differs from RasterMade's defaults in both its coordinate system and its
  // geotransform, so the values checked below can only have come from the inputs.
  const RasterMade made{
      .width = 3, .height = 2, .epsg = 25829, .transform = {500000, 30, 0, 4300000, 0, -30}};
  write_raster(sandbox.path("s.tif"), made, {40, 45, 0, 0, 100, 50});
  write_raster(sandbox.path("c.tif"), made, {20, 27, 0, 100, 0, 50});
  ASSERT_EQ(run_map(sandbox, {"s.tif", "c.tif", "-o", "texture.tif"}).exit_status, 0);
  for (const char* name : {"texture.tif", "texture-classes.tif"}) {
    GDALDatasetUniquePtr map(GDALDataset::Open(sandbox.path(name).c_str(), GDAL_OF_RASTER));
    ASSERT_TRUE(map) << name;
    double transform[6];
    ASSERT_EQ(map->GetGeoTransform(transform), CE_None);
    EXPECT_EQ(std::vector<double>(transform, transform + 6),
              (std::vector<double>{500000, 30, 0, 4300000, 0, -30}));
    ASSERT_NE(map->GetSpatialRef(), nullptr);
    EXPECT_STREQ(map->GetSpatialRef()->GetAuthorityCode(nullptr), "25829");
    int has_nodata = 0;
    const double nodata = map->GetRasterBand(1)->GetNoDataValue(&has_nodata);
    EXPECT_TRUE(has_nodata);
    // Each nodata value lies outside what its map can mean: 255 is above class 12, and 65535 needs
    // sixteen classes at one point where there are twelve.
    EXPECT_EQ(nodata, std::string_view(name) == "texture.tif" ? 255 : 65535);
    // This list belongs to the dataset and must not be freed, and the same holds for the category
    // names further down.
    char** structure = map->GetMetadata("IMAGE_STRUCTURE");
    EXPECT_STREQ(CSLFetchNameValue(structure, "COMPRESSION"), "DEFLATE") << name;
    int block_x = 0, block_y = 0;
    map->GetRasterBand(1)->GetBlockSize(&block_x, &block_y);
    // The map is 3 x 2 pixels, yet its blocks are 256 x 256: it is tiled, where a strip layout
    // would report blocks as wide as the image.
    EXPECT_EQ(block_x, 256);
    EXPECT_EQ(block_y, 256);
  }
  // The band, its colour table, its category names and its attribute table are all borrowed from
  // this dataset, so it has to stay open to the end of the checks.
  GDALDatasetUniquePtr map(GDALDataset::Open(sandbox.path("texture.tif").c_str(), GDAL_OF_RASTER));
  GDALRasterBand& band = *map->GetRasterBand(1);
  const GDALColorTable* colours = band.GetColorTable();
  ASSERT_NE(colours, nullptr);
  for (std::size_t row = 0; row < kTextureClasses.size(); ++row) {
    // The colour index is the pixel value, so the class in table row 0 has entry 1 and entry 0 is
    // left to points without a class.
    const GDALColorEntry* entry = colours->GetColorEntry(static_cast<int>(row + 1));
    // Seven characters and the terminating null: components 255, 0 and 16 give "#ff0010".
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%02x%02x%02x", entry->c1, entry->c2, entry->c3);
    EXPECT_EQ(hex, kClassColours[row].fill) << row;
    EXPECT_EQ(entry->c4, 255);
  }
  EXPECT_EQ(colours->GetColorEntry(255)->c4, 0);  // no data: transparent
  // Indexed by pixel value like the colours: 0 is the name for no class, and 6 and 12 are the
  // classes in table rows 5 and 11.
  char** categories = band.GetCategoryNames();
  ASSERT_NE(categories, nullptr);
  EXPECT_STREQ(categories[0], "unknown texture");
  EXPECT_STREQ(categories[6], "franco limoso");
  EXPECT_STREQ(categories[12], "argiloso");
  const GDALRasterAttributeTable* table = band.GetDefaultRAT();
  ASSERT_NE(table, nullptr);
  // Twelve classes and the row for value 0. The columns are the pixel value, the class name and
  // the English class name.
  ASSERT_EQ(table->GetRowCount(), 13);
  for (int row = 0; row < 13; ++row) {
    EXPECT_EQ(table->GetValueAsInt(row, 0), row);
    const std::string portuguese = row == 0
                                       ? std::string(kUnknownTextureName)
                                       : std::string(class_name(static_cast<std::size_t>(row - 1)));
    const std::string english =
        row == 0 ? std::string(kEnglishUnknownTexture)
                 : std::string(kEnglishClassNames[static_cast<std::size_t>(row - 1)]);
    EXPECT_EQ(table->GetValueAsString(row, 1), portuguese);
    EXPECT_EQ(table->GetValueAsString(row, 2), english);
  }
  // The pixels: franco limoso; franco (of three); limoso; argiloso; arenoso; argilo arenoso.
  EXPECT_EQ(read_map<std::uint8_t>(sandbox.path("texture.tif"), GDT_Byte),
            (std::vector<std::uint8_t>{6, 4, 5, 12, 1, 10}));
}

// Each data type GDAL writes, read in its own type: the same percentages give the same maps.
TEST(MapEndToEnd, EveryPixelTypeIsReadAsItsValue) {
  // Whole numbers from 0 to 100 fit every type below, the signed byte's limit of 127 included, so
  // no type rounds or clamps them and one list of expectations serves all.
  const std::vector<double> sand{40, 45, 64, 91, 0, 100, 21, 33, 12, 7, 0, 60};
  const std::vector<double> clay{20, 27, 8, 0, 0, 0, 12, 33, 50, 70, 100, 18};
  struct Case {
    GDALDataType type;
    bool signed_byte;
  };
  const std::vector<Case> cases{{GDT_Byte, false},   {GDT_Byte, true},    {GDT_UInt16, false},
                                {GDT_Int16, false},  {GDT_UInt32, false}, {GDT_Int32, false},
                                {GDT_UInt64, false}, {GDT_Int64, false},  {GDT_Float32, false},
                                {GDT_Float64, false}};
  std::vector<Expected> expected;
  for (std::size_t i = 0; i < sand.size(); ++i) {
    expected.push_back(expected_for(static_cast<float>(sand[i]), static_cast<float>(clay[i])));
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(GDALGetDataTypeName(c.type)) + (c.signed_byte ? " signed" : ""));
    // A fresh folder for each type, so the maps of one run cannot be taken for those of the next.
    Sandbox sandbox;
    const RasterMade made{.width = 4, .height = 3, .type = c.type, .signed_byte = c.signed_byte};
    write_raster(sandbox.path("s.tif"), made, sand);
    write_raster(sandbox.path("c.tif"), made, clay);
    const RunResult run = run_map(sandbox, {"s.tif", "c.tif", "-o", "map.tif"});
    ASSERT_EQ(run.exit_status, 0) << run.err;
    expect_maps(sandbox, expected);
  }
}

// A float64 pixel is stored as the Python module stores a double; a signed byte's negative
// values are negative.
TEST(MapEndToEnd, Float64AndSignedBytePixelsKeepTheirValues) {
  Sandbox sandbox;
  // 45 + 2^-20 (halfway between two floats near 45), its neighbour doubles, and 27 + 1e-9.
  const double halfway = 45.0 + std::ldexp(1.0, -20);
  // The last two lie outside what a float can hold: -1e-300 is closer to zero than the smallest
  // subnormal, and 1e39 is above the largest float, about 3.4e38.
  const std::vector<double> sand{
      halfway, std::nextafter(halfway, 0.0), std::nextafter(halfway, 100.0), 21, -1e-300, 1e39};
  // Near 12 neighbouring floats are about 9.5e-7 apart, so 12 + 1e-9 is no float itself and
  // rounding to nearest would give exactly 12.
  const std::vector<double> clay{27, 27, 27, 12.0 + 1e-9, 10, 10};
  const RasterMade made{.width = 6, .type = GDT_Float64};
  write_raster(sandbox.path("s.tif"), made, sand);
  write_raster(sandbox.path("c.tif"), made, clay);
  ASSERT_EQ(run_map(sandbox, {"s.tif", "c.tif", "-o", "map.tif"}).exit_status, 0);
  std::vector<Expected> expected;
  for (std::size_t i = 0; i < sand.size(); ++i) {
    // The expectation goes through stored_value and not a plain cast to float, which is what ties
    // the program to the conversion the Python module uses.
    expected.push_back(
        expected_for(bindings::stored_value(sand[i]), bindings::stored_value(clay[i])));
  }
  expect_maps(sandbox, expected);

  // A second sandbox, because the file names are used again.
  Sandbox bytes;
  const RasterMade signed_raster{.width = 3, .type = GDT_Byte, .signed_byte = true};
  // -5 is stored as the byte 251 and the -1 below as 255, so reading them as unsigned would give
  // quite different percentages.
  write_raster(bytes.path("s.tif"), signed_raster, {-5, 40, 60});
  write_raster(bytes.path("c.tif"), signed_raster, {10, 20, -1});
  ASSERT_EQ(run_map(bytes, {"s.tif", "c.tif", "-o", "map.tif"}).exit_status, 0);
  expect_maps(bytes, {expected_for(-5, 10), expected_for(40, 20), expected_for(60, -1)});
}

// The value the sample reader stores for a decimal text: the oracle of scaled pixels.
float stored_text(const std::string& text) {
  const Conversion converted = convert_number(text);
  // EXPECT and not ASSERT, since the function returns a value; a failed conversion is recorded and
  // the test goes on.
  EXPECT_TRUE(converted.ok) << text;
  return converted.value;
}

// "34.5" for 345 tenths: the text a sample file would hold.
std::string tenths_text(int tenths) {
  // The sign is taken off and printed separately because integer division would lose it: for -5,
  // -5 / 10 is 0. Here the magnitude 5 gives 0 and 5, and the text is "-0.5".
  const int magnitude = std::abs(tenths);
  char text[16];
  std::snprintf(text, sizeof text, "%s%d.%d", tenths < 0 ? "-" : "", magnitude / 10,
                magnitude % 10);
  return text;
}

// g/kg as SoilGrids keeps it: integers with a scale of 0.1 (or the unit given), every pixel the
// value of its decimal text in percent, rounded once.
TEST(MapEndToEnd, GramsPerKilogramArePercentOfTheirDecimalValue) {
  struct Case {
    const char* what;
    RasterMade made;
    std::vector<std::string> options;
  };
  // Every tenth of a percent from -1 % to 101 % for sand, across the grid's rows for clay.
  std::vector<double> sand, clay;
  std::vector<Expected> expected;
  for (int s = -10; s <= 1010; s += 1) {
    // Pairs the sands with scattered clays. For s = 1, 7919 % 1021 is 772 and c is 762, or 76.2 %.
    // The remainder takes the sign of s, so s = -1 gives -772 and c is -782, a clay of -78.2 %,
    // outside the triangle.
    const int c = (s * 7919) % 1021 - 10;
    sand.push_back(s);
    clay.push_back(c);
    // The expected float comes from the decimal text, not from s * 0.1: that product is rounded as
    // a double and again as a float, and two roundings can end on a neighbour of the right value,
    // which matters on a class edge.
    expected.push_back(expected_for(stored_text(tenths_text(s)), stored_text(tenths_text(c))));
  }
  // Nodata is compared with the stored number, before any scale: under a scale of 0.1 this pixel
  // would otherwise be read as -999.9 %.
  sand.push_back(-9999);  // no data
  clay.push_back(200);
  expected.push_back({255, 65535});
  const int width = static_cast<int>(sand.size());
  // Four ways to say the same thing, traced for a stored 345: times 0.1 is 34.5 percent; 345 g/kg,
  // by option or by the band's unit, is 34.5 percent; times 0.001 is the fraction 0.345, again
  // 34.5 percent. One list of expectations therefore holds for all of them.
  const std::vector<Case> cases{
      {"scale 0.1", {.width = width, .type = GDT_Int16, .scale = 0.1, .nodata = -9999}, {}},
      {"--units g/kg", {.width = width, .type = GDT_Int16, .nodata = -9999}, {"--units", "g/kg"}},
      {"unit g/kg", {.width = width, .type = GDT_Int32, .nodata = -9999, .unit = "g/kg"}, {}},
      {"scale 0.01 as a fraction",
       {.width = width, .type = GDT_Int16, .scale = 0.001, .nodata = -9999},
       {"--units", "fraction"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox sandbox;
    write_raster(sandbox.path("s.tif"), c.made, sand);
    write_raster(sandbox.path("c.tif"), c.made, clay);
    std::vector<std::string> arguments{"s.tif", "c.tif", "-o", "map.tif"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const RunResult run = run_map(sandbox, arguments);
    ASSERT_EQ(run.exit_status, 0) << run.err;
    expect_maps(sandbox, expected);
  }
}

// Windows of 256 rows and 8192 columns: a map wider and taller than one, every pixel right.
TEST(MapEndToEnd, AMapOfSeveralWindowsIsRightToTheLastPixel) {
  Sandbox sandbox;
  // 8 columns and 4 rows more than one window, which makes four windows, the last of them only 8 x
  // 4 pixels.
  const int width = 8200;
  const int height = 260;
  std::vector<double> sand, clay;
  std::vector<Expected> expected;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Tenths from 0.0 to 100.0 that change with both x and y, each by its own multiplier, so a
      // window written in the wrong place or with its rows shifted shows up as wrong pixels. For x
      // = 1, y = 0 the sand is 3.7 and the clay 1.3.
      const float s = static_cast<float>((x * 37 + y * 11) % 1001) / 10.0f;
      const float c = static_cast<float>((x * 13 + y * 29) % 1001) / 10.0f;
      sand.push_back(static_cast<double>(s));
      clay.push_back(static_cast<double>(c));
      expected.push_back(expected_for(s, c));
    }
  }
  const RasterMade made{.width = width, .height = height};
  write_raster(sandbox.path("s.tif"), made, sand);
  write_raster(sandbox.path("c.tif"), made, clay);
  // Also runs with several threads, with options before the rasters, and with the classes' map
  // given a name of its own.
  const RunResult run = run_map(
      sandbox, {"--threads", "3", "s.tif", "c.tif", "-o", "big.tif", "--classes", "bits.tif"});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  expect_maps(sandbox, expected, "big.tif", "bits.tif");
}

struct FailureCase {
  std::string what;
  std::vector<std::string> arguments;
  // In the cases below 2 stands for arguments or rasters that do not fit, and 1 for a file that
  // cannot be opened.
  int status;
  std::string message;  // the whole of standard error, or its first line for usage errors
};

// Each failure: its status, its message, no map and no temporary left beside the inputs.
TEST(MapEndToEnd, RastersThatDoNotFitAreRefusedWithAMessageAndNothingWritten) {
  Sandbox sandbox;
  const RasterMade one{.width = 2, .height = 2};
  write_raster(sandbox.path("s.tif"), one, {40, 41, 42, 43});
  write_raster(sandbox.path("c.tif"), one, {20, 21, 22, 23});
  write_raster(sandbox.path("wide.tif"), {.width = 3, .height = 2}, {1, 2, 3, 4, 5, 6});
  RasterMade shifted = one;
  // Half a pixel east with the same size and coordinate system, so the geotransform is the one
  // thing that can be refused.
  shifted.transform[0] += 125;
  write_raster(sandbox.path("shifted.tif"), shifted, {1, 2, 3, 4});
  // Keeps the default geotransform, numbers and all, so that just the coordinate system differs
  // from s.tif.
  write_raster(sandbox.path("wgs84.tif"), {.width = 2, .height = 2, .epsg = 4326}, {1, 2, 3, 4});
  write_raster(sandbox.path("bands.tif"), {.width = 2, .height = 2, .bands = 3}, {1, 2, 3, 4});
  write_raster(sandbox.path("complex.tif"), {.width = 2, .height = 2, .type = GDT_CFloat32},
               {1, 2, 3, 4});
  write_raster(sandbox.path("metres.tif"), {.width = 2, .height = 2, .unit = "m"}, {1, 2, 3, 4});
  sandbox.write("notes.txt", "40 20\n");
  // Taken once all inputs exist and before the first run. The cases share one sandbox, so a file
  // left by one of them fails its own check and those of the cases after it.
  const std::set<std::string> before = names_in(sandbox);
  const std::vector<FailureCase> cases{
      {"not a raster",
       {"notes.txt", "c.tif", "-o", "m.tif"},
       2,
       "grainmap-map: 'notes.txt' is not a raster (`notes.txt' not recognized as a supported "
       "file format)\n"},
      {"missing",
       {"s.tif", "none.tif", "-o", "m.tif"},
       1,
       "grainmap-map: cannot open 'none.tif': No such file or directory\n"},
      {"sizes",
       {"s.tif", "wide.tif", "-o", "m.tif"},
       2,
       "grainmap-map: 's.tif' and 'wide.tif' do not lie on the same grid: their sizes differ "
       "(2 x 2 and 3 x 2 pixels)\n"},
      {"geotransforms",
       {"s.tif", "shifted.tif", "-o", "m.tif"},
       2,
       "grainmap-map: 's.tif' and 'shifted.tif' do not lie on the same grid: their "
       "geotransforms differ (origin 2600000, 2200000, pixel 250 x -250; origin 2600125, "
       "2200000, pixel 250 x -250)\n"},
      {"coordinate systems",
       {"s.tif", "wgs84.tif", "-o", "m.tif"},
       2,
       "grainmap-map: 's.tif' and 'wgs84.tif' do not lie on the same grid: their coordinate "
       "systems differ (EPSG:3035 and EPSG:4326)\n"},
      {"bands",
       {"bands.tif", "c.tif", "-o", "m.tif"},
       2,
       "grainmap-map: 'bands.tif' holds 3 bands; choose one with --band\n"},
      {"band beyond",
       {"--band", "4", "bands.tif", "bands.tif", "-o", "m.tif"},
       2,
       "grainmap-map: 'bands.tif' has no band 4, only 3 bands\n"},
      {"complex",
       {"complex.tif", "c.tif", "-o", "m.tif"},
       2,
       "grainmap-map: 'complex.tif' holds complex numbers (CFloat32); give a raster of real "
       "numbers\n"},
      {"unknown unit",
       {"metres.tif", "c.tif", "-o", "m.tif"},
       2,
       "grainmap-map: 'metres.tif' gives its unit as 'm', which grainmap-map does not know; "
       "give --units percent, g/kg or fraction\n"},
      {"output on an input",
       {"s.tif", "c.tif", "-o", "c.tif"},
       2,
       "grainmap-map: cannot write 'c.tif': it is an input raster\n"},
      {"no output", {"s.tif", "c.tif"}, 2, "grainmap-map: no output given (-o OUT.tif)\n"},
      {"one raster", {"s.tif", "-o", "m.tif"}, 2, "grainmap-map: no clay raster given\n"},
      {"three rasters",
       {"s.tif", "c.tif", "x.tif", "-o", "m.tif"},
       2,
       "grainmap-map: more than two rasters given ('x.tif')\n"},
      {"units",
       {"s.tif", "c.tif", "-o", "m.tif", "--units", "ppm"},
       2,
       "grainmap-map: unknown units 'ppm' (percent, g/kg or fraction)\n"},
      {"threads",
       {"s.tif", "c.tif", "-o", "m.tif", "--threads", "0"},
       2,
       "grainmap-map: --threads needs a number from 1, not '0'\n"},
      {"twice",
       {"s.tif", "c.tif", "-o", "m.tif", "--output=n.tif"},
       2,
       "grainmap-map: --output is given more than once\n"},
      {"same outputs",
       {"s.tif", "c.tif", "-o", "m.tif", "--classes", "m.tif"},
       2,
       "grainmap-map: the texture classes' map would replace the texture class map ('m.tif')\n"},
      {"unknown option",
       {"-x", "s.tif", "c.tif", "-o", "m.tif"},
       2,
       "grainmap-map: unknown option '-x'\n"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.what);
    const RunResult run = run_map(sandbox, c.arguments);
    EXPECT_EQ(run.exit_status, c.status);
    EXPECT_EQ(run.out, "");
    // The table holds only the first line of a usage error. When the usage line is found in the
    // output, the whole text must be the message, that line and the hint; otherwise the message
    // alone must be all there is.
    if (c.status == 2 && run.err.find(kUsageLine) != std::string::npos) {
      EXPECT_EQ(run.err, c.message + std::string(kUsageLine) +
                             "Try 'grainmap-map --help' for more information.\n");
    } else {
      EXPECT_EQ(run.err, c.message);
    }
    // Checked after each case, so the trace names the case that left or removed a file.
    EXPECT_EQ(names_in(sandbox), before);
  }
}

TEST(MapEndToEnd, HelpAndVersionGoToStandardOutput) {
  Sandbox sandbox;
  const RunResult help = run_map(sandbox, {"--help"});
  EXPECT_EQ(help.exit_status, 0);
  EXPECT_TRUE(help.out.starts_with(std::string(kUsageLine) + "\n")) << help.out;
  EXPECT_EQ(help.err, "");
  const RunResult version = run_map(sandbox, {"--version"});
  EXPECT_EQ(version.exit_status, 0);
  // The version macro has to be a string literal, since it is joined to its neighbours at compile
  // time.
  EXPECT_EQ(version.out, "grainmap-map " GRAINMAP_VERSION "\n");
}

// Noise for the tests that look at files, messages and progress rather than at classes. The seed
// is fixed, so each run writes the same pixels.
void write_pair(const Sandbox& sandbox, int width, int height) {
  std::vector<double> sand, clay;
  std::mt19937 random(5);
  std::uniform_real_distribution<double> percent(0.0, 60.0);
  for (int i = 0; i < width * height; ++i) {
    sand.push_back(percent(random));
    clay.push_back(percent(random));
  }
  const RasterMade made{.width = width, .height = height};
  write_raster(sandbox.path("s.tif"), made, sand);
  write_raster(sandbox.path("c.tif"), made, clay);
}

TEST(MapEndToEnd, AnOutputFolderThatCannotBeWrittenLeavesItAsItWas) {
  Sandbox sandbox;
  write_pair(sandbox, 3, 3);
  fs::create_directory(sandbox.path("maps"));
  sandbox.write("maps/old.tif", "an older map");
  // Read and search rights for everyone and write rights for nobody: the old map can be read, but
  // no file can be created in the folder, which a temporary beside the map would need.
  fs::permissions(sandbox.path("maps"), fs::perms::owner_read | fs::perms::owner_exec |
                                            fs::perms::group_read | fs::perms::group_exec |
                                            fs::perms::others_read | fs::perms::others_exec);
  // Root is not held back by permission bits, so the program must run without its privileges for
  // the refusal to happen, even where the tests themselves run as root.
  const RunResult run =
      run_map(sandbox, {"s.tif", "c.tif", "-o", "maps/old.tif"}, {.as_unprivileged = true});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.err, "grainmap-map: cannot write 'maps/old.tif': Permission denied\n");
  EXPECT_EQ(sandbox.read("maps/old.tif"), "an older map");
  EXPECT_EQ(names_in(sandbox), (std::set<std::string>{"s.tif", "c.tif", "maps", "maps/old.tif"}));
}

// The disk fills while the map is written: the earlier maps keep what they held, and the new
// ones' temporaries are gone.
TEST(MapEndToEnd, AFailedWriteLeavesTheEarlierMapsAsTheyWere) {
  Sandbox sandbox;
  // 360,000 pixels take 360,000 bytes in one map and 720,000 in the other before compression, and
  // noise compresses poorly, so the output outgrows the limit set below.
  write_pair(sandbox, 600, 600);
  // These are all the files a successful run would write or replace. The short texts are not
  // rasters, so any replacement or partial write changes what is read back.
  for (const char* name : {"map.tif", "map.tif.aux.xml", "map-classes.tif"}) {
    sandbox.write(name, std::string("earlier ") + name);
  }
  const std::set<std::string> before = names_in(sandbox);
  // The limit is 64 << 10 = 65,536 bytes for a file, so writing fails partway through a map and
  // not when it is opened.
  const RunResult run =
      run_map(sandbox, {"s.tif", "c.tif", "-o", "map.tif"}, {.file_size_limit = 64 << 10});
  EXPECT_EQ(run.exit_status, 1);
  // The prefix stops at 'map because it fits both map.tif and map-classes.tif, whichever reaches
  // the limit first.
  EXPECT_TRUE(run.err.starts_with("grainmap-map: cannot write 'map")) << run.err;
  // A single newline means a single message, with no lines of GDAL's own around it.
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  for (const char* name : {"map.tif", "map.tif.aux.xml", "map-classes.tif"}) {
    EXPECT_EQ(sandbox.read(name), std::string("earlier ") + name);
  }
  EXPECT_EQ(names_in(sandbox), before);
}

// A raster whose pixels come from a pipe that never delivers them: grainmap-map waits in its
// first read, its temporaries made, until the interrupt key.
constexpr std::string_view kPipeRaster = R"(<VRTDataset rasterXSize="64" rasterYSize="64">
  <GeoTransform>0, 1, 0, 64, 0, -1</GeoTransform>
  <VRTRasterBand dataType="Float32" band="1" subClass="VRTRawRasterBand">
    <SourceFilename relativetoVRT="1">pixels.raw</SourceFilename>
    <ImageOffset>0</ImageOffset>
    <PixelOffset>4</PixelOffset>
    <LineOffset>256</LineOffset>
  </VRTRasterBand>
</VRTDataset>
)";

TEST(MapEndToEnd, TheInterruptKeyLeavesNoPartOfAMap) {
  Sandbox sandbox;
  // The same raster serves as sand and as clay. A row of 64 Float32 pixels takes 64 * 4 = 256
  // bytes, the line offset given above.
  sandbox.write("pipe.vrt", kPipeRaster);
  ASSERT_EQ(::mkfifo(sandbox.path("pixels.raw").c_str(), 0600), 0);
  // Holding both ends, the test keeps the program's open from waiting for a writer.
  const int pipe = ::open(sandbox.path("pixels.raw").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(pipe, 0);
  sandbox.write("map.tif", "an earlier map");
  int errors[2];
  // Close-on-exec keeps both ends out of the program. The copy dup2 makes on standard error does
  // not carry the flag, so that one survives the exec.
  ASSERT_EQ(::pipe2(errors, O_CLOEXEC), 0);
  // Forked by hand instead of through run_map, because the test has to watch the folder and send a
  // signal while the program is still running.
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(errors[1], STDERR_FILENO);
    prepare_child(sandbox, false, std::nullopt);
    ::execl(GRAINMAP_MAP_EXECUTABLE, GRAINMAP_MAP_EXECUTABLE, "pipe.vrt", "pipe.vrt", "-o",
            "map.tif", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(errors[1]);
  // One deadline covers both the wait for the temporaries and the wait for the program's end.
  const auto deadline = std::chrono::steady_clock::now() + kDefaultDeadline;
  // The signal must not go out before the temporaries exist, or a clean folder afterwards would
  // prove nothing about their removal. The wait also stops if the program ends early.
  while (!sandbox.exists("map-classes.tif.1.tmp") && std::chrono::steady_clock::now() < deadline &&
         !end_of(child)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(sandbox.exists("map.tif.1.tmp"));
  ::kill(child, SIGINT);
  int status = 0;
  // Polls instead of blocking, so a program that ignores the interrupt can be killed at the
  // deadline. The loop then goes on until waitpid has collected it.
  while (::waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(child, SIGKILL);
      ADD_FAILURE() << "grainmap-map did not end after the interrupt key; killed";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::string err(4096, '\0');
  // The program has ended and the test's own write end is closed, so this returns what the pipe
  // holds, or 0 for nothing, without waiting. One read is enough for a message under 4096 bytes.
  const ssize_t got = ::read(errors[0], err.data(), err.size());
  // A failed read gives -1, which as a size would be enormous; it is taken as empty text.
  err.resize(static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
  ::close(errors[0]);
  ::close(pipe);
  EXPECT_TRUE(WIFEXITED(status));
  // 128 + 2 = 130, the shell's convention for an interrupt. The program must exit with it by
  // itself: had the signal killed it, WIFEXITED above would be false.
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGINT);
  EXPECT_EQ(err, "grainmap-map: interrupted; no map written\n");
  EXPECT_EQ(sandbox.read("map.tif"), "an earlier map");
  // The pipe itself is still listed, but neither temporary is, nor a sidecar or a classes' map.
  EXPECT_EQ(names_in(sandbox), (std::set<std::string>{"pipe.vrt", "pixels.raw", "map.tif"}));
}

// GDAL's progress line on a terminal, and nothing of it where standard output is a pipe (the
// other tests' runs).
TEST(MapEndToEnd, ProgressShowsOnATerminal) {
  Sandbox sandbox;
  write_pair(sandbox, 300, 600);
  int terminal = -1;
  // The child gets the new terminal as its standard input, output and error, so an error message
  // would land in `shown` as well and fail the comparison at the end.
  const pid_t child = ::forkpty(&terminal, nullptr, nullptr, nullptr);
  ASSERT_GE(child, 0);
  if (child == 0) {
    prepare_child(sandbox, false, std::nullopt);
    ::execl(GRAINMAP_MAP_EXECUTABLE, GRAINMAP_MAP_EXECUTABLE, "s.tif", "c.tif", "-o", "map.tif",
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  std::string shown;
  const auto deadline = std::chrono::steady_clock::now() + kDefaultDeadline;
  // Reads while the program runs, within two bounds: the deadline for a program that hangs and the
  // output limit for one that never stops printing.
  while (std::chrono::steady_clock::now() < deadline && shown.size() < kDefaultOutputLimit) {
    pollfd ready{terminal, POLLIN, 0};
    // After 100 ms without output the child is checked, so the loop ends even if no hang-up is
    // seen on the terminal.
    if (::poll(&ready, 1, 100) <= 0) {
      if (end_of(child)) break;
      continue;
    }
    char buffer[512];
    const ssize_t got = ::read(terminal, buffer, sizeof buffer);
    if (got <= 0) break;  // the terminal hung up: the program has ended
    shown.append(buffer, static_cast<std::size_t>(got));
  }
  // The terminal hangs up as the program closes it, a moment before the program has ended.
  int status = 0;
  while (::waitpid(child, &status, WNOHANG) == 0) {
    // The deadline is the one the reading loop used: if that loop ran it out, a program still
    // running is killed here at once. SIGKILL cannot be ignored, so the blocking wait that follows
    // returns.
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(child, SIGKILL);
      ADD_FAILURE() << "grainmap-map did not end within its deadline; killed";
      ::waitpid(child, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ::close(terminal);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // The terminal turns the program's newline into a carriage return and a newline. The comparison
  // is exact, so the line must appear once and with nothing around it.
  EXPECT_EQ(shown, "0...10...20...30...40...50...60...70...80...90...100 - done.\r\n");
}

}  // namespace
}  // namespace grainmap::testing
