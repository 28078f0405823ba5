/*
 * Turns text into doubles and doubles into ints without consulting the locale. readNumber scans
 * with from_chars and reports the length used. textToNumber builds on it, adding leading blanks
 * and hexadecimal, and textToInt passes that result to toInt, which clamps.
 */
#include "stage/number.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace stage {

size_t readNumber(std::string_view s, double& out) {
    size_t skip = 0;
    if (!s.empty() && s[0] == '+') {
        // from_chars takes no plus sign; a sign after it is not a number.
        if (s.size() < 2 || s[1] == '+' || s[1] == '-') return 0;
        skip = 1;
    }
    const char* first = s.data() + skip;
    const char* last = s.data() + s.size();
    double v = 0;
    auto [end, ec] = std::from_chars(first, last, v, std::chars_format::general);
    if (ec == std::errc::invalid_argument) return 0;
    if (ec == std::errc::result_out_of_range) {
        // Too large or too small: tell them apart by the sign of the exponent, if any.
        std::string_view used(first, static_cast<size_t>(end - first));
        size_t e = used.find_first_of("eE");
        bool tiny = e != std::string_view::npos && e + 1 < used.size() && used[e + 1] == '-';
        bool negative = !used.empty() && used[0] == '-';
        // from_chars leaves v unset on this error, so the result is chosen here: "1e-999" gives 0,
        // "-1e999" minus infinity.
        v = tiny ? (negative ? -0.0 : 0.0)
                 : (negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity());
    }
    out = v;
    return skip + static_cast<size_t>(end - first);
}

int toInt(double v, int lo, int hi) {
    if (std::isnan(v)) v = 0;
    // Both bounds are tested before the cast, since casting a double outside int's range is
    // undefined. The cast drops the fraction: -2.9 gives -2.
    if (v <= static_cast<double>(lo)) return lo;
    if (v >= static_cast<double>(hi)) return hi;
    return static_cast<int>(v);
}

double textToNumber(const std::string& text) {
    std::string_view s(text);
    while (!s.empty() && (s[0] == ' ' || s[0] == '\t')) s.remove_prefix(1);
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        unsigned long long v = 0;
        auto r = std::from_chars(s.data() + 2, s.data() + s.size(), v, 16);
        if (r.ec == std::errc::result_out_of_range) return static_cast<double>(std::numeric_limits<unsigned long long>::max());
        return r.ec == std::errc() ? static_cast<double>(v) : 0;
    }
    double d = 0;
    // from_chars also accepts "inf" and "nan"; these become 0, as does "1e999". Text after the
    // number is ignored: "12px" gives 12.
    if (readNumber(s, d) == 0 || !std::isfinite(d)) return 0;
    return d;
}

int textToInt(const std::string& s) { return toInt(textToNumber(s)); }

}  // namespace stage
