// The level builder. In order: the map's own table (layer names, animation file, next level); tile
// layers into draw views and colliders; every object through its prefab; the defaults a map may
// leave out (manager, camera, heart bar); then every object's values (prefab defaults, then the
// map's properties), once all objects exist so that references may point anywhere without any
// recursion (a reference cycle is just two pointers); the prefabs' finishing steps; the respawn
// point; the warnings; and last the scene's creation step.
#include "content/Level.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <map>
#include <optional>

#include "content/AnimationData.h"
#include "content/FieldRegistry.h"
#include "content/LevelCheck.h"
#include "content/PictureCheck.h"
#include "content/Prefab.h"
#include "content/PrefabBuilders.h"
#include "content/TiledLoader.h"
#include "content/TiledProject.h"
#include "enemies/WallCrawlerEnemy.h"
#include "enemies/WormEnemy.h"
#include "kinematics/Actor.h"
#include "level/GameManager.h"
#include "platform/Collider.h"
#include "platform/Sprite.h"
#include "player/Player.h"
#include "combat/Projectile.h"
#include "presentation/Particle.h"
#include "presentation/PixelCameraController.h"
#include "presentation/UIHealthBar.h"

namespace ledge::content {

// An empty place drops its separator too, so a fault of the whole map reads "file: message". The
// word "warning: " is the one mark that tells the two kinds apart; an error carries none.
std::string LevelProblem::line() const {
    std::string out = file + ": ";
    if (!place.empty()) out += place + ": ";
    if (warning) out += "warning: ";
    return out + message;
}

namespace {

// 8 shifted left by 20 bits is 8,388,608 bytes. readAnimations passes it as the limit when it
// reads the map's animation file.
constexpr std::size_t kMaxAnimationFileBytes = 8u << 20;

// Floats hold every whole unit only up to 2^24; farther out pixel-stepped movement breaks, and past
// the float range a position becomes infinite.
constexpr double kMaxWorldUnits = 16777216.0;

// Both limits are inclusive. An infinite or NaN coordinate fails its comparison, so callers need
// no extra test for a position that overflowed on its way to float.
bool withinWorld(Vec2 v) { return std::fabs(v.x) <= kMaxWorldUnits && std::fabs(v.y) <= kMaxWorldUnits; }

// Gives for example "layer 'Props' > object 'crate' (id 7)". The id is written even when there is
// a name, because names may repeat or be missing.
std::string objectPlace(const std::string& layerPlace, const Object& o) {
    std::string p = layerPlace.empty() ? "" : layerPlace + " > ";
    p += "object ";
    if (!o.name.empty()) p += inQuotes(o.name) + " ";
    return p + "(id " + std::to_string(o.id) + ")";
}

// An empty place leaves just the property part; readMapTable uses that and puts "map > " in front
// itself.
std::string propertyPlace(const std::string& place, std::string_view name) {
    return (place.empty() ? "" : place + " > ") + "property " + inQuotes(name);
}

// The known name closest to `name` (edits, case ignored), when it is close enough to be a
// likely misspelling: at most one edit for short names, a third of the length for longer ones.
std::string closestName(std::string_view name, const std::vector<std::string>& known) {
    const auto lower = [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); };
    std::string best;
    // Starts one past the largest distance allowed, so the strict comparisons below accept exactly
    // the limit. A 5-letter name starts at 2 and accepts 1 edit; a 9-letter name starts at 4 and
    // accepts 3. On a tie the earlier candidate stays.
    std::size_t bestDistance = std::max<std::size_t>(1, name.size() / 3) + 1;
    std::vector<std::size_t> row, next;
    for (const std::string& candidate : known) {
        // An exact match is no hint. A name that differs only in case is not skipped here: it
        // scores 0 edits and wins over other candidates.
        if (candidate.empty() || candidate == name) continue;
        const std::size_t gap = candidate.size() > name.size() ? candidate.size() - name.size() : name.size() - candidate.size();
        // The difference in length is the least number of edits possible, so a candidate that
        // cannot win is dropped before the table is filled. The cap of 64 characters bounds the
        // work for very long names.
        if (gap >= bestDistance || candidate.size() > 64 || name.size() > 64) continue;
        row.resize(candidate.size() + 1);
        next.resize(candidate.size() + 1);
        // Edit distance with two rows: row[j] is the cost of turning the letters of `name` read so
        // far into the first j letters of the candidate. With no letters read, that takes j
        // insertions.
        for (std::size_t j = 0; j <= candidate.size(); ++j) row[j] = j;
        for (std::size_t i = 1; i <= name.size(); ++i) {
            next[0] = i;
            for (std::size_t j = 1; j <= candidate.size(); ++j) {
                // Two swapped letters count as two changes: "Lief" is 2 edits from "Life", over
                // the limit of 1 for four letters, while "Lfe" is 1 edit away and is suggested.
                const std::size_t change = row[j - 1] + (lower(name[i - 1]) == lower(candidate[j - 1]) ? 0 : 1);
                next[j] = std::min({change, row[j] + 1, next[j - 1] + 1});
            }
            // The finished row becomes the previous one. After the last letter the result
            // therefore lies in `row`, not in `next`.
            std::swap(row, next);
        }
        if (row[candidate.size()] < bestDistance) {
            bestDistance = row[candidate.size()];
            best = candidate;
        }
    }
    return best;
}

// " (did you mean 'X'?)" when a known name is close to `name`, else "".
std::string suggestion(std::string_view name, const std::vector<std::string>& known) {
    const std::string best = closestName(name, known);
    return best.empty() ? std::string() : " (did you mean " + inQuotes(best) + "?)";
}

std::vector<std::string> prefabNames() {
    std::vector<std::string> names;
    for (const PrefabDef& p : prefabDefs()) names.push_back(p.name);
    return names;
}

// The component types other than `skip` that have a field `name` (for "where does it belong").
std::vector<std::string> componentsWithField(std::string_view name, std::initializer_list<std::string_view> skip) {
    std::vector<std::string> out;
    for (const ComponentDef& def : componentDefs()) {
        // GameObject's own fields are passed over, so the advice built from this list names a real
        // component as the owner.
        if (def.type == "GameObject" || !def.findField(name)) continue;
        if (std::find(skip.begin(), skip.end(), def.type) == skip.end()) out.push_back(def.type);
    }
    return out;
}

// False for the values that leave a field as the prefab made it (no object, empty text).
bool givesValue(const Property& p) {
    // Numbers and bools count as given even when they are 0 or false. The caller uses the answer
    // to decide whether the map chose a spawn point itself.
    if (p.type == PropertyType::Object) return p.objectValue != 0;
    if (p.type == PropertyType::String) return !p.stringValue.empty();
    return true;
}

// What a group layer passes down to its children.
struct Inherited {
    // Empty means that neither the layer nor a group around it said anything. A -1 is a real
    // answer: it cancels a layer number inherited from a group.
    std::optional<int> collisionLayer; // -1: explicitly none
    bool isTemplate = false;
    bool foreground = false;
    // How Tiled shows a layer inside groups: opacities and tints multiply, one hidden group hides all.
    double opacity = 1;
    bool visible = true;
    ledge::Color tint;
    double parallaxX = 1, parallaxY = 1; // a group's factor multiplies its children's
};

// What a drawn layer (tiles or an image) takes from its own and its groups' settings.
template <class View>
void showAs(View& view, const Inherited& settings) {
    // The factors stay in double while they are multiplied down the groups and narrow to float
    // here, once per view.
    view.opacity = static_cast<float>(settings.opacity);
    view.visible = settings.visible;
    view.tint = settings.tint;
    view.parallax = {static_cast<float>(settings.parallaxX), static_cast<float>(settings.parallaxY)};
    view.foreground = settings.foreground;
}

// Maps channels of 0 to 255 onto 0 to 1: 255 gives 1 and 51 gives 0.2.
ledge::Color unitColor(const Color& c) {
    return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
}

// Alpha is multiplied like the colours, so nested tints with alphas of 0.5 and 0.5 end at 0.25.
ledge::Color multiplied(const ledge::Color& a, const ledge::Color& b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// Builds one level and hands it over. Every object made through a prefab waits in pending_ until
// all objects exist; then values, finishing steps and warnings run over that list. With `collect`
// null the first error throws; with a list, errors are appended and the faulty piece is left out.
// Many members point into *map_, which the finished level shares.
class LevelBuilder final : public PrefabContext {
public:
    LevelBuilder(std::shared_ptr<FileSource> files, std::string path, const LevelOptions& options,
                 std::vector<LevelProblem>* collect)
        : files_(std::move(files)), path_(std::move(path)), options_(options), collect_(collect) {}

    // To be called once: it moves level_ out of the builder on every way it returns.
    Level build();

    // ---- PrefabContext
    Scene& scene() override { return *level_.scene; }
    GameObject& builtinTemplate(std::string_view name) override;
    // The map's animation file is read before the layers are walked, so a prefab being built finds
    // the map's animations as well as the built-in ones.
    std::shared_ptr<const AnimationSet> animations(std::string_view animator) override {
        return animations_.find(animator);
    }
    // Stays 16 by 16 until measure() has read the map's own tile size.
    Vec2 tileSize() const override { return tileSize_; }
    Vec2 worldSize() const override { return level_.worldSize; }
    GameObject* player() override {
        // The first match in map order wins; null when there is none. An object joins the list
        // only after its prefab has built it, so a prefab asking during the build sees just the
        // objects before its own.
        for (const Pending& p : pending_)
            if (p.built.root && p.built.root->tag == "Player") return p.built.root;
        return nullptr;
    }

private:
    // An object between being built and being finished. `prefab` is never null once the entry is
    // in the list; `place` is the text that goes in front of every message about the object.
    struct Pending {
        const PrefabDef* prefab = nullptr;
        Built built;
        const Object* source = nullptr; // nullptr for objects the builder adds
        std::string place;
        Placement at; // where the map drew it, for the prefab's finishing step
        bool decoration = false; // a class no prefab knows: drawn (tile objects), its properties ignored
    };

    // A map property "Class.field" (or "Class.Component.field"): a value for every object of a
    // class (a prefab name, or a component type for every object that has one).
    struct ClassOverride {
        // Points into the map's property list, which stays put while the builder runs.
        const Property* property;
        // `field` may still hold a dot: "Class.Component.field" leaves "Component.field" here,
        // which apply() splits again. It is emptied when the first use fails, which stops further
        // tries.
        std::string type, field;
        bool prefab; // `type` names a prefab (else a component type)
        // Counts matching objects, not successful writes. The first use reports faults, and a
        // count of 0 at the end of binding brings a warning.
        std::size_t uses = 0;
    };

    void error(const std::string& place, const std::string& message);
    void warn(const std::string& place, const std::string& message);
    void report(const LevelProblem& problem); // of any file

    // Tiled's y grows downward, the world's upward. With height_ at 160, Tiled's y of 0 becomes
    // 160 and 160 becomes 0. The subtraction runs in double before narrowing, and measure() must
    // have set height_ first.
    Vec2 worldPoint(double x, double y) const { return {static_cast<float>(x), static_cast<float>(height_ - y)}; }
    void readProject();
    void measure();
    void readMapTable();
    void readAnimations(const Property& p);
    void walkLayers(const std::vector<Layer>& layers, const Inherited& inherited);
    Inherited layerSettings(const Layer& layer, const Inherited& inherited, const std::string& place);
    void addTileLayer(const Layer& layer, const Inherited& settings, const std::string& place);
    void addImageLayer(const Layer& layer, const Inherited& settings, const std::string& place);
    void showTile(GameObject& root, const Object& o, const Placement& at, const Inherited& settings);
    std::optional<int> tileCollisionLayer(TileRef ref);
    void addObject(const Object& o, const Layer& layer, const Inherited& settings, const std::string& layerPlace);
    Placement placementOf(const Object& o, const Layer& layer) const;
    // The reference returned lasts until the next object is added, since the vector may then move
    // its elements.
    Pending& addBuilt(const PrefabDef& prefab, const Placement& at, const Object* source, std::string place);
    void addDefaults();
    void recordPlaced();
    ValueContext contextFor(GameObject* self) const;
    // Writes one value given by name: through the exposed component that has the field.
    bool apply(Pending& p, std::string_view name, const Property* property, std::string_view text,
               const std::string& place, std::string_view onlyType = {});
    std::vector<std::string> fieldNames(const Pending& p) const;
    void applyClassOverrides(Pending& p);
    void bindAll();
    void applyMapProperties();
    void followPlayer();
    void placeSpawnPoint();
    void collectWarnings();
    void checkBoxes(const Pending& p);
    void checkPlayerBoxes(const Pending& p);

    std::shared_ptr<FileSource> files_;
    std::string path_;
    LevelOptions options_;
    // Null makes error() throw. applyClassOverrides swaps in another list for a moment to silence
    // repeated messages.
    std::vector<LevelProblem>* collect_;
    // The display name used in messages; path_ is the one used for reading and for resolving
    // references.
    std::string file_;

    Level level_;
    // Shared with level_.map, so the pointers to properties, objects and prefab sources held in
    // the lists below stay valid during the whole build.
    std::shared_ptr<Map> map_;
    std::optional<Project> project_;
    LayerNames layerNames_;
    AnimationLibrary animations_ = builtinAnimations();
    Vec2 tileSize_{16.0f, 16.0f};
    double height_ = 0; // H of the y flip, in pixels
    // Map properties that are neither layer names, the animation file, the next level nor class
    // values. They wait here until the manager and camera exist.
    std::vector<const Property*> managerProperties_;
    std::vector<ClassOverride> classOverrides_;
    // Set as soon as the map names a spawn point, even if the value then fails to bind, so that
    // placeSpawnPoint does not hide the fault behind a substitute.
    bool explicitSpawn_ = false;
    GameObject* defaultCamera_ = nullptr; // the camera the builder added, which starts on the player
    Vec2 cameraStart_;                    // the player's position when that camera was added

    std::vector<Pending> pending_;
    // Holds map objects only: what the builder adds has no id to be referred to by.
    std::map<std::uint32_t, GameObject*> byId_;
    // A list for each name, because names may repeat; contextFor refuses a name that has more than
    // one entry.
    std::map<std::string, std::vector<GameObject*>, std::less<>> byName_;
    std::map<std::string, GameObject*, std::less<>> templates_;
    // Remembers the answer for each tile kind, "says nothing" included, so that a faulty tile
    // painted a thousand times is reported once.
    std::map<std::pair<std::uint16_t, std::uint32_t>, std::optional<int>> tileLayers_;
};

// Returns only when collecting. Code after a call must therefore go on without the bad value, or
// leave the function.
void LevelBuilder::error(const std::string& place, const std::string& message) {
    if (!collect_) throw LoadError(file_, place, message);
    collect_->push_back({file_, place, message, false});
}

// Warnings never stop a load. The text also goes into the level itself, so a caller that collects
// nothing can still show it.
void LevelBuilder::warn(const std::string& place, const std::string& message) {
    if (collect_) collect_->push_back({file_, place, message, true});
    level_.warnings.push_back(LevelProblem{file_, place, message, true}.line());
}

// Unlike error() and warn(), this keeps the file the problem names, which may be a tileset, a
// picture or the project instead of the map.
void LevelBuilder::report(const LevelProblem& p) {
    if (p.warning) {
        if (collect_) collect_->push_back(p);
        level_.warnings.push_back(p.line());
    } else {
        if (!collect_) throw LoadError(p.file, p.place, p.message);
        collect_->push_back(p);
    }
}

Level LevelBuilder::build() {
    file_ = files_->displayName(path_);
    level_.files = files_;
    level_.scene = std::make_unique<Scene>();
    // Seeded before the first object is made, so whatever draws from the scene's generator during
    // building or creation repeats for the same seed.
    level_.scene->random().reseed(options_.seed);
    {
        // The level's name is the last part of its path: "maps/cave.tmx" gives "cave.tmx", and a
        // path without a slash is taken whole.
        const std::size_t slash = path_.find_last_of('/');
        level_.name = slash == std::string::npos ? path_ : path_.substr(slash + 1);
    }
    // Comes before the map is loaded, because the loader takes the project through its options.
    readProject();
    try {
        // Collecting, the loader leaves out what it cannot read and says so, so that the level
        // check lists every fault at once.
        std::vector<LoadError> faults;
        LoadOptions options;
        options.project = project_ ? &*project_ : nullptr;
        if (collect_) options.errors = &faults;
        map_ = std::make_shared<Map>(loadMap(*files_, path_, options));
        for (const LoadError& e : faults) collect_->push_back({e.file(), e.place(), e.message(), false});
    } catch (const LoadError& e) {
        // A bare throw passes the loader's exception on unchanged, with the file and place it
        // named.
        if (!collect_) throw;
        collect_->push_back({e.file(), e.place(), e.message(), false});
        // Without a map nothing further can be built. The caller gets a level with an empty scene,
        // no map and no creation step run.
        return std::move(level_);
    }
    level_.map = map_;
    for (const LoadWarning& w : map_->warnings) report({w.file, w.place, w.message, true});
    {
        // Before anything is decoded: a picture the renderer would refuse, or too many pixels.
        std::vector<LevelProblem> pictures;
        checkPictures(*map_, *files_, pictures);
        for (const LevelProblem& p : pictures) report(p);
    }
    // From here the order matters: worldPoint needs the height measured here, tile layers and
    // values need the layer names, and prefabs need the animations from the map's table.
    measure();
    readMapTable();
    walkLayers(map_->layers, {});
    // Before binding, so that default objects get the same class values as the map's own and can
    // be referred to by name.
    addDefaults();
    bindAll();
    applyMapProperties();
    // Finishing steps run after all values are bound, so they can work from the final sizes and
    // references. They may move the player, which is why the camera and the spawn point are
    // settled after them.
    for (Pending& p : pending_)
        if (p.prefab->finish) p.prefab->finish(*this, p.at, p.built);
    followPlayer();
    placeSpawnPoint();
    // Must follow placeSpawnPoint; otherwise every level that relies on the player's start would
    // be told that it has no spawn point.
    collectWarnings();
    level_.player.reset(player());
    // Recorded before creation runs component code: pending_ holds plain pointers, which would
    // dangle if that code removed an object.
    recordPlaced();
    level_.scene->runCreation();
    return std::move(level_);
}

// A project that cannot be read leaves the map as Tiled shows it without one: it still plays.
void LevelBuilder::readProject() {
    // An empty path means that no project is in use, which is no fault.
    if (options_.project.empty()) return;
    try {
        project_ = loadProject(*files_, options_.project);
    } catch (const LoadError& e) {
        report({e.file(), e.place(), e.message() + " (the map loads without the project's types)", true});
    }
}

void LevelBuilder::measure() {
    const Map& m = *map_;
    // A map without a positive tile size keeps the 16 by 16 default, so later sizes and divisions
    // do not meet a zero.
    if (m.tileWidth > 0 && m.tileHeight > 0)
        tileSize_ = {static_cast<float>(m.tileWidth), static_cast<float>(m.tileHeight)};
    const double tw = tileSize_.x, th = tileSize_.y;
    double left = 0, right = m.width * tw, top = 0, bottom = m.height * th;
    // An infinite map takes the smallest box round all its non-empty tile layers. If it has none,
    // the map's own width and height stay in use.
    if (m.infinite) {
        bool any = false;
        for (const Layer* l : allLayers(m)) {
            if (l->kind != LayerKind::Tiles || l->tiles.width <= 0 || l->tiles.height <= 0) continue;
            const TileGrid& g = l->tiles;
            // Origins count cells and may be negative: an origin of -32 with 64 columns of 16
            // units spans -512 to 512.
            const double l0 = g.originX * tw, r0 = (g.originX + g.width) * tw;
            const double t0 = g.originY * th, b0 = (g.originY + g.height) * th;
            if (!any) left = l0, right = r0, top = t0, bottom = b0;
            left = std::min(left, l0), right = std::max(right, r0), top = std::min(top, t0), bottom = std::max(bottom, b0);
            any = true;
        }
    }
    // The flip uses the bottom edge, not the total height. An infinite map with 16-unit tiles from
    // row -10 to row 5 flips about 80 while it is 240 units high.
    height_ = bottom;
    level_.tiledHeight = bottom;
    level_.worldSize = {static_cast<float>(right - left), static_cast<float>(bottom - top)};
    // Needs height_, set just above.
    level_.parallaxOrigin = worldPoint(m.parallaxOriginX, m.parallaxOriginY);
    if (!withinWorld(level_.parallaxOrigin)) {
        // Replaced before the error is reported, so a collecting build goes on with a usable
        // origin.
        level_.parallaxOrigin = worldPoint(0, 0);
        error("map", "the parallax origin lies outside -16777216 to 16777216 units");
    }
}

// ---- the map's own table ------------------------------------------------------------------------

void LevelBuilder::readMapTable() {
    // Layer names first: every other value may use them.
    for (const Property& p : map_->properties) {
        if (p.name.rfind("layer.", 0) != 0) continue;
        // 6 is the length of "layer.", so "layer.Ground" gives "Ground".
        const std::string name = p.name.substr(6);
        const std::string place = "map > " + propertyPlace("", p.name);
        std::optional<int> number;
        if (p.type == PropertyType::Int) number = p.intValue;
        else error(place, "expected a layer number (int)");
        if (!number) continue;
        // Checked before the number reaches layerNames_, so the table holds numbers from 0 to 31
        // only.
        if (*number < 0 || *number >= ledge::Layer::Count) {
            error(place, "layer number " + std::to_string(*number) + " is out of range (0 to 31)");
            continue;
        }
        if (name.empty()) {
            error(place, "a layer name is missing after 'layer.'");
            continue;
        }
        layerNames_.set(name, *number);
    }
    // The second pass sorts the remaining properties by name. Class values and manager fields are
    // merely noted here, because the objects they set do not exist yet.
    for (const Property& p : map_->properties) {
        const std::string place = "map > " + propertyPlace("", p.name);
        if (p.name.rfind("layer.", 0) == 0) continue;
        if (p.name == "animations") {
            readAnimations(p);
        } else if (p.name == "NextLevel") {
            if (p.type != PropertyType::File && p.type != PropertyType::String) {
                error(place, "expected a file");
                continue;
            }
            std::string why;
            // A file property is used as it stands; plain text is first resolved against the map's
            // own path.
            std::optional<std::string> target = p.type == PropertyType::File
                                                    ? std::optional<std::string>(p.stringValue)
                                                    : resolveReference(map_->path, p.stringValue, why);
            if (!target || target->empty()) {
                // An empty value means that there is no next level and passes silently; only a
                // path that was given and cannot be resolved is an error.
                if (!p.stringValue.empty()) error(place, why.empty() ? "bad path" : why);
                continue;
            }
            if (!files_->exists(*target)) error(place, "no such map " + inQuotes(*target));
            level_.nextLevel = *target;
        } else if (const std::size_t dot = p.name.find('.'); dot != std::string::npos && dot > 0 &&
                   (findPrefab(p.name.substr(0, dot)) || findComponentDef(p.name.substr(0, dot)))) {
            // Split at the first dot: "Particle.Life" gives the type "Particle" and the field
            // "Life". A dotted name with an unknown first part never gets here and ends as an
            // unknown map property.
            const std::string type = p.name.substr(0, dot);
            // A name that is both a prefab and a component type counts as the prefab, and then
            // reaches only objects built by that prefab.
            classOverrides_.push_back({&p, type, p.name.substr(dot + 1), findPrefab(type) != nullptr});
        } else {
            // Nothing is judged here; applyMapProperties later finds the owner of each or warns
            // about it.
            managerProperties_.push_back(&p);
        }
    }
}

void LevelBuilder::readAnimations(const Property& p) {
    const std::string place = "map > " + propertyPlace("", p.name);
    std::string path = p.stringValue, why;
    if (p.type == PropertyType::String) {
        auto resolved = resolveReference(map_->path, p.stringValue, why);
        if (!resolved) return error(place, why);
        path = *resolved;
    } else if (p.type != PropertyType::File) {
        return error(place, "expected a file");
    }
    // An empty path leaves the built-in animations alone.
    if (path.empty()) return;
    std::optional<std::string> text = files_->read(path, kMaxAnimationFileBytes, why);
    if (!text) return error(place, inQuotes(path) + ": " + why);
    try {
        // Reads into the library that already holds the built-in set, and gives the animation
        // file's name so that faults point there and not at the map.
        loadAnimations(animations_, *text, files_->displayName(path));
    } catch (const LoadError& e) {
        if (!collect_) throw;
        collect_->push_back({e.file(), e.place(), e.message(), false});
    }
}

// ---- layers -------------------------------------------------------------------------------------

Inherited LevelBuilder::layerSettings(const Layer& layer, const Inherited& inherited, const std::string& place) {
    // Works on a copy, so what one layer sets does not leak into its siblings.
    Inherited s = inherited;
    // A layer at 0.5 inside a group at 0.5 is drawn at 0.25.
    s.opacity *= layer.opacity;
    s.visible = s.visible && layer.visible;
    if (layer.tint) s.tint = multiplied(s.tint, unitColor(*layer.tint));
    s.parallaxX *= layer.parallaxX;
    s.parallaxY *= layer.parallaxY;
    for (const Property& p : layer.properties) {
        const std::string at = propertyPlace(place, p.name);
        // A group counts as both a tile and an object layer, since it may hold either and passes
        // the setting down.
        const bool tiles = layer.kind == LayerKind::Tiles || layer.kind == LayerKind::Group;
        const bool drawn = tiles || layer.kind == LayerKind::Image;
        const bool objects = layer.kind == LayerKind::Objects || layer.kind == LayerKind::Group;
        if (p.name == "collision_layer" && tiles) {
            std::string why;
            if (p.type == PropertyType::Int) {
                // A number out of range is reported and the inherited layer stays in force.
                if (p.intValue < 0 || p.intValue >= ledge::Layer::Count)
                    error(at, "layer number " + std::to_string(p.intValue) + " is out of range (0 to 31)");
                else s.collisionLayer = p.intValue;
            } else if (p.type == PropertyType::String) {
                // Empty text or "None" stores -1, so a decorative layer can opt out of a group's
                // collision layer.
                if (p.stringValue.empty() || p.stringValue == "None") s.collisionLayer = -1;
                else if (auto n = parseLayer(p.stringValue, layerNames_, why)) s.collisionLayer = *n;
                else error(at, why);
            } else {
                error(at, "expected a layer name or number");
            }
        } else if (p.name == "foreground" && drawn) {
            if (p.type == PropertyType::Bool) s.foreground = p.boolValue;
            else error(at, "expected a bool");
        } else if (p.name == "isTemplate" && objects) {
            if (p.type == PropertyType::Bool) s.isTemplate = p.boolValue;
            else error(at, "expected a bool");
        } else {
            // The hint offers only the names this kind of layer accepts. "foreground" on an object
            // layer is therefore reported as unknown.
            std::vector<std::string> known;
            if (tiles) known.push_back("collision_layer");
            if (drawn) known.push_back("foreground");
            if (objects) known.push_back("isTemplate");
            warn(at, "unknown layer property" + suggestion(p.name, known) + ": ignored");
        }
    }
    return s;
}

// Goes depth first in map order. That order carries over to the view lists and to pending_, and so
// decides drawing order and which object counts as the first of its kind.
void LevelBuilder::walkLayers(const std::vector<Layer>& layers, const Inherited& inherited) {
    for (const Layer& layer : layers) {
        const std::string place = "layer " + inQuotes(layer.name);
        const Inherited settings = layerSettings(layer, inherited, place);
        switch (layer.kind) {
        case LayerKind::Tiles: addTileLayer(layer, settings, place); break;
        case LayerKind::Objects:
            for (const Object& o : layer.objects) addObject(o, layer, settings, place);
            break;
        case LayerKind::Group: walkLayers(layer.layers, settings); break;
        case LayerKind::Image: addImageLayer(layer, settings, place); break;
        }
    }
}

// Three answers: empty when the tile says nothing and its layer decides, -1 when the tile must not
// collide whatever its layer says, or a layer number. A bad value is reported and then counts as
// saying nothing.
std::optional<int> LevelBuilder::tileCollisionLayer(TileRef ref) {
    const auto key = std::make_pair(ref.tileset, ref.tile);
    if (auto it = tileLayers_.find(key); it != tileLayers_.end()) return it->second;
    std::optional<int> result;
    if (const Tile* tile = map_->tileOf(ref))
        if (const Property* p = findProperty(tile->properties, "collision_layer")) {
            const Tileset* ts = map_->tilesetOf(ref);
            const std::string place = "tileset " + inQuotes(ts ? ts->name : "?") + " > tile " + std::to_string(ref.tile) +
                                      " > property 'collision_layer'";
            std::string why;
            if (p->type == PropertyType::Int) {
                if (p->intValue < 0 || p->intValue >= ledge::Layer::Count)
                    error(place, "layer number " + std::to_string(p->intValue) + " is out of range (0 to 31)");
                else result = p->intValue;
            } else if (p->type == PropertyType::String) {
                if (p->stringValue.empty() || p->stringValue == "None") result = -1;
                else if (auto n = parseLayer(p->stringValue, layerNames_, why)) result = *n;
                else error(place, why);
            } else {
                error(place, "expected a layer name or number");
            }
        }
    tileLayers_[key] = result;
    return result;
}

void LevelBuilder::addImageLayer(const Layer& layer, const Inherited& settings, const std::string& place) {
    if (layer.image.source.empty()) return; // Tiled allows an image layer without a picture
    ImageLayerView view;
    view.name = layer.name;
    view.image = layer.image;
    // An image hangs from its top-left corner, while a tile layer's origin is its bottom-left
    // corner.
    view.topLeft = worldPoint(layer.totalOffsetX, layer.totalOffsetY);
    if (!withinWorld(view.topLeft)) return error(place, "offset puts the layer outside -16777216 to 16777216 units");
    showAs(view, settings);
    view.repeatX = layer.repeatX;
    view.repeatY = layer.repeatY;
    // Keeps the image's place between the tile layers, which live in a separate list: an image
    // that follows two tile layers records 2.
    view.tileLayersBelow = level_.tileLayers.size();
    level_.imageLayers.push_back(std::move(view));
}

void LevelBuilder::addTileLayer(const Layer& layer, const Inherited& settings, const std::string& place) {
    const TileGrid& g = layer.tiles;
    TileLayerView view;
    view.name = layer.name;
    view.width = g.width;
    view.height = g.height;
    view.cellSize = tileSize_;
    // The grid's bottom-left corner in the world. On a finite map of 10 rows of 16 units height_
    // is 160 and the bottom edge lies at 160, so y is 0 before any offset.
    view.origin = worldPoint(g.originX * tileSize_.x + layer.totalOffsetX,
                             (g.originY + g.height) * static_cast<double>(tileSize_.y) + layer.totalOffsetY);
    if (!withinWorld(view.origin)) return error(place, "offset puts the layer outside -16777216 to 16777216 units");
    showAs(view, settings);
    view.cells.resize(g.cells.size());
    // Tiled stores the top row first and the view the bottom row first. With 10 rows, view row 0
    // copies Tiled's row 9.
    for (std::int32_t row = 0; row < g.height; ++row)
        for (std::int32_t col = 0; col < g.width; ++col)
            view.cells[static_cast<std::size_t>(row) * g.width + col] =
                g.cells[static_cast<std::size_t>(g.height - 1 - row) * g.width + col];

    // One collider per collision layer found on this tile layer, in order of first appearance.
    std::vector<std::pair<int, TilemapCollider*>> colliders;
    for (std::int32_t row = 0; row < g.height; ++row)
        for (std::int32_t col = 0; col < g.width; ++col) {
            // Read from the turned view, so the row number here fits the collider, which shares
            // the view's origin.
            const TileRef ref = view.cells[static_cast<std::size_t>(row) * g.width + col];
            if (ref.empty()) continue;
            std::optional<int> target = tileCollisionLayer(ref);
            // The tile's own answer comes first. A tile that says -1 is not empty, so it skips
            // this fallback and stays without a collider even on a solid layer.
            if (!target) target = settings.collisionLayer;
            if (!target || *target < 0) continue;
            TilemapCollider* collider = nullptr;
            for (auto& [l, c] : colliders)
                if (l == *target) collider = c;
            if (!collider) {
                // A game object has one layer number, so a tile layer whose tiles use two
                // collision layers gets two objects. Neither joins pending_, so map references
                // cannot reach them.
                GameObject& o = scene().createObject(layer.name.empty() ? "Tiles" : layer.name);
                o.layer = *target;
                o.setPosition(view.origin);
                collider = &o.addComponent<TilemapCollider>();
                collider->cellSize = tileSize_;
                collider->resize(g.width, g.height);
                colliders.emplace_back(*target, collider);
            }
            collider->setCell(col, row, true);
        }
    // Moved only now, since the loop above reads the cells from the view. The view is added even
    // when no tile collides.
    level_.tileLayers.push_back(std::move(view));
}

// ---- objects ------------------------------------------------------------------------------------

Placement LevelBuilder::placementOf(const Object& o, const Layer& layer) const {
    Placement at;
    at.id = o.id;
    at.name = o.name;
    const double x = o.x + layer.totalOffsetX, y = o.y + layer.totalOffsetY;
    // The centre's offset from Tiled's anchor, in Tiled's frame (y down).
    double dx = o.width * 0.5, dy = o.height * 0.5;
    double w = o.width, h = o.height;
    switch (o.shape) {
    // A point has no extent, so its centre is its anchor.
    case ObjectShape::Point: dx = dy = w = h = 0; break;
    // Tiled's y grows downward, so the centre lies half a height above the anchor, hence the minus
    // sign.
    case ObjectShape::Tile: dy = -o.height * 0.5; break; // anchored at its bottom-left corner
    case ObjectShape::Polygon:
    case ObjectShape::Polyline: {
        if (o.points.empty()) {
            dx = dy = w = h = 0;
            break;
        }
        // The points are relative to the anchor and may be negative. The box starts at the first
        // point, not at 0, or it would wrongly take in the anchor.
        double x0 = o.points[0].x, x1 = x0, y0 = o.points[0].y, y1 = y0;
        for (const Point& p : o.points) {
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        }
        dx = (x0 + x1) * 0.5, dy = (y0 + y1) * 0.5, w = x1 - x0, h = y1 - y0;
        // Stored relative to the box's centre with y turned upward, and not rotated: the turn is
        // passed separately in at.rotation.
        for (const Point& p : o.points)
            at.polygon.push_back({static_cast<float>(p.x - dx), static_cast<float>(-(p.y - dy))});
        break;
    }
    default: break;
    }
    const double rad = o.rotation * 3.14159265358979323846 / 180.0;
    double c = std::cos(rad), s = std::sin(rad);
    // Quarter turns exactly, so boxes stay on whole units.
    if (std::fmod(o.rotation, 90.0) == 0.0) {
        // The cosine of 90 degrees comes out as a tiny non-zero number in floating point; rounding
        // makes it exactly 0.
        c = std::round(c);
        s = std::round(s);
    }
    // Turns the offset of the centre round the anchor. A 32 by 16 rectangle at (100, 50) turned by
    // 90 degrees has the offset (16, 8), which becomes (-8, 16): its centre is (92, 66) in Tiled,
    // or (92, 94) with height_ at 160.
    at.center = worldPoint(x + dx * c - dy * s, y + dx * s + dy * c);
    at.size = {static_cast<float>(w), static_cast<float>(h)};
    // Tiled turns clockwise and the y-up world counter-clockwise, so the sign changes. 90 becomes
    // -90 and is then brought into 0 to 360 as 270.
    double turn = std::fmod(-o.rotation, 360.0);
    if (turn < 0) turn += 360.0;
    at.rotation = static_cast<float>(turn);
    return at;
}

void LevelBuilder::addObject(const Object& o, const Layer& layer, const Inherited& settings,
                             const std::string& layerPlace) {
    const std::string place = objectPlace(layerPlace, o);
    std::string kind = o.type;
    // A tile object without a class of its own takes the class of its tile, so a whole kind of
    // object can be typed once in the tileset.
    if (kind.empty() && o.shape == ObjectShape::Tile)
        if (const Tile* tile = map_->tileOf(o.tile)) kind = tile->type;
    // Static, because pending_ keeps pointers to it. Its empty name is what apply() tests to call
    // the object "a plain object".
    static const PrefabDef marker{"", "a plain object (a target for references)", "its centre", buildMarker, nullptr, {}};
    const PrefabDef* prefab = kind.empty() ? &marker : findPrefab(kind);
    // A class of another game or tool: the object stays as decoration (drawn if it is a tile).
    const bool decoration = !prefab;
    if (decoration) {
        warn(place, "unknown class " + inQuotes(kind) + suggestion(kind, prefabNames()) +
                        ": kept as decoration, its properties ignored");
        prefab = &marker;
    }
    if (!decoration && std::fmod(o.rotation, 90.0) != 0.0)
        warn(place, "rotation of " + formatFloat(static_cast<float>(o.rotation)) +
                        " degrees: colliders turn by quarter turns only");
    Placement at = placementOf(o, layer);
    // Tested before the prefab runs, so a rejected object leaves nothing in the scene. Its id is
    // not registered either, so a reference to it finds no object.
    bool placed = withinWorld(at.center) && withinWorld(at.size);
    for (const Vec2& p : at.polygon) placed = placed && withinWorld(p);
    if (!placed) return error(place, "position or size lies outside -16777216 to 16777216 units");
    at.kind = kind;
    // The reference stays good to the end of this function, since showTile adds to the scene and
    // not to pending_.
    Pending& p = addBuilt(*prefab, at, &o, place);
    p.decoration = decoration;
    // Comes after the build, because it looks for a picture that the prefab may have made.
    showTile(*p.built.root, o, at, settings);
    // Known before any value is bound: template references to this object are checked against it.
    if (settings.isTemplate) p.built.root->isTemplate = true;
    // Overrides the layer's setting in both directions: false takes one object out of a template
    // layer. When both names are present, the longer one is read last and wins.
    for (const char* name : {"isTemplate", "GameObject.isTemplate"})
        if (const Property* flag = findProperty(o.properties, name); flag && flag->type == PropertyType::Bool)
            p.built.root->isTemplate = flag->boolValue;
    byId_[o.id] = p.built.root;
    if (!o.name.empty()) byName_[o.name].push_back(p.built.root);
}

// A tile object shows its tile as Tiled does (flips, size, the layer's look), unless its prefab
// draws a picture of its own. Scene order is map order, so layers stack as in the editor.
void LevelBuilder::showTile(GameObject& root, const Object& o, const Placement& at, const Inherited& settings) {
    if (o.shape != ObjectShape::Tile || root.getComponentInChildren<SpriteRenderer>()) return;
    const Tileset* ts = map_->tilesetOf(o.tile);
    if (!ts) return;
    // The picture is a child of its own, so it needs no renderer on the object itself.
    GameObject& tile = scene().createObject("Tile", &root);
    tile.setPosition(at.center);
    SpriteRenderer& sprite = tile.addComponent<SpriteRenderer>();
    sprite.image = "tileset:" + std::to_string(o.tile.tileset);
    sprite.frame = static_cast<int>(o.tile.tile);
    // An object without a size falls back to the tile size of its tileset.
    sprite.size = at.hasSize() ? at.size : Vec2{static_cast<float>(ts->tileWidth), static_cast<float>(ts->tileHeight)};
    sprite.flipX = (o.tile.flags & FlipHorizontal) != 0;
    sprite.flipY = (o.tile.flags & FlipVertical) != 0;
    sprite.visible = settings.visible && o.visible;
    sprite.color = settings.tint;
    // Opacity is multiplied into the tint's alpha: a tint alpha of 0.5 and an opacity of 0.5 give
    // 0.25.
    sprite.color.a *= static_cast<float>(settings.opacity);
}

LevelBuilder::Pending& LevelBuilder::addBuilt(const PrefabDef& prefab, const Placement& at, const Object* source,
                                              std::string place) {
    Pending p;
    p.prefab = &prefab;
    p.source = source;
    p.place = std::move(place);
    p.at = at;
    // Built before it is listed, so player() cannot return a half-built object.
    p.built = prefab.build(*this, at);
    if (prefab.alwaysTemplate) p.built.root->isTemplate = true;
    pending_.push_back(std::move(p));
    return pending_.back();
}

// Builds a shared template on first request and returns the same one afterwards. The object stays
// out of pending_, so class values, finishing steps and warnings pass it by, and the map cannot
// refer to it by name.
GameObject& LevelBuilder::builtinTemplate(std::string_view name) {
    if (auto it = templates_.find(name); it != templates_.end()) return *it->second;
    struct Recipe {
        const char* name;
        const char* prefab;
        const char* objectName;
        // Field names and values as text, parsed by apply() just like a prefab's defaults.
        std::vector<std::pair<std::string, std::string>> values;
    };
    static const std::vector<Recipe> recipes = {
        {"dust", "Particle", "DustParticle", {{"Life", "0.3"}, {"Speed", "0.4,0.3"}}},
        {"dash_dust", "Particle", "DashDustParticle",
         {{"Life", "0.25"}, {"Speed", "0.3,0.3"}, {"randomRangeYSpeed", "true"}}},
        {"arrow", "Projectile", "Arrow", {}},
    };
    const Recipe* recipe = nullptr;
    for (const Recipe& r : recipes)
        if (name == r.name) recipe = &r;
    // An unknown name gets the dust recipe, so a reference always comes back; it is stored below
    // under the name asked for.
    if (!recipe) recipe = &recipes.front();
    const PrefabDef& prefab = *findPrefab(recipe->prefab);
    Placement at;
    at.name = recipe->objectName;
    at.kind = recipe->prefab;
    Pending p;
    p.prefab = &prefab;
    p.place = "built-in template " + inQuotes(recipe->objectName);
    p.built = prefab.build(*this, at);
    p.built.root->isTemplate = true;
    // The prefab's defaults come first and the recipe's values second, so the recipe wins where
    // both set a field.
    for (const auto& [field, value] : prefab.defaults) apply(p, field, nullptr, value, p.place);
    for (const auto& [field, value] : recipe->values) apply(p, field, nullptr, value, p.place);
    templates_.emplace(std::string(name), p.built.root);
    return *p.built.root;
}

void LevelBuilder::addDefaults() {
    // The list is scanned to its end before anything is added, because adding may move its
    // elements under the loop.
    bool hasManager = false, hasCamera = false, hasBar = false;
    GameObject* hero = player();
    for (const Pending& p : pending_) {
        hasManager = hasManager || p.built.root->getComponent<GameManager>();
        hasCamera = hasCamera || p.built.root->getComponent<PixelCameraController>();
        hasBar = hasBar || p.built.root->getComponent<UIHealthBar>();
    }
    auto add = [&](const char* kind, const char* name, Vec2 where) {
        Placement at;
        at.name = name;
        at.kind = kind;
        at.center = where;
        Pending& p = addBuilt(*findPrefab(kind), at, nullptr, std::string("default ") + kind);
        // An object the map already gave this name keeps it. Adding a second entry would make the
        // name ambiguous and break the map's own references.
        if (byName_.find(name) == byName_.end()) byName_[name].push_back(p.built.root);
    };
    const Vec2 middle = level_.worldSize * 0.5f;
    if (!hasManager) add("GameManager", "GameManager", {});
    if (!hasCamera) {
        add("PixelCameraController", "Camera", hero ? hero->position().xy() : middle);
        // Keeps the object itself and not its entry in pending_, which moves when the health bar
        // is added below.
        defaultCamera_ = pending_.back().built.root;
        cameraStart_ = hero ? hero->position().xy() : middle;
    }
    // Without a player there is no health to show, so no bar is added.
    if (!hasBar && hero) add("UIHealthBar", "UIHealthBar", {});
}

void LevelBuilder::recordPlaced() {
    for (const Pending& p : pending_) {
        // Objects the builder added have no source and are left out; decorations are kept, with an
        // empty class name.
        if (!p.source || !p.built.root) continue;
        PlacedObject placed;
        placed.mapId = p.source->id;
        placed.className = p.prefab->name;
        placed.templatePath = p.source->templatePath;
        placed.place = p.place;
        placed.root.reset(p.built.root);
        for (const Exposed& e : p.built.exposed) {
            PlacedObject::Part part{e.type, {}, e.component};
            part.object.reset(e.object);
            placed.parts.push_back(std::move(part));
        }
        level_.placed.push_back(std::move(placed));
    }
}

// ---- values -------------------------------------------------------------------------------------

ValueContext LevelBuilder::contextFor(GameObject* self) const {
    // The two lookups capture the builder, so the context must not outlive it; apply() makes a
    // fresh one for each value.
    ValueContext ctx;
    ctx.layers = &layerNames_;
    ctx.self = self;
    ctx.objectById = [this](std::uint32_t id) -> GameObject* {
        auto it = byId_.find(id);
        return it == byId_.end() ? nullptr : it->second;
    };
    ctx.objectByName = [this](std::string_view name, std::string& why) -> GameObject* {
        auto it = byName_.find(name);
        if (it == byName_.end()) return nullptr;
        if (it->second.size() > 1) {
            // A name used twice is refused and not settled by order: with two doors called "Door"
            // the map has to write the id. A name that is absent returns null with no reason
            // filled in.
            why = std::to_string(it->second.size()) + " objects are called " + inQuotes(name) + ": name one by '#id'";
            return nullptr;
        }
        return it->second.front();
    };
    return ctx;
}

bool LevelBuilder::apply(Pending& p, std::string_view name, const Property* property, std::string_view text,
                         const std::string& place, std::string_view onlyType) {
    const std::string at = propertyPlace(place, name);
    // A prefix in the name replaces `onlyType`. "collider.size" looks for the field "size" on a
    // component whose type or alias is "collider"; without prefix or type, the first exposed
    // component that has the field is taken.
    std::string_view type = onlyType, fieldName = name;
    if (const std::size_t dot = name.find('.'); dot != std::string_view::npos) {
        type = name.substr(0, dot);
        fieldName = name.substr(dot + 1);
    }
    const FieldDef* field = nullptr;
    const Exposed* target = nullptr;
    for (const Exposed& e : p.built.exposed) {
        if (!type.empty() && e.type != type && e.as != type) continue;
        const ComponentDef* def = findComponentDef(e.type);
        if (!def) continue;
        if ((field = def->findField(fieldName))) {
            target = &e;
            break;
        }
    }
    if (!field) {
        const std::string what = p.prefab->name.empty() ? "a plain object" : "a " + p.prefab->name;
        // An unknown name is only a warning, since maps may carry notes for other tools. A known
        // field with a bad value is an error further down.
        warn(at, "unknown property for " + what + suggestion(name, fieldNames(p)) + ": ignored");
        return false;
    }
    const ValueContext ctx = contextFor(p.built.root);
    std::string why;
    std::optional<FieldValue> value =
        property ? readField(*field, *property, ctx, why) : readFieldText(*field, text, ctx, why);
    if (!value) {
        error(at, why);
        return false;
    }
    // The value asks to leave the field as it is. That counts as success, so a class value is not
    // given up because of it.
    if (value->unset) return true;
    // The setter returns the reason for a refusal, or empty text when it took the value.
    const std::string refused = field->set(*target->object, target->component, *value);
    if (!refused.empty()) {
        error(at, refused);
        return false;
    }
    return true;
}

// Names are given as the map would write them, with the alias in front where there is one, so that
// a suggestion can be copied as it stands.
std::vector<std::string> LevelBuilder::fieldNames(const Pending& p) const {
    std::vector<std::string> names;
    for (const Exposed& e : p.built.exposed)
        if (const ComponentDef* def = findComponentDef(e.type))
            for (const FieldDef& f : def->fields) names.push_back(e.as.empty() ? f.name : e.as + "." + f.name);
    return names;
}

// The map's "Class.field" values, after the prefab's defaults and before the object's own.
void LevelBuilder::applyClassOverrides(Pending& p) {
    for (ClassOverride& c : classOverrides_) {
        // A prefab's value goes by the object's class; a component's value goes by what the object
        // exposes, whatever its class.
        const bool matches = c.prefab ? p.prefab->name == c.type
                                      : std::any_of(p.built.exposed.begin(), p.built.exposed.end(),
                                                    [&](const Exposed& e) { return e.type == c.type; });
        if (!matches) continue;
        const std::string place = "map";
        // Faults of the value are the same for every object: reported for the first one only.
        if (c.uses++ == 0) {
            // A prefab value passes the bare field name, because the prefab's name is no
            // component. A component value passes the full "Type.field", whose prefix then picks
            // the component. Emptying `field` marks the value as failed for both kinds.
            if (!apply(p, c.prefab ? c.field : c.property->name, c.property, {}, place)) c.field.clear();
        } else if (!c.field.empty()) {
            // Later objects repeat the same messages, so they go to a throwaway list and the
            // level's own warnings are cut back to their former length. Because collect_ is then
            // not null, an error here does not throw either.
            std::vector<LevelProblem>* keep = collect_;
            const std::size_t warnings = level_.warnings.size();
            std::vector<LevelProblem> ignored;
            collect_ = &ignored;
            apply(p, c.prefab ? c.field : c.property->name, c.property, {}, place);
            collect_ = keep;
            level_.warnings.resize(warnings);
        }
    }
}

void LevelBuilder::bindAll() {
    for (std::size_t i = 0; i < pending_.size(); ++i) {
        Pending& p = pending_[i];
        // The last write wins, so the steps run from the most general value to the most
        // particular.
        for (const auto& [field, value] : p.prefab->defaults) apply(p, field, nullptr, value, p.place);
        // Properties of an unknown class mean nothing here; trying them would only add a warning
        // for each.
        if (p.decoration) continue;
        // The project's defaults for the class, then the map's for the class, then the object's own.
        if (p.source)
            for (const Property& prop : p.source->properties)
                if (prop.fromObjectType)
                    apply(p, prop.name, &prop, {}, p.place + " > the project's defaults for " + inQuotes(p.source->type));
        applyClassOverrides(p);
        if (!p.source) continue;
        for (const Property& prop : p.source->properties)
            if (!prop.fromObjectType) apply(p, prop.name, &prop, {}, p.place);
    }
    // Built-in templates do not count as users, since they are not in pending_: a value for
    // "Particle" in a map without particle objects is reported here.
    for (const ClassOverride& c : classOverrides_)
        if (c.uses == 0)
            warn(propertyPlace("map", c.property->name),
                 "no object of class " + inQuotes(c.type) + " in the map: the value sets nothing");
}

void LevelBuilder::applyMapProperties() {
    // Every other map property is a field of the level's manager or of its camera.
    Pending* manager = nullptr;
    Pending* camera = nullptr;
    for (Pending& p : pending_) {
        // The first of each in map order is used. Defaults were added last, and only where the map
        // had none.
        if (!manager && p.built.root->getComponent<GameManager>()) manager = &p;
        if (!camera && p.built.root->getComponent<PixelCameraController>()) camera = &p;
    }
    // Runs after bindAll, so a value among the map's properties replaces the same field set on the
    // manager or camera object.
    for (const Property* prop : managerProperties_) {
        const std::string place = "map";
        if (findComponentDef("GameManager")->findField(prop->name) && manager) {
            // Noted before the value is tried, so a reference that fails is reported and not
            // quietly replaced by the player's start.
            if (prop->name == "LevelSpawnPoint" && givesValue(*prop)) explicitSpawn_ = true;
            apply(*manager, prop->name, prop, {}, place, "GameManager");
        } else if (findComponentDef("PixelCameraController")->findField(prop->name) && camera) {
            apply(*camera, prop->name, prop, {}, place, "PixelCameraController");
        } else if (const std::vector<std::string> owners =
                       componentsWithField(prop->name, {"GameManager", "PixelCameraController"});
                   !owners.empty()) {
            // A designer looks for per-level tuning among the map's properties.
            const std::string& owner = owners.front();
            // Some types are only components and have no prefab of their own, so there is no
            // object of that name to point to.
            const std::string on = findPrefab(owner) ? "the " + owner + " object" : "an object that has a " + owner;
            warn(propertyPlace(place, prop->name),
                 prop->name + " is a field of " + owner + ", not of the map: set it on " + on +
                     ", or as the map property " + inQuotes(owner + "." + prop->name) + " for every " + owner +
                     "; ignored");
        } else {
            std::vector<std::string> known = {"animations", "NextLevel"};
            for (const char* type : {"GameManager", "PixelCameraController"})
                for (const FieldDef& f : findComponentDef(type)->fields) known.push_back(f.name);
            // Names the map itself accepts are tried first; fields of other classes are searched
            // only when none is close.
            std::string hint = suggestion(prop->name, known);
            if (hint.empty()) {
                // Near a field of a class: the map may set it for the whole class.
                std::vector<std::string> qualified, bare;
                for (const ComponentDef& def : componentDefs())
                    if (def.type != "GameObject")
                        for (const FieldDef& f : def.fields) {
                            // The two lists run in step: the bare name is compared, and the entry
                            // at the same index gives the full name to show.
                            qualified.push_back(def.type + "." + f.name);
                            bare.push_back(f.name);
                        }
                const std::string best = closestName(prop->name, bare);
                // When several classes share the field name, the first one in the list of
                // component types is suggested.
                for (std::size_t i = 0; i < bare.size() && !best.empty(); ++i)
                    if (bare[i] == best) {
                        hint = " (did you mean " + inQuotes(qualified[i]) + "?)";
                        break;
                    }
            }
            warn(propertyPlace(place, prop->name), "unknown map property" + hint + ": ignored");
        }
    }
    if (manager && manager->source)
        for (const Property& prop : manager->source->properties)
            if ((prop.name == "LevelSpawnPoint" || prop.name == "GameManager.LevelSpawnPoint") && givesValue(prop))
                explicitSpawn_ = true;
}

// The player stands where its finishing step put it, on the box the map chose: a camera the
// builder added starts there too.
void LevelBuilder::followPlayer() {
    GameObject* hero = player();
    // Compares with the position recorded when the camera was added, so the camera moves only if a
    // finishing step moved the player.
    if (!defaultCamera_ || !hero || hero->position().xy() == cameraStart_) return;
    const PixelCameraController* cam = defaultCamera_->getComponent<PixelCameraController>();
    Vec2 start = hero->position().xy();
    // The bounds count only when each minimum is at most its maximum, which std::clamp requires.
    // With a minimum x of 160, a player at 40 puts the camera at 160.
    if (cam && cam->m_EnableBounds && cam->m_MinX <= cam->m_MaxX && cam->m_MinY <= cam->m_MaxY)
        start = {std::clamp(start.x, static_cast<float>(cam->m_MinX), static_cast<float>(cam->m_MaxX)),
                 std::clamp(start.y, static_cast<float>(cam->m_MinY), static_cast<float>(cam->m_MaxY))};
    defaultCamera_->setPosition(start);
}

void LevelBuilder::placeSpawnPoint() {
    GameManager* gm = nullptr;
    for (Pending& p : pending_)
        if ((gm = p.built.root->getComponent<GameManager>())) break;
    // A spawn point the map chose is left alone, even if its reference did not resolve. Otherwise
    // the first SpawnPoint object that is no template is taken, then the player's start.
    if (!gm || explicitSpawn_ || gm->LevelSpawnPoint.wasSet()) return;
    for (Pending& p : pending_)
        if (p.prefab->name == "SpawnPoint" && !p.built.root->isTemplate) {
            gm->LevelSpawnPoint = p.built.root;
            return;
        }
    if (GameObject* hero = player()) {
        // A separate object holds the start position: pointing at the player itself would make the
        // spawn point move along with it.
        GameObject& spawn = scene().createObject("LevelSpawnPoint");
        spawn.setPosition(hero->position().xy());
        gm->LevelSpawnPoint = &spawn;
    }
}

// ---- warnings -----------------------------------------------------------------------------------

void LevelBuilder::collectWarnings() {
    int players = 0;
    int managers = 0;
    bool mapManager = false, spawnWarned = false;
    for (const Pending& p : pending_) {
        GameObject& o = *p.built.root;
        if (o.tag == "Player" && !o.isTemplate) ++players;
        // A default manager has no source and so does not count as the map's own.
        if (o.getComponent<GameManager>() && p.source) mapManager = true;
        if (const Projectile* shot = o.getComponent<Projectile>(); shot && std::popcount(shot->solid_layer) > 1)
            warn(propertyPlace(p.place, "solid_layer"),
                 "a projectile stops only on the highest layer of its solid_layer: only layer " +
                     inQuotes(layerNames_.nameOf(Projectile::stoppingLayer(shot->solid_layer))) + " stops it");
        if (const Actor* a = o.getComponent<Actor>(); a && inLayerMask(o.layer, a->solid_layer))
            warn(propertyPlace(p.place, "solid_layer"),
                 "its own layer " + inQuotes(layerNames_.nameOf(o.layer)) +
                     " is in its solid_layer: its crush test kills it at once");
        if (const Particle* part = o.getComponent<Particle>(); part && o.isTemplate && part->Life <= 0.0f)
            warn(propertyPlace(p.place, "Life"), "a particle template with Life <= 0: its copies never expire");
        if (const GameManager* gm = o.getComponent<GameManager>()) {
            ++managers;
            // Written as a negated test so that a NaN size is caught as well as zero and negative
            // ones.
            if (!(gm->TileSize.x > 0.0f && gm->TileSize.y > 0.0f))
                warn(propertyPlace(p.place, "TileSize"), "the game manager has no TileSize");
            if (!gm->LevelSpawnPoint && !spawnWarned) {
                // A default manager is no object of the map, so the warning names the map and not
                // something the designer cannot find.
                warn(p.source ? propertyPlace(p.place, "LevelSpawnPoint") : "map",
                     "no spawn point (no LevelSpawnPoint, SpawnPoint object or player): nobody respawns");
                spawnWarned = true;
            }
        }
        checkBoxes(p);
        if (o.getComponent<Player>() && !o.isTemplate) checkPlayerBoxes(p);
        // Starts at Right, so objects without one of these components pass the test below.
        Facings facing = Facings::Right;
        if (const Player* pl = o.getComponent<Player>()) facing = pl->Facing;
        if (const WallCrawlerEnemy* c = o.getComponent<WallCrawlerEnemy>()) facing = c->Facing;
        if (const WormEnemy* w = o.getComponent<WormEnemy>()) facing = w->Facing;
        if (facing != Facings::Right && facing != Facings::Left)
            warn(propertyPlace(p.place, "Facing"), "starts without a Facing (Right or Left)");
        for (const Exposed& e : p.built.exposed) {
            const ComponentDef* def = findComponentDef(e.type);
            if (!def) continue;
            for (const FieldDef& f : def->fields)
                if (f.required && f.get(*e.object, e.component).empty() &&
                    !(e.type == "GameManager" && f.name == "LevelSpawnPoint")) // said above, once
                    warn(propertyPlace(p.place, f.name), "missing required reference");
        }
    }
    // With a player, a default manager does all a map's own would (the spawn point is the player's
    // start); without one, the map is likely not a ledge level and each missing piece is said once.
    if (players == 0) {
        warn("map", "no player (no object of class Player): the level runs, the camera stays put");
        if (!mapManager) warn("map", "no GameManager object: a default one runs the level");
    }
    // An empty place makes the line read as a fault of the whole file.
    if (players > 1) warn("", std::to_string(players) + " players: the camera and the pickups follow only one");
    if (managers > 1) warn("", std::to_string(managers) + " game managers: every one after the first destroys itself");
}

// A box the map sized: it must have an inside, and stay within the world a position may take.
void LevelBuilder::checkBoxes(const Pending& p) {
    for (const Exposed& e : p.built.exposed) {
        // The cast gives null for components of other types, which are skipped.
        const auto* box = dynamic_cast<const BoxCollider*>(e.component);
        if (!box) continue;
        const std::string prefix = e.as.empty() ? std::string() : e.as + ".";
        // An error and not a warning, so loadLevel refuses the map. The negated test also catches
        // NaN, and the sizes are judged after all values are bound.
        if (!(box->size.x > 0.0f && box->size.y > 0.0f))
            error(propertyPlace(p.place, prefix + "size"),
                  "a box needs a width and a height above 0 (got " + formatVec2(box->size) + ")");
        else if (!withinWorld(box->size))
            error(propertyPlace(p.place, prefix + "size"), "the box is larger than the world (16777216 units)");
        if (!withinWorld(box->offset))
            error(propertyPlace(p.place, prefix + "offset"), "the offset lies outside -16777216 to 16777216 units");
    }
}

// The ledge pull-up and ducking move the player by fixed amounts without probing: a standing box
// they do not fit leaves the player inside the ledge or the floor.
void LevelBuilder::checkPlayerBoxes(const Pending& p) {
    const Player& player = *p.built.root->getComponent<Player>();
    const BoxCollider* standing = player.myNormalCollider.get();
    const BoxCollider* ducking = player.myDuckingCollider.get();
    // Without a standing box there is nothing to compare, so all three tests are skipped.
    if (!standing) return;
    const auto units = [](float d) { return formatFloat(std::fabs(d)) + (std::fabs(d) == 1.0f ? " unit" : " units"); };
    // Hanging, the player's position is its box's half height (plus one) below the corner; the
    // pull-up adds extraPosOnClimb. The box's bottom lands on the ledge when size.y - offset.y is
    // the rise.
    const float rise = player.ledgeClimbMove().y;
    // With a rise of 20, a box 18 high at offset y 0 gives 2: the player ends 2 units above the
    // ledge. The advice below is then an offset y of 18 - 20 = -2, which brings the sum back to
    // 20.
    const float above = rise - (standing->size.y - standing->offset.y);
    if (above != 0.0f) {
        const Vec2 fits{standing->offset.x, standing->size.y - rise};
        warn(p.place, "the ledge pull-up rises a fixed " + formatFloat(rise) + " units without looking: with the box " +
                          formatVec2(standing->size) + " at offset " + formatVec2(standing->offset) + " it ends " + units(above) +
                          (above > 0.0f ? " above the ledge" : " inside the ledge") +
                          "; keep collider.size.y - collider.offset.y at " + formatFloat(rise) +
                          " (collider.offset " + formatVec2(fits) + " for this size)");
    }
    // The grab looks for the wall with a 2-unit probe half a tile ahead of the player's centre; a
    // box that reaches further toward the wall (the offset's x turns with the facing) keeps the
    // probe short of it.
    const float reach = standing->offset.x + standing->size.x * 0.5f;
    // With 16-unit tiles the probe reaches 8 + 1 = 9 units. A centred box 18 wide reaches 9 and
    // passes; one 20 wide reaches 10 and brings the warning.
    const float probe = GameManager::tileSizeOr16(player.scene()).x * 0.5f + 1.0f;
    if (reach > probe) {
        warn(p.place, "the player never grabs a ledge: its box reaches " + units(reach) +
                          " from its centre toward a wall, and the grab looks for the wall at most " + units(probe) +
                          " away (half a tile and one); keep collider.offset.x + collider.size.x / 2 at most " +
                          formatFloat(probe));
    }
    if (!ducking || ducking == standing) return;
    // A centred standing box 16 high has its bottom at -8 and a centred ducking box 8 high at -4,
    // so the player would drop 4 units. The suggested offset y is -8 + 4 = -4.
    const float standingBottom = standing->offset.y - standing->size.y * 0.5f;
    const float duckingBottom = ducking->offset.y - ducking->size.y * 0.5f;
    if (duckingBottom != standingBottom) {
        const Vec2 fits{ducking->offset.x, standingBottom + ducking->size.y * 0.5f};
        warn(p.place, "the ducking box's bottom is " + units(duckingBottom - standingBottom) +
                          (duckingBottom > standingBottom ? " above" : " below") +
                          " the standing box's: the player " +
                          (duckingBottom > standingBottom ? "drops" : "sinks into the floor") +
                          " each time it ducks (duckCollider.offset " + formatVec2(fits) + " keeps them level)");
    }
}

} // namespace

// ---- entry points -------------------------------------------------------------------------------

Level buildLevelCollecting(std::shared_ptr<FileSource> files, const std::string& path, const LevelOptions& options,
                           std::vector<LevelProblem>& problems) {
    // Faults are appended to `problems` and the build goes on where it can, so the level returned
    // may lack the pieces that were reported.
    return LevelBuilder(std::move(files), path, options, &problems).build();
}

// With no list to collect into, the first error leaves as a LoadError; warnings travel in the
// level.
Level loadLevel(std::shared_ptr<FileSource> files, const std::string& path, const LevelOptions& options) {
    return LevelBuilder(std::move(files), path, options, nullptr).build();
}

namespace {

// The name of the first Tiled project file in `folder`, or "". A bounded look: a huge folder is
// not searched to its end.
std::string projectFileIn(const std::filesystem::path& folder) {
    std::error_code ec;
    std::size_t seen = 0;
    std::string first;
    // The error_code forms keep a folder that cannot be read from throwing: the loop ends and the
    // name found so far is returned.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end && seen < 4096; it.increment(ec), ++seen) {
        const std::string name = it->path().filename().string();
        // Directory order is unspecified, so the smallest name is taken to give the same answer on
        // every machine when a folder holds two projects.
        if (it->path().extension() == ".tiled-project" && it->is_regular_file(ec) && (first.empty() || name < first))
            first = name;
    }
    return first;
}

} // namespace

