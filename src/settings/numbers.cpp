// Numbers in settings files, read as the game reads them.

#include "settings/numbers.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <system_error>

int to_int(const char *text) {
    long long value = std::strtoll(text, nullptr, 10);
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<int>(value);
}

double decimal_number(const char *text) {
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    const char *p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    const bool negative = *p == '-';
    if (*p == '+' || *p == '-')
        ++p;

    // The number without its sign and with "e" before the exponent, as
    // from_chars reads it whatever the locale; from_chars alone would also
    // take "nan" and "inf".
    std::string number;
    std::size_t digits = 0;
    // Where the first significant digit stands, as a power of ten.
    long long magnitude = 0;
    bool significant = false;
    for (; digit(*p); ++p, ++digits) {
        number += *p;
        significant = significant || *p != '0';
        magnitude += significant ? 1 : 0;
    }
    if (*p == '.') {
        number += *p++;
        for (; digit(*p); ++p, ++digits) {
            number += *p;
            if (!significant && *p != '0')
                significant = true;
            else if (!significant)
                --magnitude;
        }
    }
    // Without a digit ("-inf") nothing was converted, which gives 0; zeros
    // keep their sign.
    if (!significant)
        return digits > 0 && negative ? -0.0 : 0.0;
    if (*p == 'e' || *p == 'E' || *p == 'd' || *p == 'D') {
        const char *exponent = p + 1;
        const bool exponent_negative = *exponent == '-';
        if (*exponent == '+' || *exponent == '-')
            ++exponent;
        if (digit(*exponent)) {
            // Capped where no file's worth of digits could bring the
            // number back into range.
            long long value = 0;
            number += exponent_negative ? "e-" : "e";
            for (; digit(*exponent); ++exponent) {
                number += *exponent;
                value = std::min(value * 10 + (*exponent - '0'), 100000000LL);
            }
            magnitude += exponent_negative ? -value : value;
        }
    }

    double value = 0;
    if (std::from_chars(number.data(), number.data() + number.size(), value).ec ==
        std::errc::result_out_of_range)
        value = magnitude > 0 ? DBL_MAX : 0.0;
    return negative ? -value : value;
}

float to_float(const char *text) {
    const double value = decimal_number(text);
    if (value > FLT_MAX)
        return FLT_MAX;
    if (value < -FLT_MAX)
        return -FLT_MAX;
    return static_cast<float>(value);
}
