// Edits are made on the text, not on a parsed document, so what is not edited keeps its bytes.
// XML: a small tag scanner (comments, processing instructions, CDATA and the document type are
// skipped whole) finds the object's start tag, its <properties> child and the <property> with the
// name. JSON: a parser that records where each value starts and ends finds the same. A value is
// replaced in place; a new property is written with the indentation of its neighbours.
#include "content/MapPropertyWriter.h"

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include <charconv>
#include <cmath>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

namespace ledge::content {
namespace {

// Maps are shallow; a deeper file is not one Tiled wrote.
constexpr int kMaxDepth = 64;

// Marked noreturn so that functions returning a value, such as findXmlObject, can end in a call to
// it.
[[noreturn]] void fail(const std::string& where, const std::string& what) { throw MapEditError(where + ": " + what); }

// Id 0 does not name a map object: it asks for the one object of a template file.
std::string objectName(int id) { return id == 0 ? std::string("the template's object") : "object " + std::to_string(id); }

// The whole text must be one finite number. Comparing the end pointer refuses "12px", from_chars
// itself refuses an empty text or a leading space, and isfinite refuses "inf" and "nan", which
// from_chars would accept.
bool isNumber(const std::string& text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

// Types not named here, "string" among them, take any text. For a property that already exists the
// callers pass the type found in the file, not the one in the edit.
void checkValue(const PropertyEdit& e, const std::string& type, const std::string& where) {
    const bool ok = (type == "int" || type == "float" || type == "object") ? isNumber(e.value)
                    : type == "bool"                                       ? (e.value == "true" || e.value == "false")
                                                                           : true;
    if (!ok) fail(where, "'" + e.value + "' is not a " + type + " value for property '" + e.name + "'");
}

// The whitespace that starts the line holding `pos`, or "" when other text stands before it.
std::string indentOfLine(std::string_view text, std::size_t pos) {
    std::size_t start = pos;
    while (start > 0 && text[start - 1] != '\n') --start;
    const std::string_view lead = text.substr(start, pos - start);
    // With "  <object" and pos 2 this gives two spaces; with "<a><object" it gives "". A tag in
    // column 0 gives "" too, so a caller that must tell the two apart looks for the newline
    // itself.
    return lead.find_first_not_of(" \t") == std::string_view::npos ? std::string(lead) : std::string();
}

// ---- XML -----------------------------------------------------------------------------------

struct XmlAttribute {
    std::string_view name;
    // Offsets rather than a copy, so applyXmlEdit can replace exactly these bytes. The range holds
    // the raw text, with entities such as &amp; not decoded.
    std::size_t valueBegin = 0; // inside the quotes
    std::size_t valueEnd = 0;
};

// One tag as byte offsets and views into the scanned text. Both are good only until that text
// changes.
struct XmlTag {
    std::size_t begin = 0; // '<'
    std::size_t end = 0;   // after '>'
    std::string_view name;
    bool closing = false;
    bool selfClosing = false;
    std::vector<XmlAttribute> attributes;

    // The pointer leads into this tag's own vector, so the tag must outlive it.
    const XmlAttribute* attribute(std::string_view n) const {
        for (const XmlAttribute& a : attributes)
            if (a.name == n) return &a;
        return nullptr;
    }
};

// Hands out tags one after another in document order and knows nothing of nesting; findXmlObject
// keeps the stack of open elements. It holds a view of the text and a reference to `where`, so
// both must outlive it.
class XmlScanner {
  public:
    XmlScanner(std::string_view text, const std::string& where) : text_(text), where_(where) {}

    // The next start or end tag, skipping everything else; nullopt at the end of the text.
    std::optional<XmlTag> next() {
        for (;;) {
            const std::size_t open = text_.find('<', pos_);
            if (open == std::string_view::npos) return std::nullopt;
            pos_ = open;
            // These tests must come before the one for "<!": comments and CDATA sections start
            // with the same two characters and would be taken for a document type. Skipping them
            // whole also keeps tags written inside them from being found.
            if (skip("<!--", "-->") || skip("<?", "?>") || skip("<![CDATA[", "]]>")) continue;
            if (text_.compare(pos_, 2, "<!") == 0) {
                skipDoctype();
                continue;
            }
            return tag();
        }
    }

  private:
    // Leaves pos_ alone when the opening does not match, so the calls can be chained with ||.
    bool skip(std::string_view opening, std::string_view closing) {
        if (text_.compare(pos_, opening.size(), opening) != 0) return false;
        const std::size_t close = text_.find(closing, pos_ + opening.size());
        if (close == std::string_view::npos) fail(where_, "unterminated " + std::string(opening));
        pos_ = close + closing.size();
        return true;
    }

    // Declarations in an internal subset have '>' of their own. When a '[' stands before the first
    // '>', as in <!DOCTYPE map [<!ENTITY a "b">]>, the end is therefore the "]>" and not the '>'
    // after "b".
    void skipDoctype() {
        const std::size_t close = text_.find('>', pos_);
        const std::size_t subset = text_.find('[', pos_);
        const std::size_t end = subset < close ? text_.find("]>", subset) : close;
        if (end == std::string_view::npos) fail(where_, "unterminated document type");
        pos_ = end + (subset < close ? 2 : 1);
    }

    static bool isNameChar(char c) { return c != '>' && c != '/' && c != '=' && c != ' ' && c != '\t' && c != '\n' && c != '\r'; }

    void skipSpace() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n' || text_[pos_] == '\r'))
            ++pos_;
    }

    // Expects pos_ at '<' and leaves it just past the matching '>', where the next search starts.
    XmlTag tag() {
        XmlTag t;
        t.begin = pos_++;
        if (pos_ < text_.size() && text_[pos_] == '/') {
            t.closing = true;
            ++pos_;
        }
        const std::size_t nameBegin = pos_;
        while (pos_ < text_.size() && isNameChar(text_[pos_])) ++pos_;
        t.name = text_.substr(nameBegin, pos_ - nameBegin);
        for (;;) {
            skipSpace();
            if (pos_ >= text_.size()) fail(where_, "unterminated tag <" + std::string(t.name) + ">");
            if (text_[pos_] == '>') break;
            // Steps over the '/' only, so both ways out of the loop leave pos_ on the '>' that the
            // last step passes.
            if (text_.compare(pos_, 2, "/>") == 0) {
                t.selfClosing = true;
                ++pos_;
                break;
            }
            const std::size_t attrBegin = pos_;
            while (pos_ < text_.size() && isNameChar(text_[pos_])) ++pos_;
            XmlAttribute a;
            a.name = text_.substr(attrBegin, pos_ - attrBegin);
            skipSpace();
            // The test for an empty name refuses a tag like <a ="x">, where the '=' comes with
            // nothing before it.
            if (pos_ >= text_.size() || text_[pos_] != '=' || a.name.empty())
                fail(where_, "malformed attribute in <" + std::string(t.name) + ">");
            ++pos_;
            skipSpace();
            if (pos_ >= text_.size() || (text_[pos_] != '"' && text_[pos_] != '\''))
                fail(where_, "malformed attribute in <" + std::string(t.name) + ">");
            const char quote = text_[pos_++];
            // Searching for the same quote that opened the value lets a '>' or the other kind of
            // quote stand inside it without ending the tag.
            const std::size_t close = text_.find(quote, pos_);
            if (close == std::string_view::npos) fail(where_, "unterminated attribute in <" + std::string(t.name) + ">");
            a.valueBegin = pos_;
            a.valueEnd = close;
            pos_ = close + 1;
            t.attributes.push_back(a);
        }
        t.end = ++pos_;
        return t;
    }

    std::string_view text_;
    const std::string& where_;
    std::size_t pos_ = 0;
};

// Line breaks and tabs become character references because an XML parser turns the bare characters
// in an attribute value into spaces.
std::string xmlEscaped(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\n': out += "&#10;"; break;
            case '\r': out += "&#13;"; break;
            case '\t': out += "&#9;"; break;
            default: out += c;
        }
    }
    return out;
}