LevelRoot levelRoot(const std::filesystem::path& map, const std::filesystem::path& root) {
    std::error_code ec;
    if (std::filesystem::is_directory(map, ec)) throw LoadError(map.string(), "", "is a folder, not a map file");
    // Links and ".." are resolved here, and the root is made canonical too, so the comparison of
    // the two paths below works on real locations.
    const std::filesystem::path file = std::filesystem::weakly_canonical(std::filesystem::absolute(map, ec), ec);
    if (ec || !std::filesystem::exists(file, ec)) throw LoadError(map.string(), "", "file not found");
    const std::filesystem::path folder = file.parent_path();
    LevelRoot out;
    if (!root.empty()) {
        out.folder = std::filesystem::canonical(root, ec);
        if (ec || !std::filesystem::is_directory(out.folder, ec))
            throw LoadError(root.string(), "", "the root folder does not exist");
        // With a root given, only that folder is searched for a project, not the folders between
        // it and the map.
        out.project = projectFileIn(out.folder);
    } else {
        // Stays the root when no project is found on the way up.
        out.folder = folder;
        // The nearest enclosing project folder: shared tilesets and templates sit beside the maps'
        // folders there.
        for (std::filesystem::path at = folder;; at = at.parent_path()) {
            if (std::string project = projectFileIn(at); !project.empty()) {
                out.folder = at;
                out.project = std::move(project);
                break;
            }
            // The top folder is its own parent, which ends the climb.
            if (at == at.parent_path()) break;
        }
    }
    const std::filesystem::path relative = file.lexically_relative(out.folder);
    // An empty result means the paths have no common base, and a leading ".." means the map lies
    // outside the root.
    if (relative.empty() || *relative.begin() == "..")
        throw LoadError(map.string(), "", "the map is not inside the root folder " + out.folder.string());
    // The generic form uses forward slashes on every platform, which the builder relies on when it
    // cuts the level's name from the path.
    out.map = relative.generic_string();
    return out;
}

Level loadLevelFile(const std::filesystem::path& file, const LevelOptions& options) {
    const LevelRoot root = levelRoot(file, options.root);
    LevelOptions withProject = options;
    // The project found beside the map replaces whatever the caller's options named, even when
    // none was found, because its path must be relative to the root just chosen.
    withProject.project = root.project;
    return loadLevel(std::make_shared<FilesystemSource>(root.folder), root.map, withProject);
}

} // namespace ledge::content
