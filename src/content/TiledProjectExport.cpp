// Each prefab is built once in a scratch scene; its exposed components give the fields, and the
// values they hold after the build (or the prefab's own default text) give the defaults.
#include "content/TiledProjectExport.h"

#include <charconv>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string_view>

#include "content/AnimationData.h"
#include "content/FieldRegistry.h"
#include "content/Prefab.h"
#include "content/PrefabFields.h"
#include "files/AtomicFile.h"

namespace ledge::content {

namespace {

std::string xmlEscape(std::string_view s) {
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

struct TiledType {
    const char* type;
    std::string propertyType;
};

TiledType tiledTypeOf(const FieldDef& f) {
    switch (f.type) {
    case FieldType::Bool: return {"bool", {}};
    case FieldType::Int: return {"int", {}};
    case FieldType::Float: return {"float", {}};
    case FieldType::Color: return {"color", {}};
    case FieldType::LayerSet: return {"string", "LayerSet"};
    case FieldType::Layer: return {"string", "LayerName"};
    case FieldType::Enum: return {"string", f.detail};
    case FieldType::Object:
    case FieldType::Component: return {"object", {}};
    case FieldType::Vec2:
    case FieldType::String:
    case FieldType::Events: return {"string", {}};
    }
    return {"string", {}};
}

// Numbers as a designer writes them: "900" and "-160", not "9e+02" (each of a vector's parts).
std::string plainDecimal(std::string_view text) {
    std::string out;
    while (true) {
        const std::size_t comma = text.find(',');
        const std::string_view part = text.substr(0, comma);
        float v = 0.0f;
        const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), v);
        char buf[64];
        const auto written = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
        if (error == std::errc{} && end == part.data() + part.size() && std::isfinite(v) && written.ec == std::errc{})
            out.append(buf, written.ptr);
        else
            out.append(part);
        if (comma == std::string_view::npos) return out;
        out += ',';
        text.remove_prefix(comma + 1);
    }
}

// One colour per family of classes, so a map's objects read at a glance in Tiled.
const char* familyColor(std::string_view prefab) {
    struct Family {
        const char* color;
        std::initializer_list<std::string_view> members;
    };
    static const Family families[] = {
        {"#3fa9f5", {"Player", "SpawnPoint"}},
        {"#e8413c", {"WallCrawlerEnemy", "WormEnemy", "Spike"}},
        {"#f5a623", {"PushBlock", "MovingPlatform", "MovingBlock", "FallingPlatform"}},
        {"#8b6d4f", {"Solid", "OneWay", "Ladder", "Bumper"}},
        {"#4caf50", {"Checkpoint", "Door", "GameManager"}},
        {"#f8e71c", {"Spring", "Refill", "HealthPotion"}},
    };
    for (const Family& f : families)
        for (std::string_view m : f.members)
            if (m == prefab) return f.color;
    return "#a0a0a4"; // presentation, templates and the rest
}

// One field of a prefab as the project offers it.
struct ExportedField {
    std::string name; // bare, or qualified when an earlier component has a field of that name
    TiledType tiled;
    std::string value;
    const FieldDef* def = nullptr;
    bool derived = false; // computed from the drawing unless set
    bool wiring = false;  // a reference the prefab sets for itself: kept out of the object types
};

std::vector<ExportedField> exportedFields(const PrefabDef& prefab) {
    std::vector<ExportedField> out;
    for (const PrefabField& pf : prefabFields(prefab)) {
        const FieldDef& f = *pf.field;
        TiledType t = tiledTypeOf(f);
        std::string value = pf.defaultText;
        if (pf.derived) t = {"string", {}}; // "": the prefab's value, computed from the map
        if (f.type == FieldType::Object || f.type == FieldType::Component) value = "0";
        if ((f.type == FieldType::Float || f.type == FieldType::Vec2) && !value.empty()) value = plainDecimal(value);
        out.push_back({pf.property, t, value, &f, pf.derived, pf.setByPrefab});
    }
    return out;
}

std::string objectTypesXml() {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<objecttypes>\n";
    for (const PrefabDef& prefab : prefabDefs()) {
        xml += " <objecttype name=\"" + xmlEscape(prefab.name) + "\" color=\"" + familyColor(prefab.name) + "\">\n";
        for (const ExportedField& f : exportedFields(prefab)) {
            if (f.wiring) continue;
            xml += "  <property name=\"" + xmlEscape(f.name) + "\" type=\"" + f.tiled.type + "\" default=\"" +
                   xmlEscape(f.value) + "\"";
            if (!f.tiled.propertyType.empty()) xml += " propertytype=\"" + xmlEscape(f.tiled.propertyType) + "\"";
            xml += "/>\n";
        }
        xml += " </objecttype>\n";
    }
    return xml + "</objecttypes>\n";
}

// Tiled 1.8 shows a field's name, type and default but has no place for what it means: the
// meanings go into a reference beside the project, class by class, in the object types' order.
std::string fieldsReference() {
    const auto cell = [](std::string_view text) {
        std::string out;
        for (char c : text) out += c == '|' ? std::string("\\|") : c == '\n' ? std::string(" ") : std::string(1, c);
        return out;
    };
    std::string md = "# The fields of the ledge classes\n\n"
                     "Written by `ledge export-tiled-project` with `ledge-objecttypes.xml`, which gives Tiled the same\n"
                     "fields and defaults. A field left at its default is not saved in the map; the game applies the\n"
                     "default itself. A name with a dot (`Health.maxHealth`) is a field of a second component of the\n"
                     "object with the same name as an earlier one. References that a class sets for itself (its\n"
                     "sprite, colliders, particles) are listed apart as advanced and left out of the object types.\n";
    for (const PrefabDef& prefab : prefabDefs()) {
        std::string about = cell(prefab.description);
        if (!about.empty() && about[0] >= 'a' && about[0] <= 'z') about[0] = static_cast<char>(about[0] - 'a' + 'A');
        md += "\n## " + prefab.name + "\n\n" + about + ". Placement: " + cell(prefab.placement) +
              ".\n\n| field | type | default | meaning |\n| --- | --- | --- | --- |\n";
        const std::vector<ExportedField> fields = exportedFields(prefab);
        std::string advanced;
        for (const ExportedField& f : fields) {
            if (f.wiring) {
                advanced += (advanced.empty() ? "" : ", ") + ("`" + cell(f.name) + "`");
                continue;
            }
            const std::string type = f.tiled.propertyType.empty() ? f.tiled.type : f.tiled.propertyType;
            std::string meaning = f.def->description;
            if (f.derived) meaning += meaning.empty() ? "computed from the drawing" : " (computed from the drawing)";
            md += "| `" + cell(f.name) + "` | " + cell(type) + " | " + (f.value.empty() ? "" : "`" + cell(f.value) + "`") +
                  " | " + cell(meaning) + " |\n";
        }
        if (!advanced.empty())
            md += "\nAdvanced, set by the class for itself and left out of the object type (a map may still set "
                  "them as properties of these names): " + advanced + ".\n";
    }
    return md;
}

std::string projectJson() {
    using nlohmann::ordered_json;
    ordered_json types = ordered_json::array();
    int id = 1;
    auto enumType = [&](const std::string& name, const std::vector<std::string>& values, bool flags) {
        ordered_json t;
        t["id"] = id++;
        t["name"] = name;
        t["storageType"] = "string";
        t["type"] = "enum";
        t["values"] = values;
        t["valuesAsFlags"] = flags;
        types.push_back(t);
    };
    for (const EnumDef& e : enumDefs()) {
        std::vector<std::string> values;
        for (const auto& [n, v] : e.values) values.push_back(n);
        enumType(e.name, values, false);
    }
    std::vector<std::string> layerNames;
    const LayerNames defaults;
    for (const auto& [n, l] : defaults.all()) layerNames.push_back(n);
    enumType("LayerName", layerNames, false);
    enumType("LayerSet", layerNames, true);
    ordered_json vec;
    vec["id"] = id++;
    vec["members"] = ordered_json::array({{{"name", "x"}, {"type", "float"}, {"value", 0}},
                                          {{"name", "y"}, {"type", "float"}, {"value", 0}}});
    vec["name"] = "Vec2";
    vec["type"] = "class";
    types.push_back(vec);

    ordered_json project;
    project["automappingRulesFile"] = "";
    project["commands"] = ordered_json::array();
    project["extensionsPath"] = "extensions";
    project["folders"] = ordered_json::array({"."});
    project["objectTypesFile"] = "ledge-objecttypes.xml";
    project["propertyTypes"] = types;
    return project.dump(4) + "\n";
}


} // namespace

TiledProjectFiles tiledProjectFiles() {
    TiledProjectFiles files;
    files.project = projectJson();
    files.objectTypes = objectTypesXml();
    files.session = "{\n    \"project\": \"ledge.tiled-project\"\n}\n";
    files.fields = fieldsReference();
    return files;
}

std::vector<std::filesystem::path> exportTiledProject(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const TiledProjectFiles files = tiledProjectFiles();
    const std::vector<std::filesystem::path> paths = {folder / "ledge.tiled-project", folder / "ledge-objecttypes.xml",
                                                      folder / "ledge.tiled-session", folder / "ledge-fields.md"};
    const std::string* texts[] = {&files.project, &files.objectTypes, &files.session, &files.fields};
    // Every file is opened (and its name checked: no link, no device) and written before any is
    // put in place, so a refused or failed file leaves all of them as they were.
    std::vector<std::unique_ptr<files::AtomicFile>> opened;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        opened.push_back(std::make_unique<files::AtomicFile>(paths[i]));
        opened.back()->append(*texts[i]);
    }
    for (const auto& file : opened) file->commit();
    return paths;
}

} // namespace ledge::content
