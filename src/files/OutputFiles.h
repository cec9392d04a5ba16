#pragma once
// Outputs of a command, checked before any work starts: each names a regular file or nothing (or
// the null device, or stdout where the option allows "-"), never a link, a folder, a device, a
// FIFO or a read-only file; none is one of the command's inputs or another output, compared as
// absolute normalised paths and by file identity. The files themselves are written through
// AtomicFile, so a failed run never leaves a half-written file under the final name.
#include "files/FileError.h"

#include <filesystem>
#include <string>
#include <vector>

namespace ledge::files {

// An output refused; what() reads "<option> <path>: <why>". `usage()`: the command line itself
// is wrong (an empty name, "-" where stdout is not allowed), not the file.
class OutputError : public FileError {
  public:
    OutputError(const std::string& message, bool usage) : FileError(message), usage_(usage) {}
    bool usage() const { return usage_; }

  private:
    bool usage_;
};

class OutputFiles {
  public:
    // A file the command reads.
    void addInput(const std::filesystem::path& path);
    // Registers an output named by `option` (for messages, "--gif"). Throws OutputError when the
    // name is empty or "-" where stdout is not allowed (usage), the path is refused, is an input
    // or another output, or no file can be created beside it.
    void claim(const std::string& option, const std::filesystem::path& path, bool stdoutAllowed = false);
    // Checks the claimed outputs against inputs added since they were claimed.
    void recheck() const;

  private:
    struct Output {
        std::string option;
        std::filesystem::path path;
    };
    void checkAgainstInputs(const Output& output) const;

    std::vector<std::filesystem::path> inputs_;
    std::vector<Output> outputs_;
};

// "-": the option's output goes to stdout.
inline bool isStdout(const std::filesystem::path& path) { return path == "-"; }

} // namespace ledge::files
