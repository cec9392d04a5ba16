#pragma once
// Files written whole or not at all. The bytes go to a temporary file created exclusively beside
// the target (".<name>.ledge-XXXXXX.tmp", the X's random, mode 0644 less the umask, or the mode of
// the file it replaces), which commit() renames over the target. An abandoned or failed write
// removes the temporary file and leaves the target as it was.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace ledge::files {

class AtomicFile {
  public:
    // Checks the target (checkOutputPath: no link, folder, device or read-only file) and creates
    // the temporary file; throws FileError naming the target and saying why when it cannot. A
    // target that is the null device takes the bytes and drops them.
    explicit AtomicFile(std::filesystem::path target);
    // Removes the temporary file unless commit() succeeded.
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Appends bytes; false once a write has failed (failure() says why). Never throws, so C
    // libraries can call it from their output callbacks.
    bool write(const void* data, std::size_t size) noexcept;
    // Appends bytes; throws FileError "<target>: cannot write: <why>" as soon as a write fails.
    void append(std::string_view bytes);
    // Writes what is buffered, syncs and renames the file into place; throws FileError naming the
    // target and saying why on failure (and then leaves the target as it was).
    void commit();

    const std::filesystem::path& target() const { return target_; }
    // Why the first failed write failed ("No space left on device"); empty while none has.
    const std::string& failure() const { return failure_; }
    // The temporary file's path; empty for the null device and after commit().
    const std::filesystem::path& temporary() const { return temporary_; }

  private:
    bool flush() noexcept;
    void discard() noexcept;

    std::filesystem::path target_;
    std::filesystem::path temporary_;
    int fd_ = -1;
    int slot_ = -1; // in the list of temporary files removed on a signal
    bool discarding_ = false;
    bool committed_ = false;
    std::string failure_;
    std::string buffer_;
};

// Writes `bytes` as the whole file at `path`, atomically (see AtomicFile); throws FileError.
void writeFileAtomically(const std::filesystem::path& path, std::string_view bytes);

// Makes SIGINT, SIGTERM, SIGHUP and SIGPIPE (a reader of stdout that went away) remove every
// unfinished AtomicFile's temporary file, then end the program with status 128 + the signal's
// number (130, 143, 129, 141). For programs that leave
// their signals to the default action (command-line tools); a window that handles them itself
// does not call it.
void removeTemporariesOnSignals();

} // namespace ledge::files
