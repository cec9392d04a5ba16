#pragma once
// A Tiled 1.8 project for level designers, written from the field registry and the prefab table:
//   ledge.tiled-project   custom property types: the enums (Facings, Spike.Directions,
//                         HitBoxManager.hitBoxes), LayerName (one collision layer by name),
//                         LayerSet (flags of layer names, stored as "Solid,MovingSolid") and a
//                         class Vec2 (x, y); it names the object types file
//   ledge-objecttypes.xml one object type per prefab with every field of its components and the
//                         default the loader applies (vectors as "x,y" strings, event lists as
//                         strings, references as object properties)
//   ledge.tiled-session   opens the project in the Tiled GUI (written once: Tiled keeps its state there)
//   ledge-exported.txt    what this export wrote (ExportRecord.h), so the next one replaces only that
//   ledge-fields.md       what every field of every class means (Tiled 1.8 shows none), with its
//                         type and default
//   templates/            one Tiled template per class (<class>.tx), the tileset of their pictures
//                         (ledge-pictures.tsx, an image collection) and one PNG per picture
// Numbers are plain decimals ("900", "-160"); each family of classes has its own colour; the
// references a prefab sets for itself are left out of the object types (advanced, in the reference).
// Tiled saves only values that differ from these defaults; the level builder applies the same
// defaults itself, so a map plays the same with or without the project.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Vec2.h"

namespace ledge::content {

// The picture of a template's tile: frame 0 of sheet `sheet` as the game draws a sprite of
// drawWidth x drawHeight (a sliced sheet repeats its middle), mirrored when `flipX`, of which the
// part at (partX, partY) from its top-left corner, partWidth x partHeight, is kept.
struct TemplatePicture {
    std::string file; // the PNG's name in templates/ ("WormEnemy.png")
    std::string sheet;
    int drawWidth = 0;
    int drawHeight = 0;
    bool flipX = false;
    int partX = 0;
    int partY = 0;
    int partWidth = 0;
    int partHeight = 0;
};

// The Tiled template of one class (templates/<class>.tx). Dragged into a map, it places an object
// that plays as the class drawn as a plain rectangle of its default box (a point for a class
// without a box) on the same floor (a worm on thin ground aside: see kShown in the .cpp). A tile
// shows the class's picture unsquashed where the game draws it: either as large as the sprite's
// frame, with collider.size and collider.offset giving the default box back, or as large as the box
// when the picture outside it is blank.
struct TiledTemplate {
    enum class Shape { Tile, Rectangle, Point };
    std::string prefab;
    Shape shape = Shape::Point;
    Vec2 size;     // drawn width and height (tiles and rectangles)
    Vec2 box;      // the class's default box; (0, 0) for a class without one
    Vec2 fromFeet; // the drawn centre from the bottom centre of the default box (the point), y up
    std::vector<std::pair<std::string, std::string>> properties; // the values the template sets
    std::optional<TemplatePicture> picture;                      // for tiles
};

// One template per prefab, in the prefab table's order.
std::vector<TiledTemplate> tiledTemplates();

struct TiledProjectFiles {
    std::string project;     // ledge.tiled-project
    std::string objectTypes; // ledge-objecttypes.xml
    std::string session;     // ledge.tiled-session
    std::string fields;      // ledge-fields.md
    std::string pictures;    // templates/ledge-pictures.tsx
    std::vector<std::pair<std::string, std::string>> templates; // templates/<class>.tx, its text
    std::vector<TemplatePicture> pictureFiles;                  // the PNGs the tileset names
};

// The files' contents (the pictures' pixels aside).
TiledProjectFiles tiledProjectFiles();

// The PNG bytes of a template's picture. The content layer draws nothing: the caller asks the
// renderer (render::spritePicturePng).
using TemplatePictureMaker = std::function<std::vector<std::uint8_t>(const TemplatePicture&)>;

// Writes the project into `folder` (created if missing, and its templates/ folder) and returns the
// files' paths. Throws std::runtime_error (files::FileError) naming the file and saying why when
// one cannot be written; each file is written atomically and never through a symbolic link, and
// none is put in place unless all could be opened and written (a templates/ folder made for them
// is removed again). A file there that holds neither the new bytes nor what the last export wrote
// (ExportRecord.h) is refused, with nothing written, unless `overwrite`; an existing session file
// is Tiled's and stays as it is.
std::vector<std::filesystem::path> exportTiledProject(const std::filesystem::path& folder,
                                                      const TemplatePictureMaker& pictures, bool overwrite = false);

} // namespace ledge::content
