// Text taken from outside (a file name) made safe as XML character data and attribute values.
//
// Contract:
//  1. & < > " ' become &amp; &lt; &gt; &quot; &apos;.
//  2. Well-formed UTF-8 is kept as it is, except code points XML does not allow (control
//     characters other than tab, LF and CR; U+FFFE and U+FFFF); those, and every byte that is
//     not part of a well-formed UTF-8 sequence (a Linux file name may hold any byte but "/" and
//     NUL), become U+FFFD, one for each byte.
//  3. The result is appended to `out`; nothing else in `out` changes.
#pragma once

#include <string>
#include <string_view>

namespace grainmap::plot {

void append_xml_text(std::string& out, std::string_view text);

}  // namespace grainmap::plot
