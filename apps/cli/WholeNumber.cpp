/*
 * Checks an option's raw text and words the refusal. Each validator factory formats its range once
 * and captures it by value in the lambda it returns, so the check needs nothing from the finished
 * call. The lambda returns an empty string to accept the text, or the range followed by the
 * shortened input to refuse it.
 */
#include "WholeNumber.h"

#include <charconv>
#include <string_view>

namespace ledge::cli {
namespace {

bool digitsOnly(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

std::string group(std::string digits) {
    // Works from the right so that an inserted comma never shifts a position still to come:
    // "1234567" gets one at 4, then at 1, giving "1,234,567". Stopping at 0 keeps "100" free of a
    // leading comma.
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<std::size_t>(at), ",");
    return digits;
}

std::string rangeText(const std::string& min, const std::string& max) {
    return "must be a whole number from " + min + " to " + max;
}

// The text as given, cut short when it is long: a message never repeats a page of digits.
std::string shown(const std::string& text) {
    return text.size() <= 24 ? "'" + text + "'" : "'" + text.substr(0, 20) + "...' (" + std::to_string(text.size()) + " characters)";
}

} // namespace

std::string readableNumber(std::uint64_t value) {
    return group(std::to_string(value));
}

std::string readableNumber(std::int64_t value) {
    // Adding 1 before negating keeps the lowest value from overflowing; the unsigned 1 then
    // restores it. For -5 this is 4 + 1 = 5.
    return value < 0 ? "-" + group(std::to_string(-(value + 1) + std::uint64_t{1})) : group(std::to_string(value));
}

CLI::Validator wholeNumber(std::int64_t min, std::int64_t max) {
    const std::string range = rangeText(readableNumber(min), readableNumber(max));
    return CLI::Validator(
        [min, max, range](std::string& text) -> std::string {
            const std::string_view body = min < 0 && !text.empty() && text[0] == '-' ? std::string_view(text).substr(1)
                                                                                       : std::string_view(text);
            std::int64_t value = 0;
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
            // Parsing alone would take "-0" where min is 0; the digit test refuses it. An
            // overflowing number is caught by the error code.
            if (!digitsOnly(body) || error != std::errc{} || end != text.data() + text.size() || value < min ||
                value > max)
                return range + ", got " + shown(text);
            return "";
        },
        "", "WHOLE NUMBER");
}

CLI::Validator wholeNumberUnsigned(std::uint64_t max) {
    const std::string range = rangeText("0", readableNumber(max));
    return CLI::Validator(
        [max, range](std::string& text) -> std::string {
            std::uint64_t value = 0;
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
            if (!digitsOnly(text) || error != std::errc{} || end != text.data() + text.size() || value > max)
                return range + ", got " + shown(text);
            return "";
        },
        "", "WHOLE NUMBER");
}

} // namespace ledge::cli
