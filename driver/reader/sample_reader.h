// read_sample: one sample, sand % then clay %, read in free form from the sample file.
//
// Contract:
//  1. Each call starts at the beginning of the next line that no earlier call has taken, and
//     whatever its outcome, it uses up the line where it stopped: the next call begins on the
//     line after it. Nothing else carries from one call to the next.
//  2. Values are separated by blanks, tabs and line ends, with at most one comma among them;
//     blank lines between values are skipped. Two commas with only blanks, tabs and line ends
//     between them enclose a null value; a comma that is the first thing a call finds follows a
//     null first value; a comma that follows a line end after a value only separates.
//  3. Forms: a number ("40", "4.5e1", "2.0D1", "4.5Q1", "45.", "1.5+1"); a null value (the
//     value stays 0.0); "/" (this value and the next stay 0.0); a truth value (T..., t..., .T...
//     give -1.0, F..., f..., .F... give 0.0); a repeat "n*item" (the item gives this value and,
//     for n >= 2, the next one too; "n*" alone repeats a null); a pair "(number,tail)" whose
//     first number is the value: after the number and any separators come a comma and at once
//     [sign] digits [point [digits]] [exponent letter [digits]] and ")"; the tail is checked,
//     never converted.
//  4. Ok (status 0): both values were given. The rest of the line is not examined. The pair
//     starts as (0.0, 0.0) in every call: a value that is null or cut off by a slash stays 0.0.
//  5. EndOfFile (status -1): the file ended before both values were found (a first value that
//     was found is dropped), or inside a quoted text, or at a line that is only Ctrl-Z. This
//     holds even when the first value had already failed.
//  6. Error: 59 syntax (a character no form accepts, an unexpected parenthesis, a malformed
//     pair, an empty repeat count, a quoted text of more than 2049 characters); 64 conversion
//     (overflow beyond 3.4028235e38, characters after the exponent, a quoted text as a value, a
//     repeat count that is not a 32-bit integer); 39 read failure; 22 a line too long to hold.
//     A first value that fails to convert is reported only once the second item has been
//     found, so the error costs the lines up to it. On Error and EndOfFile the pair is
//     (0.0, 0.0).
//  7. Status 41 (no memory for quoted texts) never occurs: a quoted text can only be an error,
//     so it is counted, never copied, and needs no work area.
//  8. Choices where the free form leaves room:
//     - The first item of a pair must be a number item. A null, a slash, a truth value, a
//       quoted text, a repeat or a second "(" there is a syntax error (59) at once.
//     - A repeated item that is itself a repeat ("2*3*4") is a syntax error (59) at once.
//     - After a read failure (39) the file is not read again: the next call gives EndOfFile.
//     - A result halfway between two subnormal neighbours cannot arise from 27 digits; the
//       conversion would round it to even like any other tie (decimal_to_float.h).
//  9. No allocation: lines are scanned in place in the reader's buffer.
// 10. Values are converted in IEEE arithmetic whatever the calling thread's modes (a directed
//     rounding mode, flush-to-zero, denormals-are-zero); read_sample gives the caller its own
//     modes back (common/ieee_arithmetic.h).
#pragma once

#include <cstdint>
#include <string_view>

#include "driver/reader/record_reader.h"

namespace grainmap {

struct SamplePair {
  float sand = 0.0f;
  float clay = 0.0f;
};

struct ReadOutcome {
  enum Kind : std::uint8_t { Ok, EndOfFile, Error };
  Kind kind;
  std::int32_t status;  // -1 for EndOfFile, the run-time error number for Error, 0 for Ok
};

inline constexpr std::int32_t kStatusSyntaxError = 59;
inline constexpr std::int32_t kStatusConversionError = 64;

struct SampleRead {
  ReadOutcome outcome;
  SamplePair pair;
};

SampleRead read_sample(RecordReader& reader);

}  // namespace grainmap
