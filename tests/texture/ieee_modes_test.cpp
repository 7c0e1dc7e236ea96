// Every public entry of the texture and reader libraries computes in IEEE arithmetic whatever
// floating-point modes the calling thread has (a library built for speed may leave directed
// rounding, flush-to-zero or denormals-are-zero behind), and gives the caller its modes back
// exactly: each answer here is compared with the same call's answer in the default modes.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#if defined(__SSE2_MATH__)
#include <xmmintrin.h>
#endif

#include "common/ieee_arithmetic.h"
#include "driver/reader/number_conversion.h"
#include "driver/reader/record_reader.h"
#include "driver/reader/sample_reader.h"
#include "tests/reader/memory_source.h"
#include "texture/class_table.h"
#include "texture/classify_texture.h"
#include "texture/fixed_field.h"
#include "texture/inside_polygon.h"

namespace grainmap {
namespace {

// What a caller may have set: a rounding mode (through fesetround, so the x87 unit's as well as
// SSE's) and, where the arithmetic runs in SSE, bits of the MXCSR register set or cleared.
struct CallerModes {
  const char* name;
  int rounding;
  unsigned set_bits;
  unsigned cleared_bits;
};

#if defined(__SSE2_MATH__)
constexpr unsigned kFlushToZero = 0x8000;
constexpr unsigned kDenormalsAreZero = 0x0040;
constexpr unsigned kInexactMask = 0x1000;     // cleared: an inexact result traps
constexpr unsigned kExceptionFlags = 0x003F;  // all raised before each call, so none may go
#endif

const std::vector<CallerModes> kCallerModes {
  {"upward", FE_UPWARD, 0, 0}, {"downward", FE_DOWNWARD, 0, 0},
      {"toward zero", FE_TOWARDZERO, 0, 0},
#if defined(__SSE2_MATH__)
      {"flush to zero", FE_TONEAREST, kFlushToZero, 0},
      {"denormals are zero", FE_TONEAREST, kDenormalsAreZero, 0},
      {"flush to zero and denormals are zero", FE_TONEAREST, kFlushToZero | kDenormalsAreZero, 0},
      {"downward, flush to zero and denormals are zero", FE_DOWNWARD,
       kFlushToZero | kDenormalsAreZero, 0},
      {"inexact results trapped", FE_TONEAREST, 0, kInexactMask},
#endif
};

// The modes as a caller can read them: the rounding mode that fegetround reports (the x87
// unit's, on x86) and the whole MXCSR register.
struct Modes {
  int rounding = 0;
  unsigned mxcsr = 0;
  bool operator==(const Modes&) const = default;
};

Modes current_modes() {
  Modes modes;
  modes.rounding = std::fegetround();
#if defined(__SSE2_MATH__)
  modes.mxcsr = _mm_getcsr();
#endif
  return modes;
}

std::string describe(const Modes& modes) {
  return "rounding " + std::to_string(modes.rounding) + ", MXCSR " + std::to_string(modes.mxcsr);
}

// The test's own modes, given back at the end of each armed call: the rounding mode (the x87
// unit's, through fesetround) and the whole MXCSR, set directly, since not every C library's
// fesetenv gives back the exception masks.
class SavedModes {
 public:
  SavedModes() : saved_(current_modes()) {}
  ~SavedModes() {
    std::fesetround(saved_.rounding);
#if defined(__SSE2_MATH__)
    _mm_setcsr(saved_.mxcsr);
#endif
  }
  SavedModes(const SavedModes&) = delete;
  SavedModes& operator=(const SavedModes&) = delete;

