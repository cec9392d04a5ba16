/*
 * Turns the hash into fixed-width text, lowest four bits in the last character, so leading zeros
 * stay.
 */
#include "host/TraceHash.h"

namespace ledge::host {

std::string TraceHash::hex() const {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text(16, '0');
    for (int i = 0; i < 16; ++i)
        text[static_cast<std::size_t>(15 - i)] = kDigits[(value_ >> (4 * i)) & 0xf];
    return text;
}

} // namespace ledge::host
