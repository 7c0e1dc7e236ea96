/*
 * Checks the label given to single points of sand and clay, and the warning written when no class
 * holds a point. Each label case goes through classify_texture and again through class_memberships
 * and label_of_rows, and the two must agree. Warnings go through a capturing sink into one vector
 * shared by the whole file, so it has to be emptied before each call whose records are examined.
 */
#include "texture/classify_texture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace grainmap {
namespace {

// The vector, the lambda and the sink are declared in the order they depend on each other, as
// objects in one file are initialized from top to bottom.
std::vector<std::string> g_records;
const auto kCaptureRecord = [](std::string_view record) { g_records.emplace_back(record); };
const RecordSink capture_record(kCaptureRecord);

struct LabelCase {
  float sand;
  float clay;
  const char* names;  // the label without its trailing blanks
};

class ClassifyTexture : public ::testing::TestWithParam<LabelCase> {
 protected:
  // Without this, a record left by an earlier unknown point would fail the check that a named
  // point writes none.
  void SetUp() override { g_records.clear(); }
};

TEST_P(ClassifyTexture, NamesEveryClassHoldingThePoint) {
  const LabelCase& c = GetParam();
  const TextureLabel label = classify_texture(c.sand, c.clay, capture_record);
  EXPECT_EQ(label.names(), c.names) << "(" << c.sand << ", " << c.clay << ")";
  // The search starts just after the names, so finding nothing but blanks gives npos; a label that
  // fills all 42 characters gives npos too.
  EXPECT_EQ(std::string(label.text.data(), label.text.size()).find_first_not_of(' ',
                                                                               label.names().size()),
            std::string::npos)
      << "blank-padded to 42";
  // Holds both ways: a named point must write no record, and an unknown one must write at least
  // one.
  EXPECT_EQ(g_records.empty(), label.names() != kUnknownTexture);
  EXPECT_EQ(label_of_rows(class_memberships(c.sand, c.clay)).names(), label.names());
}

INSTANTIATE_TEST_SUITE_P(
    Corners, ClassifyTexture,
    ::testing::Values(LabelCase{0, 0, "/limoso"}, LabelCase{100, 0, "/arenoso"},
                      LabelCase{0, 100, "/argiloso"}, LabelCase{-0.0f, -0.0f, "/limoso"}));

INSTANTIATE_TEST_SUITE_P(
    Interior, ClassifyTexture,
    ::testing::Values(LabelCase{60, 18, "/franco"}, LabelCase{24, 6, "/limoso"},
                      LabelCase{87.25f, 6.25f, "/arenoso franco"},
                      LabelCase{13.5f, 50, "/argilo limoso"},
                      LabelCase{54.91f, 41.33f, "/argilo arenoso"},
                      LabelCase{40, 20, "/franco limoso"}));

// Points on a boundary belong to every class that meets there, named in table order. (21, 12) is
// no vertex but the middle of the edge from (0, 12) to (42, 12), so it gets both neighbours; (0,
// 20) and (50, 50) lie on the triangle's outer sides and get one.
INSTANTIATE_TEST_SUITE_P(
    SharedVerticesAndEdges, ClassifyTexture,
    ::testing::Values(LabelCase{64, 8, "/franco arenoso/franco/franco limoso"},
                      LabelCase{45, 27, "/franco/franco limoso/franco argiloso"},
                      LabelCase{91, 0, "/arenoso/arenoso franco"},
                      LabelCase{51.71f, 40, "/franco argiloso/argilo arenoso/argiloso"},
                      LabelCase{21, 12, "/limoso/franco limoso"},
                      LabelCase{22.5f, 27, "/franco limoso/franco argilo limoso"},
                      LabelCase{0, 20, "/franco limoso"}, LabelCase{50, 50, "/argilo arenoso"}));

// Labels hold 42 characters; a name may be cut in the middle of a word.
INSTANTIATE_TEST_SUITE_P(
    CutTo42Characters, ClassifyTexture,
    ::testing::Values(LabelCase{37, 40, "/franco argilo limoso/franco argiloso/argi"},
                      LabelCase{65, 20, "/franco arenoso/franco/franco argilo areno"},
                      LabelCase{44, 27, "/franco limoso/franco argilo limoso/franco"},
                      LabelCase{53.74f, 35, "/franco argilo arenoso/franco argiloso/arg"}));

// Where the published polygons overlap a little, a point gets two names.
INSTANTIATE_TEST_SUITE_P(
    OverlapSliversAndTolerance, ClassifyTexture,
    ::testing::Values(LabelCase{55.7782f, 30, "/franco argilo arenoso/franco argiloso"},
                      LabelCase{55.777f, 30, "/franco argiloso"},
                      LabelCase{50.973f, 41.8f, "/argilo arenoso/argiloso"},
                      LabelCase{21, 12.00002f, "/limoso"},
                      LabelCase{21, 12.0001f, "/franco limoso"},
                      LabelCase{50, 50.00003f, "/argilo arenoso"},
                      LabelCase{50, 50.0001f, "/unknown texture"},
                      // L - R between the double 0.001 and the widened float 0.001: still
                      // below the bottom edge.
                      LabelCase{60, 5.88235307e-05f, "/unknown texture"},
                      LabelCase{95, 0.000111111112f, "/unknown texture"}));

INSTANTIATE_TEST_SUITE_P(
    Outside, ClassifyTexture,
    ::testing::Values(LabelCase{60, 60, "/unknown texture"}, LabelCase{-5, 10, "/unknown texture"},
                      LabelCase{101, 0, "/unknown texture"}, LabelCase{0, -1, "/unknown texture"},
                      LabelCase{27, 0, "/limoso"}, LabelCase{27, 0.00001f, "/unknown texture"},
                      LabelCase{27, 1e-40f, "/unknown texture"}));

struct WarningCase {
  float sand;
  float clay;
  // The expected text without its line end, which the test appends.
  const char* record;
};

class UnknownTextureWarning : public ::testing::TestWithParam<WarningCase> {};

TEST_P(UnknownTextureWarning, IsAnEmptyRecordThenTheValues) {
  const WarningCase& c = GetParam();
  // This fixture has no SetUp, so the shared vector is emptied here.
  g_records.clear();
  classify_texture(c.sand, c.clay, capture_record);
  // An assertion that stops the test, since the next lines index both records.
  ASSERT_EQ(g_records.size(), 2u);
  EXPECT_EQ(g_records[0], "\r\n");
  EXPECT_EQ(g_records[1], std::string(c.record) + "\r\n");
}

// Values take five characters with one decimal. 1.15f is stored slightly below 1.15 and prints as
// 1.1, -0.04 prints as 0.0 without its sign, and 1000.0 would need six characters, so it becomes
// five asterisks. The tiny 1e-40 gives asterisks too, unlike 0.00001, which prints as 0.0.
INSTANTIATE_TEST_SUITE_P(
    Values, UnknownTextureWarning,
    ::testing::Values(WarningCase{60, 60, " Texture not found for  60.0 sand and  60.0 clay"},
                      WarningCase{-5, 10, " Texture not found for  -5.0 sand and  10.0 clay"},
                      WarningCase{101, 0, " Texture not found for 101.0 sand and   0.0 clay"},
                      WarningCase{27, 0.00001f, " Texture not found for  27.0 sand and   0.0 clay"},
                      WarningCase{20, -0.04f, " Texture not found for  20.0 sand and   0.0 clay"},
                      WarningCase{27, 1e-40f, " Texture not found for  27.0 sand and ***** clay"},
                      WarningCase{1.15f, 1000, " Texture not found for   1.1 sand and ***** clay"}));

}  // namespace
}  // namespace grainmap
