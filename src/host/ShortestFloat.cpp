// The portable form: for p = 1, 2, ... significant digits, take printf's correctly rounded p-digit
// value and its two neighbours in the last digit, and keep the first p at which one of them reads
// back (strtof) to the float, preferring the rounded one (it is the closest). The neighbours matter
// only at powers of two, where the float's rounding interval is lopsided. Then lay the digits out
// in the fixed and the scientific form and keep the shorter (fixed on a tie).
#include "host/ShortestFloat.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace ledge::host {
namespace {

// A decimal M × 10^exponent, M without trailing zeros.
struct Decimal {
    std::uint64_t mantissa = 0;
    int exponent = 0;
};

bool readsBackAs(std::uint64_t mantissa, int exponent, float value) {
    char text[48];
    std::snprintf(text, sizeof text, "%llue%d", static_cast<unsigned long long>(mantissa), exponent);
    return std::strtof(text, nullptr) == value;
}

Decimal shortestDecimal(float magnitude) {
    for (int digits = 1; digits <= 9; ++digits) {
        char text[48];
        std::snprintf(text, sizeof text, "%.*e", digits - 1, static_cast<double>(magnitude));
        // text is "d.ddde±xx" (or "de±xx" for one digit)
        std::uint64_t mantissa = 0;
        const char* p = text;
        for (; *p != 'e'; ++p)
            if (*p >= '0' && *p <= '9') mantissa = mantissa * 10 + static_cast<std::uint64_t>(*p - '0');
        const int exponent = std::atoi(p + 1) - (digits - 1);
        Decimal found;
        if (readsBackAs(mantissa, exponent, magnitude)) found = {mantissa, exponent};
        else if (mantissa > 1 && readsBackAs(mantissa - 1, exponent, magnitude)) found = {mantissa - 1, exponent};
        else if (readsBackAs(mantissa + 1, exponent, magnitude)) found = {mantissa + 1, exponent};
        else continue;
        while (found.mantissa % 10 == 0) {
            found.mantissa /= 10;
            ++found.exponent;
        }
        return found;
    }
    // Nine significant digits always read back; not reached.
    return {};
}

// Built with append only: GCC 12 warns falsely (-Wrestrict) about some string concatenations.
// A whole number in the fixed form is written with all its exact digits ("%.0f"), as to_chars
// does: 67108872 stays 67108872, not the equally short 67108870 of the shortest digits.
std::string fixedForm(float magnitude, const std::string& digits, int exponent) {
    std::string text;
    const int count = static_cast<int>(digits.size());
    const int point = count + exponent; // digits before the decimal point
    if (exponent >= 0) {
        char whole[64];
        std::snprintf(whole, sizeof whole, "%.0f", static_cast<double>(magnitude));
        text.append(whole);
    } else if (point > 0) {
        text.append(digits, 0, static_cast<std::size_t>(point)).append(1, '.').append(digits, static_cast<std::size_t>(point));
    } else {
        text.append("0.").append(static_cast<std::size_t>(-point), '0').append(digits);
    }
    return text;
}

std::string scientificForm(const std::string& digits, int exponent) {
    const int scientific = exponent + static_cast<int>(digits.size()) - 1;
    std::string text;
    text.append(digits, 0, 1);
    if (digits.size() > 1) text.append(1, '.').append(digits, 1);
    char tail[16];
    std::snprintf(tail, sizeof tail, "e%c%02d", scientific < 0 ? '-' : '+', std::abs(scientific));
    text.append(tail);
    return text;
}

std::to_chars_result copyOut(char* first, char* last, const std::string& text) {
    if (last - first < static_cast<std::ptrdiff_t>(text.size())) return {last, std::errc::value_too_large};
    std::memcpy(first, text.data(), text.size());
    return {first + text.size(), std::errc{}};
}

} // namespace

std::to_chars_result toCharsShortestPortable(char* first, char* last, float value) {
    std::string text = std::signbit(value) ? "-" : "";
    if (value == 0.0f) {
        text.append(1, '0');
        return copyOut(first, last, text);
    }
    const Decimal d = shortestDecimal(std::fabs(value));
    const std::string digits = std::to_string(d.mantissa);
    const std::string fixed = fixedForm(std::fabs(value), digits, d.exponent);
    const std::string scientific = scientificForm(digits, d.exponent);
    text.append(scientific.size() < fixed.size() ? scientific : fixed);
    return copyOut(first, last, text);
}

std::to_chars_result toCharsShortest(char* first, char* last, float value) {
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
    return toCharsShortestPortable(first, last, value);
#else
    return std::to_chars(first, last, value);
#endif
}

} // namespace ledge::host
