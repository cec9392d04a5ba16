/*
 * Bytes go to a temporary file in the target's directory, and commit() closes it before renaming
 * it to the target. A failed write sets failed_, which makes later writes return false and
 * commit() throw. An empty temporary_ tells discard(), which the destructor runs too, that there
 * is no file to remove.
 */
#include "render/AtomicFile.h"

#include "render/RenderError.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <unistd.h>

namespace ledge::render {
namespace {

// The process id keeps two programs writing the same target from sharing a temporary file.
std::filesystem::path temporaryBeside(const std::filesystem::path& target) {
    std::filesystem::path temporary = target;
    temporary += ".";
    temporary += std::to_string(::getpid());
    temporary += ".tmp";
    return temporary;
}

} // namespace

AtomicFile::AtomicFile(std::filesystem::path target)
    : target_(std::move(target)), temporary_(temporaryBeside(target_)) {
    // A target such as "out/" has no file name, and the suffix alone would name a file inside that
    // directory.
    if (target_.filename().empty()) throw RenderError(target_.string() + ": not a file name");
    file_ = std::fopen(temporary_.c_str(), "wb");
    if (file_ == nullptr) {
        throw RenderError(target_.string() + ": cannot write: " + std::strerror(errno));
    }
}

AtomicFile::~AtomicFile() {
    discard();
}

bool AtomicFile::write(const void* data, std::size_t size) noexcept {
    if (file_ == nullptr || failed_) return false;
    if (size != 0 && std::fwrite(data, 1, size, file_) != size) failed_ = true;
    return !failed_;
}

void AtomicFile::commit() {
    if (file_ == nullptr) throw RenderError(target_.string() + ": already closed");
    // fclose flushes buffered bytes, so a full disk may show up only here.
    const bool closed = std::fclose(file_) == 0;
    // Cleared even when fclose fails, because the stream is gone and discard() must not close it
    // again.
    file_ = nullptr;
    if (failed_ || !closed) {
        discard();
        throw RenderError(target_.string() + ": write failed");
    }
    std::error_code error;
    std::filesystem::rename(temporary_, target_, error);
    if (error) {
        discard();
        throw RenderError(target_.string() +
                          ": cannot rename the finished file into place: " + error.message());
    }
    temporary_.clear();
}

void AtomicFile::discard() noexcept {
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!temporary_.empty()) {
        std::error_code ignored;
        std::filesystem::remove(temporary_, ignored);
        temporary_.clear();
    }
}

} // namespace ledge::render
