// Numbers read from content and converted for use: the same under every locale, and never
// undefined behaviour on values out of range.
#pragma once

#include <climits>
#include <cstddef>
#include <string>
#include <string_view>

namespace stage {

// Reads a decimal number ("12", "-3.5", "+.5", "1e3") at the start of `s` with '.' as the decimal
// point whatever the locale. Returns how many characters it used, 0 when `s` does not start with a
// number. A value too large for a double reads as an infinity, one too small as 0.
size_t readNumber(std::string_view s, double& out);

// A double as an int in [lo, hi]: values outside are clamped, NaN reads as 0 (clamped too).
int toInt(double v, int lo = INT_MIN, int hi = INT_MAX);

// Reads a short text as a number: "0x" starts hexadecimal, anything else is decimal. Text that is
// not a number reads as 0.
double textToNumber(const std::string& s);
// textToNumber as an int, clamped to the range of int.
int textToInt(const std::string& s);

}  // namespace stage