// What the scan finds of one object.
struct XmlObject {
    std::optional<XmlTag> start;
    // Zero in the three end offsets means not seen yet. No end tag can stand at byte 0, since its
    // start tag comes before it.
    std::size_t endTagBegin = 0; // '<' of </object>
    std::optional<XmlTag> properties;
    std::size_t propertiesEndBegin = 0; // '<' of </properties>
    std::optional<XmlTag> property;      // the one with the edited name
    std::size_t propertyEndBegin = 0;    // '<' of </property> when it has text content
};

// A missing attribute reads as empty text, which is how a property without a type ends up treated
// as a string.
std::string_view attributeText(std::string_view text, const XmlAttribute* a) {
    return a ? text.substr(a->valueBegin, a->valueEnd - a->valueBegin) : std::string_view();
}

// Decides by the open elements around the tag: a map object must sit directly in an objectgroup, a
// template's object directly in the template. Ids are compared as text, so id="07" does not match
// 7.
bool isTargetObject(std::string_view text, const XmlTag& t, const std::vector<std::string_view>& stack, int id) {
    if (t.name != "object" || stack.empty()) return false;
    for (std::string_view open : stack)
        if (open == "tileset") return false; // tile collision shapes have ids of their own
    if (id == 0) return stack.back() == "template";
    return stack.back() == "objectgroup" && attributeText(text, t.attribute("id")) == std::to_string(id);
}

