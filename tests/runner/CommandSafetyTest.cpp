// Every `ledge` command run as a user runs it, in a scratch folder holding a level, a script and
// things that are not regular files (a FIFO, links, a folder, a read-only file). The rule under
// test: a command never changes a file it did not create, except its named outputs, and those only
// when it succeeded. Each case checks the status, the message and every file of the folder, byte
// for byte (links by their target), before and after.
#include "RunnerFixtures.h"
#include "content/ExportRecord.h"
#include "content/TiledProjectExport.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace ledge::runner_test {
namespace {

namespace fs = std::filesystem;

// Closes the quotes around a single quote, escapes it and opens them again. ledge() applies this
// twice, first to each word and then to the finished command line.
std::string shellQuoted(const std::string& word) {
    std::string q = "'";
    for (char c : word) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// What is at each path of a folder: bytes and mode for files, the target for links.
using Snapshot = std::map<std::string, std::string>;

// Describes a folder tree as text, so that two states can be compared with ==. Names are relative
// to the root. Links to folders are recorded but not entered, which is the default of the
// recursive iterator.
Snapshot snapshot(const fs::path& root) {
    Snapshot out;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path& p = it->path();
        const std::string name = fs::relative(p, root).string();
        struct stat st {};
        ::lstat(p.c_str(), &st);
        // lstat describes the link itself and not its target. The mask keeps the permission bits,
        // so a changed mode counts as a change even when the bytes are the same.
        const std::string mode = std::to_string(st.st_mode & 07777);
        // The type is settled before anything is read: opening a FIFO for reading would block
        // until a writer came, and a dangling link has nothing to read.
        if (S_ISLNK(st.st_mode)) out[name] = "link to " + fs::read_symlink(p).string();
        else if (S_ISFIFO(st.st_mode)) out[name] = "fifo " + mode;
        else if (S_ISDIR(st.st_mode)) out[name] = "folder " + mode;
        else out[name] = "file " + mode + " " + readFile(p);
    }
    return out;
}

// Negative, so it cannot be mistaken for an exit status, which lies between 0 and 255.
constexpr int kRefused = -1;

// One command line and what it may do. An empty message matches any output. The changed set gives
// permission and is not a demand: check() does not require a listed file to be written.
struct Case {
    std::vector<std::string> args;
    int status;                         // kRefused: any failure status
    std::string message;               // part of stderr (of stdout too for kRefused)
    std::set<std::string> changed = {}; // files the run may create or replace (it succeeded)
    std::string shell = "";             // run first, in the same shell ("ulimit -f 64")
};

class CommandSafetyTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!fs::exists(LEDGE_CLI_PATH)) {
            if (std::getenv("CI")) FAIL() << "the ledge program was not built: " << LEDGE_CLI_PATH;
            GTEST_SKIP() << "not built: " << LEDGE_CLI_PATH;
        }
        // The levels are copied, so a command that did overwrite an input would spoil the scratch
        // copy and not the source tree.
        const fs::path levels = fs::path(LEDGE_SOURCE_DIR) / "levels";
        fs::create_directories(dir / "levels");
        for (const char* name : {"tour.tmx", "second.tmx", "animations.json", "tiles.tsx", "tiles.png", "hills.png"})
            fs::copy_file(levels / name, dir / "levels" / name);
        writeFile(dir / "script.txt", "30 right\n@40 jump right\n@50\n");
        writeFile(dir / "bad.txt", "10 right\n2 jmup\n");
        writeFile(dir / "empty.txt", "");
        writeFile(dir / "kept.txt", "a file the user keeps\n");
        writeFile(dir / "readonly.txt", "made read-only by its owner\n");
        ::chmod((dir / "readonly.txt").c_str(), 0444);
        // Both links hold relative targets, which are resolved from the folder the link is in. The
        // first leads to a real file, the second to a name that does not exist.
        fs::create_symlink("kept.txt", dir / "link.txt");
        fs::create_symlink("nowhere.txt", dir / "dangling.txt");
        fs::create_directories(dir / "folder");
        ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
    }

    struct Result {
        int status = -1;
        std::string out;
        std::string err;
    };

    // Runs ledge in the scratch folder; its output is caught in a folder of its own.
    Result ledge(const std::vector<std::string>& args, const std::string& shell = "") {
        // Changing into the scratch folder lets the tables use short relative names, and these
        // come back unchanged in the expected messages.
        std::string command = "cd " + shellQuoted(dir.path().string()) + " && ";
        // Runs in the same shell before ledge, so limits and ignored signals set here are
        // inherited by the command.
        if (!shell.empty()) command += shell + " && ";
        command += shellQuoted(LEDGE_CLI_PATH);
        for (const std::string& a : args) command += " " + shellQuoted(a);
        // The redirections point outside the scratch folder, so the caught output appears in no
        // snapshot.
        command += " >" + shellQuoted((logs / "out").string()) + " 2>" + shellQuoted((logs / "err").string());
        // std::system hands the line to sh, which starts bash with the whole command as one quoted
        // word. That way the limits in a case are read by bash, with its units.
        const int raw = std::system(("bash -c " + shellQuoted(command)).c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readFile(logs / "out"), readFile(logs / "err")};
    }

    // Runs one case and compares the folder before and after. The checks are EXPECTs, so a wrong
    // status still gets its file changes reported, and the remaining cases of a table still run.
    void check(const Case& c) {
        std::string shown;
        for (const std::string& a : c.args) shown += (a.empty() ? "''" : a) + " ";
        SCOPED_TRACE("ledge " + shown);
        const Snapshot before = snapshot(dir.path());
        const Result r = ledge(c.args, c.shell);
        if (c.status == kRefused) {
            // A shell reports a command killed by signal n as 128 + n, and ledge() gives -1 when
            // bash itself did not exit. The range 1 to 127 therefore accepts a refusal but not a
            // crash.
            EXPECT_TRUE(r.status > 0 && r.status < 128) << r.status << " " << r.err;
            EXPECT_NE((r.out + r.err).find(c.message), std::string::npos) << "output: " << r.out << r.err;
        } else {
            EXPECT_EQ(r.status, c.status) << r.err;
            EXPECT_NE(r.err.find(c.message), std::string::npos) << "stderr: " << r.err;
        }
        const Snapshot after = snapshot(dir.path());
        for (const auto& [name, what] : before) {
            // Listed files may have new content, a new mode or be gone; anything else must match
            // in kind, mode and bytes.
            if (c.changed.count(name)) continue;
            const auto now = after.find(name);
            EXPECT_TRUE(now != after.end() && now->second == what) << name << " changed";
        }
        // The reverse direction: the loop above walks the old names and cannot see files that are
        // new.
        for (const auto& [name, what] : after)
            EXPECT_TRUE(before.count(name) || c.changed.count(name)) << name << " was created";
    }

    ScratchDir dir;
    ScratchDir logs;
};

