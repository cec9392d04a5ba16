// A small XML parser behind the pugixml interface of pugixml.hpp (browser build only).
#include "pugixml.hpp"

#include <cstdint>
#include <cstring>
#include <string_view>

namespace pugi {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool endsName(char c) { return isSpace(c) || c == '/' || c == '>' || c == '=' || c == '<' || c == '?'; }

// Writes a lead byte holding the top bits, then continuation bytes of six bits each: U+20AC
// becomes E2 82 AC. The caller has already limited cp to 0x10FFFF, so four bytes are enough.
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

// Decodes one reference at text[i] == '&' into out; returns the characters used, or 0 when it is
// not a reference pugixml knows (then the '&' stays as it is, as pugixml leaves it).
std::size_t decodeReference(std::string_view text, std::size_t i, std::string& out) {
    const std::size_t end = text.find(';', i);
    // Measured from the '&' to the ';', so at most 11 characters may stand between them; a stray
    // '&' far ahead of some unrelated ';' is left as text.
    if (end == std::string_view::npos || end - i > 12) return 0;
    const std::string_view body = text.substr(i + 1, end - i - 1);
    const struct {
        const char* name;
        char c;
    } named[] = {{"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
    for (const auto& n : named)
        if (body == n.name) {
            out += n.c;
            return end - i + 1;
        }
    if (body.size() < 2 || body[0] != '#') return 0;
    const bool hex = body[1] == 'x';
    std::uint32_t cp = 0;
    const std::string_view digits = body.substr(hex ? 2 : 1);
    if (digits.empty()) return 0;
    for (const char c : digits) {
        int d = -1;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        // Nothing has been appended to out yet, so a malformed number such as "&#12x;" leaves no
        // partial result behind.
        if (d < 0) return 0;
        cp = cp * (hex ? 16u : 10u) + static_cast<std::uint32_t>(d);
        // Checked after every digit, not once at the end: cp is at most 0x10FFFF before each
        // multiplication, so the 32-bit arithmetic cannot wrap round into a valid value.
        if (cp > 0x10FFFF) return 0;
    }
    appendUtf8(out, cp);
    return end - i + 1;
}

// Text as pugixml's defaults store it: "\r\n" and "\r" become '\n'; references decoded; in
// attribute values tabs and line breaks become spaces.
std::string decodeText(std::string_view raw, bool attribute) {
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        char c = raw[i];
        if (c == '\r') {
            if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
            c = '\n';
        }
        if (c == '&') {
            if (const std::size_t used = decodeReference(raw, i, out)) {
                // The loop's own ++i supplies the last step. In "a&lt;b" the '&' is at 1 and used
                // is 4, so i becomes 4 and then 5, the 'b'.
                i += used - 1;
                // Decoded characters skip the whitespace replacement below: "&#10;" in an
                // attribute stays a line feed, while a line break typed there becomes a space.
                continue;
            }
        }
        if (attribute && (c == '\n' || c == '\t')) c = ' ';
        out += c;
    }
    return out;
}

std::string normaliseLineEnds(std::string_view raw) {
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\r') {
            out += raw[i];
            continue;
        }
        if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
        out += '\n';
    }
    return out;
}

// Makes one forward pass with the cursor i_, appending nodes to the tree as they are met. The open
// elements need no separate stack: current_ is the innermost one and the parent links lead back
// out. Nodes are referred to by index because growing the vector can move them.
class Parser {
  public:
    Parser(std::string_view text, detail::Tree& tree, bool keepDoctype)
        : s_(text), tree_(tree), keepDoctype_(keepDoctype) {}

    xml_parse_result run();

