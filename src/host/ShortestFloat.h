#pragma once
// The shortest decimal text that reads back to the same 32-bit float, exactly as std::to_chars
// writes it (the fixed or the scientific form, whichever is shorter, fixed on a tie). The
// browser's standard library (libc++ 13 in em++ 3.1.6) has no float to_chars, and traces must hash
// the same on every build, so every writer of float text goes through here.
#include <charconv>

namespace ledge::host {

// Like std::to_chars(first, last, value) for a finite float; errc::value_too_large when the text
// does not fit. Uses the standard library's own where it exists.
std::to_chars_result toCharsShortest(char* first, char* last, float value);

// The portable form used where the standard library has none; public so tests can hold it to
// std::to_chars.
std::to_chars_result toCharsShortestPortable(char* first, char* last, float value);

} // namespace ledge::host