TEST_F(CommandSafetyTest, Run) {
    const std::string tour = "levels/tour.tmx";
    const char* hint = "Run 'ledge run --help' for the options.";
    // The rows share one folder and run in order, so a later row meets the outputs of earlier
    // ones. In the last row t.gif and kept.txt already exist from successful runs and must
    // survive. There bash limits files to 256 KiB, and ignoring XFSZ turns the kill into a failed
    // write that ledge can report.
    const Case cases[] = {
        // Outputs that are one file, or one of the inputs, however they are spelled.
        {{"run", "--frames", "3", "--trace", "a.out", "--png", "./a.out"}, 1, "--png ./a.out: is also the file of --trace"},
        {{"run", tour, "--frames", "3", "--trace", "levels/animations.json"}, 1, "is an input of this command"},
        {{"run", tour, "--frames", "3", "--gif", "levels/../levels/second.tmx"}, 1, "is an input of this command"},
        {{"run", tour, "--frames", "3", "--png", "levels/hills.png"}, 1, "is an input of this command"},
        {{"run", tour, "--frames", "3", "--trace", "levels/tiles.tsx"}, 1, "is an input of this command"},
        {{"run", "--input", "script.txt", "--trace", "./script.txt"}, 1, "is an input of this command"},
        // Only a regular file or nothing; the null device and stdout by name.
        {{"run", "--frames", "3", "--trace", "link.txt"}, 1, "--trace link.txt: is a symbolic link"},
        {{"run", "--frames", "3", "--trace", "dangling.txt"}, 1, "--trace dangling.txt: is a symbolic link"},
        {{"run", "--frames", "3", "--gif", "fifo"}, 1, "--gif fifo: is a FIFO, not a regular file"},
        {{"run", "--frames", "3", "--png", "folder"}, 1, "--png folder: is a folder, not a file"},
        {{"run", "--frames", "3", "--trace", "readonly.txt"}, 1, "--trace readonly.txt: is read-only; it is not replaced"},
        {{"run", "--frames", "3", "--trace", "missing/t.jsonl"}, 1, "the folder missing does not exist"},
        {{"run", "--frames", "3", "--trace", "kept.txt/t.jsonl"}, 1, "a part of the path is not a folder"},
        {{"run", "--frames", "3", "--gif", "-"}, 2, "--gif -: this output cannot go to stdout; name a file"},
        {{"run", "--frames", "3", "--trace", ""}, 2, "--trace: needs a file name (got an empty one)"},
        {{"run", "--frames", "3", "--trace", "/dev/null", "--gif", "/dev/null"}, 0, ""},
        // Inputs that cannot be read say why.
        {{"run", "--input", ""}, 2, "--input: needs a file name (got an empty one)"},
        {{"run", "--input", "none.txt", "--trace", "t.jsonl"}, 1, "none.txt: cannot read: no such file"},
        {{"run", "--input", "fifo", "--trace", "t.jsonl"}, 1, "fifo: is a FIFO, not a regular file"},
        {{"run", "--input", "folder"}, 1, "folder: is a folder, not a file"},
        {{"run", "--input", "empty.txt"}, 1, "empty.txt: the script is empty"},
        {{"run", "--input", "bad.txt", "--trace", "t.jsonl", "--gif", "t.gif"}, 1, "bad.txt:2: unknown word 'jmup'"},
        {{"run", "fifo", "--trace", "t.jsonl"}, 1, "fifo: is a FIFO, not a regular file"},
        {{"run", "folder"}, 1, "folder: is a folder, not a file"},
        {{"run", "nowhere.tmx"}, 1, "nowhere.tmx: no such map file or built-in level"},
        // Numbers out of range are refused, not folded.
        {{"run", "--seed", "-1"}, 2, "--seed: must be a whole number from 0 to 18,446,744,073,709,551,615, got '-1'"},
        {{"run", "--seed", "99999999999999999999999"}, 2, "from 0 to 18,446,744,073,709,551,615"},
        {{"run", "--frames", "0"}, 2, "--frames: must be a whole number from 1 to 100,000,000, got '0'"},
        {{"run", "--frames", std::string(400, '9')}, 2, "(400 characters)"},
        {{"run", "--frames", "10", "--png", "p.png", "--at", "10"}, 2, "--at 10 is past the last frame of the run (9)"},
        {{"run", "--frames", "10", "--png", "p.png", "--at", "10"}, 2, hint},
        {{"bogus"}, 2, "ledge: unknown command 'bogus' (commands: run, soak, check"},
        // Named outputs are written when the run succeeds: replaced whole, the link to one kept.
        {{"run", "--frames", "3", "--trace", "kept.txt"}, 0, "", {"kept.txt"}},
        {{"run", "--input", "script.txt", "--trace", "t.jsonl", "--gif", "t.gif", "--png", "t.png"}, 0, "",
         {"t.jsonl", "t.gif", "t.png"}},
        // A write that fails during the run ends it at once with the reason, and replaces nothing.
        {{"run", "--frames", "100000", "--trace", "kept.txt", "--gif", "t.gif"}, 1, "File too large",
         {}, "trap '' XFSZ; ulimit -f 256"},
    };
    for (const Case& c : cases) check(c);

    // t.jsonl comes from the row with script.txt, whose last line is @50: frames 0 to 50 make 51
    // lines.
    const std::string trace = readFile(dir / "t.jsonl");
    EXPECT_EQ(std::count(trace.begin(), trace.end(), '\n'), 51);
    EXPECT_TRUE(fs::is_symlink(dir / "link.txt"));
    // With the trace on stdout, four frames must give exactly four lines there, so the summary has
    // to move to stderr to keep the stream readable by other programs.
    const Result piped = ledge({"run", "--frames", "4", "--trace", "-"});
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(std::count(piped.out.begin(), piped.out.end(), '\n'), 4) << "only the trace on stdout";
    EXPECT_NE(piped.err.find("frames       4"), std::string::npos) << "the summary goes to stderr";
}

