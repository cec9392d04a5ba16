#pragma once
// Outputs of a command: none may land on one of its input files or on another output, and each
// must be writable before any work starts. The files themselves are written through AtomicFile,
// so a failed run never leaves a half-written file under the final name.
#include <filesystem>
#include <string>
#include <vector>

namespace ledge::cli {

class OutputFiles {
  public:
    // A file the command reads.
    void addInput(const std::filesystem::path& path);
    // Registers an output named by `option` (for messages, "--gif"). Throws CliError when it is a
    // folder, one of the inputs, or another output.
    void claim(const std::string& option, const std::filesystem::path& path);
    // Checks the claimed outputs against inputs added since they were claimed.
    void recheck() const;
    // Throws CliError when a file cannot be created at `path` (its folder is missing or read-only).
    static void probeWritable(const std::filesystem::path& path);

  private:
    struct Output {
        std::string option;
        std::filesystem::path path;
    };
    void checkAgainstInputs(const Output& output) const;

    std::vector<std::filesystem::path> inputs_;
    std::vector<Output> outputs_;
};

// Whether two paths name the same file (hard links and different spellings included).
bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b);

} // namespace ledge::cli
