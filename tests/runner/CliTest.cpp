// The `ledge` command as a user meets it: run through the built binary. Skipped when the binary
// has not been built yet (it is built after the tests in the same tree); in CI that fails.
#include "RunnerFixtures.h"
#include "host/Menus.h"
#include "host/Progress.h"
#include "render/Png.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ledge::runner_test {
namespace {

// The status stays -1 when the command did not exit by itself, for example when a signal ended it,
// so it matches none of the statuses the tests expect.
struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

// Makes one shell word of any text. Inside single quotes only the quote itself is special, so it
// is written as close, escaped quote, reopen: it's becomes 'it'\''s'. An empty string becomes '',
// which keeps it as an argument.
std::string quoted(const std::string& word) {
    std::string q = "'";
    for (char c : word) {
        if (c == '\'') q += "'\\''";
        else q += c;
    }
    q += '\'';
    return q;
}

class CliTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!std::filesystem::exists(LEDGE_CLI_PATH)) LEDGE_SKIP_OUTSIDE_CI("not built: " << LEDGE_CLI_PATH);
    }

    // Runs the binary through the shell and returns its exit status with both streams. There is no
    // change of folder, so the command works in the folder of the test process; tests that want
    // files in the scratch folder pass them through path().
    Result ledge(const std::vector<std::string>& args) {
        std::string command = quoted(LEDGE_CLI_PATH);
        for (const std::string& a : args) {
            command += ' ';
            command += quoted(a);
        }
        // The streams are caught in the scratch folder itself, so out.txt and err.txt exist there
        // while the command runs and a test must not use these names for its own files.
        command += " >";
        command += quoted((dir / "out.txt").string());
        command += " 2>";
        command += quoted((dir / "err.txt").string());
        const int raw = std::system(command.c_str());
        Result r;
        // std::system returns a wait status, not the exit code, so it has to be unpacked first.
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = readFile(dir / "out.txt");
        r.err = readFile(dir / "err.txt");
        // Removed after reading, so that dir.entries() in the tests lists just what the command
        // left and what the test put there.
        std::filesystem::remove(dir / "out.txt");
        std::filesystem::remove(dir / "err.txt");
        return r;
    }
    std::string path(const std::string& name) { return (dir / name).string(); }
    // A level this build can play: the built-in demo level, else the tour map of the source tree;
    // nothing when neither loads.
    std::optional<std::vector<std::string>> playableLevel() {
        // An empty list means that run needs no map argument, which differs from nullopt, where no
        // level plays. Each probe is a full run of one frame.
        if (ledge({"run", "--frames", "1"}).status == 0) return std::vector<std::string>{};
        const std::string map = std::string(LEDGE_SOURCE_DIR) + "/levels/tour.tmx";
        if (std::filesystem::exists(map) && ledge({"run", map, "--frames", "1"}).status == 0)
            return std::vector<std::string>{map};
        return std::nullopt;
    }

    ScratchDir dir;
};

TEST_F(CliTest, HelpForTheCommandAndItsSubCommand) {
    const Result top = ledge({"--help"});
    EXPECT_EQ(top.status, 0);
    EXPECT_NE(top.out.find("run"), std::string::npos);
    const Result run = ledge({"run", "--help"});
    EXPECT_EQ(run.status, 0);
    for (const char* option : {"--input", "--frames", "--seed", "--gif", "--png", "--at", "--trace", "--scale", "--debug"})
        EXPECT_NE(run.out.find(option), std::string::npos) << option;
}

TEST_F(CliTest, BadCommandLinesAreUsageErrors) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // The first row passes no arguments at all. The other rows break one rule each: an unknown
    // option, an option that lacks the one it depends on, or a value that is out of range or not
    // among the choices.
    const Case cases[] = {
        {{}, "ledge: A subcommand is required"},
        {{"run", "--bogus"}, "ledge run: The following argument was not expected: --bogus"},
        {{"run", "--at", "3"}, "--at requires --png"},
        {{"run", "--scale", "0"}, "--scale"},
        {{"run", "--frames", "-5"}, "--frames"},
        {{"run", "--seed", "many"}, "--seed"},
        {{"run", "--menu", "title"}, "--menu requires --png"},
        {{"run", "--menu", "options", "--png", "x.png"}, "--menu"},
    };
    for (const Case& c : cases) {
        const Result r = ledge(c.args);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // Two line ends on stderr mean two lines, so a message repeated or followed by the whole
        // help text fails here.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << "one message and a hint: " << r.err;
    }
}