// Finds everything an edit needs in a single pass and stops at the object's end tag, so what
// follows the object is not scanned here. The views in the result point into `text`.
XmlObject findXmlObject(std::string_view text, const PropertyEdit& e, const std::string& where) {
    XmlScanner scanner(text, where);
    std::vector<std::string_view> stack;
    XmlObject found;
    std::size_t objectDepth = 0;
    while (std::optional<XmlTag> t = scanner.next()) {
        if (t->closing) {
            // The depth comparisons below hold only if each end tag closes the innermost open
            // element, so a mismatch stops the edit.
            if (stack.empty() || stack.back() != t->name) fail(where, "mismatched </" + std::string(t->name) + ">");
            stack.pop_back();
            // The closing tag's own name is already popped, hence the + 1. For map > objectgroup >
            // object, objectDepth is 3 and two names are left on the stack when </object> arrives.
            if (found.start && !found.endTagBegin && stack.size() + 1 == objectDepth) {
                if (t->name == "object") {
                    found.endTagBegin = t->begin;
                    return found;
                }
            }
            if (found.start && !found.endTagBegin) {
                // Only the object's direct child counts: after the pop the stack must be back at
                // objectDepth. A <properties> nested deeper, inside a class value for instance,
                // leaves more names open and is passed over.
                if (t->name == "properties" && stack.size() == objectDepth && !found.propertiesEndBegin)
                    found.propertiesEndBegin = t->begin;
                if (t->name == "property" && found.property && !found.property->selfClosing &&
                    stack.size() == objectDepth + 1 && !found.propertyEndBegin)
                    found.propertyEndBegin = t->begin;
            }
            continue;
        }
        if (found.start) {
            const std::size_t depth = stack.size(); // of this tag's parent chain
            if (t->name == "properties" && depth == objectDepth && !found.properties) found.properties = *t;
            // One level below <properties>, so members of a class property with the same name do
            // not match. The first match is kept if the name occurs twice.
            if (t->name == "property" && depth == objectDepth + 1 && found.properties && !found.propertiesEndBegin &&
                !found.property && attributeText(text, t->attribute("name")) == e.name)
                found.property = *t;
        } else if (isTargetObject(text, *t, stack, e.objectId)) {
            found.start = *t;
            // A self-closing object has no children and no end tag, so there is nothing more to
            // find.
            if (t->selfClosing) return found;
            // Counts the object itself, which is pushed just below; its direct children then see a
            // stack of exactly this size.
            objectDepth = stack.size() + 1;
        }
        // A self-closing tag gets no end tag that would pop it again.
        if (!t->selfClosing) {
            if (stack.size() >= kMaxDepth) fail(where, "elements nested too deep");
            stack.push_back(t->name);
        }
    }
    // The text ran out inside the object, as when the file was cut short.
    if (found.start) fail(where, objectName(e.objectId) + " has no end tag");
    fail(where, "there is no " + objectName(e.objectId));
}