TEST_F(CommandSafetyTest, RunPicksAFileOrABuiltInLevelByName) {
    // The file shares its name with a built-in level, so the bare word has two meanings. The
    // command must ask for a clear spelling with status 2, a usage error, instead of choosing one.
    writeFile(dir / "tour", "not a map");
    const Case cases[] = {
        {{"run", "tour", "--frames", "1"}, 2,
         "'tour' is both a file here and a built-in level: write ./tour for the file or builtin:tour for the "
         "built-in level"},
        {{"run", "./tour", "--frames", "1"}, 1, "tour: neither XML nor JSON"},
        {{"run", "builtin:tour", "--frames", "1"}, 0, ""},
        {{"run", "builtin:nope"}, 1, "builtin:nope: no such built-in level"},
    };
    for (const Case& c : cases) check(c);
}

TEST_F(CommandSafetyTest, APictureThatIsNotARegularFileIsNamedAsSuch) {
    // Replaces the copied picture with a FIFO of the same name. The map itself stays valid, so the
    // fault appears when its image is loaded, and a plain read would wait there without end.
    fs::remove(dir / "levels" / "hills.png");
    ASSERT_EQ(::mkfifo((dir / "levels" / "hills.png").c_str(), 0644), 0);
    check({{"run", "levels/tour.tmx", "--png", "p.png", "--frames", "2"}, 1,
           "image 'hills.png': is a FIFO, not a regular file"});
    fs::remove(dir / "levels" / "hills.png");
    fs::create_directories(dir / "levels" / "hills.png");
    // p.png is not listed as changed, so the refused run must not leave a picture.
    check({{"run", "levels/tour.tmx", "--png", "p.png", "--frames", "2"}, 1, "image 'hills.png': is a folder, not a file"});
}

