// The table reader for R's read_table (R/read_table.R): a table file read with grainmap's own
// table reader (bindings/table_columns.h), in columns. The R code checks the arguments' types
// and gives every error its R message.
#include <Rcpp.h>

#include <string>
#include <string_view>

#include "bindings/table_columns.h"
#include "common/ieee_arithmetic.h"
#include "host/error_text.h"
#include "texture/class_names.h"

namespace grainmap::r {
namespace {

// The result is a bare CHARSXP that nothing here protects from R's garbage collector, so each
// caller stores it straight into a protected vector. The length is passed along, so `text` needs
// no terminating zero.
SEXP utf8_string(std::string_view text) {
  return Rf_mkCharLenCE(text.data(), static_cast<int>(text.size()), CE_UTF8);
}

// The texture cells: the names of each row's classes, NA for a row without a class.
Rcpp::CharacterVector texture_column(const bindings::TableColumns& columns, const ClassNames& names,
                                     std::string_view unknown) {
  const auto count = static_cast<R_xlen_t>(columns.classes.size());
  Rcpp::CharacterVector texture(count);
  for (R_xlen_t i = 0; i < count; ++i) {
    const auto at = static_cast<std::size_t>(i);
    // The flag decides before classes[at] is looked at, so whatever bits such a row carries never
    // become a name.
    if (columns.ok[at] == 0) {
      texture[i] = NA_STRING;
    } else {
      texture[i] = utf8_string(joined_class_names(columns.classes[at], names, unknown));
    }
  }
  return texture;
}

// `read` runs parallel to `values`: a 0 there gives NA whatever float the row holds. Other floats
// widen to double without rounding, so a stored 0.1 reaches R as about 0.100000001, not as the
// double 0.1.
Rcpp::NumericVector value_column(const std::vector<float>& values,
                                 const std::vector<std::uint8_t>& read) {
  const auto count = static_cast<R_xlen_t>(values.size());
  Rcpp::NumericVector column(Rcpp::no_init(count));
  for (R_xlen_t i = 0; i < count; ++i) {
    const auto at = static_cast<std::size_t>(i);
    column[i] = read[at] != 0 ? static_cast<double>(values[at]) : NA_REAL;
  }
  return column;
}

}  // namespace
}  // namespace grainmap::r

// [[Rcpp::export(.read_table)]]
Rcpp::List read_table_of(std::string path, std::string shown_name, Rcpp::CharacterVector options) {
  namespace gm = grainmap;
  // Stays alive to the return, so the reading and the widening of the floats both happen within
  // it.
  const gm::IeeeArithmetic arithmetic;
  const auto option = [&options](const char* name) {
    return std::string(Rcpp::as<std::string>(options[name]));
  };
  const gm::bindings::TableOptionsRead read = gm::bindings::table_options(
      {option("delimiter"), option("decimal"), option("units"), option("sand"),
       option("coarse_sand"), option("fine_sand"), option("silt"), option("clay"), option("id")});
  if (!read.error.empty()) return Rcpp::List::create(Rcpp::Named("error") = read.error);
  const gm::bindings::TableColumns columns = gm::bindings::read_table_columns(path, read.options);
  // The host's failure is told before the layout's, so a file that could not be read is not
  // reported as a badly laid out table.
  if (columns.failure.failed()) {
    const std::string_view text = gm::host::error_text(columns.failure);
    // A reason without text still gives a message: number 5 would come out as "system error 5".
    return Rcpp::List::create(
        Rcpp::Named("failure") = text.empty()
                                     ? "system error " + std::to_string(columns.failure.number)
                                     : std::string(text),
        Rcpp::Named("opening") = columns.failed_to_open);
  }
  if (columns.layout_failure != gm::table::LayoutFailure::None) {
    return Rcpp::List::create(Rcpp::Named("error") = columns.message);
  }
  const auto count = static_cast<R_xlen_t>(columns.line.size());
  Rcpp::NumericVector line(Rcpp::no_init(count));
  // Starts as all NA, which is what R gets when the table has no id column; otherwise the loop
  // overwrites each element.
  Rcpp::CharacterVector id(count, NA_STRING);
  for (R_xlen_t i = 0; i < count; ++i) {
    const auto at = static_cast<std::size_t>(i);
    line[i] = static_cast<double>(columns.line[at]);
    if (columns.has_id) id[i] = gm::r::utf8_string(columns.id[at]);
  }
  Rcpp::CharacterVector findings(static_cast<R_xlen_t>(columns.findings.size()));
  for (std::size_t i = 0; i < columns.findings.size(); ++i) {
    std::string finding = gm::table::finding_line(shown_name, columns.findings[i]);
    finding.pop_back();  // its LF
    findings[static_cast<R_xlen_t>(i)] = gm::r::utf8_string(finding);
  }
  // A default RObject is R's NULL, so a table without a silt column gives NULL rather than a
  // column of NA. Silt goes by its own flags, silt_ok, apart from those of sand and clay.
  Rcpp::RObject silt;
  if (columns.has_silt) silt = gm::r::value_column(columns.silt, columns.silt_ok);
  return Rcpp::List::create(
      Rcpp::Named("line") = line, Rcpp::Named("id") = id,
      Rcpp::Named("sand") = gm::r::value_column(columns.sand, columns.ok),
      Rcpp::Named("silt") = silt,
      Rcpp::Named("clay") = gm::r::value_column(columns.clay, columns.ok),
      Rcpp::Named("texture") =
          gm::r::texture_column(columns, gm::kPortugueseClassNames, gm::kUnknownTextureName),
      Rcpp::Named("texture_en") =
          gm::r::texture_column(columns, gm::kEnglishClassNames, gm::kEnglishUnknownTexture),
      Rcpp::Named("findings") = findings, Rcpp::Named("columns") = columns.columns);
}
