#pragma once
// The desktop's save file: $XDG_DATA_HOME/ledge/progress.json (by default
// ~/.local/share/ledge/progress.json), replaced whole on every save so a crash or a full disk
// never leaves half a save (files::writeFileAtomically).
#include "host/Progress.h"

#include <filesystem>

namespace ledge::host {

// The save's path from the two variables (either may be null or empty); a relative
// XDG_DATA_HOME is ignored, as the XDG base directory rules say. Empty when neither gives an
// absolute folder: progress is then not kept.
std::filesystem::path progressFilePath(const char* xdgDataHome, const char* home);

class ProgressFile {
  public:
    explicit ProgressFile(std::filesystem::path path) : path_(std::move(path)) {}

    // Reads the save; a missing file is a fresh progress without a message. A file that cannot
    // be read or is refused (see readProgress) gives a fresh progress and a message naming it;
    // the next save then first moves it aside to "<name>.bad" rather than overwrite it unseen.
    ProgressRead load();
    // Writes the save (creating its folder); throws std::runtime_error naming the file.
    void save(const Progress& progress);

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
    bool keepRefused_ = false;
};

} // namespace ledge::host
