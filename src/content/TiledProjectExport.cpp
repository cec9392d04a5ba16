// Each prefab is built once in a scratch scene; its exposed components give the fields, and the
// values they hold after the build (or the prefab's own default text) give the defaults. The
// templates come from a second build at a point: its box is the default box, its sprite (size,
// pivot, where it stands) is where the template's tile goes.
#include "content/TiledProjectExport.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string_view>

#include "content/AnimationData.h"
#include "content/ExportRecord.h"
#include "content/FieldRegistry.h"
#include "content/Prefab.h"
#include "content/PrefabFields.h"
#include "content/SpriteManifest.h"
#include "files/AtomicFile.h"
#include "files/FileError.h"
#include "platform/Collider.h"
#include "platform/Sprite.h"

namespace ledge::content {

namespace {

constexpr const char* kTemplatesFolder = "templates";
constexpr const char* kPicturesFile = "ledge-pictures.tsx";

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

std::string vecText(Vec2 v) { return plainDecimal(formatVec2(v)); }

// What the class's template places, for the reference.
std::string templateSentence(const TiledTemplate& t) {
    const std::string size = vecText(t.size);
    const std::string shown = size.substr(0, size.find(',')) + " x " + size.substr(size.find(',') + 1);
    std::string s = "Template: `templates/" + t.prefab + ".tx`, ";
    switch (t.shape) {
    case TiledTemplate::Shape::Tile: s += "a tile of its picture, " + shown; break;
    case TiledTemplate::Shape::Rectangle: s += "a rectangle of its default box, " + shown; break;
    case TiledTemplate::Shape::Point: s += "a point"; break;
    }
    for (std::size_t i = 0; i < t.properties.size(); ++i)
        s += (i == 0 ? ", that sets " : " and ") + t.properties[i].first + " `" + t.properties[i].second + "`";
    return s + ".";
}

// Tiled 1.8 shows a field's name, type and default but has no place for what it means: the
// meanings go into a reference beside the project, class by class, in the object types' order.
std::string fieldsReference(const std::vector<TiledTemplate>& templates) {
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
                     "sprite, colliders, particles) are listed apart as advanced and left out of the object types.\n"
                     "Each class's template (drag it from `templates/` into an object layer) places it as it plays when\n"
                     "drawn as a rectangle of its default box; a tile larger than the box sets the box back with\n"
                     "collider.size and collider.offset (change them together, and do not resize the tile).\n";
    for (std::size_t i = 0; i < prefabDefs().size(); ++i) {
        const PrefabDef& prefab = prefabDefs()[i];
        std::string about = cell(prefab.description);
        if (!about.empty() && about[0] >= 'a' && about[0] <= 'z') about[0] = static_cast<char>(about[0] - 'a' + 'A');
        md += "\n## " + prefab.name + "\n\n" + about + ". Placement: " + cell(prefab.placement) + ". " +
              cell(templateSentence(templates[i])) + "\n\n| field | type | default | meaning |\n| --- | --- | --- | --- |\n";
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

// How a class with a picture of its own shows in Tiled.
enum class Look {
    Frame, // a tile as large as the sprite's frame, standing where the game draws it; the box is
           // given back with collider.size and collider.offset (the picture is larger than the box)
    Box,   // a tile of the default box: the sprite fills it, or is blank outside it
    Plain, // a rectangle of the default box
};

struct Shown {
    std::string_view prefab;
    Look look;
    bool mirrored = false; // the art faces left and the game mirrors it for the default facing
};

// The spring's and the spike's frames are blank above their box (the spike's tips stand one pixel
// above it: Tiled shows them that much shorter). The crawler stays a rectangle: it turns about its
// position at corners, which must stay its box's centre, and a tile larger than the box would
// move it; the player's box is its own whatever the drawing, so its tile needs no box values.
// The worm looks for ground ahead from its position, which its tile puts 5 units above its box's
// centre: on ground 8 to 13 units thick (moving and falling platforms) it finds the ground a worm
// drawn as its box misses, and patrols where that one turns back at every step.
constexpr Shown kShown[] = {
    {"Player", Look::Frame},
    {"WallCrawlerEnemy", Look::Plain},
    {"WormEnemy", Look::Frame, true},
    {"PushBlock", Look::Box},
    {"MovingPlatform", Look::Box},
    {"MovingBlock", Look::Box},
    {"FallingPlatform", Look::Box},
    {"Checkpoint", Look::Box},
    {"Door", Look::Box},
    {"Spike", Look::Box},
    {"Spring", Look::Box},
    {"Refill", Look::Frame},
    {"HealthPotion", Look::Frame},
    {"Particle", Look::Frame},
    {"Projectile", Look::Frame},
};

const Shown* shownAs(std::string_view prefab) {
    for (const Shown& s : kShown)
        if (s.prefab == prefab) return &s;
    return nullptr;
}

bool whole(float v) { return std::isfinite(v) && v == std::round(v) && v > 0.0f; }

TiledTemplate templateOf(const PrefabDef& prefab) {
    ScratchPrefabContext ctx;
    Placement at; // a point at the origin: the feet of the default box
    at.kind = prefab.name;
    const Built built = prefab.build(ctx, at);
    TiledTemplate t;
    t.prefab = prefab.name;
    const BoxCollider* box = nullptr;
    bool ownShape = false;
    for (const Exposed& e : built.exposed)
        if (e.as == "collider") {
            box = static_cast<const BoxCollider*>(e.component);
            ownShape = e.ownShape;
            break;
        }
    Vec2 boxCenter;
    if (box) {
        const ColliderBox b = box->bounds();
        boxCenter = b.center;
        t.box = b.extents * 2.0f;
        t.shape = TiledTemplate::Shape::Rectangle;
        t.size = t.box;
        t.fromFeet = boxCenter;
    }
    const SpriteRenderer* sprite = built.root->getComponentInChildren<SpriteRenderer>();
    const Shown* shown = shownAs(prefab.name);
    const render::sprites::SheetSpec* sheet = sprite ? render::sprites::findSheet(sprite->image) : nullptr;
    if (!shown || shown->look == Look::Plain || !sheet || !whole(sprite->size.x) || !whole(sprite->size.y))
        return t;

    // The sprite's rectangle where the game draws it.
    const Vec2 spriteAt = sprite->gameObject().position().xy();
    const Vec2 pictureCenter{spriteAt.x + (0.5f - sprite->pivot.x) * sprite->size.x,
                             spriteAt.y + (0.5f - sprite->pivot.y) * sprite->size.y};
    TemplatePicture picture;
    picture.file = prefab.name + ".png";
    picture.sheet = std::string(sheet->name);
    picture.drawWidth = static_cast<int>(sprite->size.x);
    picture.drawHeight = static_cast<int>(sprite->size.y);
    picture.flipX = shown->mirrored;
    picture.partWidth = picture.drawWidth;
    picture.partHeight = picture.drawHeight;
    if (shown->look == Look::Frame) {
        t.size = sprite->size;
        t.fromFeet = pictureCenter;
        if (box && !ownShape) {
            // The object's position is the tile's centre; the box goes back where it was.
            t.properties.push_back({"collider.size", vecText(t.box)});
            const Vec2 offset = boxCenter - pictureCenter;
            if (offset != Vec2{}) t.properties.push_back({"collider.offset", vecText(offset)});
        }
    } else {
        if (!box || !whole(t.box.x) || !whole(t.box.y)) return t;
        // The box's part of the picture, from the picture's top-left corner.
        const float left = boxCenter.x - t.box.x * 0.5f - (pictureCenter.x - sprite->size.x * 0.5f);
        const float top = (pictureCenter.y + sprite->size.y * 0.5f) - (boxCenter.y + t.box.y * 0.5f);
        if (left < 0.0f || top < 0.0f || left + t.box.x > sprite->size.x || top + t.box.y > sprite->size.y ||
            left != std::round(left) || top != std::round(top))
            return t;
        picture.partX = static_cast<int>(left);
        picture.partY = static_cast<int>(top);
        picture.partWidth = static_cast<int>(t.box.x);
        picture.partHeight = static_cast<int>(t.box.y);
    }
    t.shape = TiledTemplate::Shape::Tile;
    t.picture = std::move(picture);
    return t;
}

// What Tiled 1.8.2 writes for a template: the tileset of its tile, the object without a position.
std::string templateXml(const TiledTemplate& t, int gid) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<template>\n";
    const bool tile = t.shape == TiledTemplate::Shape::Tile;
    if (tile) xml += " <tileset firstgid=\"1\" source=\"" + std::string(kPicturesFile) + "\"/>\n";
    xml += " <object type=\"" + xmlEscape(t.prefab) + "\"";
    if (tile) xml += " gid=\"" + std::to_string(gid) + "\"";
    if (t.shape != TiledTemplate::Shape::Point) {
        const std::string size = vecText(t.size);
        const std::size_t comma = size.find(',');
        xml += " width=\"" + size.substr(0, comma) + "\" height=\"" + size.substr(comma + 1) + "\"";
    }
    if (t.properties.empty() && t.shape != TiledTemplate::Shape::Point) return xml + "/>\n</template>\n";
    xml += ">\n";
    if (!t.properties.empty()) {
        xml += "  <properties>\n";
        for (const auto& [name, value] : t.properties)
            xml += "   <property name=\"" + xmlEscape(name) + "\" value=\"" + xmlEscape(value) + "\"/>\n";
        xml += "  </properties>\n";
    }
    if (t.shape == TiledTemplate::Shape::Point) xml += "  <point/>\n";
    return xml + " </object>\n</template>\n";
}

// An image collection with one tile per picture, numbered in the templates' order.
std::string picturesTsx(const std::vector<TemplatePicture>& pictures) {
    int width = 1, height = 1;
    for (const TemplatePicture& p : pictures) {
        width = std::max(width, p.partWidth);
        height = std::max(height, p.partHeight);
    }
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tileset version=\"1.8\" tiledversion=\"1.8.2\" "
                      "name=\"ledge-pictures\" tilewidth=\"" + std::to_string(width) + "\" tileheight=\"" +
                      std::to_string(height) + "\" tilecount=\"" + std::to_string(pictures.size()) +
                      "\" columns=\"0\">\n <grid orientation=\"orthogonal\" width=\"1\" height=\"1\"/>\n";
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const TemplatePicture& p = pictures[i];
        xml += " <tile id=\"" + std::to_string(i) + "\">\n  <image width=\"" + std::to_string(p.partWidth) + "\" height=\"" +
               std::to_string(p.partHeight) + "\" source=\"" + xmlEscape(p.file) + "\"/>\n </tile>\n";
    }
    return xml + "</tileset>\n";
}

} // namespace

std::vector<TiledTemplate> tiledTemplates() {
    std::vector<TiledTemplate> out;
    for (const PrefabDef& prefab : prefabDefs()) out.push_back(templateOf(prefab));
    return out;
}

TiledProjectFiles tiledProjectFiles() {
    TiledProjectFiles files;
    files.project = projectJson();
    files.objectTypes = objectTypesXml();
    files.session = "{\n    \"project\": \"ledge.tiled-project\"\n}\n";
    const std::vector<TiledTemplate> templates = tiledTemplates();
    files.fields = fieldsReference(templates);
    for (const TiledTemplate& t : templates) {
        if (t.picture) files.pictureFiles.push_back(*t.picture);
        files.templates.push_back({t.prefab + ".tx", templateXml(t, static_cast<int>(files.pictureFiles.size()))});
    }
    files.pictures = picturesTsx(files.pictureFiles);
    return files;
}

namespace {

constexpr const char* kSessionFile = "ledge.tiled-session";
constexpr std::size_t kLargestExportedFile = 16 << 20;

// One file of the export: its name in the folder, its bytes, and the file being written.
struct ExportedFile {
    std::string name; // "ledge.tiled-project", "templates/WormEnemy.tx"
    std::string bytes;
    std::unique_ptr<files::AtomicFile> file;
    bool keep = false; // the file there stays as it is
};

// The files the export would replace that hold something else than what it last wrote there.
std::vector<std::string> changedSinceExport(const std::filesystem::path& folder, std::vector<ExportedFile>& out) {
    const ExportRecord record = ExportRecord::read(folder);
    std::vector<std::string> changed;
    for (ExportedFile& f : out) {
        const std::filesystem::path path = folder / f.name;
        std::error_code ec;
        if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) continue;
        // Tiled keeps its own state in the session (open files, views): an existing one stays.
        if (f.name == kSessionFile) {
            f.keep = true;
            continue;
        }
        const std::optional<std::string> there = readSmallFile(path, kLargestExportedFile);
        if (there && (*there == f.bytes || record.holdsWhatWasWritten(f.name, *there))) continue;
        changed.push_back((folder / f.name).string());
    }
    return changed;
}

std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& name : names) out += (out.empty() ? "" : ", ") + name;
    return out;
}

} // namespace

