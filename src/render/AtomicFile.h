#pragma once

#include <cstddef>
#include <cstdio>
#include <filesystem>

namespace ledge::render {

// A file written under a temporary name beside its target and renamed into place by commit(),
// so a failed or abandoned write never leaves a half-written file under the final name.
class AtomicFile {
  public:
    // Creates the temporary file; throws RenderError naming `target` when it cannot.
    explicit AtomicFile(std::filesystem::path target);
    // Removes the temporary file unless commit() succeeded.
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Appends bytes; false when the write failed (the failure is reported again by commit()).
    // Never throws, so C libraries can call it from their output callbacks.
    bool write(const void* data, std::size_t size) noexcept;
    // Closes the file and renames it to the target; throws RenderError naming the target on failure.
    void commit();

    const std::filesystem::path& target() const { return target_; }

  private:
    void discard() noexcept;

    std::filesystem::path target_;
    std::filesystem::path temporary_;
    std::FILE* file_ = nullptr;
    bool failed_ = false;
};

} // namespace ledge::render
