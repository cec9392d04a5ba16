#pragma once
// The part of pugixml's interface that the Tiled map reader uses, for the browser build, where the
// pugixml library is not available. It parses the same documents the same way for what the reader
// looks at: elements, attributes, text and CDATA, with pugixml's default options (entities and
// character references decoded, line ends normalised to '\n', tabs and line breaks in attribute
// values turned into spaces, whitespace-only text dropped, comments, processing instructions and
// the XML declaration skipped) plus parse_doctype, so a DOCTYPE shows as a node and is refused.
// The parser is a loop over the bytes with an explicit stack: no recursion on hostile nesting.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace pugi {

enum xml_node_type { node_null, node_document, node_element, node_pcdata, node_cdata, node_comment, node_pi,
                     node_declaration, node_doctype };

enum xml_encoding { encoding_auto, encoding_utf8 };

inline constexpr unsigned int parse_default = 0x0001 | 0x0002 | 0x0004 | 0x0040 | 0x0100; // as pugixml's
inline constexpr unsigned int parse_doctype = 0x0200;

enum xml_parse_status { status_ok, status_internal_error, status_unrecognized_tag, status_bad_pi, status_bad_comment,
                        status_bad_cdata, status_bad_doctype, status_bad_pcdata, status_bad_start_element,
                        status_bad_attribute, status_bad_end_element, status_end_element_mismatch, status_no_document_element };

struct xml_parse_result {
    xml_parse_status status = status_internal_error;
    std::ptrdiff_t offset = 0; // byte offset of the fault
    explicit operator bool() const { return status == status_ok; }
    const char* description() const;
};

namespace detail {
struct Attribute {
    std::string name;
    std::string value;
};
struct Node {
    xml_node_type type = node_null;
    std::string name;
    std::string value;
    int parent = -1;
    int firstChild = -1;
    int lastChild = -1;
    int next = -1;
    std::vector<Attribute> attributes;
};
struct Tree {
    std::vector<Node> nodes; // index 0 is the document
};
} // namespace detail

class xml_attribute {
  public:
    xml_attribute() = default;
    explicit operator bool() const { return a_ != nullptr; }
    bool operator!() const { return a_ == nullptr; }
    const char* name() const { return a_ ? a_->name.c_str() : ""; }
    const char* value() const { return a_ ? a_->value.c_str() : ""; }

  private:
    friend class xml_node;
    explicit xml_attribute(const detail::Attribute* a) : a_(a) {}
    const detail::Attribute* a_ = nullptr;
};

class xml_node {
  public:
    xml_node() = default;
    explicit operator bool() const { return tree_ != nullptr; }
    bool operator!() const { return tree_ == nullptr; }
    bool operator==(const xml_node& o) const { return tree_ == o.tree_ && index_ == o.index_; }

    xml_node_type type() const { return tree_ ? node().type : node_null; }
    const char* name() const { return tree_ ? node().name.c_str() : ""; }
    const char* value() const { return tree_ ? node().value.c_str() : ""; }

    xml_node parent() const { return tree_ ? at(node().parent) : xml_node(); }
    xml_node first_child() const { return tree_ ? at(node().firstChild) : xml_node(); }
    xml_node next_sibling() const { return tree_ ? at(node().next) : xml_node(); }
    // The first child element (next sibling element) with this name.
    xml_node child(const char* name) const;
    xml_node next_sibling(const char* name) const;
    xml_attribute attribute(const char* name) const;
    // The text of the first text or CDATA child; "" when there is none.
    const char* child_value() const;

  protected:
    xml_node(const detail::Tree* tree, int index) : tree_(tree), index_(index) {}
    const detail::Node& node() const { return tree_->nodes[static_cast<std::size_t>(index_)]; }
    xml_node at(int index) const { return index < 0 ? xml_node() : xml_node(tree_, index); }
    static xml_node firstNamed(const detail::Tree* tree, int index, const char* name);

    const detail::Tree* tree_ = nullptr;
    int index_ = 0;
};

class xml_document : public xml_node {
  public:
    xml_document();
    xml_document(xml_document&&) noexcept = default;
    xml_document& operator=(xml_document&&) noexcept = default;

    // The root element.
    xml_node document_element() const;

    xml_parse_result load_buffer(const void* contents, std::size_t size, unsigned int options = parse_default,
                                 xml_encoding encoding = encoding_auto);

  private:
    std::unique_ptr<detail::Tree> owned_; // heap-held, so nodes stay valid when the document moves
};

} // namespace pugi
