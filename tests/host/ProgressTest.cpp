/*
 * Checks how finished levels and settings are remembered: results merge into one record for each
 * level, levels open in the order of a list, and the text form reads back to the same progress.
 * Text that cannot be used is reported in `problem` next to default progress, while a save that
 * cannot be written throws. The file tests run in a scratch folder, and what save() does with an
 * existing file is tested after a load() of it.
 */
#include "host/Progress.h"
#include "host/ProgressFile.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ledge::host {
namespace {

// Sound is off here while the default is on, so a test can tell progress that was read from
// progress that fell back to the defaults. The corrupt-text cases search for these exact names and
// numbers, so they have to change together.
Progress sample() {
    Progress p;
    p.recordFinish("tour", 2400, 3);
    p.recordFinish("second", 1800, 0);
    p.settings = {false, true, 4};
    return p;
}

TEST(Progress, AFinishKeepsTheBestTimeAndTheFewestDeathsApart) {
    Progress p;
    p.recordFinish("tour", 3000, 1);
    p.recordFinish("tour", 2000, 4); // faster, but with more deaths
    p.recordFinish("tour", 2500, 0);
    const LevelRecord* r = p.find("tour");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->finishes, 3);
    // The two bests come from different runs: 2000 frames from the second and 0 deaths from the
    // third.
    EXPECT_EQ(r->bestFrames, 2000);
    EXPECT_EQ(r->bestDeaths, 0);
    EXPECT_FALSE(p.finished("second"));
}

TEST(Progress, LevelsOpenOneAfterAnotherInTheListsOrder) {
    const std::vector<std::string> order{"tour", "second", "third"};
    Progress p;
    // Nothing comes before the first level, so it is open without any record.
    EXPECT_TRUE(isUnlocked(p, order, 0));
    EXPECT_FALSE(isUnlocked(p, order, 1));
    // Finishing a later level (through a map of its own) opens only the one after it.
    p.recordFinish("second", 100, 0);
    EXPECT_FALSE(isUnlocked(p, order, 1));
    EXPECT_TRUE(isUnlocked(p, order, 2));
    p.recordFinish("tour", 100, 0);
    EXPECT_TRUE(isUnlocked(p, order, 1));
    EXPECT_FALSE(isUnlocked(p, order, 3)); // past the end
}

TEST(Progress, TheTextReadsBackToTheSameProgress) {
    const Progress p = sample();
    const std::string text = writeProgress(p);
    const ProgressRead read = readProgress(text, "save");
    EXPECT_EQ(read.problem, "");
    EXPECT_EQ(writeProgress(read.progress), text);
    EXPECT_EQ(read.progress.find("tour")->bestDeaths, 3);
    EXPECT_FALSE(read.progress.settings.sound);
    EXPECT_EQ(read.progress.settings.volume, 4);
}

TEST(Progress, CorruptOrForeignTextIsIgnoredWholeWithAMessage) {
    const std::string good = writeProgress(sample());
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        // When `from` is not in the text, find returns npos and replace throws std::out_of_range.
        // A change in the written format thus fails the test instead of leaving a case with good
        // text.
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // `why` is only a part of the message. 18446744073709551615 is the largest unsigned 64-bit
    // number and has to be reported as out of range, not wrapped to -1. In the last case the "}"
    // appended to the text closes the added "{", so the text is still JSON and is refused for the
    // type of "levels", not for its syntax.
    const struct {
        std::string text;
        std::string why;
    } cases[] = {
        {"", "not JSON"},
        {good.substr(0, good.size() / 2), "not JSON"},
        {"[1, 2]", "not a save of this game"},
        {R"({"format":"something-else","version":1})", "not a save of this game"},
        {R"({"name":"a settings file of another program"})", "not a save of this game"},
        {replaced("\"version\":1", "\"version\":7"), "newer version"},
        {replaced("\"volume\":4", "\"volume\":11"), "settings.volume is out of range"},
        {replaced("\"volume\":4", "\"volume\":2.5"), "settings.volume is not a whole number"},
        {replaced("\"sound\":false", "\"sound\":\"no\""), "settings.sound is not true or false"},
        {replaced("\"bestFrames\":2400", "\"bestFrames\":-5"), "levels[0].bestFrames is out of range"},
        {replaced("\"bestFrames\":2400", "\"bestFrames\":18446744073709551615"), "out of range"},
        {replaced("\"name\":\"second\"", "\"name\":\"tour\""), "listed twice"},
        {replaced("\"name\":\"second\"", "\"name\":\"\""), "levels[1].name is not a level name"},
        {replaced("\"levels\":[", "\"levels\":{\"x\":[") + "}", "\"levels\" is not a list"},
    };
    for (const auto& c : cases) {
        const ProgressRead read = readProgress(c.text, "progress.json");
        EXPECT_NE(read.problem.find("progress.json: ignored"), std::string::npos) << c.text;
        EXPECT_NE(read.problem.find(c.why), std::string::npos) << read.problem;
        EXPECT_TRUE(read.progress.levels.empty()) << c.text;
        EXPECT_TRUE(read.progress.settings.sound) << "the settings are the defaults again";
    }
}

