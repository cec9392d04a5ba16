// Temporary files are listed in a fixed table of slots that a signal handler can walk without
// locks or allocation: a slot is claimed (state 1), its path written, then published (state 2);
// the handler unlinks every published path. unlink() and _exit() are async-signal-safe.
#include "files/AtomicFile.h"

#include "files/FileChecks.h"
#include "files/FileError.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace ledge::files {
namespace {

constexpr int kSlots = 64;
constexpr std::size_t kMaxPath = 4096;
constexpr std::size_t kBufferBytes = 64 * 1024;
// A temporary name stays within the 255 bytes a file name may have.
constexpr std::size_t kMaxNameInTemporary = 200;

struct Slot {
    std::atomic<int> state{0}; // 0 free, 1 being filled, 2 published
    char path[kMaxPath];
};
Slot gSlots[kSlots];

int publish(const std::filesystem::path& path) noexcept {
    const std::string& text = path.native();
    if (text.size() >= kMaxPath) return -1;
    for (int i = 0; i < kSlots; ++i) {
        int expected = 0;
        if (!gSlots[i].state.compare_exchange_strong(expected, 1)) continue;
        std::memcpy(gSlots[i].path, text.c_str(), text.size() + 1);
        gSlots[i].state.store(2);
        return i;
    }
    return -1; // the file is still removed by its owner; only a signal would miss it
}

void release(int slot) noexcept {
    if (slot >= 0) gSlots[slot].state.store(0);
}

extern "C" void removeTemporariesAndExit(int signal) {
    for (Slot& slot : gSlots)
        if (slot.state.load() == 2) ::unlink(slot.path);
    ::_exit(128 + signal);
}

std::string randomTag() {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device device;
    std::string tag;
    for (int i = 0; i < 6; ++i) tag += kLetters[device() % (sizeof kLetters - 1)];
    return tag;
}

[[noreturn]] void fail(const std::filesystem::path& target, const std::string& why) {
    throw FileError(target.string() + ": " + why);
}

} // namespace

AtomicFile::AtomicFile(std::filesystem::path target) : target_(std::move(target)) {
    const OutputKind kind = checkOutputPath(target_);
    if (kind == OutputKind::Discard) {
        discarding_ = true;
        return;
    }
    mode_t mode = 0644; // less the umask, which open() applies
    struct stat existing {};
    const bool replacing = kind == OutputKind::ExistingFile && ::stat(target_.c_str(), &existing) == 0;
    if (replacing) mode = existing.st_mode & 07777;

    const std::filesystem::path folder = std::filesystem::absolute(target_).parent_path();
    std::string name = target_.filename().string().substr(0, kMaxNameInTemporary);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path candidate = folder / ("." + name + ".ledge-" + randomTag() + ".tmp");
        // The slot is taken before the file exists, so a signal between the two cannot leave it.
        slot_ = publish(candidate);
        fd_ = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd_ >= 0) {
            temporary_ = candidate;
            if (replacing) ::fchmod(fd_, mode); // the umask applied to the old file's mode too
            buffer_.reserve(kBufferBytes);
            return;
        }
        const int error = errno;
        release(slot_);
        slot_ = -1;
        if (error != EEXIST) fail(target_, "cannot write: " + readFailure(error));
    }
    fail(target_, "cannot write: no free temporary name in " + folder.string());
}

AtomicFile::~AtomicFile() {
    discard();
}

bool AtomicFile::flush() noexcept {
    std::size_t done = 0;
    while (done < buffer_.size()) {
        const ssize_t wrote = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) {
            failure_ = wrote < 0 ? std::strerror(errno) : "the file system took no bytes";
            return false;
        }
        done += static_cast<std::size_t>(wrote);
    }
    buffer_.clear();
    return true;
}

bool AtomicFile::write(const void* data, std::size_t size) noexcept {
    if (!failure_.empty() || committed_) return false;
    if (discarding_ || size == 0) return true;
    if (fd_ < 0) return false;
    try {
        buffer_.append(static_cast<const char*>(data), size);
    } catch (...) {
        failure_ = "out of memory";
        return false;
    }
    return buffer_.size() < kBufferBytes || flush();
}

void AtomicFile::append(std::string_view bytes) {
    if (committed_) fail(target_, "already finished");
    if (!write(bytes.data(), bytes.size())) fail(target_, "cannot write: " + failure_);
}

void AtomicFile::commit() {
    if (committed_) fail(target_, "already finished");
    if (discarding_) {
        committed_ = true;
        return;
    }
    if (fd_ < 0) fail(target_, "already closed");
    if (failure_.empty() && flush() && ::fsync(fd_) != 0) failure_ = std::strerror(errno);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && failure_.empty()) failure_ = std::strerror(errno);
    if (!failure_.empty()) {
        const std::string why = failure_;
        discard();
        fail(target_, "cannot write: " + why);
    }
    // Something may have been put at the final name since the checks: a link or a device there
    // is still never replaced.
    try {
        checkOutputPath(target_);
    } catch (const FileError&) {
        discard();
        throw;
    }
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
        const int error = errno;
        discard();
        fail(target_, std::string("cannot put the finished file in place: ") + std::strerror(error));
    }
    release(slot_);
    slot_ = -1;
    temporary_.clear();
    committed_ = true;
}

void AtomicFile::discard() noexcept {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
    release(slot_);
    slot_ = -1;
}

void writeFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
    AtomicFile file(path);
    file.append(bytes);
    file.commit();
}

void removeTemporariesOnSignals() {
    struct sigaction action {};
    action.sa_handler = removeTemporariesAndExit;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&action.sa_mask, signal);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) ::sigaction(signal, &action, nullptr);
}

} // namespace ledge::files
