/*
 * Writes the plot as one growing string, piece by piece from the head to the closing tag. In SVG a
 * later element covers an earlier one, so the order of the calls in render_plot decides what stays
 * visible. Percentages become pixels through x_of and y_of, and positions and sizes are written
 * through append_number, so the process's locale cannot change them. The marks are taken from the
 * tally once and passed to the samples and the caption, while the legend reads the tally's own
 * counts.
 */
#include "plot/svg_plot.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "common/unfused.h"
#include "plot/name_layout.h"
#include "plot/svg_number.h"
#include "plot/xml_text.h"
#include "texture/class_colours.h"
#include "texture/class_names.h"

namespace grainmap::plot {
namespace {

// The layout in pixels, derived from the plane's corner and size, so that the legend and the
// document's edges move with them. With a plane of 500 pixels its bottom is at 520, the legend
// starts at 600, and the document is 870 by 620. The left margin must hold the clay labels and the
// turned title, which starts from 42 pixels left of the plane.
constexpr int kPlaneLeft = 70;
constexpr int kPlaneTop = 20;
constexpr int kPlaneBottom = kPlaneTop + kPlaneSize;
constexpr int kLegendLeft = kPlaneLeft + kPlaneSize + 30;
constexpr int kLegendTop = kPlaneTop + 20;
constexpr int kLegendRow = 22;
constexpr int kLegendWidth = 250;
constexpr int kWidth = kLegendLeft + kLegendWidth + 20;
constexpr int kHeight = kPlaneBottom + 100;
constexpr int kTickStep = 10;
constexpr int kTickLength = 5;
// A grouped mark's radius grows with the square root of its share of the largest count, so that
// one sample stays visible beside a hundred thousand; the largest marks of a fine grid overlap
// their neighbours' cells at most a little.
constexpr float kSmallestGroupRadius = 1.2f;
constexpr float kLargestGroupRadius = 3.0f;
constexpr float kLargestGroupRadiusPerCell = 0.5f;  // of the cell's width in pixels

// kUnknownClass is one past the last index of the class table, so it is answered here and never
// passed to class_name.
std::string_view name_of(std::size_t class_index) {
  return class_index == kUnknownClass ? kUnknownTextureName : class_name(class_index);
}

// At most two decimals, without trailing zeros: positions to 1/600 of the plane.
void append_number(std::string& out, double value) { append_svg_number(out, value); }

void append_count(std::string& out, std::uint64_t count) {
  // The largest 64-bit count has 20 digits, so to_chars cannot run out of room. It writes no
  // terminator; result.ptr marks the end.
  std::array<char, 24> text;
  const auto result = std::to_chars(text.data(), text.data() + text.size(), count);
  out.append(text.data(), result.ptr);
}

// Each product rounded on its own, in any build (common/unfused.h).
double x_of(double sand) { return kPlaneLeft + unfused(sand * kPixelsPerPercent); }
// Pixels count downwards in SVG while clay grows upwards, hence the subtraction: 30 % clay lies at
// 520 - 150 = 370.
double y_of(double clay) { return kPlaneBottom - unfused(clay * kPixelsPerPercent); }
// Sample and vertex coordinates are floats; the picture is drawn in double.
double x_of_float(float sand) { return x_of(static_cast<double>(sand)); }
double y_of_float(float clay) { return y_of(static_cast<double>(clay)); }

// Appends `name="value"` with a number value, preceded by a blank.
void append_attribute(std::string& out, std::string_view name, double value) {
  out += ' ';
  out += name;
  out += "=\"";
  append_number(out, value);
  out += '"';
}

// `attributes` and `text` are written as they stand, without escaping, so callers may pass only
// the program's own words, digits and class names. `attributes` comes without a leading blank and
// may be empty. `y` is the text's baseline unless an enclosing group says otherwise.
void append_text(std::string& out, double x, double y, std::string_view attributes,
                 std::string_view text) {
  out += "<text";
  append_attribute(out, "x", x);
  append_attribute(out, "y", y);
  if (!attributes.empty()) out += ' ';
  out += attributes;
  out += '>';
  out += text;
  out += "</text>\n";
}

void append_head(std::string& out, std::string_view file_name) {
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"";
  append_attribute(out, "width", kWidth);
  append_attribute(out, "height", kHeight);
  // The view box has the same size as the document, so one unit is one pixel until a viewer scales
  // the picture.
  out += " viewBox=\"0 0 ";
  append_number(out, kWidth);
  out += ' ';
  append_number(out, kHeight);
  out +=
      "\" font-family=\"DejaVu Sans, Verdana, Arial, sans-serif\" font-size=\"13\">\n"
      "<title>Soil texture: ";
  append_xml_text(out, file_name);
  out += "</title>\n<rect";
  append_attribute(out, "width", kWidth);
  append_attribute(out, "height", kHeight);
  out += " fill=\"#ffffff\"/>\n";
}

// Writes the corners in table order as "x,y" pairs parted by blanks. The first corner need not be
// repeated at the end, since a polygon closes itself.
void append_points(std::string& out, const TextureClass& texture_class) {
  for (std::int32_t i = 0; i < texture_class.vertex_count; ++i) {
    const Vertex& corner = texture_class.vertices[static_cast<std::size_t>(i)];
    if (i > 0) out += ' ';
    append_number(out, x_of_float(corner.sand));
    out += ',';
    append_number(out, y_of_float(corner.clay));
  }
}

void append_classes(std::string& out) {
  out += "<g id=\"classes\" stroke=\"#4d4d4d\" stroke-width=\"1\" stroke-linejoin=\"round\">\n";
  for (std::size_t i = 0; i < kTextureClasses.size(); ++i) {
    out += "<polygon data-class=\"";
    out += name_of(i);
    out += "\" fill=\"";
    // The colours are looked up by the index of the class table, so both tables must keep the same
    // order.
    out += kClassColours[i].fill;
    out += "\" points=\"";
    append_points(out, kTextureClasses[i]);
    out += "\"/>\n";
  }
  out += "</g>\n";
}

// One path command and its numbers, as "M70 20" or "V620".
void append_command(std::string& out, char command, std::initializer_list<double> numbers) {
  // No blank is needed before the letter, because in path data a command letter also ends the
  // number before it.
  out += command;
  bool first = true;
  for (const double number : numbers) {
    if (!first) out += ' ';
    append_number(out, number);
    first = false;
  }
}

// Runs from 10 to 90 only, as the plane's outline already draws 0 and 100. The lines share one
// path; 10 % adds "M120 20V520" for sand and "M70 470H570" for clay.
void append_grid(std::string& out) {
  out += "<path id=\"grid\" stroke=\"#000000\" stroke-opacity=\"0.18\" stroke-width=\"0.6\" d=\"";
  for (int percent = kTickStep; percent < 100; percent += kTickStep) {
    append_command(out, 'M', {x_of(percent), kPlaneTop});
    append_command(out, 'V', {kPlaneBottom});
    append_command(out, 'M', {kPlaneLeft, y_of(percent)});
    append_command(out, 'H', {kPlaneLeft + kPlaneSize});
  }
  out += "\"/>\n";
}

void append_axes(std::string& out) {
  out += "<rect id=\"plane\"";
  append_attribute(out, "x", kPlaneLeft);
  append_attribute(out, "y", kPlaneTop);
  append_attribute(out, "width", kPlaneSize);
  append_attribute(out, "height", kPlaneSize);
  out += " fill=\"none\" stroke=\"#000000\"/>\n<path id=\"ticks\" stroke=\"#000000\" d=\"";
  for (int percent = 0; percent <= 100; percent += kTickStep) {
    append_command(out, 'M', {x_of(percent), kPlaneBottom});
    // The small letters are relative moves, unlike V and H in the grid: 5 pixels down from the
    // bottom edge and, below, 5 to the left of the left edge, so both ticks point out of the
    // plane.
    append_command(out, 'v', {kTickLength});
    append_command(out, 'M', {kPlaneLeft, y_of(percent)});
    append_command(out, 'h', {-kTickLength});
  }
  out += "\"/>\n<g id=\"tick-labels\" font-size=\"12\">\n";
  for (int percent = 0; percent <= 100; percent += kTickStep) {
    std::string label;
    append_count(label, static_cast<std::uint64_t>(percent));
    append_text(out, x_of(percent), kPlaneBottom + 20, "text-anchor=\"middle\"", label);
    // The 4 pixels lower the baseline so that the digits, 12 pixels in size, stand about level
    // with their tick.
    append_text(out, kPlaneLeft - 9, y_of(percent) + 4, "text-anchor=\"end\"", label);
  }
  out += "</g>\n";
  append_text(out, x_of(50), kPlaneBottom + 42, "text-anchor=\"middle\" font-weight=\"bold\"",
              "Sand (%)");
  const double clay_title_x = kPlaneLeft - 42;
  const double clay_title_y = y_of(50);
  // Turns the title about its own anchor, "rotate(-90 28 270)". Without the centre it would turn
  // about the document's corner and leave its place.
  std::string turned = "text-anchor=\"middle\" font-weight=\"bold\" transform=\"rotate(-90 ";
  append_number(turned, clay_title_x);
  turned += ' ';
  append_number(turned, clay_title_y);
  turned += ")\"";
  append_text(out, clay_title_x, clay_title_y, turned, "Clay (%)");
}

// Over grouped marks the names get a white halo, to be read on the dots' dark colours.
void append_class_names(std::string& out, bool halo) {
  // The two anchors put the middle of the text on x and y. The places from place_class_name are
  // centres of names, and the rotation below turns about the same point, so both depend on this.
  out +=
      "<g id=\"class-names\" fill=\"#333333\" text-anchor=\"middle\" "
      "dominant-baseline=\"central\"";
  // paint-order draws the stroke before the fill; otherwise the halo would cover part of the
  // letters.
  if (halo)
    out +=
        " stroke=\"#ffffff\" stroke-width=\"2.5\" stroke-linejoin=\"round\" paint-order=\"stroke\"";
  out += ">\n";
  for (std::size_t i = 0; i < kTextureClasses.size(); ++i) {
    const NamePlace place = place_class_name(kTextureClasses[i]);
    const double x = x_of_float(place.centre.sand);
    const double y = y_of_float(place.centre.clay);
    std::string attributes = "font-size=\"";
    // The font size is in % of the plane's axes like the positions, so it is scaled the same way:
    // 2 becomes 10 pixels.
    append_number(attributes, static_cast<double>(place.font_size) * kPixelsPerPercent);
    attributes += '"';
    if (place.direction != NameDirection::Horizontal) {
      attributes += " transform=\"rotate(";
      append_number(attributes, svg_rotation(place.direction));
      attributes += ' ';
      append_number(attributes, x);
      attributes += ' ';
      append_number(attributes, y);
      attributes += ")\"";
    }
    append_text(out, x, y, attributes, name_of(i));
  }
  out += "</g>\n";
}

// For a 0.1 % grid the largest radius is 3, and a mark with a quarter of the largest count gets
// 1.2 + 1.8 x 0.5 = 2.1. `largest_count` must not be 0, and no mark may have a larger count, or
// the radius would pass the limit.
float radius_of(const Mark& mark, const Marks& marks, std::uint64_t largest_count) {
  // An exact comparison is enough: marks() sets the literal 0 for single samples and does not
  // compute it.
  if (marks.cell == 0.0f) return kDotRadius;
  // The cell's width takes over only above 1.2 %, which of the grids in use means the 2 % one: 0.5
  // x 2 x 5 = 5 pixels.
  const float largest =
      std::max(kLargestGroupRadius, kLargestGroupRadiusPerCell * marks.cell * kPixelsPerPercent);
  const double share = static_cast<double>(mark.count) / static_cast<double>(largest_count);
  return kSmallestGroupRadius +
         unfused((largest - kSmallestGroupRadius) * static_cast<float>(std::sqrt(share)));
}

// Carries no colour or rim of its own; both are inherited from the group that open_group started,
// which keeps a mark short.
void append_dot(std::string& out, const Mark& mark, float radius) {
  out += "<circle";
  append_attribute(out, "cx", x_of_float(mark.sand));
  append_attribute(out, "cy", y_of_float(mark.clay));
  append_attribute(out, "r", static_cast<double>(radius));
  out += "/>\n";
}

// A cross of two strokes, `half` pixels from its centre to each end.
void append_cross_path(std::string& out, double x, double y, double half) {
  // The first stroke ends at the lower right; the pen then moves to the lower left and draws up to
  // the upper right. Around (100, 100) with half 3.5 this gives "M96.5 96.5l7 7m-7 0l7 -7".
  append_command(out, 'M', {x - half, y - half});
  append_command(out, 'l', {2 * half, 2 * half});
  append_command(out, 'm', {-2 * half, 0});
  append_command(out, 'l', {2 * half, -2 * half});
}

// Single samples get a white rim so that each stays visible where they touch; grouped marks
// get none, so that a dense survey shows its classes' colours and not the rims.
void open_group(std::string& out, std::size_t class_index, bool grouped) {
  out += "<g data-class=\"";
  out += name_of(class_index);
  // The crosses of unknown texture share one path, whose d attribute is left open here. Until
  // close_group ends it, only path commands may be appended.
  if (class_index == kUnknownClass) {
    out += "\" fill=\"none\" stroke=\"";
    out += kUnknownTextureColour;
    out += "\" stroke-width=\"1.6\">\n<path d=\"";
  } else {
    out += "\" fill=\"";
    out += kClassColours[class_index].dot;
    out += grouped ? "\">\n" : "\" stroke=\"#ffffff\" stroke-width=\"0.8\">\n";
  }
}

// Needs the same class index as the open_group it ends, since the path of the crosses has to be
// closed along with its group.
void close_group(std::string& out, std::size_t class_index) {
  out += class_index == kUnknownClass ? "\"/>\n</g>\n" : "</g>\n";
}

void append_samples(std::string& out, const Marks& marks) {
  std::uint64_t largest_count = 1;
  // The largest count is taken over all classes together, so that dots of equal size stand for
  // equal counts whatever their class.
  for (const Mark& mark : marks.marks) largest_count = std::max(largest_count, mark.count);
  out += "<g id=\"samples\">\n";
  // Dots first, crosses last, so that unknown texture is never hidden.
  for (std::size_t class_index = 0; class_index <= kUnknownClass; ++class_index) {
    bool open = false;
    // One pass over the marks for each class, because single samples come in file order with their
    // classes mixed. Within a class that order is kept.
    for (const Mark& mark : marks.marks) {
      if (mark.class_index != class_index) continue;
      // Opened at the first mark found, so a class without marks leaves no empty group.
      if (!open) open_group(out, class_index, marks.cell > 0.0f);
      open = true;
      const float radius = radius_of(mark, marks, largest_count);
      if (class_index == kUnknownClass) {
        append_cross_path(out, x_of_float(mark.sand), y_of_float(mark.clay),
                          static_cast<double>(radius));
      } else {
        append_dot(out, mark, radius);
      }
    }
    if (open) close_group(out, class_index);
  }
  out += "</g>\n";
}

void append_legend_row(std::string& out, std::size_t class_index, int row, std::uint64_t count) {
  const int top = kLegendTop + row * kLegendRow;
  // The middle of the 18 by 14 box drawn below, so that the dot lies on its class's fill as it
  // does in the plane. A cross is put at the same place without a box.
  const double centre_x = kLegendLeft + 9;
  const double centre_y = top + 7;
  if (class_index == kUnknownClass) {
    out += "<path fill=\"none\" stroke=\"";
    out += kUnknownTextureColour;
    out += "\" stroke-width=\"1.6\" d=\"";
    append_cross_path(out, centre_x, centre_y, static_cast<double>(kDotRadius));
    out += "\"/>\n";
  } else {
    out += "<rect";
    append_attribute(out, "x", kLegendLeft);
    append_attribute(out, "y", top);
    out += " width=\"18\" height=\"14\" stroke=\"#4d4d4d\" fill=\"";
    out += kClassColours[class_index].fill;
    out += "\"/>\n<circle";
    append_attribute(out, "cx", centre_x);
    append_attribute(out, "cy", centre_y);
    append_attribute(out, "r", static_cast<double>(kDotRadius));
    out += " fill=\"";
    out += kClassColours[class_index].dot;
    out += "\"/>\n";
  }
  append_text(out, kLegendLeft + 26, top + 12, "", name_of(class_index));
  std::string number;
  append_count(number, count);
  append_text(out, kLegendLeft + kLegendWidth, top + 12, "text-anchor=\"end\"", number);
}

// The counts come from the tally and not from the marks, so samples off the plane are included and
// the rows add up to the total. A class without samples still gets its row, with 0.
void append_legend(std::string& out, const SampleTally& tally) {
  out += "<g id=\"legend\">\n";
  append_text(out, kLegendLeft, kLegendTop - 8, "font-weight=\"bold\"", "Samples by first class");
  for (std::size_t class_index = 0; class_index <= kUnknownClass; ++class_index) {
    append_legend_row(out, class_index, static_cast<int>(class_index) + 1,
                      tally.class_count(class_index));
  }
  // Row 1 is the first class and unknown texture has row kUnknownClass + 1, so this is the row
  // right below it.
  const int total_row = static_cast<int>(kUnknownClass) + 2;
  std::string number;
  append_count(number, tally.samples());
  const int baseline = kLegendTop + total_row * kLegendRow + 12;
  append_text(out, kLegendLeft + 26, baseline, "font-weight=\"bold\"", "total");
  append_text(out, kLegendLeft + kLegendWidth, baseline, "text-anchor=\"end\" font-weight=\"bold\"",
              number);
  out += "</g>\n";
}

// Only exactly 1 takes the singular, so none reads "0 bad records".
void append_counted(std::string& out, std::uint64_t count, std::string_view one,
                    std::string_view many) {
  append_count(out, count);
  out += ' ';
  out += count == 1 ? one : many;
}

void append_caption(std::string& out, const SampleTally& tally, const Marks& marks,
                    std::string_view file_name) {
  out += "<text id=\"caption\"";
  append_attribute(out, "x", kPlaneLeft);
  append_attribute(out, "y", kHeight - 24);
  out += '>';
  append_xml_text(out, file_name);
  out += ": ";
  append_counted(out, tally.samples(), "sample", "samples");
  out += ", ";
  append_counted(out, tally.bad_records(), "bad record", "bad records");
  // These samples are already part of the number of samples before, whereas bad records are
  // counted apart from it.
  if (tally.off_plane() > 0) {
    out += ", ";
    append_counted(out, tally.off_plane(), "sample", "samples");
    out += " off the axes (not drawn)";
  }
  if (marks.cell > 0.0f) {
    out += "; samples grouped on a ";
    // The cell is a float, and 0.1 is not exact in it; rounding to hundredths still writes "0.1".
    append_number(out, static_cast<double>(marks.cell));
    out += " % grid, dot size by count";
  }
  out += "</text>\n";
}

}  // namespace

std::string render_plot(const SampleTally& tally, std::string_view file_name) {
  // Called once and kept, as marks() builds its result anew at each call, with a copy and, for
  // grouped samples, a sort.
  const Marks marks = tally.marks();
  std::string out;
  // About 45 bytes per mark, and 12 KB for everything else.
  out.reserve(12'000 + marks.marks.size() * 45);
  append_head(out, file_name);
  append_classes(out);
  append_grid(out);
  append_axes(out);
  // Single samples over the names, so that none is hidden; the names over grouped marks, which
  // may cover whole classes.
  const bool grouped = marks.cell > 0.0f;
  if (!grouped) append_class_names(out, false);
  append_samples(out, marks);
  if (grouped) append_class_names(out, true);
  append_legend(out, tally);
  append_caption(out, tally, marks, file_name);
  out += "</svg>\n";
  return out;
}

}  // namespace grainmap::plot
