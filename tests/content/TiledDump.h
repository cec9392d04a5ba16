#pragma once
// A readable text form of a loaded map, so whole models can be compared (TMX against TMJ, against
// Tiled's own conversions) with a useful diff on failure.
#include "content/TiledModel.h"

#include <string>

namespace ledge::content::testing {

struct DumpOptions {
    bool templatePaths = true;    ///< include Object::templatePath
    bool tilesetSources = true;   ///< include Tileset::source
};

std::string dump(const Map& map, const DumpOptions& options = {});
std::string dump(const Properties& properties);

/// The folder of the fixture files.
std::string dataDir();

}  // namespace ledge::content::testing
