// The browser build replaces two things the toolchain lacks: pugixml (by the small reader in
// web/shim) and float std::from_chars / std::to_chars (web/shim/FloatCharconv.h). Both must read
// exactly what the native libraries read, or a level would load differently in the browser; here
// they are held to the real ones.
#include <pugixml.hpp>

// Both readers use the namespace pugi. Renaming it while the shim is included lets them live side
// by side in one program, and the real header has to come before the rename to keep its own name.
#define pugi pugishim
#include "../../web/shim/pugixml.hpp"
#undef pugi

#include "../../web/shim/FloatCharconv.h"
#undef to_chars
#undef from_chars

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <vector>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// The parts of a tree the map reader looks at, written out as text.
template <class Node>
void describe(Node n, std::string& out, int depth) {
    // Walks a node and its following siblings, going into children one level deeper. A null node
    // ends the loop at once, which is what stops the recursion at a leaf.
    for (; n; n = n.next_sibling()) {
        // For <m><p>hi</p></m> the p line is " 2 <p> [] child_value=[hi]" and its text node
        // follows as "  3 <> [hi] child_value=[]". The type is printed as a number, so both
        // libraries must number their node types alike.
        out += std::string(static_cast<std::size_t>(depth), ' ') + std::to_string(static_cast<int>(n.type())) + " <" +
               n.name() + "> [" + n.value() + "] child_value=[" + n.child_value() + "]";
        // An absent attribute adds nothing, while an empty one prints its name with [], so the two
        // cases stay apart.
        for (const char* name : {"name", "value", "id", "type", "x", "y", "width", "height", "source", "encoding"})
            if (auto a = n.attribute(name)) out += std::string(" ") + name + "=[" + a.value() + "]";
        out += "\n";
        describe(n.first_child(), out, depth + 1);
    }
}

// Works with either library through the member names they share. The options must come from the
// same library as Document.
template <class Document>
std::string parse(const std::string& text, unsigned options) {
    Document doc;
    const auto result = doc.load_buffer(text.data(), text.size(), options);
    // Any failure becomes the same word, so the readers must agree on refusing a text but not on
    // the error code or position.
    if (!result) return "error";
    std::string out = std::string("root <") + doc.document_element().name() + ">\n";
    describe(doc.first_child(), out, 0);
    return out;
}

void expectSameTree(const std::string& text, const std::string& what) {
    // Flags are taken from each library in turn, as their bit values need not agree. The doctype
    // flag is added because pugixml's default drops that node.
    const unsigned real = pugi::parse_default | pugi::parse_doctype;
    const unsigned shim = pugishim::parse_default | pugishim::parse_doctype;
    EXPECT_EQ(parse<pugishim::xml_document>(text, shim), parse<pugi::xml_document>(text, real)) << what;
}

TEST(WebShimTest, XmlReaderBuildsPugixmlsTreeOfTheDemoLevels) {
    // The environment variable takes precedence over the path compiled into the test.
    const char* source = std::getenv("LEDGE_SOURCE_DIR");
    const std::filesystem::path levels = std::filesystem::path(source ? source : LEDGE_TEST_SOURCE_DIR) / "levels";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(levels)) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".tmx" && ext != ".tsx" && ext != ".tx") continue;
        // Binary mode keeps \r\n as it is in the file, leaving line endings for the readers to
        // handle.
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        expectSameTree(text.str(), entry.path().filename().string());
        ++files;
    }
    // Without this, a folder holding no matching files would pass with nothing compared.
    EXPECT_GT(files, 0);
}

TEST(WebShimTest, XmlReaderFollowsPugixmlOnTheTrickyParts) {
    const char* cases[] = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<map a='1' b = \"two\">\r\n <layer/>\r\n</map>",
        "<m><!-- a comment --><p name=\"&lt;&amp;&gt;&quot;&apos;&#65;&#x42;&#x20AC;\"/></m>",
        "<m><data encoding=\"csv\">\r\n1,2,\r\n3,4\r\n</data></m>",
        "<m><t><![CDATA[ raw &amp; <kept> ]]></t></m>",
        "<m v=\"tab\there\nnewline\r\nend\"/>",
        "<m><p>text &unknown; &#; kept</p>  \n  <q>  spaced  </q></m>",
        "<!DOCTYPE m [<!ENTITY e 'x'>]><m/>",
        "\xEF\xBB\xBF<m><a/><b><c/></b></m>",
        "<m><a></b></m>",          // mismatched tags: both refuse
        "<m a=\"unterminated></m>", // both refuse
        "",                        // no element
    };
    for (const char* text : cases) expectSameTree(text, text);
}

