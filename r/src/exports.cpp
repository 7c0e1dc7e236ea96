// The functions the R code calls (R/): grainmap's classifier, fixed-point field and reader on
// R vectors. The R code checks the arguments (types, lengths) before it calls them, and gives
// every error its R message; a C++ exception (no memory) becomes an R error through Rcpp.
#include <Rcpp.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

#include "bindings/report_labels.h"
#include "bindings/sample_columns.h"
#include "bindings/shared_work.h"
#include "bindings/stored_value.h"
#include "common/ieee_arithmetic.h"
#include "host/error_text.h"
#include "point_rows.h"
#include "texture/class_names.h"
#include "texture/class_table.h"
#include "texture/fixed_field.h"

namespace grainmap::r {
namespace {

constexpr std::size_t kClassCount = kTextureClasses.size();

Points points_of(const Rcpp::NumericVector& sand, const Rcpp::NumericVector& clay) {
  return Points(sand.begin(), static_cast<std::size_t>(sand.size()), clay.begin(),
                static_cast<std::size_t>(clay.size()));
}

// One R string per set of rows, made when first needed; each is kept alive by the vector it is
// put in first.
class RowStrings {
 public:
  template <typename Text>
  SEXP of(std::uint32_t rows, const Text& text) {
    SEXP& made = strings_[rows];
    if (made == nullptr) {
      const std::string_view chars = text(rows);
      made = Rf_mkCharLenCE(chars.data(), static_cast<int>(chars.size()), CE_UTF8);
    }
    return made;
  }

 private:
  std::array<SEXP, bindings::kRowSets> strings_{};
};

// The cells of point i's row in a column-major matrix of `count` rows, one column per class:
// 1 where the class holds the point, NA for a missing point. Written out for each column, so
// that the loop over the columns costs nothing.
template <std::size_t... Row>
void put_row(int* cells, std::size_t count, std::size_t i, std::uint32_t rows,
             std::index_sequence<Row...>) {
  if (rows == kMissingPoint) {
    ((cells[Row * count + i] = NA_LOGICAL), ...);
  } else {
    ((cells[Row * count + i] = static_cast<int>((rows >> Row) & 1u)), ...);
  }
}

std::vector<std::uint32_t> rows_of_points(const Points& points) {
  std::vector<std::uint32_t> rows(points.count());
  points.for_each_point([&rows](std::size_t i, std::uint32_t point_rows) { rows[i] = point_rows; });
  return rows;
}

}  // namespace
}  // namespace grainmap::r

using grainmap::r::kClassCount;
using grainmap::r::kMissingPoint;

// [[Rcpp::export(.class_names)]]
Rcpp::CharacterVector class_names_of_table() {
  Rcpp::CharacterVector names(kClassCount);
  for (std::size_t row = 0; row < kClassCount; ++row) {
    names[static_cast<R_xlen_t>(row)] = std::string(grainmap::class_name(row));
  }
  return names;
}

// [[Rcpp::export(.class_polygons)]]
Rcpp::List class_polygons_of_table() {
  std::vector<int> row_numbers;
  std::vector<int> vertices;
  std::vector<double> sand;
  std::vector<double> clay;
  for (std::size_t row = 0; row < kClassCount; ++row) {
    const grainmap::TextureClass& texture_class = grainmap::kTextureClasses[row];
    for (std::int32_t vertex = 0; vertex < texture_class.vertex_count; ++vertex) {
      const grainmap::Vertex point = texture_class.vertices[static_cast<std::size_t>(vertex)];
      row_numbers.push_back(static_cast<int>(row) + 1);
      vertices.push_back(vertex + 1);
      sand.push_back(static_cast<double>(point.sand));
      clay.push_back(static_cast<double>(point.clay));
    }
  }
  return Rcpp::List::create(Rcpp::Named("class") = row_numbers, Rcpp::Named("vertex") = vertices,
                            Rcpp::Named("sand") = sand, Rcpp::Named("clay") = clay);
}

// [[Rcpp::export(.memberships)]]
Rcpp::LogicalVector memberships_of(Rcpp::NumericVector sand, Rcpp::NumericVector clay) {
  const grainmap::IeeeArithmetic arithmetic;
  const grainmap::r::Points points = grainmap::r::points_of(sand, clay);
  const std::size_t count = points.count();
  Rcpp::LogicalVector matrix(Rcpp::no_init(static_cast<R_xlen_t>(count * kClassCount)));
  matrix.attr("dim") = Rcpp::Dimension(count, kClassCount);
  matrix.attr("dimnames") = Rcpp::List::create(R_NilValue, class_names_of_table());
  int* const cells = matrix.begin();
  points.for_each_point([cells, count](std::size_t i, std::uint32_t rows) {
    grainmap::r::put_row(cells, count, i, rows, std::make_index_sequence<kClassCount>());
  });
  return matrix;
}

