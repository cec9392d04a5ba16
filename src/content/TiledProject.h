#pragma once
// An optional Tiled project (".tiled-project", JSON): its custom property types (enums, classes
// with member defaults) and the object types file it names (XML: per object type, properties with
// defaults). Given to the map loader, it lets class properties be completed with their defaults,
// JSON class members be typed, enum values be checked and objects get their type's defaults.

#include "TiledFiles.h"
#include "TiledModel.h"

#include <string>
#include <string_view>
#include <vector>

namespace ledge::content {

struct EnumType {
    std::string name;
    bool intStorage = false;   ///< values stored as an index (or a bit set) instead of a name
    bool valuesAsFlags = false;
    std::vector<std::string> values;
};

struct ClassType {
    std::string name;
    Properties members;  ///< with their default values, in definition order
    bool usedByObjects = false;  ///< an object's class (Tiled 1.9 and later): its members are the defaults
};

struct ObjectType {
    std::string name;
    Properties defaults;
};

struct Project {
    std::vector<EnumType> enums;
    std::vector<ClassType> classes;
    std::vector<ObjectType> objectTypes;  ///< from the project's objectTypesFile, if it names one

    const EnumType* findEnum(std::string_view name) const;
    const ClassType* findClass(std::string_view name) const;
    const ObjectType* findObjectType(std::string_view name) const;
};

/// Reads a project file (root-relative `path`) and the object types file it names. Throws LoadError.
Project loadProject(const FileSource& files, const std::string& path);
/// Reads a project file from disk, rooted at its folder. Throws LoadError.
Project loadProjectFile(const std::filesystem::path& file);

}  // namespace ledge::content
