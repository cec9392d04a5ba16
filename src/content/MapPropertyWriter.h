#pragma once
// Writes property values into a Tiled map or template as Tiled itself would, touching nothing else:
// the edited text is the original with only the changed properties' values replaced, or their
// elements added, in the file's own layout. Everything else (order, comments, formatting of the
// untouched lines, other objects, properties ledge does not know) stays byte for byte.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ledge::content {

// A map or template that cannot be edited as asked (no such object, a malformed file); the
// message names the file and the object.
class MapEditError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// One property to set on one object.
struct PropertyEdit {
    // The object's id in the map; 0 names the object of a template file (.tx, .tj).
    int objectId = 0;
    std::string name;
    // Tiled's type of a new property: "string", "int", "float", "bool", "color", "file" or
    // "object". An existing property keeps its own type.
    std::string type = "string";
    // The value as Tiled shows it: a number in plain decimal, "true"/"false", or the text itself.
    std::string value;
};

enum class MapFormat { Xml, Json };

// The format of a map or template by its suffix: .tmx and .tx are XML, .tmj, .json and .tj JSON.
MapFormat mapFormatOf(const std::filesystem::path& path);

// `text` with every edit applied, in order. `where` names the file in messages. The result is
// parsed again before it is returned, so a malformed result is an error, never a file.
std::string applyPropertyEdits(std::string_view text, MapFormat format, const std::vector<PropertyEdit>& edits,
                               const std::string& where);

// Reads `path` and returns its text with the edits applied (the caller writes it atomically).
std::string editedMapText(const std::filesystem::path& path, const std::vector<PropertyEdit>& edits);

} // namespace ledge::content
