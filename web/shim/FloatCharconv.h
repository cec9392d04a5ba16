#pragma once
// Force-included into the browser build's sources: libc++ 13 (em++ 3.1.6) has std::to_chars and
// std::from_chars for integers only and deletes the floating-point overloads. Here both names are
// routed to versions that also take floats and doubles: to_chars to host::toCharsShortest (the same
// text as the native build's std::to_chars, so traces hash the same), from_chars to strtod behind a
// check of the exact syntax std::from_chars accepts. Integers go to the standard ones unchanged.
// Remove once the toolchain's library has them.
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>

#include "host/ShortestFloat.h"

namespace ledge::web {

// Length of the longest prefix of [first, last) that std::from_chars (chars_format::general) reads
// as a floating-point number: [-] then inf, infinity or nan[(chars)], or digits with an optional
// point and an optional exponent; 0 when there is none.
inline std::size_t floatSyntaxLength(const char* first, const char* last) {
    const char* p = first;
    if (p != last && *p == '-') ++p;
    auto word = [&](const char* w) {
        const char* q = p;
        for (; *w; ++w, ++q)
            if (q == last || std::tolower(static_cast<unsigned char>(*q)) != *w) return static_cast<const char*>(nullptr);
        return q;
    };
    if (const char* q = word("infinity")) return static_cast<std::size_t>(q - first);
    if (const char* q = word("inf")) return static_cast<std::size_t>(q - first);
    if (const char* q = word("nan")) {
        if (q != last && *q == '(') {
            const char* r = q + 1;
            while (r != last && (std::isalnum(static_cast<unsigned char>(*r)) || *r == '_')) ++r;
            if (r != last && *r == ')') q = r + 1;
        }
        return static_cast<std::size_t>(q - first);
    }
    std::size_t digits = 0;
    while (p != last && std::isdigit(static_cast<unsigned char>(*p))) ++p, ++digits;
    if (p != last && *p == '.') {
        ++p;
        while (p != last && std::isdigit(static_cast<unsigned char>(*p))) ++p, ++digits;
    }
    if (digits == 0) return 0;
    if (p != last && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        if (q != last && (*q == '+' || *q == '-')) ++q;
        if (q != last && std::isdigit(static_cast<unsigned char>(*q))) {
            while (q != last && std::isdigit(static_cast<unsigned char>(*q))) ++q;
            p = q;
        }
    }
    return static_cast<std::size_t>(p - first);
}

template <class T>
std::from_chars_result fromCharsFloating(const char* first, const char* last, T& value) {
    const std::size_t length = floatSyntaxLength(first, last);
    if (length == 0) return {first, std::errc::invalid_argument};
    const std::string text(first, length);
    errno = 0;
    char* end = nullptr;
    const T parsed = std::is_same_v<T, float> ? static_cast<T>(std::strtof(text.c_str(), &end))
                                              : static_cast<T>(std::strtod(text.c_str(), &end));
    // Overflow, and underflow all the way to zero, are out of range; the value stays untouched.
    if (errno == ERANGE && (std::isinf(parsed) || parsed == 0)) return {first + length, std::errc::result_out_of_range};
    value = parsed;
    return {first + length, std::errc{}};
}

// std::to_chars(first, last, value, chars_format::fixed) for a float: the shortest digits that
// read back as `value`, written without an exponent. Past 2^24 every float is a whole number and
// the closest text of that length is its exact value, which %.0f writes.
inline std::to_chars_result toCharsFixed(char* first, char* last, float value) {
    char text[64];
    std::size_t length = 0;
    if (std::isfinite(value) && std::fabs(value) >= 16777216.0f) {
        const int n = std::snprintf(text, sizeof text, "%.0f", static_cast<double>(value));
        length = n > 0 ? static_cast<std::size_t>(n) : 0;
    } else {
        const auto shortest = ::ledge::host::toCharsShortest(text, text + sizeof text, value);
        if (shortest.ec != std::errc{}) return {last, std::errc::value_too_large};
        const std::string_view s(text, static_cast<std::size_t>(shortest.ptr - text));
        const std::size_t e = s.find('e');
        if (std::isfinite(value) && e != std::string_view::npos) {
            // d[.ddd]e±XX: the digits, and where the point goes among them.
            const bool negative = s[0] == '-';
            std::string digits;
            for (const char c : s.substr(negative ? 1 : 0, e - (negative ? 1 : 0)))
                if (c != '.') digits += c;
            const int point = 1 + std::atoi(std::string(s.substr(e + 1)).c_str());
            std::string fixed = negative ? "-" : "";
            if (point <= 0) fixed += "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
            else if (static_cast<std::size_t>(point) >= digits.size())
                fixed += digits + std::string(static_cast<std::size_t>(point) - digits.size(), '0');
            else fixed += digits.substr(0, static_cast<std::size_t>(point)) + "." + digits.substr(static_cast<std::size_t>(point));
            length = fixed.size() < sizeof text ? fixed.size() : 0;
            fixed.copy(text, length);
        } else {
            length = s.size();
        }
    }
    if (length == 0 || static_cast<std::size_t>(last - first) < length) return {last, std::errc::value_too_large};
    for (std::size_t i = 0; i < length; ++i) first[i] = text[i];
    return {first + length, std::errc{}};
}

} // namespace ledge::web

namespace std {

template <class T>
to_chars_result ledge_to_chars(char* first, char* last, T value) {
    if constexpr (is_floating_point_v<T>) return ::ledge::host::toCharsShortest(first, last, static_cast<float>(value));
    else return to_chars(first, last, value);
}
template <class T>
to_chars_result ledge_to_chars(char* first, char* last, T value, int base) {
    return to_chars(first, last, value, base);
}
// Floats in fixed notation only; other formats report value_too_large rather than guess.
inline to_chars_result ledge_to_chars(char* first, char* last, float value, chars_format format) {
    if (format == chars_format::fixed) return ::ledge::web::toCharsFixed(first, last, value);
    return {last, errc::value_too_large};
}
template <class T>
from_chars_result ledge_from_chars(const char* first, const char* last, T& value) {
    if constexpr (is_floating_point_v<T>) return ::ledge::web::fromCharsFloating(first, last, value);
    else return from_chars(first, last, value);
}
template <class T>
from_chars_result ledge_from_chars(const char* first, const char* last, T& value, int base) {
    return from_chars(first, last, value, base);
}

} // namespace std

#define to_chars ledge_to_chars
#define from_chars ledge_from_chars