TEST(WebShimTest, FloatParsingMatchesFromChars) {
    const char* cases[] = {"1",    "-0",        "1.5e3", "1e",       "1e+",    ".5",    "5.",      "+1",
                           " 1",   "inf",       "-INF",  "infinity", "nan",    "nan(x1)", "1e400", "0x1p3",
                           "12ab", "3.4028235e38", "1e-30", "-2.5E-3", "0.1",  "", "-", "e5"};
    for (const char* text : cases) {
        const char* end = text + std::char_traits<char>::length(text);
        // Kind 0 reads as float and kind 1 as double, since the two types have different ranges
        // and rounding.
        for (int kind = 0; kind < 2; ++kind) {
            if (kind == 0) {
                // On failure std::from_chars leaves the value alone, so for "+1" both must still
                // hold the 7 they started with.
                float want = 7.0f, have = 7.0f;
                const auto w = std::from_chars(text, end, want);
                const auto h = ledge::web::fromCharsFloating(text, end, have);
                // The stopping point is compared as an offset: "12ab" ends after 2 characters, and
                // "1e" after 1, because an exponent without digits is not consumed.
                EXPECT_EQ(h.ptr - text, w.ptr - text) << text;
                EXPECT_EQ(h.ec, w.ec) << text;
                // NaN is unequal even to itself, so two NaNs are accepted separately.
                EXPECT_TRUE(have == want || (std::isnan(have) && std::isnan(want))) << text;
            } else {
                double want = 7.0, have = 7.0;
                const auto w = std::from_chars(text, end, want);
                const auto h = ledge::web::fromCharsFloating(text, end, have);
                EXPECT_EQ(h.ptr - text, w.ptr - text) << text;
                EXPECT_EQ(h.ec, w.ec) << text;
                EXPECT_TRUE(have == want || (std::isnan(have) && std::isnan(want))) << text;
            }
        }
    }
}

TEST(WebShimTest, FixedFloatTextMatchesToChars) {
    // Edge values: both zeros, the largest finite float, the smallest normal and denormal ones,
    // and the neighbourhood of 2^24, past which a float cannot hold every whole number;
    // 16777217.0f is itself rounded to 16777216.
    std::vector<float> values = {0.0f, -0.0f, 1.0f, -2.5f, 0.1f, 1e-5f, 1.5e-7f, 123456.78f, 9999999.0f, 16777215.0f,
                                 16777216.0f, 16777217.0f, 1e20f, -3.4028235e38f, 1.17549435e-38f, 1e-45f};
    std::uint32_t bits = 12345;
    for (int i = 0; i < 20000; ++i) {
        // A fixed start and unsigned wraparound give the same bit patterns on every run. Patterns
        // that read as infinity or NaN are left out below.
        bits = bits * 1664525u + 1013904223u;
        float v;
        std::memcpy(&v, &bits, sizeof v);
        if (std::isfinite(v)) values.push_back(v);
    }
    for (const float v : values) {
        // Fixed notation grows long at both ends of the range: -3.4028235e38 takes 40 characters
        // and 1e-45 takes 47, so 128 leaves ample room.
        char want[128];
        char have[128];
        const auto w = std::to_chars(want, want + sizeof want, v, std::chars_format::fixed);
        const auto h = ledge::web::toCharsFixed(have, have + sizeof have, v);
        // These stop the test on failure, as the text up to ptr is only meaningful after success.
        // Neither function writes a terminator, hence the strings built from pointer pairs.
        ASSERT_EQ(w.ec, std::errc{});
        ASSERT_EQ(h.ec, std::errc{}) << std::string(want, w.ptr);
        EXPECT_EQ(std::string(have, h.ptr), std::string(want, w.ptr));
    }
}

} // namespace
