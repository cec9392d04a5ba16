/*
 * Finds project types by name and reads a project in stages. The project's JSON is parsed first
 * and yields the name of an object types file. If there is one, the same loader reads it, as XML
 * or JSON. Classes meant for objects are merged in last.
 */
#include "TiledProject.h"

#include "TiledDetail.h"

#include <algorithm>

namespace ledge::content {

namespace {

// Linear search: the first of equal names wins. The pointer refers into the list, so growing the
// list can invalidate it.
template <class T>
const T* byName(const std::vector<T>& list, std::string_view name) {
    auto it = std::find_if(list.begin(), list.end(), [&](const T& t) { return t.name == name; });
    return it == list.end() ? nullptr : &*it;
}

/// XML or JSON; a JSON object types file is an array, which sniff() does not take for JSON.
detail::Format sniffTypes(std::string_view bytes, const detail::Context& ctx) {
    // Skips blanks and UTF-8 byte order mark bytes; blank or empty input falls through to sniff().
    const std::size_t i = bytes.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
    if (i != std::string_view::npos && bytes[i] == '[') return detail::Format::Json;
    return detail::sniff(bytes, ctx);
}

}  // namespace

const EnumType* Project::findEnum(std::string_view name) const { return byName(enums, name); }
const ClassType* Project::findClass(std::string_view name) const { return byName(classes, name); }
const ObjectType* Project::findObjectType(std::string_view name) const {
    // An object without a type gets no defaults, even if an entry has an empty name.
    return name.empty() ? nullptr : byName(objectTypes, name);
}

Project loadProject(const FileSource& files, const std::string& path) {
    const LoadOptions options;  // a project is read without a project
    detail::Loader loader(files, options);
    detail::Context ctx(path, files.displayName(path));
    loader.budget.file(ctx);
    std::string why;
    auto bytes = files.read(path, options.limits.maxFileBytes, why);
    if (!bytes) ctx.fail(why);
    if (detail::sniff(*bytes, ctx) != detail::Format::Json) ctx.fail("a project file is JSON");
    std::string typesFile;
    Project project = detail::readJsonProject(loader, ctx, *bytes, typesFile);
    if (!typesFile.empty()) {
        const std::string typesPath = loader.resolve(ctx, typesFile, "object types file");
        const std::string types = loader.read(typesPath, ctx, "object types file");
        // Faults inside the types file are reported under its own name, not the project's.
        detail::Context sub(typesPath, files.displayName(typesPath));
        project.objectTypes = sniffTypes(types, sub) == detail::Format::Xml ? detail::readXmlObjectTypes(loader, sub, types)
                                                                           : detail::readJsonObjectTypes(loader, sub, types);
    }
    // Must follow the assignment above, which replaces the whole list. An entry from the types
    // file wins over a class of the same name.
    for (const ClassType& c : project.classes)
        if (c.usedByObjects && !project.findObjectType(c.name)) project.objectTypes.push_back({c.name, c.members});
    return project;
}

Project loadProjectFile(const std::filesystem::path& file) {
    const std::filesystem::path folder = file.parent_path();
    // A bare file name has an empty parent path, so the current folder becomes the root.
    FilesystemSource source(folder.empty() ? std::filesystem::path(".") : folder);
    return loadProject(source, file.filename().string());
}

}  // namespace ledge::content