 private:
  Modes saved_;
};

void arm(const CallerModes& caller) {
  ASSERT_EQ(std::fesetround(caller.rounding), 0);
#if defined(__SSE2_MATH__)
  _mm_setcsr(((_mm_getcsr() | caller.set_bits) & ~caller.cleared_bits) | kExceptionFlags);
#endif
}

// The call's answer with the caller's modes armed, and the modes before and after it.
template <typename Answer>
struct ArmedCall {
  Answer answer;
  Modes before;
  Modes after;
};

template <typename Call>
auto call_with(const CallerModes& caller, const Call& call) {
  using Answer = decltype(call());
  const SavedModes restore;
  arm(caller);
  const Modes before = current_modes();
  Answer answer = call();
  const Modes after = current_modes();
  return ArmedCall<Answer>{std::move(answer), before, after};
}

// Runs `call` in the default modes and under each caller's modes: the same answer every time,
// and the caller's modes come back unchanged.
template <typename Call>
void expect_ieee_answer(const char* what, const Call& call) {
  const auto ieee = call();
  for (const CallerModes& caller : kCallerModes) {
    const auto armed = call_with(caller, call);
    EXPECT_EQ(armed.answer, ieee) << what << ", caller's modes: " << caller.name;
    EXPECT_EQ(armed.after, armed.before)
        << what << ", caller's modes: " << caller.name << ": " << describe(armed.before)
        << " before the call, " << describe(armed.after) << " after it";
  }
}

std::uint32_t bits(float value) { return std::bit_cast<std::uint32_t>(value); }

// The points where a flushed or wrongly rounded product changes a decision: vertices, points
// along every edge of the table and their float neighbours above and below, and a point a
// subnormal distance above the bottom edge of "limoso".
std::vector<Vertex> points_near_the_edges() {
  std::vector<Vertex> points{{27, 1e-40f}, {27, -1e-40f}, {1e-40f, 6}, {55.37000274658203f, 31}};
  for (const TextureClass& row : kTextureClasses) {
    const auto count = static_cast<std::size_t>(row.vertex_count);
    for (std::size_t i = 0; i < count; ++i) {
      const Vertex a = row.vertices[i];
      const Vertex b = row.vertices[(i + 1) % count];
      for (const double t : {0.0, 0.125, 0.3, 0.5, 0.7, 0.875}) {
        const auto along = [t](float from, float to) {
          const auto start = static_cast<double>(from);
          return static_cast<float>(start + t * (static_cast<double>(to) - start));
        };
        const Vertex on{along(a.sand, b.sand), along(a.clay, b.clay)};
        points.push_back(on);
        points.push_back({on.sand, std::nextafter(on.clay, 200.0f)});
        points.push_back({on.sand, std::nextafter(on.clay, -200.0f)});
      }
    }
  }
  return points;
}

TEST(IeeeModes, ClassifyTextureGivesTheIeeeLabelAndWarning) {
  // Flushed to zero, the subnormal clay would put the point on the bottom edge of "limoso".
  expect_ieee_answer("classify_texture(27, 1e-40)", [] {
    std::vector<std::string> records;
    const auto keep = [&records](std::string_view record) { records.emplace_back(record); };
    const TextureLabel label = classify_texture(27, 1e-40f, RecordSink(keep));
    records.emplace_back(label.names());
    return records;
  });
  std::vector<std::string> records;
  const auto keep = [&records](std::string_view record) { records.emplace_back(record); };
  EXPECT_EQ(classify_texture(27, 1e-40f, RecordSink(keep)).names(), kUnknownTexture);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1], " Texture not found for  27.0 sand and ***** clay\r\n");
}

TEST(IeeeModes, ClassMembershipsNearEveryEdge) {
  const std::vector<Vertex> points = points_near_the_edges();
  expect_ieee_answer("class_memberships near the edges", [&points] {
    std::vector<ClassRows> rows;
    for (const Vertex point : points) rows.push_back(class_memberships(point.sand, point.clay));
    return rows;
  });
  EXPECT_EQ(class_memberships(27, 1e-40f), 0u);
}

TEST(IeeeModes, InsidePolygonNearEveryEdge) {
  const std::vector<Vertex> points = points_near_the_edges();
  expect_ieee_answer("inside_polygon near the edges", [&points] {
    std::vector<bool> inside;
    for (const TextureClass& row : kTextureClasses) {
      for (const Vertex point : points) {
        inside.push_back(inside_polygon(row.vertices, row.vertex_count, point.sand, point.clay));
      }
    }
    return inside;
  });
  // The subnormal point lies in the band above the bottom edge of Q1, outside it; the midpoint
  // of Q3's lower edge has products that differ by rounding, and lies in the band above it.
  const std::array<Vertex, 4> q1{{{0, 12}, {42, 12}, {54, 0}, {0, 0}}};
  const std::array<Vertex, 5> q3{{{65, 20}, {57, 27}, {53.74f, 35}, {65, 35}, {80, 20}}};
  EXPECT_FALSE(inside_polygon(q1, 4, 27, 1e-40f));
  EXPECT_FALSE(inside_polygon(q3, 5, 55.37000274658203f, 31));
}

