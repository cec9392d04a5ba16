#pragma once
// What `ledge export-tiled-project` last wrote into a folder: each file's name and a hash of its
// bytes, kept beside them in ledge-exported.txt. The next export replaces a file that still holds
// what it wrote and keeps one changed since (in Tiled or by hand) unless told to overwrite it.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace ledge::content {

class ExportRecord {
  public:
    static constexpr const char* kFile = "ledge-exported.txt";

    // The record in `folder`; empty when there is none or it cannot be read (then every file
    // that differs from the new export counts as changed).
    static ExportRecord read(const std::filesystem::path& folder);

    // Whether `bytes`, the file `name` (relative to the folder) holds now, are what was recorded.
    bool holdsWhatWasWritten(const std::string& name, std::string_view bytes) const;
    void add(const std::string& name, std::string_view bytes);
    // One line per file, "<16 hex digits> <name>", sorted by name.
    std::string text() const;

  private:
    std::map<std::string, std::uint64_t> hashes_;
};

// The bytes of the regular file at `path`; nothing when there is none or it is larger than
// `limit` (an export writes no file that large).
std::optional<std::string> readSmallFile(const std::filesystem::path& path, std::size_t limit);

} // namespace ledge::content