  private:
    // The reported offset is wherever the cursor stood when the step gave up, so it may lie inside
    // the faulty construct and not at its start.
    xml_parse_result fail(xml_parse_status status) const {
        xml_parse_result r;
        r.status = status;
        r.offset = static_cast<std::ptrdiff_t>(i_);
        return r;
    }
    bool startsWith(std::string_view prefix) const { return s_.substr(i_, prefix.size()) == prefix; }
    void skipSpace() {
        while (i_ < s_.size() && isSpace(s_[i_])) ++i_;
    }
    // The result may be empty, with the cursor unmoved; startTag() treats that as an error, which
    // also stops its attribute loop from spinning in place.
    std::string_view name() {
        const std::size_t start = i_;
        while (i_ < s_.size() && !endsName(s_[i_])) ++i_;
        return s_.substr(start, i_ - start);
    }
    int add(xml_node_type type, std::string name, std::string value);
    // When the terminator is missing the cursor stays put, so the error offset points at the start
    // of the unclosed construct.
    bool skipPast(std::string_view end) {
        const std::size_t at = s_.find(end, i_);
        if (at == std::string_view::npos) return false;
        i_ = at + end.size();
        return true;
    }
    xml_parse_status doctype();
    xml_parse_status startTag();
    xml_parse_status endTag();
    void text();

    std::string_view s_;
    std::size_t i_ = 0;
    detail::Tree& tree_;
    bool keepDoctype_;
    int current_ = 0; // the open element (0: the document)
};

// Appends a node as the last child of the open element and returns its index. lastChild makes this
// constant time however many siblings there are.
int Parser::add(xml_node_type type, std::string name, std::string value) {
    detail::Node n;
    n.type = type;
    n.name = std::move(name);
    n.value = std::move(value);
    n.parent = current_;
    tree_.nodes.push_back(std::move(n));
    const int index = static_cast<int>(tree_.nodes.size() - 1);
    // Taken only after push_back, which may reallocate the vector and would leave an earlier
    // reference dangling.
    detail::Node& parent = tree_.nodes[static_cast<std::size_t>(current_)];
    if (parent.lastChild < 0) parent.firstChild = index;
    else tree_.nodes[static_cast<std::size_t>(parent.lastChild)].next = index;
    parent.lastChild = index;
    return index;
}

xml_parse_status Parser::doctype() {
    // <!DOCTYPE name [ internal subset ]>: brackets may nest, quoted strings may hold anything.
    i_ += 9; // "<!DOCTYPE"
    skipSpace();
    const std::size_t start = i_;
    int depth = 0;
    // In <!DOCTYPE map [<!ENTITY a ">">]> the quoted '>' is jumped over, the next one is ignored
    // at depth 1, and the last one, back at depth 0, ends the declaration. The stored value is
    // everything from "map" to the ']'.
    for (; i_ < s_.size(); ++i_) {
        const char c = s_[i_];
        if (c == '"' || c == '\'') {
            const std::size_t close = s_.find(c, i_ + 1);
            if (close == std::string_view::npos) return status_bad_doctype;
            i_ = close;
        } else if (c == '[') {
            ++depth;
        } else if (c == ']') {
            --depth;
        } else if (c == '>' && depth <= 0) {
            if (keepDoctype_) add(node_doctype, {}, std::string(s_.substr(start, i_ - start)));
            ++i_;
            return status_ok;
        }
    }
    return status_bad_doctype;
}

// The node is added before its attributes are read, so a failure part way leaves an incomplete
// element in the tree.
xml_parse_status Parser::startTag() {
    ++i_; // '<'
    const std::string_view tag = name();
    if (tag.empty()) return status_unrecognized_tag;
    const int element = add(node_element, std::string(tag), {});
    for (;;) {
        skipSpace();
        if (i_ >= s_.size()) return status_bad_start_element;
        if (s_[i_] == '>') {
            ++i_;
            // From here on new nodes become children of this element, until endTag() steps back to
            // its parent.
            current_ = element;
            return status_ok;
        }
        if (startsWith("/>")) {
            i_ += 2;
            // current_ is left alone, so whatever follows a self-closed element becomes its
            // sibling and no end tag is expected.
            return status_ok;
        }
        const std::string_view attribute = name();
        if (attribute.empty()) return status_bad_start_element;
        skipSpace();
        if (i_ >= s_.size() || s_[i_] != '=') return status_bad_attribute;
        ++i_;
        skipSpace();
        if (i_ >= s_.size() || (s_[i_] != '"' && s_[i_] != '\'')) return status_bad_attribute;
        const char quote = s_[i_];
        const std::size_t close = s_.find(quote, i_ + 1);
        if (close == std::string_view::npos) return status_bad_attribute;
        const std::string_view raw = s_.substr(i_ + 1, close - i_ - 1);
        // A literal '<' is refused inside a value; it has to be written as "&lt;", which is still
        // undecoded at this point.
        if (raw.find('<') != std::string_view::npos) return status_bad_attribute;
        i_ = close + 1;
        tree_.nodes[static_cast<std::size_t>(element)].attributes.push_back(
            {std::string(attribute), decodeText(raw, true)});
        // Attributes must be separated, so a="1"b="2" fails here. End of input passes this test
        // and is reported as status_bad_start_element at the top of the loop.
        if (i_ < s_.size() && !isSpace(s_[i_]) && s_[i_] != '/' && s_[i_] != '>') return status_bad_attribute;
    }
}