TEST_F(CliTest, ScriptErrorsNameTheFileAndTheLine) {
    const Result missing = ledge({"run", "--input", path("none.txt")});
    EXPECT_EQ(missing.status, 1);
    // The whole of stderr is compared, so a second message or extra text fails as well.
    EXPECT_EQ(missing.err, std::string("ledge run: ") + path("none.txt") + ": cannot read: no such file\n");

    writeFile(dir / "script.txt", "10 right\n# fine so far\n3 jmup\n");
    const Result bad = ledge({"run", "--input", path("script.txt")});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err, std::string("ledge run: ") + path("script.txt") + ":3: unknown word 'jmup'\n");
}

TEST_F(CliTest, OutputsNeverLandOnInputsOrOnEachOther) {
    writeFile(dir / "script.txt", "10 right\n");
    const std::string script = path("script.txt");
    const Result onInput = ledge({"run", "--input", script, "--trace", script});
    EXPECT_EQ(onInput.status, 1);
    EXPECT_NE(onInput.err.find("is an input of this command"), std::string::npos) << onInput.err;
    // The refusal has to come before the trace is opened for writing, or the script would be
    // emptied by then.
    EXPECT_EQ(readFile(dir / "script.txt"), "10 right\n");

    // The same file by another spelling.
    const Result spelled = ledge({"run", "--input", script, "--gif", path("./script.txt")});
    EXPECT_EQ(spelled.status, 1) << spelled.err;

    // Neither file exists yet, so the clash has to be found from the paths alone.
    const Result twice = ledge({"run", "--trace", path("a.out"), "--png", path("a.out")});
    EXPECT_EQ(twice.status, 1);
    EXPECT_NE(twice.err.find("is also the file of --trace"), std::string::npos) << twice.err;

    const Result folder = ledge({"run", "--gif", dir.path().string()});
    EXPECT_EQ(folder.status, 1);
    EXPECT_NE(folder.err.find("is a folder"), std::string::npos) << folder.err;

    const Result unwritable = ledge({"run", "--trace", path("no/such/folder/trace.jsonl")});
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_NE(unwritable.err.find("cannot write"), std::string::npos) << unwritable.err;
    // Covers all the refused runs above at once: a.out was not created, and no temporary file
    // stayed behind.
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"script.txt"}));
}

TEST_F(CliTest, AMissingLevelIsOneMessage) {
    const Result r = ledge({"run", path("nowhere.tmx")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find("nowhere.tmx"), std::string::npos) << r.err;
}

TEST_F(CliTest, RunsAreReproducibleAndWriteEveryOutputWhole) {
    const std::optional<std::vector<std::string>> level = playableLevel();
    // The later steps need a level that plays; without one there is nothing to compare.
    if (!level) LEDGE_SKIP_OUTSIDE_CI("this build cannot load a level yet");
    writeFile(dir / "script.txt", "30 right\n10 right jump\n20 left\n1 dash up\n30\n");
    std::vector<std::string> common = {"run"};
    common.insert(common.end(), level->begin(), level->end());
    for (const char* a : {"--input", "", "--seed", "3"}) common.emplace_back(a);
    // The four words just appended end the list, so size() - 3 is the empty word after --input.
    // Without a map the list is run, --input, "", --seed, 3, and index 5 - 3 = 2 is the gap to
    // fill.
    common[common.size() - 3] = path("script.txt");
    // Copies the common words on each call, so the options of one run do not leak into the next.
    // It must be called after the script path has been filled in.
    auto with = [&](std::vector<std::string> extra) {
        std::vector<std::string> args = common;
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    };
    const Result first = ledge(with({"--trace", path("a.jsonl"), "--gif", path("a.gif"), "--png", path("a.png"),
                                     "--at", "40", "--scale", "2"}));
    ASSERT_EQ(first.status, 0) << first.err;
    // Leaves out --png and --scale but keeps script and seed: the trace must come out the same, as
    // drawing must not influence the game.
    const Result second = ledge(with({"--trace", path("b.jsonl"), "--gif", path("b.gif")}));
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(readFile(dir / "a.jsonl"), readFile(dir / "b.jsonl"));
    EXPECT_NE(readFile(dir / "a.gif"), readFile(dir / "b.gif")); // scale 2 against scale 1
    // Repeats the first run's GIF at scale 2 without its trace and PNG, so equal bytes show that
    // the GIF does not depend on which other outputs were asked for.
    const Result third = ledge(with({"--gif", path("c.gif"), "--scale", "2"}));
    ASSERT_EQ(third.status, 0) << third.err;
    EXPECT_EQ(readFile(dir / "a.gif"), readFile(dir / "c.gif"));

    const std::string trace = readFile(dir / "a.jsonl");
    // The script lasts 30 + 10 + 20 + 1 + 30 = 91 frames, with one trace line per frame, so the
    // last frame is number 90.
    EXPECT_EQ(std::count(trace.begin(), trace.end(), '\n'), 91);
    EXPECT_NE(trace.find("{\"frame\":90,"), std::string::npos);
    EXPECT_NE(first.out.find("frames       91"), std::string::npos) << first.out;
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"a.gif", "a.jsonl", "a.png", "b.gif", "b.jsonl", "c.gif",
                                                       "script.txt"}));
}