TEST(Progress, TimesShowAsMinutesSecondsAndHundredths) {
    // 60 frames make a second, and the hundredths are cut, not rounded: 1 frame is 1.67 hundredths
    // and shows as 01, 59 frames are 98.33 and show as 98. 3930 frames are 65.5 seconds, hence
    // 1:05.50. Minutes do not turn into hours, so 216000 frames, 3600 seconds, read 60:00.00.
    const std::pair<std::int64_t, std::string> cases[] = {
        {0, "0:00.00"}, {1, "0:00.01"}, {59, "0:00.98"}, {60, "0:01.00"}, {3930, "1:05.50"}, {216000, "60:00.00"}};
    for (const auto& [frames, text] : cases) EXPECT_EQ(formatFrames(frames), text) << frames;
}

TEST(ProgressFile, FollowsTheXdgDataFolder) {
    // An absolute data folder is used as it is. An empty or relative one falls back to
    // .local/share in the home folder, and without an absolute home either the path comes out
    // empty.
    EXPECT_EQ(progressFilePath("/data", "/home/a"), "/data/ledge/progress.json");
    EXPECT_EQ(progressFilePath("", "/home/a"), "/home/a/.local/share/ledge/progress.json");
    EXPECT_EQ(progressFilePath("relative/dir", "/home/a"), "/home/a/.local/share/ledge/progress.json");
    EXPECT_EQ(progressFilePath(nullptr, nullptr), "");
    EXPECT_EQ(progressFilePath(nullptr, "not/absolute"), "");
}

TEST(ProgressFile, SavesWholeIntoANewFolderAndLoadsBack) {
    test::ScratchFolder folder;
    // Neither "data" nor "ledge" exists yet, so the first save has to create both.
    ProgressFile file(folder / "data/ledge/progress.json");
    const ProgressRead fresh = file.load();
    EXPECT_EQ(fresh.problem, "") << "no save yet is not a problem";
    EXPECT_TRUE(fresh.progress.levels.empty());

    file.save(sample());
    file.save(sample()); // replacing an existing save
    EXPECT_EQ(test::readFile(file.path()), writeProgress(sample()));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(file.path().parent_path()))
        names.push_back(entry.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"progress.json"}) << "no temporary file is left";

    // A second object on the same path shows that the progress comes from the disk and not from
    // the memory of the first.
    ProgressFile again(file.path());
    EXPECT_EQ(writeProgress(again.load().progress), writeProgress(sample()));
}

TEST(ProgressFile, ACorruptSaveIsIgnoredAndKeptAsideWhenTheNextSaveIsWritten) {
    test::ScratchFolder folder;
    // The text breaks off inside a key, as a file that was only half written would.
    const auto path = folder.write("progress.json", "{\"format\":\"ledge-progress\",\"vers");
    ProgressFile file(path);
    const ProgressRead read = file.load();
    EXPECT_NE(read.problem.find(path.string() + ": ignored"), std::string::npos) << read.problem;
    EXPECT_EQ(test::readFile(path), "{\"format\":\"ledge-progress\",\"vers") << "loading changes nothing";

    file.save(sample());
    EXPECT_EQ(test::readFile(folder / "progress.json.bad"), "{\"format\":\"ledge-progress\",\"vers");
    EXPECT_EQ(file.load().problem, "");
    file.save(sample());
    // The second save follows a good load and puts nothing aside, so there is still just one
    // ".bad" file, the one from the corrupt save.
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"progress.json", "progress.json.bad"}));
}

TEST(ProgressFile, AFolderInThePlaceOfTheSaveIsReportedNotMoved) {
    test::ScratchFolder folder;
    std::filesystem::create_directories(folder / "progress.json");
    ProgressFile file(folder / "progress.json");
    EXPECT_NE(file.load().problem.find("not a file"), std::string::npos);
    // A corrupt file is moved out of the way, but a folder is not: the save throws and leaves it
    // where it is.
    EXPECT_THROW(file.save(sample()), std::runtime_error);
    EXPECT_TRUE(std::filesystem::is_directory(folder / "progress.json"));
}

} // namespace
} // namespace ledge::host
