/*
 * Checks that a file written through a temporary beside its target replaces that target only on
 * commit, and that each refusal or failure leaves the target as it was. The tests work on real
 * files in a scratch folder, then read back contents, modes and the folder's listing, where a
 * forgotten temporary would show up as an extra entry. Several of them change state of the whole
 * process (umask, file size limit, signal handling, working directory) and put it back before they
 * end, since later tests in the same process would inherit it.
 */
#include "files/AtomicFile.h"
#include "files/FileChecks.h"
#include "files/FileError.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace ledge::files {
namespace {

using test::readFile;
using test::writeFile;

// The mask drops the file type and keeps the permission, set-id and sticky bits: 0100644 becomes
// 0644.
mode_t modeOf(const std::filesystem::path& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

// Returns the text of the refusal, or "no error" when the write went through, so that an
// unexpected success fails the comparison with its message. Exceptions other than FileError pass
// through and fail the test.
std::string writeError(const std::filesystem::path& path) {
    try {
        writeFileAtomically(path, "new");
    } catch (const FileError& e) {
        return e.what();
    }
    return "no error";
}

TEST(AtomicFileTest, WritesWholeFilesAndKeepsTheModeOfTheFileItReplaces) {
    test::ScratchFolder dir;
    // Fixes the mode a new file gets: 0666 without the bits of 022 is 0644, whatever umask the
    // test was started with.
    const mode_t mask = ::umask(022);
    writeFileAtomically(dir / "a.txt", "first");
    EXPECT_EQ(readFile(dir / "a.txt"), "first");
    EXPECT_EQ(modeOf(dir / "a.txt"), 0644u);
    ::chmod((dir / "a.txt").c_str(), 0600);
    // The replacement is a new file under the old name, so 0600 survives only if it is carried
    // over; the umask alone would give 0644 again.
    writeFileAtomically(dir / "a.txt", "second");
    EXPECT_EQ(readFile(dir / "a.txt"), "second");
    EXPECT_EQ(modeOf(dir / "a.txt"), 0600u);
    ::umask(mask);

    {
        // Goes out of scope without a commit: the temporary has to vanish and "second" has to
        // stay.
        AtomicFile abandoned(dir / "a.txt");
        abandoned.append("half of a third");
        const std::string name = abandoned.temporary().filename();
        EXPECT_EQ(abandoned.temporary().parent_path(), std::filesystem::absolute(dir.path()));
        // rfind with position 0 can match only at the start, so this tests for a prefix. The six X
        // stand for characters that vary, which is why the next check compares just the length.
        EXPECT_EQ(name.rfind(".a.txt.ledge-", 0), 0u) << name;
        EXPECT_EQ(name.size(), std::string(".a.txt.ledge-XXXXXX.tmp").size()) << name;
        EXPECT_TRUE(std::filesystem::exists(abandoned.temporary()));
    }
    EXPECT_EQ(readFile(dir / "a.txt"), "second");
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"a.txt"});

    // Two files open on one target at once never share a temporary file.
    AtomicFile one(dir / "b.txt");
    AtomicFile two(dir / "b.txt");
    EXPECT_NE(one.temporary(), two.temporary());
    one.append("one");
    two.append("two");
    one.commit();
    // Both commits succeed and the later one wins, replacing the "one" that was in place by then.
    two.commit();
    EXPECT_EQ(readFile(dir / "b.txt"), "two");
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"a.txt", "b.txt"}));
}

TEST(AtomicFileTest, RefusesEverythingButARegularWritableFileOrNothing) {
    test::ScratchFolder dir;
    writeFile(dir / "kept.txt", "kept");
    writeFile(dir / "readonly.txt", "mine");
    ::chmod((dir / "readonly.txt").c_str(), 0444);
    // A relative link target is resolved from the link's own folder, so this one reaches kept.txt
    // while the next leads to nothing.
    std::filesystem::create_symlink("kept.txt", dir / "link.txt");
    std::filesystem::create_symlink("nowhere.txt", dir / "dangling.txt");
    std::filesystem::create_directories(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
    const std::string d = dir.path().string() + "/";
    // Each pair is a name inside the folder and the reason expected after "<full path>: ". The
    // path is repeated as given, so "folder/" keeps its slash in the message.
    const std::pair<std::string, std::string> cases[] = {
        {"link.txt", "is a symbolic link; files are never written through a link (name the file it points to)"},
        {"dangling.txt", "is a symbolic link; files are never written through a link (name the file it points to)"},
        {"folder", "is a folder, not a file"},
        {"folder/", "names a folder, not a file"},
        {"fifo", "is a FIFO, not a regular file"},
        {"readonly.txt", "is read-only; it is not replaced"}, // even for root
        {"missing/x.txt", "cannot write: the folder " + d + "missing does not exist"},
        {"kept.txt/x.txt", "cannot write: a part of the path is not a folder"},
    };
    for (const auto& [name, why] : cases) EXPECT_EQ(writeError(dir / name), d + name + ": " + why);
    EXPECT_EQ(writeError(""), "an output needs a file name (got an empty one)");
    if (std::filesystem::exists("/dev/full")) {
        EXPECT_EQ(writeError("/dev/full"), "/dev/full: is a device, not a regular file");
    }

    // A refusal must have no side effects: no temporary is left in the listing, and nowhere.txt
    // was not created through the dangling link.
    EXPECT_EQ(readFile(dir / "kept.txt"), "kept");
    EXPECT_EQ(readFile(dir / "readonly.txt"), "mine");
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir / "nowhere.txt"));
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"dangling.txt", "fifo", "folder", "kept.txt", "link.txt",
                                                       "readonly.txt"}));

    // The null device takes everything and keeps nothing.
    EXPECT_EQ(checkOutputPath("/dev/null"), OutputKind::Discard);
    writeFileAtomically("/dev/null", "gone");
}

