/*
 * Pins what label_cut reports when the joined class names, each with its leading "/", pass 42
 * characters. The sets of rows come from class_memberships for real points, or from rows_of where
 * a test needs an exact length. A name cut partway goes to cut_row and shown, and names with no
 * room at all go to left_out.
 */
#include "check/label_cut.h"

#include <gtest/gtest.h>

#include "texture/classify_texture.h"

namespace grainmap::check {
namespace {

constexpr std::size_t kFranco = 3;
constexpr std::size_t kLimoso = 4;
constexpr std::size_t kFrancoLimoso = 5;
constexpr std::size_t kFrancoArgiloLimoso = 6;
constexpr std::size_t kFrancoArgilosoRow = 8;
constexpr std::size_t kArgiloLimoso = 10;
constexpr std::size_t kArgiloso = 11;

ClassRows rows_of(std::initializer_list<std::size_t> rows) {
  ClassRows bits = 0;
  // The cast brings the result of | back to ClassRows, since | on narrow integers gives an int.
  for (const std::size_t row : rows) bits = static_cast<ClassRows>(bits | row_bit(row));
  return bits;
}

TEST(LabelCut, ThePointsWhoseLabelsAreCut) {
  // (44, 27): "/franco limoso/franco argilo limoso/franco", a cut "/franco argiloso".
  const LabelCut at_44_27 = label_cut(class_memberships(44, 27));
  // The first two names take 14 + 21 = 35 characters, which leaves 7 for "/franco". That rest is
  // itself a class name, so the label alone does not show the cut.
  EXPECT_TRUE(at_44_27.cut);
  EXPECT_EQ(at_44_27.cut_row, kFrancoArgilosoRow);
  EXPECT_EQ(at_44_27.shown, "franco");
  EXPECT_EQ(at_44_27.left_out, 0);
  EXPECT_EQ(class_name(at_44_27.cut_row), "franco argiloso");

  // (37, 40): "/franco argilo limoso/franco argiloso/argi", and "/argiloso" has no room.
  const LabelCut at_37_40 = label_cut(class_memberships(37, 40));
  // Here 21 + 16 = 37 leaves 5 characters, "/argi".
  EXPECT_TRUE(at_37_40.cut);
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
    const LabelCut cut = label_cut(rows);
    EXPECT_FALSE(cut.cut) << rows;
    EXPECT_EQ(cut.cut_row, kNoRow) << rows;
    EXPECT_EQ(cut.left_out, 0) << rows;
  }
}

TEST(LabelCut, ANameRightAfterAFullLabelIsLeftOutWhole) {
  // 42 characters, then "/argiloso" with no room even for its "/".
  const LabelCut cut = label_cut(rows_of({kFranco, kFrancoLimoso, kFrancoArgiloLimoso, kArgiloso}));
  // A true cut does not imply a cut_row: here only left_out names the lost class.
  EXPECT_TRUE(cut.cut);
  EXPECT_EQ(cut.cut_row, kNoRow);
  EXPECT_EQ(cut.left_out, row_bit(kArgiloso));
}

}  // namespace
}  // namespace grainmap::check
