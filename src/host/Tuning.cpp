// Values go through the field registry in its text form both ways, so what the panel shows, what a
// recording replays and what the map file gets are one spelling of one value.
#include "host/Tuning.h"

#include "content/FieldRegistry.h"
#include "content/Prefab.h"
#include "content/TiledFiles.h"
#include "files/AtomicFile.h"
#include "player/Player.h"

#include <cmath>
#include <limits>

namespace ledge::host {
namespace {

// Picks integer map properties whose name starts with "layer.", six characters long, and drops
// that prefix: "layer.Ground" with value 3 names layer 3 "Ground". Properties of other types are
// passed over.
content::LayerNames layerNamesOf(const content::Map& map) {
    content::LayerNames names;
    for (const content::Property& p : map.properties)
        if (p.name.rfind("layer.", 0) == 0 && p.type == content::PropertyType::Int) names.set(p.name.substr(6), p.intValue);
    return names;
}

// Returns a pointer to the map's own object, or null when the id is not in it.
const content::Object* mapObject(const content::Map& map, std::uint32_t id) {
    for (const content::Layer* layer : content::allLayers(map))
        for (const content::Object& o : layer->objects)
            if (o.id == id) return &o;
    return nullptr;
}

// Tiled's type for a property holding the field.
const char* tiledType(content::FieldType type) {
    switch (type) {
    case content::FieldType::Bool: return "bool";
    case content::FieldType::Int: return "int";
    case content::FieldType::Float: return "float";
    case content::FieldType::Color: return "color";
    default: return "string"; // vectors, layer sets, enums, references by name, event lists
    }
}

std::string textOf(const content::PlacedObject& object, const TuningField& field) {
    // Uses the part index without a bounds check; fieldsOf has checked it, so the field must come
    // from the same object. A part whose object is gone reads as empty text.
    const content::PlacedObject::Part& part = object.parts[field.part];
    return part.object ? field.prefab.field->get(*part.object, part.component) : std::string();
}

// References and event lists have no text form to read back; the text last written stands for them.
bool unreadable(const TuningField& field) {
    // For these types edit, undo and redo store the text in written_, which liveValue consults
    // before the object.
    const content::FieldType t = field.prefab.field->type;
    return t == content::FieldType::Object || t == content::FieldType::Component || t == content::FieldType::Events;
}

} // namespace

// Keeps a pointer, so the level must outlive this object or be replaced through rebind.
Tuning::Tuning(content::Level& level) : level_(&level) {}

// History, originals and saved values describe the old level's objects and would be wrong for the
// new one. done_ must be reset with history_, since it indexes into it. recorded_ is kept.
void Tuning::rebind(content::Level& level) {
    level_ = &level;
    history_.clear();
    done_ = 0;
    original_.clear();
    saved_.clear();
    written_.clear();
    // Selecting the same id again rebuilds fields_ from the new level; if the id no longer exists,
    // nothing stays selected.
    if (!select(selected_)) select(0);
}

const content::PlacedObject* Tuning::find(std::uint32_t mapId) const {
    // Objects whose root is gone are treated as absent, so callers may use the root of a result
    // without testing it.
    for (const content::PlacedObject& o : level_->placed)
        if (o.mapId == mapId && o.root) return &o;
    return nullptr;
}

const content::PlacedObject* Tuning::selectedObject() const { return find(selected_); }

// Id 0 clears the selection and counts as success. An unknown id clears it too but returns false.
// selected_ and fields_ change together, which edit, undo and redo depend on.
bool Tuning::select(std::uint32_t mapId) {
    const content::PlacedObject* object = mapId ? find(mapId) : nullptr;
    selected_ = object ? mapId : 0;
    fields_ = object ? fieldsOf(*object) : std::vector<TuningField>{};
    return object != nullptr || mapId == 0;
}

// Finds the nearest object whose position lies within the radius, the edge included, or 0 if there
// is none. With a radius of 8 and objects 5 and 3 away, the one 3 away wins; at equal distance the
// earlier placed one does.
std::uint32_t Tuning::objectAt(Vec2 world, float radius) const {
    std::uint32_t best = 0;
    float bestDistance = std::numeric_limits<float>::max();
    for (const content::PlacedObject& o : level_->placed) {
        if (!o.root) continue;
        const Vec2 at = o.root->position().xy();
        const float d = std::hypot(at.x - world.x, at.y - world.y);
        if (d <= radius && d < bestDistance) {
            best = o.mapId;
            bestDistance = d;
        }
    }
    return best;
}

// Rebuilds the list on each call and is empty for a class without a prefab. Without a map object
// the fields are still listed, only none is marked as set in the map.
std::vector<TuningField> Tuning::fieldsOf(const content::PlacedObject& object) const {
    std::vector<TuningField> out;
    const content::PrefabDef* prefab = content::findPrefab(object.className);
    if (!prefab) return out;
    const content::Object* source = level_->map ? mapObject(*level_->map, object.mapId) : nullptr;
    for (content::PrefabField& pf : content::prefabFields(*prefab)) {
        // The live component the property reaches: the prefab exposes its parts in a fixed order.
        const std::size_t i = pf.part;
        // Leaves out fields whose part is missing, is of another type or has lost its object, so
        // textOf and write can index the parts directly.
        if (i >= object.parts.size() || object.parts[i].type != pf.component || !object.parts[i].object) continue;
        // `pf` is moved from here, so code below must read it through f.prefab.
        TuningField f{std::move(pf), i, {}, false};
        const content::Property* inMap = source ? content::findProperty(source->properties, f.prefab.property) : nullptr;
        // A property inherited from the object's type is found by the lookup but does not count as
        // set in the map.
        f.setInMap = inMap && !inMap->fromObjectType;
        f.loaded = textOf(object, f);
        out.push_back(std::move(f));
    }
    return out;
}

// The part index is applied to the object selected now, so the field must belong to that object.
std::string Tuning::valueOf(const TuningField& field) const {
    const content::PlacedObject* object = find(selected_);
    return object ? textOf(*object, field) : std::string();
}

content::LayerNames Tuning::layerNames() const {
    return level_->map ? layerNamesOf(*level_->map) : content::LayerNames{};
}

// Reads the text without touching the object and returns an empty string on success or the reason
// for refusal. check and write share it, so both accept the same spellings. `out` may be null when
// only the verdict matters.
std::string Tuning::parse(const content::PlacedObject& object, const TuningField& field, const std::string& text,
                          content::FieldValue* out) const {
    const content::LayerNames layers = layerNames();
    content::ValueContext ctx;
    ctx.layers = &layers;
    ctx.self = object.root.get();
    // The context points at locals and at this object, so it is good only for the duration of this
    // call.
    ctx.objectById = [this](std::uint32_t id) -> GameObject* {
        const content::PlacedObject* o = find(id);
        return o ? o->root.get() : nullptr;
    };
    ctx.objectByName = [this](std::string_view name, std::string& why) -> GameObject* {
        GameObject* found = nullptr;
        int count = 0;
        // Keeps counting after the first match so that an ambiguous name is refused with the
        // count, such as "2 objects are called ...", and not silently bound to the first. With no
        // match the reason is left to the reader of the text.
        for (const content::PlacedObject& o : level_->placed)
            if (o.root && o.root->name == name) found = (++count == 1) ? o.root.get() : found;
        if (count > 1) why = std::to_string(count) + " objects are called " + content::inQuotes(name);
        return count == 1 ? found : nullptr;
    };
    std::string why;
    std::optional<content::FieldValue> value = content::readFieldText(*field.prefab.field, text, ctx, why);
    if (!value) return why;
    // Such text parses but carries no value, so writing it would have no defined effect on a live
    // object.
    if (value->unset) return "an empty value says nothing; give the value";
    if (out) *out = std::move(*value);
    return "";
}

// Changes only the live object; history, recorded_ and written_ are left to the callers. An empty
// result means the value was set.
std::string Tuning::write(const content::PlacedObject& object, const TuningField& field, const std::string& text) const {
    const content::PlacedObject::Part& part = object.parts[field.part];
    if (!part.object) return "the object is gone";
    content::FieldValue value;
    // Parsing comes first, so text that can't be read leaves the object untouched.
    if (std::string why = parse(object, field, text, &value); !why.empty()) return why;
    // A player whose standing box changes keeps its feet where they were, as the loader stands it.
    GameObject* root = object.root.get();
    const Player* player = root ? root->getComponent<Player>() : nullptr;
    // The null test matters: without it a part with no component would match a player with no
    // normal collider.
    const bool standing = player && part.component && part.component == player->myNormalCollider.get();
    // The feet have to be taken before the set, because the new box would move them. They are put
    // back only when the field accepted the value.
    const Vec2 feet = standing ? content::playerFeet(*root) : Vec2{};
    std::string refused = field.prefab.field->set(*part.object, part.component, value);
    if (standing && refused.empty()) content::standPlayerOnFeet(*root, feet);
    return refused;
}

// Parses only, so a refusal by the field's own setter shows up in write and not here.
std::string Tuning::check(std::uint32_t mapId, const std::string& property, const std::string& value) const {
    const content::PlacedObject* object = find(mapId);
    if (!object) return "there is no object #" + std::to_string(mapId);
    for (const TuningField& f : fieldsOf(*object))
        if (f.prefab.property == property) return parse(*object, f, value, nullptr);
    return "object #" + std::to_string(mapId) + " (" + object->className + ") has no field " + content::inQuotes(property);
}

std::string Tuning::edit(const TuningField& field, const std::string& text, std::int64_t frame, bool continuing) {
    const content::PlacedObject* object = find(selected_);
    if (!object) return "no object is selected";
    const Key key{selected_, field.prefab.property};
    // Must be read before the write; it becomes the undo value.
    const std::string before = liveValue(key);
    const std::string refused = write(*object, field, text);
    if (!refused.empty()) return refused;
    // Has to happen before the value is read back, since liveValue takes the stored text for these
    // types.
    if (unreadable(field)) written_[key] = text;
    const std::string after = liveValue(key);
    // Compares the read-back texts, so an edit that leaves the value as it was creates no record
    // and no undo step.
    if (after == before) return "";
    // Records the text as read back, not as typed.
    recorded_.push_back({frame, selected_, field.prefab.property, after});
    // emplace keeps an existing entry, so the original stays the value from before the first edit
    // of this field.
    original_.emplace(key, before);
    // Folds a continued edit into the last step: dragging 90 to 95, 100 and 110 leaves one step
    // from 90 to 110, and one undo returns to 90. It applies only to the same field of the same
    // object with nothing undone.
    if (continuing && done_ == history_.size() && done_ > 0 && history_.back().mapId == selected_ &&
        history_.back().property == field.prefab.property) {
        history_.back().after = after;
        return "";
    }
    // With five steps of which three are in effect, the last two are dropped.
    history_.resize(done_); // a new edit ends the redo branch
    history_.push_back({selected_, field.prefab.property, before, after});
    ++done_;
    return "";
}


std::string Tuning::apply(std::uint32_t mapId, const std::string& property, const std::string& value,
                          std::int64_t frame) {
    // edit works on the selected object, so the selection is switched for the call and put back
    // afterwards.
    const std::uint32_t keep = selected_;
    if (!find(mapId)) return "there is no object #" + std::to_string(mapId);
    select(mapId);
    // Stands as the answer unless the loop finds the property.
    std::string refused = "object #" + std::to_string(mapId) + " has no field " + content::inQuotes(property);
    for (const TuningField& f : fields_)
        if (f.prefab.property == property) {
            // `f` lives in fields_, so the selection must not change until edit has returned.
            refused = edit(f, value, frame);
            break;
        }
    select(keep);
    return refused;
}

// Steps below done_ are in effect and those from done_ on can be redone. With three steps in
// effect, this reverts index 2 and leaves done_ at 2.
void Tuning::undo(std::int64_t frame) {
    if (!canUndo()) return;
    const Change& c = history_[--done_];
    const std::uint32_t keep = selected_;
    select(c.mapId);
    // Goes through write and not edit, so the history stays as it is and `c` stays valid. The find
    // result is not null here, because fields_ is empty when the object could not be selected. The
    // change is still recorded, so a replay sees it as an ordinary value at that frame.
    for (const TuningField& f : fields_)
        if (f.prefab.property == c.property && write(*find(c.mapId), f, c.before).empty()) {
            if (unreadable(f)) written_[{c.mapId, c.property}] = c.before;
            recorded_.push_back({frame, c.mapId, c.property, c.before});
        }
    select(keep);
}

void Tuning::redo(std::int64_t frame) {
    if (!canRedo()) return;
    // Takes the step at done_ before advancing, the mirror of undo, and writes its later value.
    const Change& c = history_[done_++];
    const std::uint32_t keep = selected_;
    select(c.mapId);
    for (const TuningField& f : fields_)
        if (f.prefab.property == c.property && write(*find(c.mapId), f, c.after).empty()) {
            if (unreadable(f)) written_[{c.mapId, c.property}] = c.after;
            recorded_.push_back({frame, c.mapId, c.property, c.after});
        }
    select(keep);
}

// Gives empty text when the object or the field can't be found.
std::string Tuning::liveValue(const Key& key) const {
    if (const auto written = written_.find(key); written != written_.end()) return written->second;
    const content::PlacedObject* object = find(key.first);
    if (!object) return {};
    for (const TuningField& f : fieldsOf(*object))
        if (f.prefab.property == key.second) return textOf(*object, f);
    return {};
}

// Compares with what the file holds: the original until a save, the saved value after it. If 90
// became 110 and is undone, nothing is left to save; if 110 was saved first, the undone 90 is a
// change again.
std::map<Tuning::Key, std::string> Tuning::changesToSave() const {
    std::map<Key, std::string> out;
    for (const auto& [key, original] : original_) {
        const std::string live = liveValue(key);
        const auto saved = saved_.find(key);
        const std::string& inFile = saved == saved_.end() ? original : saved->second;
        if (live != inFile) out.emplace(key, live);
    }
    return out;
}

bool Tuning::unsaved() const { return !changesToSave().empty(); }

std::vector<SavedFile> Tuning::filesToSave(bool toTemplate) const {
    // The cast gives null for any other kind of source, which has no folder to write to.
    const auto* source = dynamic_cast<const content::FilesystemSource*>(level_->files.get());
    if (!source || !level_->map) throw content::MapEditError(level_->name + ": a built-in level cannot be saved; open its map file");
    // Edits are grouped by file because each new text starts from the file as it is; separate
    // texts for one file would overwrite each other's edits.
    std::map<std::string, std::vector<content::PropertyEdit>> byFile;
    for (const auto& [key, value] : changesToSave()) {
        const content::PlacedObject* object = find(key.first);
        if (!object) continue;
        content::PropertyEdit e;
        e.name = key.second;
        e.value = value;
        for (const TuningField& f : fieldsOf(*object))
            if (f.prefab.property == key.second) e.type = tiledType(f.prefab.field->type);
        // An object without a template is written to the map even when templates were asked for.
        // Edits to a template carry id 0 in place of the map id.
        const bool intoTemplate = toTemplate && !object->templatePath.empty();
        e.objectId = intoTemplate ? 0 : static_cast<int>(key.first);
        byFile[intoTemplate ? object->templatePath : level_->map->path].push_back(std::move(e));
    }
    std::vector<SavedFile> out;
    for (const auto& [path, edits] : byFile) {
        const std::filesystem::path file = source->root() / path;
        out.push_back({file, content::editedMapText(file, edits)});
    }
    return out;
}

std::vector<std::filesystem::path> Tuning::save(bool toTemplate) {
    std::vector<std::filesystem::path> written;
    // All texts are built before the first write, so an error while building them leaves the files
    // unchanged.
    for (const SavedFile& file : filesToSave(toTemplate)) {
        files::writeFileAtomically(file.path, file.text);
        written.push_back(file.path);
    }
    // Reached only when every write succeeded; if one throws, the changes still count as unsaved.
    markSaved();
    return written;
}

void Tuning::markSaved() {
    // Covers every field ever edited since the level was bound, including those back at their
    // original value, so a later comparison uses the newest saved text.
    for (const auto& [key, original] : original_) saved_[key] = liveValue(key);
}

} // namespace ledge::host
