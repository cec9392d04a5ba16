#pragma once
// What a path names, checked before a file is read from it or written to it, with messages that
// say why a path cannot be used ("cannot read: permission denied", "is a FIFO, not a regular file").
#include <cstddef>
#include <filesystem>
#include <string>

namespace ledge::files {

enum class OutputKind {
    NewFile,      // nothing there yet: a new file is created
    ExistingFile, // a writable regular file, replaced whole
    Discard,      // the null device: everything written is dropped
};

// Whether a whole new file may be put at `path`, without writing anything. Refused with FileError:
// an empty name, a folder, a symbolic link (outputs never go through a link at the final name), a
// device other than the null device, a FIFO, a socket, a read-only file (even for root), a missing
// folder or a folder that is not one.
OutputKind checkOutputPath(const std::filesystem::path& path);

// Whether two paths name the same file: the same file identity once both exist (hard links and
// links in the folders included), the same absolute normalised path otherwise. A path that exists
// never names the same file as one that does not.
bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b);

// `path` made absolute and normalised, with the links of its existing folders resolved.
std::filesystem::path absoluteNormal(const std::filesystem::path& path);

// Why a file cannot be read, for errno from open() or read(): "no such file", "permission denied".
std::string readFailure(int error);

// Why `path` cannot be read as a regular file ("is a FIFO, not a regular file", "cannot read:
// permission denied"); empty when it can. Opens and closes it without blocking.
std::string whyNotReadable(const std::filesystem::path& path);

// A regular file open for reading. Opening never blocks (a FIFO is refused, not waited on).
class InputFile {
  public:
    // Throws FileError "<path>: cannot read: <why>" or "<path>: is a FIFO, not a regular file".
    explicit InputFile(const std::filesystem::path& path);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Reads up to `size` bytes; 0 at the end of the file. Throws FileError naming the file.
    std::size_t read(char* data, std::size_t size);

  private:
    std::filesystem::path path_;
    int fd_ = -1;
};

} // namespace ledge::files