// [[Rcpp::export(.classify)]]
Rcpp::CharacterVector classify_points(Rcpp::NumericVector sand, Rcpp::NumericVector clay) {
  const grainmap::IeeeArithmetic arithmetic;
  const std::vector<std::uint32_t> rows =
      grainmap::r::rows_of_points(grainmap::r::points_of(sand, clay));
  Rcpp::CharacterVector labels(Rcpp::no_init(static_cast<R_xlen_t>(rows.size())));
  grainmap::r::RowStrings strings;
  const auto label = [](std::uint32_t point_rows) {
    return grainmap::bindings::report_label(static_cast<grainmap::ClassRows>(point_rows));
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SET_STRING_ELT(labels, static_cast<R_xlen_t>(i),
                   rows[i] == kMissingPoint ? NA_STRING : strings.of(rows[i], label));
  }
  return labels;
}

// The factor's codes (1 to 12, NA), and for the points in several classes or none the names of
// all of them (NA for the others); `several` is FALSE when there is no such point.
// [[Rcpp::export(.texture_class)]]
Rcpp::List texture_class_of(Rcpp::NumericVector sand, Rcpp::NumericVector clay) {
  const grainmap::IeeeArithmetic arithmetic;
  const std::vector<std::uint32_t> rows =
      grainmap::r::rows_of_points(grainmap::r::points_of(sand, clay));
  Rcpp::IntegerVector codes(Rcpp::no_init(static_cast<R_xlen_t>(rows.size())));
  Rcpp::CharacterVector classes(static_cast<R_xlen_t>(rows.size()), NA_STRING);
  grainmap::r::RowStrings strings;
  std::string names;
  const auto all_names = [&names](std::uint32_t point_rows) -> std::string_view {
    names = grainmap::joined_class_names(static_cast<grainmap::ClassRows>(point_rows),
                                         grainmap::kPortugueseClassNames,
                                         grainmap::kUnknownTextureName);
    return names;
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::uint32_t point_rows = rows[i];
    const bool one_class =
        point_rows != kMissingPoint && point_rows != 0 && (point_rows & (point_rows - 1)) == 0;
    codes[static_cast<R_xlen_t>(i)] = one_class ? std::countr_zero(point_rows) + 1 : NA_INTEGER;
    if (!one_class && point_rows != kMissingPoint) {
      SET_STRING_ELT(classes, static_cast<R_xlen_t>(i), strings.of(point_rows, all_names));
    }
  }
  return Rcpp::List::create(Rcpp::Named("codes") = codes, Rcpp::Named("classes") = classes);
}

// [[Rcpp::export(.fixed_field)]]
Rcpp::CharacterVector fixed_fields_of(Rcpp::NumericVector values) {
  const grainmap::IeeeArithmetic arithmetic;
  const auto count = static_cast<std::size_t>(values.size());
  const double* const data = values.begin();
  std::vector<grainmap::FixedField> fields(count);
  grainmap::bindings::share_among_threads(count, [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
      fields[i] = grainmap::fixed_field(grainmap::bindings::stored_value(data[i]));
    }
  });
  Rcpp::CharacterVector texts(Rcpp::no_init(static_cast<R_xlen_t>(count)));
  for (std::size_t i = 0; i < count; ++i) {
    SET_STRING_ELT(texts, static_cast<R_xlen_t>(i),
                   std::isnan(data[i])
                       ? NA_STRING
                       : Rf_mkCharLenCE(fields[i].text.data(),
                                        static_cast<int>(fields[i].text.size()), CE_UTF8));
  }
  return texts;
}

// The columns, and `failure` (the host's text, NULL when none) with `opening` telling whether
// the file could not be opened or could not be read.
// [[Rcpp::export(.read_samples)]]
Rcpp::List read_samples_of(std::string path) {
  const grainmap::IeeeArithmetic arithmetic;
  const grainmap::SampleColumns lines = grainmap::read_sample_columns(path);
  const auto count = static_cast<R_xlen_t>(lines.line.size());
  Rcpp::NumericVector line(Rcpp::no_init(count));
  Rcpp::NumericVector sand(Rcpp::no_init(count));
  Rcpp::NumericVector clay(Rcpp::no_init(count));
  Rcpp::LogicalVector ok(Rcpp::no_init(count));
  for (R_xlen_t i = 0; i < count; ++i) {
    const auto at = static_cast<std::size_t>(i);
    const bool read = lines.ok[at] != 0;
    line[i] = static_cast<double>(lines.line[at]);
    sand[i] = read ? static_cast<double>(lines.sand[at]) : NA_REAL;
    clay[i] = read ? static_cast<double>(lines.clay[at]) : NA_REAL;
    ok[i] = read ? 1 : 0;
  }
  Rcpp::RObject failure;
  if (lines.failure.failed()) {
    const std::string_view text = grainmap::host::error_text(lines.failure);
    failure = Rcpp::CharacterVector::create(
        text.empty() ? "system error " + std::to_string(lines.failure.number) : std::string(text));
  }
  return Rcpp::List::create(Rcpp::Named("line") = line, Rcpp::Named("sand") = sand,
                            Rcpp::Named("clay") = clay, Rcpp::Named("ok") = ok,
                            Rcpp::Named("failure") = failure,
                            Rcpp::Named("opening") = lines.failed_to_open);
}
