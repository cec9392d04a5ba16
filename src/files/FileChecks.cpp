/*
 * Decides whether a path can be written or read, and words the reason when it cannot. The output
 * check only looks at the path and sorts it into new file, existing file or null device, while
 * reading opens the file first and judges the open descriptor. Both sides draw their wording from
 * the same helpers, where an empty reason means no objection. Nothing is remembered between
 * checks, so an answer describes only the moment it was given.
 */
#include "files/FileChecks.h"

#include "files/FileError.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <system_error>

namespace ledge::files {
namespace {

[[noreturn]] void refuse(const std::filesystem::path& path, const std::string& why) {
    throw FileError(path.string() + ": " + why);
}

// Why something that is not a regular file cannot stand in for one; "" for a regular file.
std::string notARegularFile(mode_t mode) {
    if (S_ISREG(mode)) return "";
    if (S_ISDIR(mode)) return "is a folder, not a file";
    if (S_ISLNK(mode)) return "is a symbolic link; files are never written through a link (name the file it points to)";
    if (S_ISFIFO(mode)) return "is a FIFO, not a regular file";
    if (S_ISSOCK(mode)) return "is a socket, not a regular file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a regular file";
    return "is not a regular file";
}

bool isNullDevice(const struct stat& st) {
    struct stat null {};
    // Compares device numbers rather than names, so another node for the same device counts too.
    return S_ISCHR(st.st_mode) && ::stat("/dev/null", &null) == 0 && S_ISCHR(null.st_mode) && st.st_rdev == null.st_rdev;
}

std::filesystem::path folderOf(const std::filesystem::path& path) {
    const std::filesystem::path parent = path.parent_path();
    // A bare name such as "out.gif" has an empty parent, which stat() would report as missing; "."
    // stands for the current folder.
    return parent.empty() ? std::filesystem::path(".") : parent;
}

} // namespace

std::string readFailure(int error) {
    switch (error) {
    case ENOENT: return "no such file";
    case EACCES:
    case EPERM: return "permission denied";
    case EISDIR: return "is a folder, not a file";
    case ENOTDIR: return "a part of the path is not a folder";
    case ELOOP: return "too many levels of symbolic links";
    case ENAMETOOLONG: return "the name is too long";
    default: return std::strerror(error);
    }
}

OutputKind checkOutputPath(const std::filesystem::path& path) {
    if (path.empty()) throw FileError("an output needs a file name (got an empty one)");
    // A trailing slash, as in "out/", leaves an empty file name and is refused here, before the
    // disk is consulted.
    if (path.filename().empty() || path.filename() == "." || path.filename() == "..")
        refuse(path, "names a folder, not a file");
    struct stat st {};
    // lstat() describes a link itself, so even a link whose target is missing is found here and
    // refused, not taken for a new file.
    if (::lstat(path.c_str(), &st) == 0) {
        // Has to precede the regular-file test, which would refuse the null device as a character
        // device.
        if (isNullDevice(st)) return OutputKind::Discard;
        if (const std::string why = notARegularFile(st.st_mode); !why.empty()) refuse(path, why);
        // The mode bits, not access(): root may write anything, but a file a user made read-only
        // is one they mean to keep.
        if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path.c_str(), W_OK) != 0)
            refuse(path, "is read-only; it is not replaced");
        return OutputKind::ExistingFile;
    }
    const int error = errno;
    // ENOENT can mean a missing file or a missing folder on the way to it, so the folder is
    // examined next to tell the two apart.
    if (error != ENOENT) refuse(path, "cannot write: " + readFailure(error));
    const std::filesystem::path folder = folderOf(path);
    struct stat dir {};
    if (::stat(folder.c_str(), &dir) != 0) {
        const int folderError = errno;
        refuse(path, folderError == ENOENT ? "cannot write: the folder " + folder.string() + " does not exist"
                                           : "cannot write: " + readFailure(folderError));
    }
    if (!S_ISDIR(dir.st_mode)) refuse(path, "cannot write: " + folder.string() + " is not a folder");
    return OutputKind::NewFile;
}

std::filesystem::path absoluteNormal(const std::filesystem::path& path) {
    std::error_code error;
    // The error-code overloads report failure without throwing; each step then falls back to the
    // best path so far, at worst the one passed in.
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error) absolute = path;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(absolute, error);
    return (error ? absolute : canonical).lexically_normal();
}

bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    struct stat sa {};
    struct stat sb {};
    const bool hasA = ::stat(a.c_str(), &sa) == 0;
    const bool hasB = ::stat(b.c_str(), &sb) == 0;
    if (hasA && hasB) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    if (hasA != hasB) return false;
    // Neither path could be examined, so only the names are left: "out.gif" and "./out.gif"
    // normalise to the same path and match.
    return absoluteNormal(a) == absoluteNormal(b);
}

namespace {

// A descriptor of the regular file at `path`, or -1 with the reason in `why`. O_NONBLOCK keeps a
// FIFO from waiting for a writer; it is cleared again for the reads.
int openRegular(const std::filesystem::path& path, std::string& why) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        why = "cannot read: " + readFailure(errno);
        return -1;
    }
    struct stat st {};
    // Asks the descriptor, not the path, so the type judged is that of the file actually opened,
    // even if the name has since been given to another.
    if (::fstat(fd, &st) != 0) why = "cannot read: " + readFailure(errno);
    else why = notARegularFile(st.st_mode);
    if (!why.empty()) {
        ::close(fd);
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

} // namespace

std::string whyNotReadable(const std::filesystem::path& path) {
    std::string why;
    const int fd = openRegular(path, why);
    if (fd >= 0) ::close(fd);
    return why;
}

InputFile::InputFile(const std::filesystem::path& path) : path_(path) {
    if (path.empty()) throw FileError("a file to read needs a name (got an empty one)");
    std::string why;
    fd_ = openRegular(path, why);
    // A constructor that throws gets no destructor call; openRegular() has already closed whatever
    // it opened.
    if (fd_ < 0) refuse(path, why);
}

InputFile::~InputFile() {
    if (fd_ >= 0) ::close(fd_);
}

std::size_t InputFile::read(char* data, std::size_t size) {
    for (;;) {
        const ssize_t got = ::read(fd_, data, size);
        if (got >= 0) return static_cast<std::size_t>(got);
        // A read interrupted by a signal is tried again. Short counts go back to the caller as
        // they are, so a whole file takes repeated calls until 0.
        if (errno != EINTR) refuse(path_, "cannot read: " + readFailure(errno));
    }
}

} // namespace ledge::files