// The status says whether the map plays: 0 it loads (warnings listed, then counted), 1 it is
// refused (errors first, then warnings), 2 a wrong command line; --strict refuses warnings too.
TEST_F(CliTest, CheckSaysHowAMapFares) {
    const std::string tour = std::string(LEDGE_SOURCE_DIR) + "/levels/tour.tmx";
    const Result clean = ledge({"check", tour});
    EXPECT_EQ(clean.status, 0) << clean.out << clean.err;
    EXPECT_EQ(clean.out, "0 warnings\n");

    // Builds a 4 x 4 map with a single Player object and no tile layer. The text given goes
    // between the properties tags as it is, so a caller must pass well-formed XML.
    const auto map = [](const std::string& properties) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<map version=\"1.8\" orientation=\"orthogonal\" renderorder=\"right-down\" width=\"4\" "
               "height=\"4\" tilewidth=\"16\" tileheight=\"16\" infinite=\"0\" nextlayerid=\"2\" nextobjectid=\"2\">\n"
               " <objectgroup id=\"1\" name=\"Objects\">\n"
               "  <object id=\"1\" name=\"hero\" type=\"Player\" x=\"8\" y=\"40\">\n"
               "   <properties>" + properties + "</properties>\n"
               "   <point/>\n"
               "  </object>\n"
               " </objectgroup>\n"
               "</map>\n";
    };
    writeFile(dir / "typo.tmx", map("<property name=\"MaxRunn\" type=\"float\" value=\"100\"/>"));
    const Result typo = ledge({"check", path("typo.tmx")});
    EXPECT_EQ(typo.status, 0) << "a warning does not refuse the map: " << typo.out;
    EXPECT_NE(typo.out.find("typo.tmx: layer 'Objects' > object 'hero' (id 1) > property 'MaxRunn': warning: unknown "
                            "property for a Player (did you mean 'MaxRun'?)"),
              std::string::npos)
        << typo.out;
    // The summary is 11 characters long, counting both line ends. The leading one makes sure that
    // the 1 is the whole number and not the end of 11 or 21.
    EXPECT_EQ(typo.out.substr(typo.out.size() - 11), "\n1 warning\n") << typo.out;
    EXPECT_EQ(ledge({"check", "--strict", path("typo.tmx")}).status, 1);
    const Result played = ledge({"run", path("typo.tmx"), "-n", "2"});
    EXPECT_EQ(played.status, 0) << played.err;
    // The map is loaded for playing here, and its warning must appear on stderr once rather than
    // once per loading step or frame.
    EXPECT_EQ(std::count(played.err.begin(), played.err.end(), '\n'), 1) << "said once: " << played.err;
    EXPECT_NE(played.err.find("MaxRunn"), std::string::npos) << played.err;

    // Two values that are not numbers and one misspelled name, so errors and a warning meet in one
    // report.
    writeFile(dir / "bad.tmx", map("<property name=\"MaxRun\" value=\"fast\"/><property name=\"JumpSpeed\" "
                                   "value=\"high\"/><property name=\"MaxRunn\" value=\"1\"/>"));
    const Result bad = ledge({"check", path("bad.tmx")});
    EXPECT_EQ(bad.status, 1);
    const std::size_t run = bad.out.find("'MaxRun': expected float"), jump = bad.out.find("'JumpSpeed': expected float"),
                      typoLine = bad.out.find("'MaxRunn': warning:");
    // A message that was not found has position npos, the largest value, so a missing MaxRun or
    // JumpSpeed error fails one of these two comparisons.
    EXPECT_LT(run, jump) << bad.out;
    EXPECT_LT(jump, typoLine) << "errors first, then warnings: " << bad.out;
    EXPECT_NE(bad.out.find("refused: 2 errors, 1 warning\n"), std::string::npos) << bad.out;
    EXPECT_EQ(ledge({"run", path("bad.tmx"), "-n", "2"}).status, 1);

    EXPECT_EQ(ledge({"check", path("missing.tmx")}).status, 1);
    // check writes its findings to stdout, so the folder message is looked for there, whereas run
    // reports on stderr.
    const Result folder = ledge({"check", dir.path().string()});
    EXPECT_EQ(folder.status, 1);
    EXPECT_NE(folder.out.find("is a folder, not a map file"), std::string::npos) << folder.out;
    EXPECT_EQ(ledge({"check"}).status, 2) << "a map is required";
    EXPECT_EQ(ledge({"check", "--no-such-flag", tour}).status, 2);
}