TEST_F(CommandSafetyTest, Soak) {
    const std::string tour = "levels/tour.tmx";
    // No row lists a changed file. That includes the last one, where the soak finds no fault and
    // so has no script to write.
    const Case cases[] = {
        // The script of a fault is checked like any output, before the soak starts.
        {{"soak", tour, "--frames", "10", "--repro", "levels/animations.json"}, 1, "is an input of this command"},
        {{"soak", tour, "--frames", "10", "--repro", "./levels/second.tmx"}, 1, "is an input of this command"},
        {{"soak", "--frames", "10", "--repro", "link.txt"}, 1, "--repro link.txt: is a symbolic link"},
        {{"soak", "--frames", "10", "--repro", "fifo"}, 1, "--repro fifo: is a FIFO, not a regular file"},
        {{"soak", "--frames", "10", "--repro", "readonly.txt"}, 1, "is read-only"},
        {{"soak", "--frames", "10", "--repro", "missing/r.txt"}, 1, "the folder missing does not exist"},
        {{"soak", "--frames", "10", "--repro", ""}, 2, "--repro: needs a file name (got an empty one)"},
        {{"soak", "--frames", "10", "--warmup", "11"}, 2, "--warmup 11 is more than --frames 10"},
        {{"soak", "--frames", "10", "--max-copies", "-1"}, 2, "--max-copies: must be a whole number from 0 to 1,000,000"},
        {{"soak", "--frames", "10", "--seed", "-1"}, 2, "--seed: must be a whole number from 0"},
        {{"soak", "fifo", "--frames", "10"}, 1, "fifo: is a FIFO, not a regular file"},
        // No fault: no file.
        {{"soak", tour, "--frames", "300", "--warmup", "100"}, 0, ""},
    };
    for (const Case& c : cases) check(c);
}

