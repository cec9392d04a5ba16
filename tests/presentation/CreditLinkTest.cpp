/*
 * Checks how a credit link turns its address into a script for the host page. The first tests call
 * the address check and the script builder directly and read the quoted address back with a small
 * strict parser, so quoting is judged by its value as well as its form. The later ones run links
 * inside a scene, where the script goes to a recording page set before the first step, and check
 * when a link fires, what a refused address does and that a scene without a page goes on.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Scene.h"
#include "presentation/CreditLink.h"
#include "presentation/HostPage.h"
#include "support/AsciiLevel.h"

namespace ledge {
namespace {

class RecordingPage : public HostPage {
public:
    std::vector<std::string> scripts;
    void evalScript(std::string_view script) override { scripts.emplace_back(script); }
};

// Appends one code point in one to four bytes: the lead byte carries the length and the top bits,
// each further byte six bits. U+00E9 gives 0xC0 | 3 and 0x80 | 0x29, which is C3 A9.
void appendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Reads `literal` the strict way: one double-quoted literal of printable ASCII with no quote,
// backslash, markup or backtick left raw, escapes only of the form \uXXXX. Gives its value in UTF-8,
// or nothing when the literal is not of that form.
std::optional<std::string> readSafeLiteral(const std::string& literal) {
    if (literal.size() < 2 || literal.front() != '"' || literal.back() != '"') return std::nullopt;
    std::vector<std::uint32_t> units;
    for (std::size_t i = 1; i + 1 < literal.size(); ++i) {
        const char c = literal[i];
        if (c == '\\') {
            // An escape takes six characters and must end before the closing quote, whose index is
            // size - 1. In a literal of 8 characters, one starting at 1 ends at 6 and just fits.
            if (i + 6 > literal.size() - 1 || literal[i + 1] != 'u') return std::nullopt;
            units.push_back(static_cast<std::uint32_t>(std::stoul(literal.substr(i + 2, 4), nullptr, 16)));
            i += 5;
            continue;
        }
        // char may be signed; as unsigned, bytes from 0x80 up fail the upper range test instead of
        // comparing as negative numbers.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u >= 0x7F) return std::nullopt;
        if (std::string_view("\"'<>&`").find(c) != std::string_view::npos) return std::nullopt;
        units.push_back(u);
    }
    std::string out;
    for (std::size_t i = 0; i < units.size(); ++i) {
        std::uint32_t cp = units[i];
        // A high surrogate joins the unit after it, which ++i consumes. D83D and DE00 give 0x10000
        // + (0x3D << 10) + 0x200 = 0x1F600.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < units.size()) cp = 0x10000 + ((cp - 0xD800) << 10) + (units[++i] - 0xDC00);
        appendUtf8(out, cp);
    }
    return out;
}

TEST(CreditLink, OnlyHttpAndHttpsAddressesAreAccepted) {
    struct Case {
        std::string address;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"https://example.com/profile", true},
        {"http://example.com", true},
        {"HTTPS://EXAMPLE.COM", true},
        {"javascript:alert(1)", false},
        {"JavaScript:alert(1)", false},
        {" https://example.com", false},
        {"data:text/html,<script>alert(1)</script>", false},
        {"ftp://example.com", false},
        {"//example.com", false},
        {"https:/example.com", false},
        {"https://", false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isWebAddress(c.address), c.accepted) << c.address;
        EXPECT_EQ(windowOpenScript(c.address).has_value(), c.accepted) << c.address;
    }
}

TEST(CreditLink, ScriptIsWindowOpenOfTheQuotedAddress) {
    EXPECT_EQ(windowOpenScript("https://example.com/a?b=1#c"), "window.open(\"https://example.com/a?b=1#c\")");
}

TEST(CreditLink, HostileAddressesStayOneStringLiteral) {
    // The entry with the embedded zero states its length, 15 + 1 + 8 = 24, because a string built
    // from the pointer alone would end at the zero.
    const std::vector<std::string> hostile = {
        "https://x.test/\");alert(1);//",
        "https://x.test/\\\");alert(1);//",
        "https://x.test/\\",
        "https://x.test/'+alert(1)+'",
        "https://x.test/`${alert(1)}`",
        "https://x.test/</script><script>alert(1)</script>",
        "https://x.test/<!--",
        "https://x.test/\nalert(1)",
        "https://x.test/\r\u2028\u2029alert(1)",
        std::string("https://x.test/\0alert(1)", 24),
        "https://x.test/\tjavascript:alert(1)",
        "https://x.test/caf\u00e9/\U0001F600",
    };
    for (const std::string& address : hostile) {
        std::optional<std::string> script = windowOpenScript(address);
        ASSERT_TRUE(script) << address;
        const std::string prefix = "window.open(";
        ASSERT_EQ(script->rfind(prefix, 0), 0u) << *script;
        ASSERT_EQ(script->back(), ')') << *script;
        const std::string literal = script->substr(prefix.size(), script->size() - prefix.size() - 1);
        // Reading back the same bytes shows that nothing was lost and that the address did not end
        // the literal early.
        EXPECT_EQ(readSafeLiteral(literal), address) << *script;
    }
}

TEST(CreditLink, MalformedTextBecomesReplacementCharacters) {
    // The literal is split after \xff because b is a hex digit and would be taken into the escape.
    // The cut-off sequence at the end gives one replacement for each of its two bytes.
    EXPECT_EQ(javaScriptStringLiteral("a\xff" "b\xe2\x80"), "\"a\\uFFFDb\\uFFFD\\uFFFD\"");
    // These bytes would encode U+D800, which UTF-8 does not allow; each of the three is replaced.
    EXPECT_EQ(javaScriptStringLiteral("\xed\xa0\x80"), "\"\\uFFFD\\uFFFD\\uFFFD\"") << "no lone surrogates";
}

TEST(CreditLink, EachLinkOpensItsPageOnceOnActivation) {
    Scene scene;
    RecordingPage page;
    setHostPage(scene, &page);
    GameObject& credits = scene.createObject("credits");
    credits.addComponent<CreditLink>().Url = "https://author.example/profile";
    credits.addComponent<CreditLink>().Url = "https://studio.example/";
    scene.runCreation();
    EXPECT_TRUE(page.scripts.empty()) << "creation opens nothing";
    scene.step();
    EXPECT_EQ(page.scripts, (std::vector<std::string>{"window.open(\"https://author.example/profile\")",
                                                      "window.open(\"https://studio.example/\")"}));
    credits.setActive(false);
    test::stepFrames(scene, 2);
    credits.setActive(true);
    test::stepFrames(scene, 2);
    EXPECT_EQ(page.scripts.size(), 2u) << "reactivation does not open the pages again";

    // The copy's links must fire although those of the source already have: two more scripts make
    // four.
    GameObject& again = scene.instantiate(credits, Vec3());
    (void)again;
    scene.step();
    EXPECT_EQ(page.scripts.size(), 4u) << "a new copy opens them again";
}

TEST(CreditLink, ARejectedAddressLogsAndEvaluatesNothing) {
    for (const char* address : {"javascript:alert(document.cookie)", ""}) {
        Scene scene;
        RecordingPage page;
        setHostPage(scene, &page);
        scene.createObject("credits").addComponent<CreditLink>().Url = address;
        scene.runCreation();
        // Two frames are run so that a message repeated every frame would count twice.
        test::stepFrames(scene, 2);
        EXPECT_TRUE(page.scripts.empty()) << address;
        EXPECT_EQ(scene.log().count("The credit link address is not an http or https address"), 1u) << address;
    }
}

TEST(CreditLink, OutsideAWebPageNothingHappensAndTheGameGoesOn) {
    // No page is set here, and the empty log shows that this is not reported as an error.
    Scene scene;
    scene.createObject("credits").addComponent<CreditLink>().Url = "https://studio.example/";
    scene.runCreation();
    test::stepFrames(scene, 3);
    EXPECT_EQ(scene.frame(), 3u);
    EXPECT_TRUE(scene.log().lines().empty());
}

} // namespace
} // namespace ledge