TEST_F(CliTest, ExportTiledProjectWritesTheProjectFiles) {
    const Result r = ledge({"export-tiled-project", path("project")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(dir / "project" / "ledge.tiled-project"));
    EXPECT_TRUE(std::filesystem::exists(dir / "project" / "ledge.tiled-session"));
    // Looks for one known type name, which tells a filled object types file from one that merely
    // exists.
    EXPECT_NE(readFile(dir / "project" / "ledge-objecttypes.xml").find("WormEnemy"), std::string::npos);
}

// --menu draws the front ends' menu screen over the PNG's frame; a save given with --progress fills
// the level list, and one that is refused shows its message instead of failing the run.
TEST_F(CliTest, MenuScreensAreDrawnOverTheFrameOfThePng) {
    // The same two frames without a menu: the background on which the expected picture is drawn
    // below.
    const Result plain = ledge({"run", "--frames", "2", "--png", path("plain.png")});
    ASSERT_EQ(plain.status, 0) << plain.err;
    // The same progress goes into the save for the command and into the Menus object below, so
    // both sides should list the same levels and results.
    host::Progress progress;
    progress.recordFinish("tour", 3000, 2);
    writeFile(dir / "save.json", host::writeProgress(progress));
    const Result list = ledge({"run", "--frames", "2", "--png", path("levels.png"), "--menu", "levels", "--progress",
                               path("save.json")});
    ASSERT_EQ(list.status, 0) << list.err;

    host::Menus menus(content::builtinLevels(), progress, true);
    // One Confirm on a new Menus leads to the page that --menu levels is expected to show.
    menus.press(host::MenuKey::Confirm);
    // Drawing the menu over the plain picture here has to give the same pixels as the command did,
    // which ties the option to drawMenu.
    render::Image expected = render::loadPng(dir / "plain.png");
    render::drawMenu(expected, menus.page());
    EXPECT_TRUE(render::loadPng(dir / "levels.png") == expected);

    writeFile(dir / "bad.json", "{ not a save");
    const Result bad = ledge({"run", "--frames", "2", "--png", path("bad.png"), "--menu", "title", "--progress",
                              path("bad.json")});
    EXPECT_EQ(bad.status, 0) << bad.err;
    // A different picture shows that the menu was drawn even though the save could not be used.
    EXPECT_FALSE(render::loadPng(dir / "bad.png") == render::loadPng(dir / "plain.png"));
    EXPECT_EQ(readFile(dir / "bad.json"), "{ not a save") << "the runner only reads the save";
}

TEST_F(CliTest, DiffAndCompareSayWhereTwoRunsPart) {
    // Both scripts last 40 + 20 = 60 frames and press the same keys. The tuned one changes
    // JumpSpeed just before the jump, so frames 0 to 39 agree and frame 40, where the jump starts,
    // is the first to differ.
    writeFile(dir / "walk.txt", "40 right\n20 right jump\n");
    writeFile(dir / "tuned.txt", "40 right\nset player JumpSpeed 200\n20 right jump\n");
    ASSERT_EQ(ledge({"run", "--input", path("walk.txt"), "--trace", path("a.jsonl")}).status, 0);
    ASSERT_EQ(ledge({"run", "--input", path("tuned.txt"), "--trace", path("b.jsonl")}).status, 0);

    // diff answers through its status: 0 for equal traces, 1 for a difference, 2 when a trace is
    // missing or unreadable.
    const Result same = ledge({"diff", path("a.jsonl"), path("a.jsonl")});
    EXPECT_EQ(same.status, 0) << same.err;
    EXPECT_NE(same.out.find("the traces are the same over 60 frames"), std::string::npos) << same.out;
    const Result differ = ledge({"diff", path("a.jsonl"), path("b.jsonl")});
    EXPECT_EQ(differ.status, 1) << differ.err;
    EXPECT_NE(differ.out.find("first difference at frame 40"), std::string::npos) << differ.out;
    EXPECT_NE(differ.out.find("speedY"), std::string::npos) << differ.out;
    writeFile(dir / "broken.jsonl", "not json\n");
    const Result broken = ledge({"diff", path("a.jsonl"), path("broken.jsonl")});
    EXPECT_EQ(broken.status, 2);
    EXPECT_NE(broken.err.find("broken.jsonl:1"), std::string::npos) << broken.err;
    EXPECT_EQ(ledge({"diff", path("a.jsonl"), path("none.jsonl")}).status, 2);

    // The tuned run stops at the frame where it leaves the reference and draws that frame.
    const Result compared = ledge({"run", "--input", path("tuned.txt"), "--compare", path("a.jsonl"), "--png",
                                   path("parted.png")});
    EXPECT_EQ(compared.status, 1) << compared.err;
    // Frames 0 to 40 were played, which makes 41: the run includes the frame that differs and then
    // ends.
    EXPECT_NE(compared.out.find("frames       41"), std::string::npos) << compared.out;
    EXPECT_NE(compared.out.find("first difference at frame 40"), std::string::npos) << compared.out;
    EXPECT_NE(compared.out.find("png          " + path("parted.png") + " (frame 40)"), std::string::npos);
    EXPECT_EQ(ledge({"run", "--input", path("walk.txt"), "--compare", path("a.jsonl")}).status, 0);
    EXPECT_EQ(ledge({"run", "--input", path("walk.txt"), "--compare", path("a.jsonl"), "--trace", path("a.jsonl")}).status,
              1)
        << "the reference is an input: no output may replace it";

    // Every described field on request; the plain trace is the same line without them.
    ASSERT_EQ(ledge({"run", "--input", path("tuned.txt"), "--trace", path("fields.jsonl"), "--trace-fields",
                     "Player,Health"}).status,
              0);
    const std::string fields = readFile(dir / "fields.jsonl");
    EXPECT_NE(fields.find("{\"type\":\"Health\",\"name\":\"player\",\"fields\":{\"maxHealth\":3,"), std::string::npos)
        << fields.substr(0, 2000);
    EXPECT_EQ(fields.find("\"type\":\"Checkpoint\""), std::string::npos) << "only the listed types";
    std::string stripped = fields;
    // Cuts from the comma before components to the bracket that closes the list, and leaves the
    // comma before log. So A,"components":[X],"log" becomes A,"log". A pass removes one list, and
    // the loop ends when none is left.
    for (std::size_t at; (at = stripped.find(",\"components\":[")) != std::string::npos;)
        stripped.erase(at, stripped.find("],\"log\"", at) + 1 - at);
    // b.jsonl came from the same tuned script without --trace-fields, so asking for fields must
    // not alter the run or the rest of the line.
    EXPECT_EQ(stripped, readFile(dir / "b.jsonl"));
    EXPECT_EQ(ledge({"run", "--trace", path("x.jsonl"), "--trace-fields", "Plyer"}).status, 2);
}

} // namespace
} // namespace ledge::runner_test