TEST_F(CommandSafetyTest, Check) {
    // What `check` reports is its own; here it only must read without changing anything.
    const Case cases[] = {
        {{"check", "levels/tour.tmx"}, 0, ""},
        {{"check", "fifo"}, kRefused, "fifo"},
        {{"check", "folder"}, kRefused, "folder"},
        {{"check", "link.txt"}, kRefused, "link.txt"},
        {{"check", "nowhere.tmx"}, kRefused, "nowhere.tmx"},
    };
    for (const Case& c : cases) check(c);
}

TEST_F(CommandSafetyTest, ExportTiledProject) {
    fs::create_directories(dir / "linked");
    // The link is resolved from inside linked, so it leads to kept.txt in the scratch folder.
    // Writing through it would change a file the snapshot watches.
    fs::create_symlink("../kept.txt", dir / "linked" / "ledge-objecttypes.xml");
    fs::create_directories(dir / "piped");
    ASSERT_EQ(::mkfifo((dir / "piped" / "ledge.tiled-session").c_str(), 0644), 0);
    // The templates' folder, or one of its files, leading elsewhere.
    fs::create_directories(dir / "away");
    fs::create_symlink("../folder", dir / "away" / "templates");
    fs::create_directories(dir / "template" / "templates");
    // Two levels up from template/templates is the scratch folder, so this again leads to
    // kept.txt, now from a single template deep in the tree.
    fs::create_symlink("../../kept.txt", dir / "template" / "templates" / "WormEnemy.tx");
    std::set<std::string> project = {"project", "project/ledge.tiled-project", "project/ledge-objecttypes.xml",
                                     "project/ledge.tiled-session", "project/ledge-fields.md", "project/templates",
                                     "project/templates/ledge-pictures.tsx", "project/ledge-exported.txt"};
    // The names of pictures and templates come from the same function that describes the export,
    // so the list of permitted files follows when a type is added.
    const content::TiledProjectFiles files = content::tiledProjectFiles();
    for (const content::TemplatePicture& p : files.pictureFiles) project.insert("project/templates/" + p.file);
    for (const auto& [name, text] : files.templates) project.insert("project/templates/" + name);
    // The project row appears twice on purpose: the first run creates the folder, the second meets
    // its own unchanged files and must replace them without complaint. In the refused rows an
    // extra file from a half-finished export would be reported as created.
    const Case cases[] = {
        {{"export-tiled-project", ""}, 2, "DIR: needs a folder name (got an empty one)"},
        {{"export-tiled-project", "kept.txt"}, 1, "kept.txt: is not a folder"},
        // One file that cannot be written leaves the others unwritten too.
        {{"export-tiled-project", "linked"}, 1, "linked/ledge-objecttypes.xml: is a symbolic link"},
        {{"export-tiled-project", "piped"}, 1, "piped/ledge.tiled-session: is a FIFO, not a regular file"},
        {{"export-tiled-project", "away"}, 1, "away/templates: is a symbolic link"},
        {{"export-tiled-project", "template"}, 1, "template/templates/WormEnemy.tx: is a symbolic link"},
        {{"export-tiled-project", "project"}, 0, "", project},
        {{"export-tiled-project", "project"}, 0, "", project},
    };
    for (const Case& c : cases) check(c);

    // A designer's change (Tiled saves the object types and templates in place) is never replaced
    // unasked; what an earlier export wrote is; the session stays Tiled's.
    const fs::path types = dir / "project" / "ledge-objecttypes.xml";
    const fs::path worm = dir / "project" / "templates" / "WormEnemy.tx";
    // Both files now differ from what the export wrote. The refusal must name the two of them in
    // one message, and check() confirms that neither these nor the untouched files were written.
    writeFile(types, readFile(types) + "<!-- defaults changed in Tiled -->\n");
    writeFile(worm, "an edited template\n");
    check({{"export-tiled-project", "project"}, 1,
           "project/ledge-objecttypes.xml, project/templates/WormEnemy.tx: changed since ledge exported them (in Tiled "
           "or by hand); nothing was written"});
    check({{"export-tiled-project", "project", "--overwrite"}, 0, "", project});
    // The added comment is gone, so --overwrite did replace the edited file.
    EXPECT_EQ(readFile(types), files.objectTypes);

    // Sets up a project from an earlier export: the record lists one file, and that file holds
    // exactly the recorded text. It therefore counts as unchanged by the user and may be replaced,
    // although its text differs from what the export writes now.
    content::ExportRecord older;
    older.add("ledge-fields.md", "what an older ledge wrote\n");
    writeFile(dir / "project" / "ledge-fields.md", "what an older ledge wrote\n");
    writeFile(dir / "project" / "ledge-exported.txt", older.text());
    writeFile(dir / "project" / "ledge.tiled-session", "{\"project\": \"ledge.tiled-project\", \"activeFile\": \"a.tmx\"}\n");
    std::set<std::string> replaced = project;
    // With the session taken off the list, check() fails if the export touches it, so the
    // activeFile entry has to survive byte for byte.
    replaced.erase("project/ledge.tiled-session");
    check({{"export-tiled-project", "project"}, 0, "", replaced});
    EXPECT_EQ(readFile(dir / "project" / "ledge-fields.md"), files.fields);
}

