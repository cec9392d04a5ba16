#pragma once
// Errors of the content loaders and the "file source" through which they read every file.
//
// A file source serves files by root-relative path ("levels/a.tmx", '/'-separated, normalised).
// Both sources below refuse paths that could leave the root: absolute paths, backslashes, colons
// (URL schemes, drive letters), ".." that climbs above the root, and (on the real file system)
// symbolic links that end outside the root after canonicalisation.

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ledge::content {

/// Bad input: what() reads "file: place: message" ("file: message" when there is no place).
class LoadError : public std::runtime_error {
public:
    LoadError(std::string file, std::string place, std::string message);
    const std::string& file() const { return file_; }
    const std::string& place() const { return place_; }  ///< e.g. "layer 'Ground' (id 1) > property 'hp'"
    const std::string& message() const { return message_; }

private:
    std::string file_, place_, message_;
};

/// Resolves `reference`, written inside the file `referrer` (root-relative), against the folder of
/// `referrer`. Returns the normalised root-relative path, or nullopt with the reason in `why`.
std::optional<std::string> resolveReference(std::string_view referrer, std::string_view reference,
                                            std::string& why);

/// Whether `path` is a normalised root-relative path (no empty, "." or ".." segment, no '\\', ':').
bool isSafeRelativePath(std::string_view path);

class FileSource {
public:
    virtual ~FileSource() = default;
    /// The bytes of `path`; nullopt with the reason in `why` when the path is unsafe, the file is
    /// missing or larger than `maxBytes`.
    virtual std::optional<std::string> read(const std::string& path, std::size_t maxBytes,
                                            std::string& why) const = 0;
    /// Whether `path` is safe and names an existing file.
    virtual bool exists(const std::string& path) const = 0;
    /// Why `path` does not exist() ("file not found", "is a FIFO, not a regular file").
    virtual std::string whyMissing(const std::string&) const { return "file not found"; }
    /// How to name `path` in messages.
    virtual std::string displayName(const std::string& path) const { return path; }
};

/// Files under a folder of the real file system.
class FilesystemSource final : public FileSource {
public:
    /// Throws LoadError when `root` is not an existing folder.
    explicit FilesystemSource(const std::filesystem::path& root);
    std::optional<std::string> read(const std::string& path, std::size_t maxBytes,
                                    std::string& why) const override;
    bool exists(const std::string& path) const override;
    std::string whyMissing(const std::string& path) const override;
    std::string displayName(const std::string& path) const override;
    const std::filesystem::path& root() const { return root_; }

private:
    std::optional<std::filesystem::path> locate(const std::string& path, std::string& why) const;
    bool inside(const std::filesystem::path& real) const;
    std::filesystem::path root_;  // canonical
};

/// An in-memory folder: root-relative name -> bytes (for tests and fuzzers).
class MemorySource final : public FileSource {
public:
    MemorySource() = default;
    explicit MemorySource(std::map<std::string, std::string> files) : files_(std::move(files)) {}
    void add(std::string path, std::string bytes) { files_[std::move(path)] = std::move(bytes); }
    std::optional<std::string> read(const std::string& path, std::size_t maxBytes,
                                    std::string& why) const override;
    bool exists(const std::string& path) const override;

private:
    std::map<std::string, std::string> files_;
};

}  // namespace ledge::content