TEST(AtomicFileTest, AFailedWriteSaysWhyAtOnceAndLeavesTheTargetAsItWas) {
    test::ScratchFolder dir;
    writeFile(dir / "big.bin", "old");
    // A file size limit stands in for a full disk: the write fails with a reason of its own.
    struct rlimit saved {};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
    // write fail with EFBIG, whose text is the "File too large" expected below.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    // Starting from the saved limits keeps the hard limit, so that the soft one can be raised
    // again afterwards.
    struct rlimit small = saved;
    small.rlim_cur = 100'000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string message;
    std::size_t written = 0;
    {
        AtomicFile file(dir / "big.bin");
        const std::string chunk(10'000, 'x');
        try {
            // A throwing append skips the increment, so written counts the accepted bytes. If each
            // chunk went straight to the file, the eleventh would fail with written at 100,000;
            // the bound of 200,000 below leaves room for buffering, yet lies far under the million
            // a late report would reach.
            for (; written < 1'000'000; written += chunk.size()) file.append(chunk);
        } catch (const FileError& e) {
            message = e.what();
        }
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(message, (dir / "big.bin").string() + ": cannot write: File too large");
    EXPECT_LT(written, 200'000u) << "fails as soon as the write does, not at the end";
    EXPECT_EQ(readFile(dir / "big.bin"), "old");
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"big.bin"});
}

TEST(AtomicFileTest, ASignalRemovesTheTemporaryFilesAndEndsWithItsStatus) {
    test::ScratchFolder dir;
    // The statuses follow the shell's convention of 128 plus the signal number: SIGINT is 2,
    // giving 130, and SIGTERM is 15, giving 143.
    for (const auto& [signal, status] : {std::pair{SIGINT, 130}, std::pair{SIGTERM, 143}, std::pair{SIGHUP, 129},
                                         std::pair{SIGPIPE, 141}}) {
        // The signal is raised in a child, so the handlers and the exit do not touch the test
        // process.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Two files are open when the signal arrives, one with data and one still empty, and
            // both temporaries must go. Were raise to return, _exit(0) would end the child without
            // running destructors, and its status 0 would match none of the expected ones.
            removeTemporariesOnSignals();
            AtomicFile a(dir / "a.txt");
            AtomicFile b(dir / "b.txt");
            a.append("unfinished");
            ::raise(signal);
            ::_exit(0);
        }
        int raw = 0;
        ASSERT_EQ(::waitpid(child, &raw, 0), child);
        // Demands a regular exit with a status; a child killed by the signal itself would fail
        // here.
        ASSERT_TRUE(WIFEXITED(raw));
        EXPECT_EQ(WEXITSTATUS(raw), status);
        // The streamed message is evaluated only on failure, when the list has a first entry to
        // show.
        EXPECT_TRUE(dir.entries().empty()) << dir.entries().front();
    }
}

TEST(AtomicFileTest, SameFileComparesAbsolutePathsAndFileIdentity) {
    test::ScratchFolder dir;
    const std::filesystem::path here = std::filesystem::current_path();
    // Relative names are resolved against the working directory, so the test moves into the folder
    // and returns at its end.
    std::filesystem::current_path(dir.path());
    writeFile("real.txt", "x");
    std::filesystem::create_hard_link("real.txt", "hard.txt");
    std::filesystem::create_directories("sub");
    std::filesystem::create_directory_symlink("sub", "alias");
    EXPECT_TRUE(sameFile("a.out", "./a.out")); // neither exists
    EXPECT_TRUE(sameFile("a.out", dir / "a.out"));
    EXPECT_TRUE(sameFile("sub/../a.out", "a.out"));
    // Neither t.txt exists, so there is no file identity to compare; the answer has to come from
    // resolving the linked folder.
    EXPECT_TRUE(sameFile("alias/t.txt", "sub/t.txt"));
    // Two different paths that no path comparison could equate: the hard link shares the file's
    // identity.
    EXPECT_TRUE(sameFile("real.txt", "hard.txt"));
    EXPECT_TRUE(sameFile("real.txt", dir / "sub" / ".." / "real.txt"));
    EXPECT_FALSE(sameFile("a.out", "b.out"));
    EXPECT_FALSE(sameFile("real.txt", "sub/real.txt"));
    std::filesystem::current_path(here);
}

} // namespace
} // namespace ledge::files