TEST_F(CommandSafetyTest, AnInterruptedRunRemovesItsTemporaryFiles) {
    // The expected status follows the shell convention of 128 plus the signal number: 2 gives 130,
    // 15 gives 143 and 1 gives 129.
    const std::pair<int, int> signals[] = {{SIGINT, 130}, {SIGTERM, 143}, {SIGHUP, 129}};
    for (const auto& [signal, status] : signals) {
        SCOPED_TRACE("signal " + std::to_string(signal));
        const Snapshot before = snapshot(dir.path());
        // fork and exec are used instead of ledge() so that the process id belongs to the command
        // itself and the signal reaches it directly, with no shell between.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // _exit ends the child without running the exit handlers or flushing the buffers it
            // shares with the test process. The codes 99 and 98 tell a failed chdir from a failed
            // exec. The frame count is the largest that --frames accepts, so the run is still
            // going when the signal comes.
            if (::chdir(dir.path().c_str()) != 0) ::_exit(99);
            ::execl(LEDGE_CLI_PATH, LEDGE_CLI_PATH, "run", "--frames", "100000000", "--trace", "kept.txt", "--gif",
                    "long.gif", static_cast<char*>(nullptr));
            ::_exit(98);
        }
        // Wait until both temporary files exist, then interrupt.
        auto temporaries = [&] {
            int n = 0;
            for (const auto& entry : fs::directory_iterator(dir.path()))
                n += entry.path().filename().string().find(".ledge-") != std::string::npos;
            return n;
        };
        // The wait has an end, so a command that creates no temporary files fails the test after
        // 20 seconds instead of hanging it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (temporaries() < 2 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // An EXPECT and not an ASSERT: returning here would leave the child running, as the kill
        // and the waitpid come after it.
        EXPECT_EQ(temporaries(), 2);
        ::kill(child, signal);
        int raw = 0;
        ASSERT_EQ(::waitpid(child, &raw, 0), child);
        // The command must catch the signal, tidy up and exit by itself; dying from the signal
        // would leave the temporary files behind.
        ASSERT_TRUE(WIFEXITED(raw)) << "ended by signal " << WTERMSIG(raw);
        EXPECT_EQ(WEXITSTATUS(raw), status);
        // An equal snapshot means that kept.txt has its old content, long.gif was not created and
        // both temporary files are gone, so the next signal starts from the same folder.
        EXPECT_EQ(snapshot(dir.path()), before);
    }
}

} // namespace
} // namespace ledge::runner_test