TEST(IeeeModes, FixedFieldShowsSubnormalsAsOverflow) {
  const std::vector<float> values{1e-40f, -1e-40f, 1.4e-45f, 12.25f,      -0.25f,
                                  0.35f,  999.95f, 99.96f,   0.04999999f, 1.17549435e-38f};
  expect_ieee_answer("fixed_field", [&values] {
    std::vector<std::string> fields;
    for (const float value : values) fields.emplace_back(fixed_field(value).view());
    return fields;
  });
  EXPECT_EQ(fixed_field(1e-40f).view(), "*****");
}

// "0.1" and "0.7" are plain decimals (one float division), "12345.678" an exact float product,
// "16777217" a text halfway between two floats, "1e-40" a subnormal and
// "0.333333328366279602050781250001" a hair above a halfway point, beyond 27 digits.
constexpr std::string_view kTexts[] = {"0.1",
                                       "0.7",
                                       "12345.678",
                                       "16777217",
                                       "1e-40",
                                       "-1e-40",
                                       "0.333333328366279602050781250001",
                                       "3.4028235e38"};

TEST(IeeeModes, ConvertNumberRoundsOnceToNearest) {
  expect_ieee_answer("convert_number", [] {
    std::vector<std::uint32_t> values;
    for (const std::string_view text : kTexts) values.push_back(bits(convert_number(text).value));
    return values;
  });
  expect_ieee_answer("plain_decimal_value", [] {
    return std::vector<std::uint32_t>{bits(*plain_decimal_value("0.1")),
                                      bits(*plain_decimal_value("-0.7"))};
  });
  EXPECT_EQ(bits(convert_number("0.1").value), 0x3DCCCCCDu);
  EXPECT_EQ(bits(convert_number("0.7").value), 0x3F333333u);
  EXPECT_EQ(bits(convert_number("16777217").value), bits(16777216.0f));
}

TEST(IeeeModes, ReadSampleStoresTheNearestFloats) {
  std::string file;
  for (const std::string_view text : kTexts) (file += text) += " 20\n";
  file += "0.1,0.7\n";  // the plain line, read without the full scan
  expect_ieee_answer("read_sample", [&file] {
    testing::MemorySource memory{file};
    RecordReader reader(memory.source());
    std::vector<std::uint32_t> values;
    for (SampleRead read = read_sample(reader); read.outcome.kind == ReadOutcome::Ok;
         read = read_sample(reader)) {
      values.push_back(bits(read.pair.sand));
      values.push_back(bits(read.pair.clay));
    }
    return values;
  });
}

// The guard itself: IEEE arithmetic inside its scope whatever the caller's modes, the caller's
// modes back after it, also when an exception leaves the scope.
TEST(IeeeModes, GuardScopeHasIeeeArithmeticInsideAndTheCallersOutside) {
  volatile float one = 1.0f;
  volatile float three = 3.0f;
  volatile float smallest_normal = 1.17549435e-38f;
  const auto inside_the_guard = [&] {
    const IeeeArithmetic arithmetic;
    return std::vector<std::uint32_t>{bits(one / three), bits(-one / three),
                                      bits(smallest_normal / 4.0f),
                                      bits(smallest_normal / 4.0f * 4.0f)};
  };
  expect_ieee_answer("arithmetic in the guard's scope", inside_the_guard);
  EXPECT_NE(bits(smallest_normal / 4.0f), 0u);

  for (const CallerModes& caller : kCallerModes) {
    const auto armed = call_with(caller, [&] {
      try {
        const IeeeArithmetic arithmetic;
        throw std::runtime_error("leaves the scope");
      } catch (const std::runtime_error&) {
      }
      return 0;
    });
    EXPECT_EQ(armed.after, armed.before) << "after an exception, caller's modes: " << caller.name;
  }
}

}  // namespace
}  // namespace grainmap