std::vector<std::filesystem::path> exportTiledProject(const std::filesystem::path& folder,
                                                      const TemplatePictureMaker& pictures, bool overwrite) {
    if (!pictures) throw std::invalid_argument("exportTiledProject: no maker of the templates' pictures");
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const TiledProjectFiles files = tiledProjectFiles();
    std::vector<ExportedFile> out;
    // Every file is opened (and its name checked: no link, no device) and written before any is
    // put in place, so a refused or failed file leaves all of them as they were.
    const auto open = [&](std::string name, std::string bytes) {
        out.push_back({std::move(name), std::move(bytes), nullptr, false});
        out.back().file = std::make_unique<files::AtomicFile>(folder / out.back().name);
        out.back().file->append(out.back().bytes);
    };
    open("ledge.tiled-project", files.project);
    open("ledge-objecttypes.xml", files.objectTypes);
    open(kSessionFile, files.session);
    open("ledge-fields.md", files.fields);
    files::AtomicFile recordFile(folder / ExportRecord::kFile);

    // The templates' folder: made here only once the project's own files could be opened, and
    // removed again when anything after fails. A link there would lead the files elsewhere.
    const std::filesystem::path sub = folder / kTemplatesFolder;
    const std::filesystem::file_status status = std::filesystem::symlink_status(sub, ec);
    if (std::filesystem::is_symlink(status)) throw files::FileError(sub.string() + ": is a symbolic link");
    if (std::filesystem::exists(status) && !std::filesystem::is_directory(status))
        throw files::FileError(sub.string() + ": is not a folder");
    const bool made = !std::filesystem::exists(status);
    if (made && !std::filesystem::create_directory(sub, ec))
        throw files::FileError(sub.string() + ": cannot create the folder: " + ec.message());
    const std::string in = std::string(kTemplatesFolder) + "/";
    try {
        open(in + kPicturesFile, files.pictures);
        for (const TemplatePicture& p : files.pictureFiles) {
            const std::vector<std::uint8_t> png = pictures(p);
            open(in + p.file, std::string(png.begin(), png.end()));
        }
        for (const auto& [name, text] : files.templates) open(in + name, text);
        // A file changed since the last export is a designer's work: it is not replaced unasked.
        const std::vector<std::string> changed = changedSinceExport(folder, out);
        if (!changed.empty() && !overwrite)
            throw files::FileError(joined(changed) + ": changed since ledge exported " +
                                   (changed.size() == 1 ? "it" : "them") +
                                   " (in Tiled or by hand); nothing was written: keep a copy of the changes and "
                                   "export again with --overwrite, or export into another folder");
    } catch (...) {
        out.clear(); // the temporary files go first, then the folder they were in
        if (made) std::filesystem::remove(sub, ec);
        throw;
    }
    ExportRecord record;
    std::vector<std::filesystem::path> written;
    for (ExportedFile& f : out) {
        if (f.keep) continue;
        f.file->commit();
        record.add(f.name, f.bytes);
        written.push_back(folder / f.name);
    }
    recordFile.append(record.text());
    recordFile.commit();
    return written;
}

} // namespace ledge::content
