/*
 * Locates, reads and replaces the save on disk. load checks the type and size of the file before
 * it reads the text and passes it to readProgress. When the file is too large or its text is
 * refused, load sets keepRefused_, and the next save renames that file before writing. Call load
 * before the first save, since the flag starts out false.
 */
#include "host/ProgressFile.h"

#include "files/AtomicFile.h"
#include "files/FileError.h"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <system_error>

namespace ledge::host {
namespace {

constexpr std::uintmax_t kMaxSaveBytes = 1u << 20; // a real save is a few hundred bytes

std::string failure(const std::filesystem::path& path, const std::string& what) {
    return path.string() + ": " + what;
}

} // namespace

std::filesystem::path progressFilePath(const char* xdgDataHome, const char* home) {
    std::filesystem::path base;
    // Null is tested first because a path cannot be built from a null pointer.
    if (xdgDataHome && *xdgDataHome && std::filesystem::path(xdgDataHome).is_absolute()) base = xdgDataHome;
    else if (home && *home && std::filesystem::path(home).is_absolute()) base = std::filesystem::path(home) / ".local" / "share";
    else return {};
    return base / "ledge" / "progress.json";
}

ProgressRead ProgressFile::load() {
    keepRefused_ = false;
    std::error_code error;
    const auto status = std::filesystem::status(path_, error);
    if (!std::filesystem::exists(status)) return {};
    ProgressRead read;
    // Tested before opening, as opening something like a pipe could block.
    if (!std::filesystem::is_regular_file(status)) {
        read.problem = failure(path_, "ignored, not a file");
        return read; // never moved aside: it is not a save
    }
    const std::uintmax_t size = std::filesystem::file_size(path_, error);
    // The size is checked first so that a huge file is never read into memory.
    if (error || size > kMaxSaveBytes) {
        read.problem = failure(path_, error ? "ignored, cannot read it: " + error.message() : "ignored, too large for a save");
        keepRefused_ = !error;
        return read;
    }
    std::ifstream in(path_, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
        read.problem = failure(path_, "ignored, cannot read it");
        return read;
    }
    read = readProgress(text, path_.string());
    keepRefused_ = !read.problem.empty();
    return read;
}

void ProgressFile::save(const Progress& progress) {
    // progressFilePath gives an empty path when there is no folder to use; saving then does
    // nothing.
    if (path_.empty()) return;
    std::error_code error;
    std::filesystem::create_directories(path_.parent_path(), error);
    if (error) throw std::runtime_error(failure(path_.parent_path(), "cannot create the folder: " + error.message()));
    if (keepRefused_) {
        std::filesystem::path aside = path_;
        aside += ".bad";
        std::filesystem::rename(path_, aside, error);
        // A file that has gone since load leaves nothing to keep.
        if (error && error != std::errc::no_such_file_or_directory)
            throw std::runtime_error(failure(path_, "cannot move the unreadable save aside: " + error.message()));
        // Cleared only after the move, so a failed one is tried again at the next save, and later
        // saves do not push a good file over the ".bad" one.
        keepRefused_ = false;
    }
    try {
        files::writeFileAtomically(path_, writeProgress(progress));
    } catch (const files::FileError& e) {
        throw std::runtime_error(e.what());
    }
}

} // namespace ledge::host