// The type is left out for strings because Tiled reads a property without one as a string. An int
// "lives" of 3 gives <property name="lives" type="int" value="3"/>.
std::string newXmlProperty(const PropertyEdit& e) {
    std::string p = "<property name=\"" + xmlEscaped(e.name) + "\"";
    if (e.type != "string") p += " type=\"" + xmlEscaped(e.type) + "\"";
    return p + " value=\"" + xmlEscaped(e.value) + "\"/>";
}

// Each path changes the text once and returns. The offsets in `o` belong to the unchanged text and
// would be wrong after a first change, so a second change needs a new scan.
std::string applyXmlEdit(std::string text, const PropertyEdit& e, const std::string& where) {
    const XmlObject o = findXmlObject(text, e, where);
    if (o.property) {
        const std::string type = std::string(attributeText(text, o.property->attribute("type")));
        // The type in the file wins over e.type: an existing bool takes only "true" or "false",
        // whatever type the edit names.
        checkValue(e, type.empty() ? "string" : type, where);
        if (type == "class") fail(where, "property '" + e.name + "' of " + objectName(e.objectId) + " is a class");
        if (const XmlAttribute* value = o.property->attribute("value"))
            return text.replace(value->valueBegin, value->valueEnd - value->valueBegin, xmlEscaped(e.value));
        if (!o.property->selfClosing) // a multi-line string keeps its text between the tags
            return text.replace(o.property->end, o.propertyEndBegin - o.property->end, xmlEscaped(e.value));
        // With neither a value nor text content, the value goes in before the slash. In <property
        // name="a"/> the end is 20, so the insertion is at 18 and gives <property name="a"
        // value="5"/>.
        const std::size_t close = o.property->end - 2; // the "/>"
        return text.insert(close, " value=\"" + xmlEscaped(e.value) + "\"");
    }
    checkValue(e, e.type, where);
    const std::string objectIndent = indentOfLine(text, o.start->begin);
    // A file with no line break after the object's start gets none added; `nl` and `step` are then
    // empty and the new text stays on the same line.
    const bool multiLine = text.find('\n', o.start->begin) != std::string::npos;
    const std::string nl = multiLine ? "\n" : "";
    const std::string step = multiLine ? " " : "";
    if (o.properties) {
        const std::string closeIndent = indentOfLine(text, o.propertiesEndBegin);
        // True when </properties> starts its own line, also in column 0 where the indentation is
        // empty. The new line is then inserted at the start of that line, one space deeper: a
        // closing tag indented by 3 gets a property indented by 4 above it.
        if (!closeIndent.empty() || (o.propertiesEndBegin > 0 && text[o.propertiesEndBegin - 1] == '\n'))
            return text.insert(o.propertiesEndBegin - closeIndent.size(), closeIndent + step + newXmlProperty(e) + nl);
        return text.insert(o.propertiesEndBegin, newXmlProperty(e));
    }
    const std::string inner = objectIndent + step;
    const std::string block = nl + inner + "<properties>" + nl + inner + step + newXmlProperty(e) + nl + inner + "</properties>";
    // The "/>" has to become ">" to make room for children, and the object then needs an end tag
    // of its own, set at the indentation of its start tag.
    if (o.start->selfClosing) {
        const std::size_t close = o.start->end - 2;
        return text.replace(close, 2, ">" + block + nl + objectIndent + "</object>");
    }
    // Goes right after the start tag, ahead of other children such as a shape. The block ends
    // without a line break because the text that followed the start tag still follows.
    return text.insert(o.start->end, block);
}

// ---- JSON ----------------------------------------------------------------------------------

