#pragma once
// Live tuning of a running level, without a window: the map's objects, the fields a map may set on
// the chosen one with their prefab defaults and the values the level loaded with, edits that apply
// at once and can be undone, and saving the edited values into the map (or the object's template)
// as object properties. The desktop window's panel draws it; tests drive it directly.
#include "content/Level.h"
#include "content/MapPropertyWriter.h"
#include "content/PrefabFields.h"
#include "platform/Vec2.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ledge::host {

// One field of the selected object.
struct TuningField {
    content::PrefabField prefab; // its property name, component, registry entry and prefab default
    std::size_t part = 0;        // index into the object's PlacedObject::parts
    std::string loaded;          // the value the level was loaded with (text form)
    bool setInMap = false;       // the map object (or its template) has the property
};

// An edit as a recording keeps it: in frame `frame`, object #mapId's property takes `value`.
struct TuningEdit {
    std::int64_t frame = 0;
    std::uint32_t mapId = 0;
    std::string property;
    std::string value;
};

// A file to write when saving: a path under the level's root folder and its new text.
struct SavedFile {
    std::filesystem::path path;
    std::string text;
};

class Tuning {
  public:
    // The level must outlive the tuning (or be replaced through rebind()).
    explicit Tuning(content::Level& level);

    // After a reload: the same object stays selected (by its map id) when the new level has it;
    // edits not yet saved and the undo history are dropped (the file is the truth now).
    void rebind(content::Level& level);

    const std::vector<content::PlacedObject>& objects() const { return level_->placed; }
    // Selects the object with this map id (0: none); returns whether it exists.
    bool select(std::uint32_t mapId);
    std::uint32_t selected() const { return selected_; }
    const content::PlacedObject* selectedObject() const;
    // The placed object whose root lies closest to `world` within `radius` units, or 0.
    std::uint32_t objectAt(Vec2 world, float radius) const;

    const std::vector<TuningField>& fields() const { return fields_; }
    // The map's collision layer names (the defaults and its own "layer.<Name>" table).
    content::LayerNames layerNames() const;
    // The field's live value in the registry's text form.
    std::string valueOf(const TuningField& field) const;
    // Parses `text` for the field and writes it into the running scene (the next frame uses it).
    // Returns "" or the reason it was refused. `frame` is the frame the edit applies from. With
    // `continuing`, an edit of the same field as the last one (a drag still going on) joins it
    // in the undo history instead of adding a step.
    std::string edit(const TuningField& field, const std::string& text, std::int64_t frame, bool continuing = false);
    // Whether `apply` would take the edit: "" or why not (no object, no such field, a bad value).
    std::string check(std::uint32_t mapId, const std::string& property, const std::string& value) const;
    // Applies a recorded or scripted edit: object #mapId's property takes `value`.
    std::string apply(std::uint32_t mapId, const std::string& property, const std::string& value,
                      std::int64_t frame);

    bool canUndo() const { return done_ > 0; }
    bool canRedo() const { return done_ < history_.size(); }
    // Undo and redo are edits of their own in frame `frame` (a recording replays them too).
    void undo(std::int64_t frame);
    void redo(std::int64_t frame);

    // Every value written since loading, undo and redo included, in order: replaying them at their
    // frames gives the same run.
    const std::vector<TuningEdit>& recorded() const { return recorded_; }
    bool unsaved() const;
    // The files saving would write: the map with every changed property of its objects, or, for
    // `toTemplate`, each edited object's template instead (objects without one go into the map).
    // Throws content::MapEditError when a file cannot be edited (a built-in level, a bad file).
    std::vector<SavedFile> filesToSave(bool toTemplate) const;
    // The values saved are now the map's own.
    void markSaved();
    // Writes filesToSave(toTemplate), each atomically, and marks them saved; returns the files
    // written. Throws content::MapEditError or files::FileError naming the file.
    std::vector<std::filesystem::path> save(bool toTemplate);

  private:
    struct Change {
        std::uint32_t mapId = 0;
        std::string property;
        std::string before;
        std::string after;
    };

    const content::PlacedObject* find(std::uint32_t mapId) const;
    std::vector<TuningField> fieldsOf(const content::PlacedObject& object) const;
    std::string write(const content::PlacedObject& object, const TuningField& field, const std::string& text) const;
    // Parses `text` for the field; "" or why it does not fit. With `value`, fills it.
    std::string parse(const content::PlacedObject& object, const TuningField& field, const std::string& text,
                      content::FieldValue* value) const;
    using Key = std::pair<std::uint32_t, std::string>; // map id, property
    // Changed properties whose live value differs from what the file holds, with that value.
    std::map<Key, std::string> changesToSave() const;
    std::string liveValue(const Key& key) const;

    content::Level* level_;
    std::uint32_t selected_ = 0;
    std::vector<TuningField> fields_;
    std::vector<Change> history_;
    std::size_t done_ = 0; // history_[0, done_) is applied
    std::vector<TuningEdit> recorded_;
    std::map<Key, std::string> original_; // a changed property's value when the level loaded
    std::map<Key, std::string> saved_;    // its value when last saved
    std::map<Key, std::string> written_;  // the text last written into a reference or event list
};

} // namespace ledge::host
