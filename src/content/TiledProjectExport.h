#pragma once
// A Tiled 1.8 project for level designers, written from the field registry and the prefab table:
//   ledge.tiled-project   custom property types: the enums (Facings, Spike.Directions,
//                         HitBoxManager.hitBoxes), LayerName (one collision layer by name),
//                         LayerSet (flags of layer names, stored as "Solid,MovingSolid") and a
//                         class Vec2 (x, y); it names the object types file
//   ledge-objecttypes.xml one object type per prefab with every field of its components and the
//                         default the loader applies (vectors as "x,y" strings, event lists as
//                         strings, references as object properties)
//   ledge.tiled-session   opens the project in the Tiled GUI
//   ledge-fields.md       what every field of every class means (Tiled 1.8 shows none), with its
//                         type and default
// Numbers are plain decimals ("900", "-160"); each family of classes has its own colour; the
// references a prefab sets for itself are left out of the object types (advanced, in the reference).
// Tiled saves only values that differ from these defaults; the level builder applies the same
// defaults itself, so a map plays the same with or without the project.
#include <filesystem>
#include <string>
#include <vector>

namespace ledge::content {

struct TiledProjectFiles {
    std::string project;     // ledge.tiled-project
    std::string objectTypes; // ledge-objecttypes.xml
    std::string session;     // ledge.tiled-session
    std::string fields;      // ledge-fields.md
};

// The files' contents.
TiledProjectFiles tiledProjectFiles();

// Writes the four files into `folder` (created if missing) and returns their paths. Throws
// std::runtime_error (files::FileError) naming the file and saying why when one cannot be written;
// each file is written atomically and never through a symbolic link.
std::vector<std::filesystem::path> exportTiledProject(const std::filesystem::path& folder);

} // namespace ledge::content
