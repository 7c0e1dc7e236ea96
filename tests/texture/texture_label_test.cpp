// The label of a set of classes and what its 42 characters leave out.
#include "texture/texture_label.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "tests/support/class_rows.h"
#include "texture/class_names.h"
#include "texture/classify_texture.h"

namespace grainmap {
namespace {

using namespace grainmap::testing;  // the class rows

ClassRows rows_of(std::initializer_list<std::size_t> rows) {
  ClassRows bits = 0;
  for (const std::size_t row : rows) bits = static_cast<ClassRows>(bits | row_bit(row));
  return bits;
}

TEST(LabelCut, ThePointsWhoseLabelsAreCut) {
  // (44, 27): "/franco limoso/franco argilo limoso/franco", a cut "/franco argiloso".
  const BuiltLabel at_44_27 = build_label(class_memberships(44, 27));
  EXPECT_EQ(at_44_27.label.report_names(), "franco limoso/franco argilo limoso/franco");
  EXPECT_TRUE(at_44_27.cut.cut());
  EXPECT_EQ(at_44_27.cut.cut_row, kFrancoArgiloso);
  EXPECT_EQ(at_44_27.cut.shown, "franco");
  EXPECT_EQ(at_44_27.cut.left_out, 0);
  EXPECT_EQ(class_name(at_44_27.cut.cut_row), "franco argiloso");

  // (37, 40): "/franco argilo limoso/franco argiloso/argi", and "/argiloso" has no room.
  const LabelCut at_37_40 = build_label(class_memberships(37, 40)).cut;
  EXPECT_TRUE(at_37_40.cut());
  EXPECT_EQ(at_37_40.cut_row, kArgiloLimoso);
  EXPECT_EQ(at_37_40.shown, "argi");
  EXPECT_EQ(at_37_40.left_out, row_bit(kArgiloso));
}

TEST(LabelCut, LabelsThatFitAreNotCut) {
  const ClassRows fitting[] = {
      class_memberships(45, 27),      // "/franco/franco limoso/franco argiloso", 37 characters
      class_memberships(51.71f, 40),  // 40 characters
      class_memberships(60, 60),      // unknown texture
      rows_of({kFranco, kFrancoLimoso, kFrancoArgiloLimoso}),  // exactly 42 characters
      rows_of({kLimoso, kFrancoLimoso, kFrancoArgiloLimoso}),
  };
  for (const ClassRows rows : fitting) {
    const LabelCut cut = build_label(rows).cut;
    EXPECT_FALSE(cut.cut()) << rows;
    EXPECT_EQ(cut.cut_row, kNoRow) << rows;
    EXPECT_EQ(cut.left_out, 0) << rows;
  }
}

TEST(LabelCut, ANameRightAfterAFullLabelIsLeftOutWhole) {
  // 42 characters, then "/argiloso" with no room even for its "/".
  const LabelCut cut =
      build_label(rows_of({kFranco, kFrancoLimoso, kFrancoArgiloLimoso, kArgiloso})).cut;
  EXPECT_TRUE(cut.cut());
  EXPECT_EQ(cut.cut_row, kNoRow);
  EXPECT_EQ(cut.left_out, row_bit(kArgiloso));
}

// Every set of classes: the label is the first 42 characters of its names, each with its "/",
// blank-padded, and it is cut exactly when they are longer; a cut name shows as its beginning.
TEST(BuildLabel, EverySetOfClassesAgainstItsUncutNames) {
  for (unsigned set = 0; set < (1u << kTextureClasses.size()); ++set) {
    const auto rows = static_cast<ClassRows>(set);
    std::string uncut(rows == 0 ? kUnknownTexture : "/");
    if (rows != 0) uncut += joined_class_names(rows, kPortugueseClassNames, kUnknownTextureName);
    const BuiltLabel built = build_label(rows);
    const std::string_view text(built.label.text.data(), built.label.text.size());
    ASSERT_EQ(built.label.names(), uncut.substr(0, kTextureLabelLength)) << set;
    ASSERT_EQ(text, (uncut + std::string(kTextureLabelLength, ' ')).substr(0, kTextureLabelLength));
    ASSERT_EQ(built.cut.cut(), uncut.size() > kTextureLabelLength) << set;
    if (built.cut.cut_row != kNoRow) {
      const std::size_t slash = built.label.names().size() - built.cut.shown.size() - 1;
      EXPECT_EQ(built.label.names().substr(slash), std::string("/").append(built.cut.shown));
      EXPECT_TRUE(class_name(built.cut.cut_row).starts_with(built.cut.shown)) << set;
    }
    EXPECT_EQ(built.cut.left_out & ~rows, 0) << set;
  }
}

}  // namespace
}  // namespace grainmap