struct JsonValue {
    // Other covers strings, numbers, true, false and null, of which only the byte range is kept.
    enum class Kind { Object, Array, Other } kind = Kind::Other;
    std::size_t begin = 0;
    std::size_t end = 0; // after the value
    struct Member {
        std::string key;
        std::size_t keyBegin = 0; // the opening quote
        // Not owned: the node belongs to the JsonSpans that parsed it and dies with it.
        JsonValue* value = nullptr;
    };
    std::vector<Member> members;    // objects
    std::vector<JsonValue*> items;  // arrays

    // On anything but an object the list is empty and the answer is null, so callers may ask
    // without testing the kind first.
    const JsonValue* member(std::string_view key) const {
        for (const Member& m : members)
            if (m.key == key) return m.value;
        return nullptr;
    }
};

// Parses JSON keeping the byte range of every value. Values live in a deque-like arena so the
// pointers between them stay valid.
class JsonSpans {
  public:
    // Parses the whole text at once. Anything but white space after the root value is refused.
    JsonSpans(std::string_view text, const std::string& where) : text_(text), where_(where) {
        root_ = value(0);
        skipSpace();
        if (pos_ != text_.size()) bad();
    }
    const JsonValue& root() const { return *root_; }
    std::string_view text() const { return text_; }

  private:
    [[noreturn]] void bad() { fail(where_, "not valid JSON near byte " + std::to_string(pos_)); }

    void skipSpace() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n' || text_[pos_] == '\r'))
            ++pos_;
    }

    // Each node has its own allocation, so growing the vector moves only the owning pointers and
    // not the nodes they point to.
    JsonValue* make() {
        nodes_.emplace_back(std::make_unique<JsonValue>());
        return nodes_.back().get();
    }

    std::string string() {
        if (pos_ >= text_.size() || text_[pos_] != '"') bad();
        // A backslash takes the next character with it, so an escaped quote does not end the
        // string. That step can pass the end of the text, which the check after the loop catches.
        const std::size_t begin = ++pos_;
        while (pos_ < text_.size() && text_[pos_] != '"') pos_ += text_[pos_] == '\\' ? 2 : 1;
        if (pos_ >= text_.size()) bad();
        // Keys are compared raw: Tiled's keys and property names need no escapes to match.
        return std::string(text_.substr(begin, pos_++ - begin));
    }

    // Reads one value and leaves pos_ just after it, calling itself for members and items. The
    // depth limit keeps a deeply nested file from exhausting the call stack.
    JsonValue* value(int depth) {
        if (depth > kMaxDepth) fail(where_, "nested too deep");
        skipSpace();
        if (pos_ >= text_.size()) bad();
        JsonValue* v = make();
        v->begin = pos_;
        const char c = text_[pos_];
        if (c == '{') {
            v->kind = JsonValue::Kind::Object;
            ++pos_;
            skipSpace();
            if (pos_ < text_.size() && text_[pos_] == '}') {
                ++pos_;
            } else {
                for (;;) {
                    skipSpace();
                    JsonValue::Member m;
                    m.keyBegin = pos_;
                    m.key = string();
                    skipSpace();
                    if (pos_ >= text_.size() || text_[pos_++] != ':') bad();
                    m.value = value(depth + 1);
                    v->members.push_back(std::move(m));
                    skipSpace();
                    if (pos_ < text_.size() && text_[pos_] == ',') {
                        ++pos_;
                        continue;
                    }
                    if (pos_ < text_.size() && text_[pos_] == '}') {
                        ++pos_;
                        break;
                    }
                    bad();
                }
            }
        } else if (c == '[') {
            v->kind = JsonValue::Kind::Array;
            ++pos_;
            skipSpace();
            if (pos_ < text_.size() && text_[pos_] == ']') {
                ++pos_;
            } else {
                for (;;) {
                    v->items.push_back(value(depth + 1));
                    skipSpace();
                    if (pos_ < text_.size() && text_[pos_] == ',') {
                        ++pos_;
                        continue;
                    }
                    if (pos_ < text_.size() && text_[pos_] == ']') {
                        ++pos_;
                        break;
                    }
                    bad();
                }
            }
        } else if (c == '"') {
            // Called only to move pos_ past the closing quote; the text is read later from the
            // byte range.
            string();
        } else {
            // Runs up to the next delimiter without judging the characters. Whether they form a
            // valid number or word is left to checkParses.
            while (pos_ < text_.size() && std::string_view(",}] \t\r\n").find(text_[pos_]) == std::string_view::npos)
                ++pos_;
            // Nothing was read, as in "[1,]" where a ']' stands in place of a value.
            if (pos_ == v->begin) bad();
        }
        v->end = pos_;
        return v;
    }

    std::string_view text_;
    const std::string& where_;
    std::size_t pos_ = 0;
    std::vector<std::unique_ptr<JsonValue>> nodes_;
    JsonValue* root_ = nullptr;
};