xml_parse_status Parser::endTag() {
    i_ += 2; // "</"
    const std::string_view tag = name();
    skipSpace();
    if (i_ >= s_.size() || s_[i_] != '>') return status_bad_end_element;
    // The test for 0 comes first because an end tag with nothing open has no element to close, and
    // the document node's parent is -1, which must not become current_.
    if (current_ == 0 || tag != tree_.nodes[static_cast<std::size_t>(current_)].name) return status_end_element_mismatch;
    ++i_;
    current_ = tree_.nodes[static_cast<std::size_t>(current_)].parent;
    return status_ok;
}

// Consumes everything up to the next '<' or the end of input. Text outside the root element is
// dropped without an error.
void Parser::text() {
    const std::size_t start = i_;
    const std::size_t end = s_.find('<', i_);
    i_ = end == std::string_view::npos ? s_.size() : end;
    const std::string_view raw = s_.substr(start, i_ - start);
    bool blank = true;
    // Blankness is judged before decoding: a run consisting of "&#32;" is not blank and gives a
    // node holding one space.
    for (const char c : raw) blank = blank && isSpace(c);
    if (!blank && current_ != 0) add(node_pcdata, {}, decodeText(raw, false));
}

// Picks a handler from the characters at the cursor; each one moves forward or reports a failure,
// so the loop ends. startTag() accepts whatever is left over, so the more specific openings have
// to be tested before it.
xml_parse_result Parser::run() {
    // Skips a UTF-8 byte order mark. i_ still counts from the start of the buffer, so error
    // offsets include these three bytes.
    if (startsWith("\xEF\xBB\xBF")) i_ = 3;
    while (i_ < s_.size()) {
        xml_parse_status status = status_ok;
        if (s_[i_] != '<') {
            text();
        } else if (startsWith("<?")) {
            if (!skipPast("?>")) status = status_bad_pi;
        } else if (startsWith("<!--")) {
            if (!skipPast("-->")) status = status_bad_comment;
        } else if (startsWith("<![CDATA[")) {
            i_ += 9;
            const std::size_t end = s_.find("]]>", i_);
            // Unlike plain text, CDATA outside an element is an error and is not dropped.
            if (end == std::string_view::npos || current_ == 0) {
                status = status_bad_cdata;
            } else {
                // CDATA keeps references as written; only line ends are normalised.
                add(node_cdata, {}, normaliseLineEnds(s_.substr(i_, end - i_)));
                i_ = end + 3;
            }
        } else if (startsWith("<!DOCTYPE")) {
            status = doctype();
        } else if (startsWith("</")) {
            status = endTag();
        } else {
            status = startTag();
        }
        if (status != status_ok) return fail(status);
    }
    // Input ended with an element still open: "<a><b></b>" stops here at offset 10 because <a> was
    // never closed.
    if (current_ != 0) return fail(status_end_element_mismatch);
    bool anyElement = false;
    // A kept DOCTYPE is also a child of the document, so having some child does not prove there is
    // a root element.
    for (int c = tree_.nodes[0].firstChild; c >= 0; c = tree_.nodes[static_cast<std::size_t>(c)].next)
        anyElement = anyElement || tree_.nodes[static_cast<std::size_t>(c)].type == node_element;
    if (!anyElement) return fail(status_no_document_element);
    xml_parse_result ok;
    ok.status = status_ok;
    return ok;
}

} // namespace

