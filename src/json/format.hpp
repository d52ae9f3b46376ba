// Text forms of 64-bit floats shared by the writer, the reader's messages and
// the query strings of the service clients.
#pragma once

#include <string>

namespace qv::json {

// Display form: the shortest digits that read back to the same value; plain
// notation with at least one fractional digit when 1e-5 <= |v| < 1e16 (and
// for zero): "5.0", "0.00001", "-0.0"; otherwise d[.ddd]e±X: "1e+16",
// "1.5e-7". Non-finite values give "NaN", "inf", "-inf" (the writer prints
// null for them instead).
std::string format_float(double v);
// Appends the same text to out.
void append_float(std::string& out, double v);

// Query-string form: plain decimal with the fewest digits that read back,
// never an exponent, no fractional part when whole: 5 -> "5",
// 1e-7 -> "0.0000001", -0.0 -> "-0", NaN -> "NaN", inf -> "inf".
std::string format_query_float(double v);

}  // namespace qv::json
