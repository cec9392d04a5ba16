#pragma once
// A few named files in one byte string, so a fuzzer's single input can be a map together with the
// tilesets, templates and project it refers to:
//
//     --- m.tmx
//     <map ...><tileset firstgid="1" source="ts/a.tsx"/></map>
//     --- ts/a.tsx
//     <tileset .../>
//
// A line "--- NAME" starts a file; its bytes run up to the newline before the next such line (or
// to the end). Bytes before the first header form a file called "map". The first file is the
// entry. Names are taken as written: the file source itself refuses unsafe ones.
#include "content/TiledFiles.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ledge::fuzz {

inline constexpr std::string_view kBundleHeader = "--- ";

struct BundleFile {
    std::string name;
    std::string bytes;
};

inline std::vector<BundleFile> splitBundle(std::string_view input) {
    std::vector<BundleFile> files;
    // Offsets of each header line's first byte.
    std::vector<std::size_t> starts;
    if (input.substr(0, kBundleHeader.size()) == kBundleHeader) starts.push_back(0);
    for (std::size_t at = input.find("\n--- "); at != std::string_view::npos; at = input.find("\n--- ", at + 1))
        starts.push_back(at + 1);

    auto bodyBefore = [&](std::size_t next) { return next == input.size() ? next : next - 1; };
    if (starts.empty() || starts.front() > 0) {
        const std::size_t end = starts.empty() ? input.size() : bodyBefore(starts.front());
        files.push_back({"map", std::string(input.substr(0, end))});
    }
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const std::size_t nameAt = starts[i] + kBundleHeader.size();
        std::size_t nameEnd = input.find('\n', nameAt);
        if (nameEnd == std::string_view::npos) nameEnd = input.size();
        const std::size_t next = i + 1 < starts.size() ? starts[i + 1] : input.size();
        const std::size_t bodyAt = std::min(nameEnd + 1, input.size());
        const std::size_t bodyEnd = std::max(bodyAt, bodyBefore(next));
        files.push_back({std::string(input.substr(nameAt, nameEnd - nameAt)),
                         std::string(input.substr(bodyAt, bodyEnd - bodyAt))});
    }
    return files;
}

inline std::string joinBundle(const std::vector<BundleFile>& files) {
    std::string out;
    for (const BundleFile& f : files) {
        if (!out.empty()) out += '\n';
        out += kBundleHeader;
        out += f.name;
        out += '\n';
        out += f.bytes;
    }
    return out;
}

// The files of a bundle as a file source. With `assumePicturesAndMaps`, every picture and map path
// counts as present: the level builder only looks for pictures (the renderer reads them) and for
// the map a door leads to, so level inputs need not carry them.
class BundleSource final : public content::FileSource {
  public:
    BundleSource(const std::vector<BundleFile>& files, bool assumePicturesAndMaps)
        : assume_(assumePicturesAndMaps) {
        for (auto it = files.rbegin(); it != files.rend(); ++it) files_.add(it->name, it->bytes);  // first of equal names wins
    }
    std::optional<std::string> read(const std::string& path, std::size_t maxBytes, std::string& why) const override {
        return files_.read(path, maxBytes, why);
    }
    bool exists(const std::string& path) const override {
        if (files_.exists(path)) return true;
        return assume_ && content::isSafeRelativePath(path) &&
               (path.ends_with(".png") || path.ends_with(".tmx") || path.ends_with(".tmj"));
    }

  private:
    content::MemorySource files_;
    bool assume_;
};

}  // namespace ledge::fuzz
