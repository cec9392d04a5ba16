// Each prefab is built once in a scratch scene; its exposed components give the fields, and the
// values they hold after the build (or the prefab's own default text) give the defaults.
#include "content/TiledProjectExport.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "content/AnimationData.h"
#include "content/FieldRegistry.h"
#include "content/Prefab.h"
#include "files/AtomicFile.h"

namespace ledge::content {

namespace {

class ScratchContext final : public PrefabContext {
public:
    Scene& scene() override { return scene_; }
    GameObject& builtinTemplate(std::string_view name) override {
        GameObject& o = scene_.createObject(std::string(name));
        o.isTemplate = true;
        return o;
    }
    std::shared_ptr<const AnimationSet> animations(std::string_view animator) override { return library_.find(animator); }
    Vec2 tileSize() const override { return {16.0f, 16.0f}; }
    Vec2 worldSize() const override { return {320.0f, 180.0f}; }
    GameObject* player() override { return nullptr; }

private:
    Scene scene_;
    AnimationLibrary library_ = builtinAnimations();
};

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

const std::string* prefabDefault(const PrefabDef& p, const std::string& bare, const std::string& qualified) {
    for (const auto& [name, value] : p.defaults)
        if (name == bare || name == qualified) return &value;
    return nullptr;
}

std::string objectTypesXml() {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<objecttypes>\n";
    for (const PrefabDef& prefab : prefabDefs()) {
        ScratchContext ctx;
        Placement at;
        at.kind = prefab.name;
        const Built built = prefab.build(ctx, at);
        xml += " <objecttype name=\"" + xmlEscape(prefab.name) + "\" color=\"#a0a0a4\">\n";
        std::vector<std::string> seen;
        for (const Exposed& e : built.exposed) {
            const ComponentDef* def = findComponentDef(e.type);
            if (!def) continue;
            for (const FieldDef& f : def->fields) {
                const std::string qualified = e.type + "." + f.name;
                bool taken = false;
                for (const std::string& s : seen) taken = taken || s == f.name;
                const std::string name = taken ? qualified : f.name;
                seen.push_back(name);
                TiledType t = tiledTypeOf(f);
                std::string value;
                if (f.derived) t = {"string", {}}; // "": the prefab's value, computed from the map
                if (const std::string* given = prefabDefault(prefab, f.name, qualified)) value = *given;
                else if (f.type == FieldType::Object || f.type == FieldType::Component) value = "0";
                else if (f.type != FieldType::Events) value = f.get(*e.object, e.component);
                if (f.type == FieldType::Object || f.type == FieldType::Component) value = "0";
                if (f.derived) value.clear();
                xml += "  <property name=\"" + xmlEscape(name) + "\" type=\"" + t.type + "\" default=\"" +
                       xmlEscape(value) + "\"";
                if (!t.propertyType.empty()) xml += " propertytype=\"" + xmlEscape(t.propertyType) + "\"";
                xml += "/>\n";
            }
        }
        xml += " </objecttype>\n";
    }
    return xml + "</objecttypes>\n";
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
    return files;
}

std::vector<std::filesystem::path> exportTiledProject(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const TiledProjectFiles files = tiledProjectFiles();
    const std::vector<std::filesystem::path> paths = {folder / "ledge.tiled-project", folder / "ledge-objecttypes.xml",
                                                      folder / "ledge.tiled-session"};
    const std::string* texts[] = {&files.project, &files.objectTypes, &files.session};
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