// The result includes the surrounding quotes.
std::string jsonEscaped(std::string_view text) { return nlohmann::json(std::string(text)).dump(); }

// Numbers, object references and bools are written bare, other types as quoted strings. A form
// isNumber takes but JSON does not, such as ".5", goes in here and is refused by checkParses.
std::string jsonLiteral(const PropertyEdit& e, const std::string& type) {
    if (type == "int" || type == "float" || type == "object" || type == "bool") return e.value;
    return jsonEscaped(e.value);
}

bool hasId(std::string_view text, const JsonValue& object, int id) {
    const JsonValue* v = object.member("id");
    return v && text.substr(v->begin, v->end - v->begin) == std::to_string(id);
}

// Searches depth first in file order, since group layers hold further layers in a "layers" list of
// their own. Null means that this branch has no such object.
const JsonValue* findJsonObjectIn(std::string_view text, const JsonValue& layers, int id) {
    if (layers.kind != JsonValue::Kind::Array) return nullptr;
    for (const JsonValue* layer : layers.items) {
        if (const JsonValue* objects = layer->member("objects"))
            for (const JsonValue* object : objects->items)
                if (object->kind == JsonValue::Kind::Object && hasId(text, *object, id)) return object;
        if (const JsonValue* nested = layer->member("layers"))
            if (const JsonValue* found = findJsonObjectIn(text, *nested, id)) return found;
    }
    return nullptr;
}

// Removes the quotes only and leaves escapes as they are, so a name is compared in the form it has
// in the file.
std::string unquoted(std::string_view literal) {
    return literal.size() >= 2 && literal.front() == '"' ? std::string(literal.substr(1, literal.size() - 2))
                                                         : std::string(literal);
}

