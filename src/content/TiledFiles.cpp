/*
 * Turns paths written in level files into bytes, refusing a path that would lead out of the root
 * folder. resolveReference() works on text alone: it joins a reference to the folder of its
 * referrer and yields a normalised path. Both sources check what they are given with
 * isSafeRelativePath(), so they do not rely on a caller having resolved it first. The disk source
 * keeps its checks in locate(), shared by read(), exists() and whyMissing(), while the memory
 * source looks names up in a map. Failed lookups and reads return nullopt with `why` set; only the
 * disk source's constructor throws.
 */
#include "TiledFiles.h"

#include "files/FileChecks.h"

#include <fstream>
#include <vector>

namespace ledge::content {

namespace {

std::string joinWhat(const std::string& file, const std::string& place, const std::string& message) {
    std::string s = file.empty() ? std::string("<input>") : file;
    if (!place.empty()) s += ": " + place;
    return s + ": " + message;
}

bool hasForbiddenChar(std::string_view s) {
    // The length 3 is spelled out because the set contains a NUL: built from the bare literal, the
    // view would end before it and NUL bytes would pass.
    return s.find_first_of(std::string_view("\\:\0", 3)) != std::string_view::npos;
}

}  // namespace

// The base class is initialised before the members, so joinWhat() reads the three strings before
// they are moved from.
LoadError::LoadError(std::string file, std::string place, std::string message)
    : std::runtime_error(joinWhat(file, place, message)), file_(std::move(file)), place_(std::move(place)),
      message_(std::move(message)) {}

bool isSafeRelativePath(std::string_view path) {
    if (path.empty() || hasForbiddenChar(path)) return false;
    std::size_t start = 0;
    // `<=` gives a trailing slash one more round: for "a/" the first segment ends at 1, start
    // becomes 2, and the empty segment found there is refused. For "a" start becomes 2, past the
    // size of 1, and the loop ends.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view seg = path.substr(start, end - start);
        if (seg.empty() || seg == "." || seg == "..") return false;
        start = end + 1;
    }
    return true;
}

std::optional<std::string> resolveReference(std::string_view referrer, std::string_view reference,
                                            std::string& why) {
    if (reference.empty()) {
        why = "empty path";
        return std::nullopt;
    }
    if (reference.find('\0') != std::string_view::npos) {
        why = "path contains a NUL byte";
        return std::nullopt;
    }
    if (reference.find('\\') != std::string_view::npos) {
        why = "backslashes are not allowed in paths";
        return std::nullopt;
    }
    if (reference.find(':') != std::string_view::npos) {
        why = "URL schemes and drive letters are not allowed in paths";
        return std::nullopt;
    }
    // front() needs a non-empty view, which the first check guarantees.
    if (reference.front() == '/') {
        why = "absolute paths are not allowed";
        return std::nullopt;
    }
    // These views point into `referrer` and `reference`; nothing is copied until `out` is built.
    std::vector<std::string_view> parts;
    // Appends the segments of `text` to `parts`, letting ".." remove the last one, and returns
    // false when there is none to remove. From "levels/a.tmx", "../tiles/b.tsx" pushes "levels",
    // pops it, and ends as "tiles/b.tsx"; one more "../" would fail.
    auto push = [&](std::string_view text) {
        std::size_t start = 0;
        while (start <= text.size()) {
            std::size_t end = text.find('/', start);
            if (end == std::string_view::npos) end = text.size();
            std::string_view seg = text.substr(start, end - start);
            start = end + 1;
            if (seg.empty() || seg == ".") continue;
            if (seg == "..") {
                if (parts.empty()) return false;
                parts.pop_back();
            } else {
                parts.push_back(seg);
            }
        }
        return true;
    };
    const std::size_t slash = referrer.rfind('/');
    const std::string_view folder = slash == std::string_view::npos ? std::string_view() : referrer.substr(0, slash);
    if (!push(folder) || !push(reference)) {
        why = "path leaves the level's root folder";
        return std::nullopt;
    }
    // Reached when everything cancels out, such as "." written in a file that lies in the root.
    if (parts.empty()) {
        why = "path names no file";
        return std::nullopt;
    }
    std::string out;
    for (std::string_view p : parts) {
        if (!out.empty()) out += '/';
        out += p;
    }
    return out;
}

FilesystemSource::FilesystemSource(const std::filesystem::path& root) {
    std::error_code ec;
    root_ = std::filesystem::canonical(root.empty() ? std::filesystem::path(".") : root, ec);
    if (ec || !std::filesystem::is_directory(root_, ec))
        throw LoadError(root.string(), "", "folder not found");
}

