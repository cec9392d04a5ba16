/*
 * Turns a built level into a list of text lines and finds the first line where two such lists
 * disagree. Data flows one way: the level dump walks the layers, the scene and the parsed map, and
 * passes one output vector down through helpers that append to it, while small formatters turn
 * numbers, vectors, colors and cells into text. Nothing is kept between calls, so a level can be
 * dumped, stepped and dumped again. Comparison is by exact text without a tolerance, so a change
 * to any format here must apply to both sides being compared.
 */
#include "SceneDump.h"

#include <algorithm>
#include <cstdio>

#include "content/FieldRegistry.h"
#include "platform/Collider.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"

namespace ledge::tiledtest {
namespace {

std::string num(float v) { return content::formatFloat(v); }
// Seventeen significant digits are enough to tell any two different doubles apart, so a change in
// the last bit still shows in the text.
std::string num(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}
std::string vec(Vec2 v) { return "(" + num(v.x) + "," + num(v.y) + ")"; }
std::string vec(Vec3 v) { return "(" + num(v.x) + "," + num(v.y) + "," + num(v.z) + ")"; }
std::string flag(bool b) { return b ? "1" : "0"; }

// Alpha comes first, so a=255 r=16 g=0 b=1 gives "#ff100001". An unset color is "none", which
// keeps it distinct from a set but fully transparent one.
std::string colorText(const std::optional<content::Color>& c) {
    if (!c) return "none";
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x%02x", c->a, c->r, c->g, c->b);
    return buf;
}

// Tile 5 of tileset 0 with flags 2 reads "0:5/2"; without flags it is "0:5", and an empty cell is
// a single dot.
std::string cellText(const content::TileRef& ref) {
    if (ref.empty()) return ".";
    std::string s = std::to_string(ref.tileset) + ":" + std::to_string(ref.tile);
    if (ref.flags) s += "/" + std::to_string(ref.flags);
    return s;
}

void dumpTileLayer(const content::TileLayerView& layer, std::vector<std::string>& out) {
    out.push_back("tiles '" + layer.name + "' " + std::to_string(layer.width) + "x" + std::to_string(layer.height) +
                  " cell=" + vec(layer.cellSize) + " origin=" + vec(layer.origin) + " opacity=" + num(layer.opacity) +
                  " visible=" + flag(layer.visible) + " parallax=" + vec(layer.parallax));
    // Top row first, as the map is drawn.
    for (int row = layer.height - 1; row >= 0; --row) {
        std::string line = "  row " + std::to_string(row) + ":";
        // Cells are stored row after row from the bottom row up: in a layer 10 wide, row 2 column
        // 3 is cell 23. The cast makes the product a size_t instead of an int.
        for (int col = 0; col < layer.width; ++col)
            line += " " + cellText(layer.cells[static_cast<std::size_t>(row) * layer.width + col]);
        out.push_back(line);
    }
}

// The round trip test finds these lines by their "image '" start and overwrites the two characters
// after " repeat=", so both texts and the two one-digit flags must keep their form.
void dumpImageLayer(const content::ImageLayerView& layer, std::vector<std::string>& out) {
    out.push_back("image '" + layer.name + "' source='" + layer.image.source + "' key=" +
                  colorText(layer.image.transparent) + " topLeft=" + vec(layer.topLeft) + " opacity=" +
                  num(layer.opacity) + " visible=" + flag(layer.visible) + " parallax=" + vec(layer.parallax) +
                  " repeat=" + flag(layer.repeatX) + flag(layer.repeatY) + " foreground=" + flag(layer.foreground) +
                  " after=" + std::to_string(layer.tileLayersBelow));
}

std::string boundsText(const ColliderBox& b) {
    return "[" + num(b.left()) + "," + num(b.bottom()) + " .. " + num(b.right()) + "," + num(b.top()) + "]";
}

// The first line is written for any collider; the shape follows just for tilemap and polygon
// colliders. Another kind is compared by its trigger flag, offset and bounds alone.
void dumpCollider(const Collider& c, std::vector<std::string>& out) {
    out.push_back("    collider trigger=" + flag(c.isTrigger) + " offset=" + vec(c.offset) +
                  " bounds=" + boundsText(c.bounds()));
    if (const auto* tiles = dynamic_cast<const TilemapCollider*>(&c)) {
        out.push_back("    cells " + std::to_string(tiles->width) + "x" + std::to_string(tiles->height) +
                      " cell=" + vec(tiles->cellSize));
        for (int y = tiles->height - 1; y >= 0; --y) {
            std::string line = "      ";
            for (int x = 0; x < tiles->width; ++x) line += tiles->cell(x, y) ? '#' : '.';
            out.push_back(line);
        }
    } else if (const auto* polygon = dynamic_cast<const PolygonCollider*>(&c)) {
        for (int p = 0; p < polygon->pathCount(); ++p) {
            std::string line = "    path " + std::to_string(p) + ":";
            for (Vec2 v : polygon->getPath(p)) line += " " + vec(v);
            out.push_back(line);
        }
    }
}

// The index is the object's place in the scene's list. It tells objects with equal names apart,
// and makes the same objects in another order count as a difference.
void dumpObject(const GameObject& o, std::size_t index, std::vector<std::string>& out) {
    out.push_back("object " + std::to_string(index) + " '" + o.name + "' tag='" + o.tag +
                  "' layer=" + std::to_string(o.layer) + " active=" + flag(o.activeSelf()) +
                  " template=" + flag(o.isTemplate) + " destroyed=" + flag(o.isDestroyed()) +
                  " parent='" + (o.parent() ? o.parent()->name : std::string("-")) + "'");
    out.push_back("  at " + vec(o.position()) + " local " + vec(o.localPosition()) + " rotation " +
                  num(o.rotation()) + " scale " + vec(o.localScale()));
    for (const auto& component : o.components()) {
        const Component& c = *component;
        out.push_back("  component " + std::string(c.typeName()) + " enabled=" + flag(c.enabled));
        // Field values are read through the registry's getters, which take the object as well as
        // the component. A component without a definition, or a field without a getter, adds no
        // value line, so a difference there stays unseen.
        if (const content::ComponentDef* def = content::findComponentDef(c.typeName()))
            for (const content::FieldDef& field : def->fields)
                if (field.get) out.push_back("    " + field.name + "=" + field.get(o, &c));
        if (const auto* collider = dynamic_cast<const Collider*>(&c)) dumpCollider(*collider, out);
    }
}

// Writes name, optional property type and tagged value, as in "count<Size>=int:2". The tag keeps a
// string "2" and an int 2 from comparing equal. Class values recurse, so nesting may go to any
// depth.
std::string propertyText(const content::Property& p) {
    using content::PropertyType;
    std::string value;
    switch (p.type) {
    case PropertyType::String: value = "string:" + p.stringValue; break;
    case PropertyType::File: value = "file:" + p.stringValue; break;
    case PropertyType::Int: value = "int:" + std::to_string(p.intValue); break;
    case PropertyType::Float: value = "float:" + num(p.floatValue); break;
    case PropertyType::Bool: value = std::string("bool:") + (p.boolValue ? "true" : "false"); break;
    case PropertyType::Color: value = "color:" + colorText(p.colorValue); break;
    case PropertyType::Object: value = "object:" + std::to_string(p.objectValue); break;
    case PropertyType::Class: {
        std::vector<std::string> members;
        for (const content::Property& m : p.members) members.push_back(propertyText(m));
        // Members are sorted as finished text, so their order in the file doesn't matter: int b=2
        // followed by bool a=true becomes "class{a=bool:true;b=int:2;}".
        std::sort(members.begin(), members.end());
        value = "class{";
        for (const std::string& m : members) value += m + ";";
        value += "}";
        break;
    }
    }
    return p.name + (p.propertyType.empty() ? "" : "<" + p.propertyType + ">") + "=" + value;
}

// The lines are sorted in a vector of their own before being appended, because sorting the output
// itself would mix them with lines already written for other owners.
void dumpProperties(const std::string& owner, const content::Properties& properties, std::vector<std::string>& out) {
    std::vector<std::string> lines;
    for (const content::Property& p : properties) lines.push_back("  " + owner + " " + propertyText(p));
    std::sort(lines.begin(), lines.end());
    out.insert(out.end(), lines.begin(), lines.end());
}

} // namespace

// A level lacking a scene, map or player can still be dumped: the first two leave out their
// sections and a missing player is written as "-".
std::vector<std::string> dumpLevel(const content::Level& level) {
    std::vector<std::string> out;
    out.push_back("level world=" + vec(level.worldSize) + " next='" + level.nextLevel + "'");
    // Without the file's name: the scene of a converted copy is compared with the original's.
    for (const std::string& w : level.warnings) {
        // The cut drops everything up to and including the name and its ": ". With the level name
        // "x.tmj", "x.tmj: bad tile" is found at 0 and cut at 0 + 5 + 2, leaving "bad tile". A
        // warning without the name is kept whole.
        const std::size_t name = w.find(level.name + ": ");
        out.push_back("warning " + (name == std::string::npos ? w : w.substr(name + level.name.size() + 2)));
    }
    for (const content::TileLayerView& layer : level.tileLayers) dumpTileLayer(layer, out);
    for (const content::ImageLayerView& layer : level.imageLayers) dumpImageLayer(layer, out);
    out.push_back("player '" + std::string(level.player ? level.player->name : "-") + "'");
    if (level.scene) {
        const std::vector<GameObject*>& objects = level.scene->objects();
        for (std::size_t i = 0; i < objects.size(); ++i) dumpObject(*objects[i], i, out);
        // The cast is there to reach the log; its lines are just read. The frame number is part of
        // the text, so levels compared after play must have been stepped equally often.
        for (const Log::Line& line : const_cast<Scene&>(*level.scene).log().lines())
            out.push_back("log " + std::to_string(line.frame) + " " + line.text);
    }
    // Last, so a difference in the scene is the line reported first.
    if (level.map) {
        const content::Map& map = *level.map;
        out.push_back("map " + std::to_string(map.width) + "x" + std::to_string(map.height) + " tile " +
                      std::to_string(map.tileWidth) + "x" + std::to_string(map.tileHeight) +
                      " background=" + colorText(map.backgroundColor));
        dumpProperties("map", map.properties, out);
        // Layers and objects keep the order they are given in, and their ids are written out, so a
        // conversion that reordered or renumbered them would show as a difference. Just the
        // properties are sorted.
        for (const content::Layer* layer : content::allLayers(map)) {
            out.push_back("tiled layer '" + layer->name + "' id=" + std::to_string(layer->id));
            dumpProperties("layer", layer->properties, out);
            for (const content::Object& o : layer->objects) {
                out.push_back("  tiled object id=" + std::to_string(o.id) + " '" + o.name + "' type='" + o.type + "'");
                dumpProperties(" ", o.properties, out);
            }
        }
    }
    return out;
}

// Compares the shared length first and stops at the first mismatch, since one early change can
// shift all that follows. Line numbers in the message count from 1.
std::string firstDifference(const std::vector<std::string>& expected, const std::vector<std::string>& actual) {
    const std::size_t n = std::min(expected.size(), actual.size());
    for (std::size_t i = 0; i < n; ++i)
        if (expected[i] != actual[i])
            return "line " + std::to_string(i + 1) + ":\n  expected: " + expected[i] + "\n  actual:   " + actual[i];
    if (expected.size() != actual.size()) {
        const bool longer = actual.size() > expected.size();
        return "line " + std::to_string(n + 1) + ": " + (longer ? "only the actual has: " + actual[n]
                                                               : "only the expected has: " + expected[n]);
    }
    return "";
}

} // namespace ledge::tiledtest
