#include "presentation/CreditLink.h"

#include <cstdint>

#include "platform/Scene.h"
#include "presentation/HostPage.h"

namespace ledge {

namespace {

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

void appendUnicodeEscape(std::string& out, std::uint32_t unit) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(unit >> shift) & 0xFu];
}

void appendCodePoint(std::string& out, std::uint32_t cp) {
    if (cp < 0x10000) {
        appendUnicodeEscape(out, cp);
        return;
    }
    cp -= 0x10000;
    appendUnicodeEscape(out, 0xD800 + (cp >> 10));
    appendUnicodeEscape(out, 0xDC00 + (cp & 0x3FFu));
}

struct Utf8Lead {
    int continuationBytes;   // bytes after the lead byte
    std::uint32_t bits;      // payload of the lead byte
    std::uint32_t smallest;  // smallest code point this length may carry (shorter forms are malformed)
};

std::optional<Utf8Lead> utf8Lead(std::uint8_t lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return Utf8Lead{1, lead & 0x1Fu, 0x80};
    if (lead >= 0xE0 && lead <= 0xEF) return Utf8Lead{2, lead & 0x0Fu, 0x800};
    if (lead >= 0xF0 && lead <= 0xF4) return Utf8Lead{3, lead & 0x07u, 0x10000};
    return std::nullopt;
}

// Decodes one UTF-8 sequence at text[i] and moves i past it; a malformed one gives U+FFFD and
// moves past its first byte only.
std::uint32_t decodeUtf8(std::string_view text, std::size_t& i) {
    constexpr std::uint32_t kReplacement = 0xFFFD;
    const std::optional<Utf8Lead> lead = utf8Lead(static_cast<std::uint8_t>(text[i]));
    const std::size_t length = lead ? static_cast<std::size_t>(lead->continuationBytes) + 1 : 1;
    if (!lead || i + length > text.size()) {
        ++i;
        return kReplacement;
    }
    std::uint32_t cp = lead->bits;
    for (std::size_t k = 1; k < length; ++k) {
        const auto b = static_cast<std::uint8_t>(text[i + k]);
        if ((b & 0xC0u) != 0x80u) {
            ++i;
            return kReplacement;
        }
        cp = (cp << 6) | (b & 0x3Fu);
    }
    if (cp < lead->smallest || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return kReplacement;
    }
    i += length;
    return cp;
}

// Characters that may stand as themselves: printable ASCII except what could end the literal, start
// an escape or be read as markup by the page around the script.
bool standsAsItself(std::uint8_t c) {
    if (c < 0x20 || c >= 0x7F) return false;
    switch (c) {
    case '"': case '\'': case '\\': case '<': case '>': case '&': case '`': return false;
    default: return true;
    }
}

} // namespace

bool isWebAddress(std::string_view address) {
    if (startsWithNoCase(address, "https://")) return address.size() > 8;
    if (startsWithNoCase(address, "http://")) return address.size() > 7;
    return false;
}

std::string javaScriptStringLiteral(std::string_view text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<std::uint8_t>(text[i]);
        if (c >= 0x80) {
            // Everything beyond ASCII is written as escapes, which also covers the line and paragraph
            // separators that older engines read as line ends inside a literal.
            appendCodePoint(out, decodeUtf8(text, i));
            continue;
        }
        ++i;
        if (standsAsItself(c)) out += static_cast<char>(c);
        else appendUnicodeEscape(out, c); // quotes, backslash, markup and control characters
    }
    out += '"';
    return out;
}

std::optional<std::string> windowOpenScript(std::string_view address) {
    if (!isWebAddress(address)) return std::nullopt;
    return "window.open(" + javaScriptStringLiteral(address) + ")";
}

void CreditLink::activate() {
    const std::optional<std::string> script = windowOpenScript(Url);
    if (!script) {
        log("The credit link address is not an http or https address");
        return;
    }
    hostPage(scene()).evalScript(*script);
}

} // namespace ledge