std::optional<std::filesystem::path> FilesystemSource::locate(const std::string& path, std::string& why) const {
    if (!isSafeRelativePath(path)) {
        why = "unsafe path '" + path + "'";
        return std::nullopt;
    }
    std::error_code ec;
    // canonical() follows every link and needs the target to exist, so a dangling link is also
    // reported as not found. The inside() test below is only meaningful on this resolved path.
    std::filesystem::path real = std::filesystem::canonical(root_ / path, ec);
    if (ec) {
        why = "file not found";
        return std::nullopt;
    }
    if (!inside(real)) {
        // Name the link that leads out (the first one on the way), not only the path.
        std::filesystem::path at = root_, relative;
        for (const auto& part : std::filesystem::path(path)) {
            at /= part;
            relative /= part;
            if (std::filesystem::is_symlink(at, ec)) {
                const std::filesystem::path to = std::filesystem::canonical(at, ec);
                // Breaking here leaves `relative` ending at the offending link. Links that stay
                // inside the root are passed over.
                if (ec || !inside(to)) break;
            }
        }
        why = "'" + relative.generic_string() + "' is a symbolic link that leaves the level's root folder " +
              root_.string();
        return std::nullopt;
    }
    if (std::filesystem::is_directory(real, ec)) {
        why = "is a folder, not a file";
        return std::nullopt;
    }
    // Says which: a folder, a FIFO (never waited on), a device, or a file that cannot be opened.
    if (const std::string problem = files::whyNotReadable(real); !problem.empty()) {
        why = problem;
        return std::nullopt;
    }
    return real;
}

bool FilesystemSource::inside(const std::filesystem::path& real) const {
    // Component-wise prefix test: "/a/bc" is not inside "/a/b".
    auto p = real.begin();
    for (auto r = root_.begin(); r != root_.end(); ++r, ++p)
        if (p == real.end() || *p != *r) return false;
    return true;
}

std::optional<std::string> FilesystemSource::read(const std::string& path, std::size_t maxBytes,
                                                  std::string& why) const {
    auto real = locate(path, why);
    if (!real) return std::nullopt;
    std::ifstream in(*real, std::ios::binary);
    if (!in) {
        why = "cannot open file";
        return std::nullopt;
    }
    // Read in pieces instead of trusting the reported size: a file may grow while we read.
    std::string bytes;
    char buffer[1 << 16];
    // The last read usually comes up short and sets the fail bit, so gcount() and not the stream
    // state says how many bytes to keep.
    while (in) {
        in.read(buffer, sizeof buffer);
        const auto got = static_cast<std::size_t>(in.gcount());
        // Tested before appending, so `bytes` never grows beyond maxBytes; a file of exactly
        // maxBytes is accepted.
        if (bytes.size() + got > maxBytes) {
            why = "file is larger than " + std::to_string(maxBytes) + " bytes";
            return std::nullopt;
        }
        bytes.append(buffer, got);
    }
    // Reaching the end sets only the eof and fail bits, so bad() singles out a real I/O error.
    if (in.bad()) {
        why = "read error";
        return std::nullopt;
    }
    return bytes;
}

bool FilesystemSource::exists(const std::string& path) const {
    std::string why;
    return locate(path, why).has_value();
}

std::string FilesystemSource::whyMissing(const std::string& path) const {
    std::string why;
    // An empty string means the file was found.
    return locate(path, why) ? std::string() : why;
}

std::string FilesystemSource::displayName(const std::string& path) const { return (root_ / path).string(); }

std::optional<std::string> MemorySource::read(const std::string& path, std::size_t maxBytes,
                                              std::string& why) const {
    // The same path rule as on disk, so a name added in a form such as "a//b" can never be read
    // back.
    if (!isSafeRelativePath(path)) {
        why = "unsafe path '" + path + "'";
        return std::nullopt;
    }
    auto it = files_.find(path);
    if (it == files_.end()) {
        why = "file not found";
        return std::nullopt;
    }
    if (it->second.size() > maxBytes) {
        why = "file is larger than " + std::to_string(maxBytes) + " bytes";
        return std::nullopt;
    }
    return it->second;
}

bool MemorySource::exists(const std::string& path) const {
    return isSafeRelativePath(path) && files_.count(path) != 0;
}

}  // namespace ledge::content