const char* xml_parse_result::description() const {
    switch (status) {
    case status_ok: return "No error";
    case status_unrecognized_tag: return "Unrecognized tag";
    case status_bad_pi: return "Error parsing document declaration/processing instruction";
    case status_bad_comment: return "Error parsing comment";
    case status_bad_cdata: return "Error parsing CDATA section";
    case status_bad_doctype: return "Error parsing document type declaration";
    case status_bad_pcdata: return "Error parsing PCDATA section";
    case status_bad_start_element: return "Error parsing start element tag";
    case status_bad_attribute: return "Error parsing element attribute";
    case status_bad_end_element: return "Error parsing end element tag";
    case status_end_element_mismatch: return "Start-end tags mismatch";
    case status_no_document_element: return "No document element found";
    // Covers status_internal_error, the value a result holds before a parse has set it.
    default: return "Internal error occurred";
    }
}

// The search includes the node at index itself, so callers pass the first candidate: firstChild
// for child(), next for next_sibling(). An index of -1 gives an empty node, and text, CDATA and
// DOCTYPE nodes are passed over.
xml_node xml_node::firstNamed(const detail::Tree* tree, int index, const char* name) {
    for (; index >= 0; index = tree->nodes[static_cast<std::size_t>(index)].next) {
        const detail::Node& n = tree->nodes[static_cast<std::size_t>(index)];
        if (n.type == node_element && n.name == name) return xml_node(tree, index);
    }
    return xml_node();
}

xml_node xml_node::child(const char* name) const { return tree_ ? firstNamed(tree_, node().firstChild, name) : xml_node(); }

xml_node xml_node::next_sibling(const char* name) const { return tree_ ? firstNamed(tree_, node().next, name) : xml_node(); }

// If a name is repeated, the first occurrence wins. The returned handle points into the tree and
// is valid only while that tree is neither reloaded nor destroyed.
xml_attribute xml_node::attribute(const char* name) const {
    if (!tree_) return xml_attribute();
    for (const detail::Attribute& a : node().attributes)
        if (a.name == name) return xml_attribute(&a);
    return xml_attribute();
}

// Looks at direct children only and does not join pieces: for "one<b/>two" the result is "one".
// The pointer belongs to the node, so copy the text if it must outlive the tree.
const char* xml_node::child_value() const {
    if (!tree_) return "";
    for (int c = node().firstChild; c >= 0; c = tree_->nodes[static_cast<std::size_t>(c)].next) {
        const detail::Node& n = tree_->nodes[static_cast<std::size_t>(c)];
        if (n.type == node_pcdata || n.type == node_cdata) return n.value.c_str();
    }
    return "";
}

xml_document::xml_document() : owned_(std::make_unique<detail::Tree>()) {
    // The document node must sit at index 0 before any parsing, since the parser starts with
    // current_ at 0 and links the first nodes to it. The four -1 values mean no parent, children
    // or sibling.
    owned_->nodes.push_back(detail::Node{node_document, {}, {}, -1, -1, -1, -1, {}});
    tree_ = owned_.get();
    index_ = 0;
}

xml_node xml_document::document_element() const {
    // The first child may be a DOCTYPE node, so the children are searched for an element.
    for (int c = tree_->nodes[0].firstChild; c >= 0; c = tree_->nodes[static_cast<std::size_t>(c)].next)
        if (tree_->nodes[static_cast<std::size_t>(c)].type == node_element) return at(c);
    return xml_node();
}

// Replaces the previous contents, so nodes and attributes obtained before the call must not be
// used afterwards. Of the options only parse_doctype has an effect, and the encoding argument is
// ignored. After a failure the nodes built up to that point remain, so check the result before
// walking the tree.
xml_parse_result xml_document::load_buffer(const void* contents, std::size_t size, unsigned int options, xml_encoding) {
    owned_->nodes.clear();
    owned_->nodes.push_back(detail::Node{node_document, {}, {}, -1, -1, -1, -1, {}});
    // The parser only views the caller's buffer, while the nodes hold their own strings, so the
    // buffer may be released once this call returns.
    Parser parser(std::string_view(static_cast<const char*>(contents), size), *owned_, (options & parse_doctype) != 0);
    return parser.run();
}

} // namespace pugi
