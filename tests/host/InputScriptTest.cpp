/*
 * Checks input scripts from text to playback: lines become spans of equal frames, a cursor answers
 * which buttons are held in a given frame, and writing followed by parsing must give the same
 * script back. parseError turns a refused text into its message, so the tests compare the script
 * name, the line number and the offending word as one string. The tests that need real files work
 * in a folder named after the process id and remove it at the end.
 */
#include "host/InputScript.h"
#include "host/InputCursor.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace ledge::host {
namespace {

// Copies the spans into a vector, so that they can be compared with an expected list in one step.
std::vector<InputSpan> spansOf(const InputScript& script) {
    return {script.spans().begin(), script.spans().end()};
}

// Expands a script to one entry for each frame by asking the cursor from frame 0 until it reports
// the end. Scripts can then be compared by what they play, however their lines were written.
std::vector<FrameInput> playAll(const InputScript& script) {
    std::vector<FrameInput> frames;
    InputCursor cursor(script);
    for (std::int64_t n = 0; !cursor.finished(n); ++n)
        frames.push_back(cursor.at(n));
    return frames;
}

TEST(InputScriptTest, ParsesSpansWordsCommentsAndBlankLines) {
    const InputScript script = parseInputScript("# a walk\n"
                                                "\n"
                                                "3 right\n"
                                                "  2\tRIGHT Jump   # jump while running\r\n"
                                                "1 dash up right\n"
                                                "2\n"
                                                "1 left right up down jump dash shoot roar leap\n",
                                                "walk.txt");
    // Filled by position: nine values for the nine words on the script's last line.
    const FrameInput all{true, true, true, true, true, true, true, true, true};
    const std::vector<InputSpan> expected = {
        {3, FrameInput{.right = true}},
        {2, FrameInput{.right = true, .jump = true}},
        {1, FrameInput{.right = true, .up = true, .dash = true}},
        {2, FrameInput{}},
        {1, all},
    };
    EXPECT_EQ(spansOf(script), expected);
    // 3 + 2 + 1 + 2 + 1. A bare count such as the line "2" plays frames with nothing held, and
    // they count like the others.
    EXPECT_EQ(script.frameCount(), 9);
    EXPECT_EQ(parseInputScript("", "empty.txt").frameCount(), 0);
    // Neighbouring spans that hold the same buttons are joined, 5 + 5 = 10, and the last line
    // needs no newline.
    EXPECT_EQ(spansOf(parseInputScript("5 left\n5 left", "merged.txt")),
              (std::vector<InputSpan>{{10, FrameInput{.left = true}}}));
}

// Returns the message of the parse error, or "no error" when the text parses, so that a case which
// is wrongly accepted shows up as a readable difference. Exceptions of other types are not caught
// here and end the test.
std::string parseError(const std::string& text) {
    try {
        parseInputScript(text, "bad.txt");
    } catch (const InputScriptError& e) {
        return e.what();
    }
    return "no error";
}

TEST(InputScriptTest, ErrorsNameTheScriptTheLineAndTheWord) {
    const std::pair<std::string, std::string> cases[] = {
        {"3 right\n2 jmup\n", "bad.txt:2: unknown word 'jmup'"},
        {"right 3\n", "bad.txt:1: expected a frame count or a frame mark (@240), got 'right'"},
        {"# ok\n\n0 jump\n", "bad.txt:3: frame count must be at least 1, got '0'"},
        {"-4 left\n", "bad.txt:1: frame count must be at least 1, got '-4'"},
        {"+4 left\n", "bad.txt:1: expected a frame count or a frame mark (@240), got '+4'"},
        {"4x left\n", "bad.txt:1: expected a frame count or a frame mark (@240), got '4x'"},
        {"2.5 left\n", "bad.txt:1: expected a frame count or a frame mark (@240), got '2.5'"},
        {"100000001\n", "bad.txt:1: frame count '100000001' is larger than 100000000"},
        {"99999999999999999999999\n",
         "bad.txt:1: frame count '99999999999999999999999' is larger than 100000000"},
        {"60000000\n40000000 jump\n1\n", "bad.txt:3: the script is longer than 100000000 frames"},
        {"1 jump,dash\n", "bad.txt:1: unknown word 'jump,dash'"},
        {"1 left LEFT\n", "bad.txt:1: 'LEFT' is given twice"},
        {"1 jump\n1 \x01\xff\n", "bad.txt:2: unknown word '\\x01\\xff'"},
        {"1 " + std::string(1100, 'a') + "\n", "bad.txt:1: line is longer than 1024 characters"},
        {"1 #" + std::string(1100, ' ') + "\n", "bad.txt:1: line is longer than 1024 characters"},
    };
    for (const auto& [text, message] : cases)
        EXPECT_EQ(parseError(text), message) << text.substr(0, 40);

    try {
        parseInputScript("1\n1\n1 fly\n", "bad.txt");
    } catch (const InputScriptError& e) {
        // The exception carries the line as a number too, counted from 1 like the one in its
        // message.
        EXPECT_EQ(e.line(), 3);
    }
    // The limit itself is allowed; only a count above it is refused.
    EXPECT_EQ(parseInputScript("100000000\n", "long.txt").frameCount(), kMaxScriptFrames);
}

TEST(InputScriptTest, WritingAndParsingGiveTheSameFramesBack) {
    std::vector<FrameInput> frames;
    for (int n = 0; n < 200; ++n) {
        // A pattern with runs of different lengths and every button.
        FrameInput input;
        input.right = n % 50 < 30;
        input.left = n % 70 > 60;
        input.jump = n % 17 < 3;
        input.dash = n == 42 || n == 43;
        input.up = n % 40 < 5;
        input.down = n > 150 && n < 160;
        input.shoot = n % 90 == 1;
        input.roar = n % 33 == 0;
        input.leap = n >= 100 && n < 104;
        frames.push_back(input);
    }
    const InputScript script = InputScript::fromFrames(frames);
    const std::string text = writeInputScript(script);
    const InputScript back = parseInputScript(text, "written.txt");
    EXPECT_EQ(back, script);
    EXPECT_EQ(playAll(back), frames);
    // The writer's own text comes back unchanged. Text written by hand is brought to one form
    // instead: lower case words in a fixed order, so "3 JUMP Right" becomes "3 right jump".
    EXPECT_EQ(writeInputScript(back), text);
    EXPECT_EQ(writeInputScript(parseInputScript("3 JUMP Right\n2\n1 leap left", "x")),
              "3 right jump\n2\n1 left leap\n");
}

TEST(InputScriptTest, PressesAreDerivedAcrossSpans) {
    // Jump is held in frames 0 to 3 and again in frame 5, so it is pressed in frames 0 and 5 only,
    // and dash in frame 2. Spans also begin at frames 3 and 4, but the start of a span is not a
    // press by itself.
    const InputScript script = parseInputScript("2 right jump\n"
                                                "1 right jump dash\n" // jump stays held: no new press
                                                "1 jump\n"
                                                "1\n"
                                                "1 jump\n", // pressed again after the gap
                                                "presses.txt");
    const std::vector<FrameInput> frames = playAll(script);
    ASSERT_EQ(frames.size(), 6u);
    std::vector<bool> jumpPressed;
    std::vector<bool> dashPressed;
    // Starts with nothing held, so a button that is down in frame 0 counts as pressed there.
    FrameInput previous;
    for (const FrameInput& frame : frames) {
        jumpPressed.push_back(pressedSince(previous, frame).jump);
        dashPressed.push_back(pressedSince(previous, frame).dash);
        previous = frame;
    }
    EXPECT_EQ(jumpPressed, (std::vector<bool>{true, false, false, false, false, true}));
    EXPECT_EQ(dashPressed, (std::vector<bool>{false, false, true, false, false, false}));
}

TEST(InputScriptTest, CursorAnswersInAnyOrderAndHoldsNothingOutside) {
    const InputScript script = parseInputScript("2 left\n3 right\n1 jump\n", "cursor.txt");
    // The spans cover frames 0-1 with left, 2-4 with right and 5 with jump. The questions go from
    // 4 back to 1, on to 5 and back to 2, so an answer must not depend on the ones before it.
    InputCursor cursor(script);
    const FrameInput left{.left = true};
    const FrameInput right{.right = true};
    EXPECT_EQ(cursor.at(4), right);
    EXPECT_EQ(cursor.at(1), left);
    EXPECT_EQ(cursor.at(5), FrameInput{.jump = true});
    EXPECT_EQ(cursor.at(2), right);
    EXPECT_EQ(cursor.at(6), FrameInput{});
    EXPECT_EQ(cursor.at(-1), FrameInput{});
    // Six frames are numbered 0 to 5, so the script is over from frame 6 on, where at() already
    // answers with nothing held.
    EXPECT_FALSE(cursor.finished(5));
    EXPECT_TRUE(cursor.finished(6));
}

TEST(InputScriptTest, AppendRejectsEmptySpansAndOverlongScripts) {
    InputScript script;
    EXPECT_THROW(script.append(FrameInput{}, 0), std::invalid_argument);
    // One span fills the script to its limit, so the next append must throw.
    script.append(FrameInput{}, kMaxScriptFrames);
    EXPECT_THROW(script.append(FrameInput{.jump = true}), std::length_error);
    // The refused append has added nothing to the count.
    EXPECT_EQ(script.frameCount(), kMaxScriptFrames);
}

TEST(InputScriptTest, FrameMarksMixWithSpans) {
    const FrameInput right{.right = true};
    const FrameInput jump{.jump = true};
    const FrameInput rightJump{.right = true, .jump = true};
    struct Case {
        const char* text;
        std::vector<InputSpan> spans;
    };
    // The last mark lasts one frame, as no later mark ends it: "@3 right", "@5 jump", "@6" give 3
    // empty frames, 2 of right, 1 of jump and 1 empty, 7 in all. A span, unlike a mark, ends after
    // its count, so "2 right" before "@5" leaves frames 2 to 4 empty. In the sixth case "@2 right"
    // holds on until "@10", and its 8 frames join the 2 of the span above to make 10.
    const Case cases[] = {
        // A mark holds until the next mark; the frames before it hold nothing.
        {"@3 right\n@5 jump\n@6\n", {{3, {}}, {2, right}, {1, jump}, {1, {}}}},
        // After a span, a mark right where it ends leaves no gap.
        {"2 right\n@2 jump\n@4\n", {{2, right}, {2, jump}, {1, {}}}},
        {"2 right\n@5 right jump\n", {{2, right}, {3, {}}, {1, rightJump}}},
        // A span after a mark: the mark is a press of one frame, the span starts after it.
        {"@0 jump\n2 right\n", {{1, jump}, {2, right}}},
        {"@1 right\n3 right\n", {{1, {}}, {4, right}}},
        // A mark that holds what the lines above hold continues their hold.
        {"2 right\n@2 right\n@10\n", {{10, right}, {1, {}}}},
        {"  @7\tJUMP  # comment\n", {{7, {}}, {1, jump}}},
    };
    for (const Case& c : cases) EXPECT_EQ(spansOf(parseInputScript(c.text, "marks.txt")), c.spans) << c.text;

    // A mark may not lie before the end of the lines above. "@5 jump" takes at least frame 5, so
    // the next free frame is 6 and a second "@5" comes too early. Frames count from 0, which makes
    // 99999999 the last one a script of 100000000 frames can hold; a mark there fills the script,
    // and the "1" after it is one frame too many.
    const std::pair<std::string, std::string> errors[] = {
        {"10 right\n@9 jump\n", "bad.txt:2: frame mark '@9' is earlier than frame 10, where the lines above end"},
        {"@5 jump\n@5\n", "bad.txt:2: frame mark '@5' is earlier than frame 6, where the lines above end"},
        {"@x jump\n", "bad.txt:1: expected a frame number after '@', got '@x'"},
        {"@ 5\n", "bad.txt:1: expected a frame number after '@', got '@'"},
        {"@-1\n", "bad.txt:1: expected a frame number after '@', got '@-1'"},
        {"@100000000\n", "bad.txt:1: frame mark '@100000000' is past the last frame a script may hold (99999999)"},
        {"@99999999\n1\n", "bad.txt:2: the script is longer than 100000000 frames"},
        {"@3 jmup\n", "bad.txt:1: unknown word 'jmup'"},
    };
    for (const auto& [text, message] : errors) EXPECT_EQ(parseError(text), message) << text;
    EXPECT_EQ(parseInputScript("@99999999 jump\n", "x").frameCount(), kMaxScriptFrames);

    // Marks are read back as spans that play the same frames.
    const InputScript marked = parseInputScript("@2 right\n@4 right jump\n1\n@9 dash\n", "marks.txt");
    // What plays here is nothing in frames 0-1, right in 2-3, right and jump in 4, nothing in 5-8
    // and dash in 9. The written text has to give these same ten frames.
    EXPECT_EQ(playAll(parseInputScript(writeInputScript(marked), "written.txt")), playAll(marked));
}

TEST(InputScriptTest, TapsCallsAndSetsAreBoundedInNumber) {
    // Each is far larger than a span, so their number is what bounds a script's memory.
    std::string text;
    // One tap on each line up to the exact limit, so the line that breaks it is number
    // kMaxScriptEvents + 1 in both errors below.
    for (std::size_t i = 0; i < kMaxScriptEvents; ++i) text += "1 tap:jump\n";
    EXPECT_EQ(parseInputScript(text, "taps.txt").events().size(), kMaxScriptEvents);
    EXPECT_EQ(parseError(text + "1 tap:jump\n"), "bad.txt:" + std::to_string(kMaxScriptEvents + 1) +
                                                   ": the script has more than 100000 taps, calls and sets");
    // A call counts against the same limit as the taps.
    EXPECT_EQ(parseError(text + "call x:GameManager.NextLevel()\n"),
              "bad.txt:" + std::to_string(kMaxScriptEvents + 1) + ": the script has more than 100000 taps, calls and sets");
}

TEST(InputScriptTest, AScriptReadInPiecesReadsLikeOneText) {
    // Lines cut anywhere between two reads of the file, "\r\n" cut in two included.
    const std::string text = "# walk\r\n30 right\r\n@40 jump right\n2\n" + std::string(1000, ' ') + "1 dash\n@50";
    const InputScript whole = parseInputScript(text, "walk.txt");
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("ledge-host-pieces-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // Longer than one read of the file, so the last line arrives in two pieces.
    std::string longText;
    // Each round adds 7 frames: 3 of right, 2 empty, the gap at frame + 5 and the jump at frame +
    // 6. `frame` grows by the same 7, so the marks keep in step with the spans and none lies
    // before the lines above it.
    for (std::int64_t frame = 0; longText.size() < 200'000; frame += 7)
        longText += "3 right\n2\n@" + std::to_string(frame + 6) + " jump\n"; // one frame of gap, one of jump
    for (const std::string& t : {text, longText}) {
        // The stream is a temporary that closes at the end of this statement, so the whole text is
        // in the file before the next line loads it.
        std::ofstream(dir / "script.txt", std::ios::binary) << t;
        EXPECT_EQ(loadInputScript(dir / "script.txt"), parseInputScript(t, "x"));
    }
    // 30 of right, 10 of gap, the frame of "@40", 2 empty and 1 of dash make 44; "@50" adds 6 of
    // gap and its own frame.
    EXPECT_EQ(whole.frameCount(), 51);
    std::filesystem::remove_all(dir);
}

TEST(InputScriptTest, FilesSaveAndLoadWithErrorsThatSayWhy) {
    // The process id keeps test runs of different build folders apart.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("ledge-host-files-" + std::to_string(::getpid()));
    // Clears what a run with the same process id may have left behind, since mkfifo fails when its
    // path already exists.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);

    const InputScript script = parseInputScript("10 right\n1 jump right\n", "x");
    saveInputScript(script, dir / "run.txt");
    EXPECT_EQ(loadInputScript(dir / "run.txt"), script);

    std::ofstream(dir / "bad.txt") << "1 left\n2 jupm\n";
    std::ofstream(dir / "empty.txt") << "";
    std::ofstream(dir / "comments.txt") << "# nothing yet\n\n";
    std::filesystem::create_directories(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
    auto loadError = [](const std::filesystem::path& path) -> std::string {
        try {
            loadInputScript(path);
        } catch (const InputScriptError& e) {
            return e.what();
        }
        return "no error";
    };
    const std::pair<std::string, std::string> cases[] = {
        {"bad.txt", ":2: unknown word 'jupm'"},
        {"missing.txt", ": cannot read: no such file"},
        {"empty.txt", ": the script is empty"},
        {"comments.txt", ": the script holds no frames, only comments"},
        {"folder", ": is a folder, not a file"},
        {"fifo", ": is a FIFO, not a regular file"}, // refused at once, never waited on
    };
    // The expected messages leave out the path, which is put in front here. A line number follows
    // it only where a line of the text is at fault, not where the file as a whole is.
    for (const auto& [name, message] : cases) EXPECT_EQ(loadError(dir / name), (dir / name).string() + message);

    // A file that reports no size is read for real.
    if (std::filesystem::exists("/proc/cpuinfo")) {
        // The message goes on to quote a word from this machine's own file, so only the fixed part
        // is looked for.
        EXPECT_NE(loadError("/proc/cpuinfo").find("/proc/cpuinfo:1: expected a frame count"), std::string::npos);
    }

    try {
        saveInputScript(script, dir / "no-folder" / "run.txt");
        // Reached only when the save did not throw, which would otherwise pass unnoticed.
        FAIL() << "expected an error";
    } catch (const InputScriptError& e) {
        EXPECT_EQ(std::string(e.what()),
                  (dir / "no-folder" / "run.txt").string() + ": cannot write: the folder " +
                      (dir / "no-folder").string() + " does not exist");
    }

    // A recorded edit too long to read back is refused, and the file it would replace stays.
    InputScript tooLong = script;
    ScriptEvent set;
    set.kind = ScriptEvent::Kind::Set;
    set.text = "#3";
    set.property = "text";
    // The value alone is as long as a whole line may be, so together with the rest of the set the
    // written line must be too long.
    set.value = std::string(kMaxScriptLineLength, 'x');
    tooLong.addEvent(set);
    try {
        saveInputScript(tooLong, dir / "run.txt");
        FAIL() << "expected an error";
    } catch (const InputScriptError& e) {
        // rfind from position 0 can match only at the start, so this compares the beginning of the
        // message and leaves its end open.
        EXPECT_EQ(std::string(e.what()).rfind((dir / "run.txt").string() + ":1: the line would be longer than 1024", 0), 0u)
            << e.what();
    }
    EXPECT_EQ(loadInputScript(dir / "run.txt"), script);
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace ledge::host