// The spans are offsets into `text`, so as with XML each path makes one change and returns.
std::string applyJsonEdit(std::string text, const PropertyEdit& e, const std::string& where) {
    const JsonSpans spans(text, where);
    const JsonValue* object = nullptr;
    // A template file keeps its object directly under the root, while a map's objects are reached
    // through the layers.
    if (e.objectId == 0) object = spans.root().member("object");
    else if (const JsonValue* layers = spans.root().member("layers")) object = findJsonObjectIn(text, *layers, e.objectId);
    if (!object || object->kind != JsonValue::Kind::Object) fail(where, "there is no " + objectName(e.objectId));

    const JsonValue* properties = object->member("properties");
    if (properties && properties->kind == JsonValue::Kind::Array) {
        for (const JsonValue* p : properties->items) {
            const JsonValue* name = p->member("name");
            if (!name || unquoted(std::string_view(text).substr(name->begin, name->end - name->begin)) != e.name)
                continue;
            const JsonValue* typeValue = p->member("type");
            const std::string type =
                typeValue ? unquoted(std::string_view(text).substr(typeValue->begin, typeValue->end - typeValue->begin))
                          : std::string("string");
            // A class value is an object with members, which a single text value cannot replace.
            if (type == "class") fail(where, "property '" + e.name + "' of " + objectName(e.objectId) + " is a class");
            checkValue(e, type, where);
            const JsonValue* value = p->member("value");
            if (!value) fail(where, "property '" + e.name + "' of " + objectName(e.objectId) + " has no value");
            return text.replace(value->begin, value->end - value->begin, jsonLiteral(e, type));
        }
    }
    checkValue(e, e.type, where);
    // Looks only within the object: when there is no line break, find gives npos or a later
    // position, neither of which is below the end.
    const bool multiLine = text.find('\n', object->begin) < object->end;
    const std::string nl = multiLine ? "\n" : "";
    // Builds one list entry with its keys one space deeper than its braces. On a single line it
    // comes out as {"name":"lives","type":"int","value":3}.
    auto item = [&](const std::string& indent) {
        const std::string in = multiLine ? indent + " " : "";
        return indent + "{" + nl + in + "\"name\":" + jsonEscaped(e.name) + "," + nl + in + "\"type\":" +
               jsonEscaped(e.type) + "," + nl + in + "\"value\":" + jsonLiteral(e, e.type) + nl + indent + "}";
    };
    // The new entry goes after the last one, which supplies the indentation. An empty list has no
    // neighbour to copy from and is refused below together with values that are no list.
    if (properties && properties->kind == JsonValue::Kind::Array && !properties->items.empty()) {
        const JsonValue* last = properties->items.back();
        const std::string indent = multiLine ? indentOfLine(text, last->begin) : "";
        return text.insert(last->end, "," + nl + item(indent));
    }
    if (properties) fail(where, "the properties of " + objectName(e.objectId) + " are not a list Tiled wrote");

    // Tiled writes an object's keys in alphabetical order: the new list goes where it would.
    const JsonValue::Member* after = nullptr;
    // Takes the first key that sorts after "properties". With id, name, rotation, width that is
    // rotation, so the list lands between name and rotation.
    for (const JsonValue::Member& m : object->members)
        if (m.key > "properties") {
            after = &m;
            break;
        }
    const JsonValue::Member& anchor = after ? *after : object->members.back();
    const std::string memberIndent = multiLine ? indentOfLine(text, anchor.keyBegin) : "";
    const std::string list = "\"properties\":[" + nl + item(multiLine ? memberIndent + "       " : "") + "]";
    // Before an existing key the comma follows the list; at the end of the object it must come
    // first, because JSON allows no trailing comma.
    if (after) return text.insert(after->keyBegin, list + "," + nl + memberIndent);
    return text.insert(anchor.value->end, "," + nl + memberIndent + list);
}

// A last check by full parsers, since the scanners above let through much that is not well formed.
// It throws before the edited text reaches the caller.
void checkParses(const std::string& text, MapFormat format, const std::string& where) {
    if (format == MapFormat::Json) {
        if (!nlohmann::json::accept(text)) fail(where, "the edited file would not be valid JSON");
        return;
    }
    pugi::xml_document doc;
    if (!doc.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_doctype))
        fail(where, "the edited file would not be valid XML");
}

} // namespace

// The comparison is case sensitive, and every other suffix, or none, counts as XML.
MapFormat mapFormatOf(const std::filesystem::path& path) {
    const std::string suffix = path.extension().string();
    return (suffix == ".tmj" || suffix == ".json" || suffix == ".tj") ? MapFormat::Json : MapFormat::Xml;
}

// Applies the edits in order, each on the result of the one before and with a fresh scan, because
// an edit shifts the offsets behind it. A later edit can thus replace a property that an earlier
// one added. If one fails, the exception leaves the caller with no text at all.
std::string applyPropertyEdits(std::string_view text, MapFormat format, const std::vector<PropertyEdit>& edits,
                               const std::string& where) {
    std::string out(text);
    for (const PropertyEdit& e : edits) {
        if (e.name.empty()) fail(where, "a property needs a name");
        out = format == MapFormat::Json ? applyJsonEdit(std::move(out), e, where) : applyXmlEdit(std::move(out), e, where);
    }
    checkParses(out, format, where);
    return out;
}

// Only returns the new text; the file itself is not written. Binary mode keeps line endings as
// they are, so unedited bytes stay the same on Windows too.
std::string editedMapText(const std::filesystem::path& path, const std::vector<PropertyEdit>& edits) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw MapEditError(path.string() + ": cannot read");
    std::ostringstream text;
    text << in.rdbuf();
    return applyPropertyEdits(text.str(), mapFormatOf(path), edits, path.string());
}

} // namespace ledge::content
