// Input scripts that say more than held buttons: taps in held frames, event-list calls and field
// sets at frames, written back as they were read, checked against the level and done in their frame.
#include "host/InputCursor.h"
#include "host/InputScript.h"
#include "host/ScriptActions.h"
#include "host/Session.h"

#include "player/Player.h"
#include "solids/FallingPlatform.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

namespace ledge::host {
namespace {

// The running count of held frames places the events: ten frames of right fill 0 to 9, so the tap
// on the next line lands at 10, and that line's two frames put the call and the first set at 12.
TEST(ScriptEvents, TapsCallsAndSetsStandAtTheirFrames) {
    const InputScript s = parseInputScript("10 right\n"
                                           "2 right tap:jump\n"
                                           "call #12:FallingPlatform.ResetPlatform()   # a comment\n"
                                           "set hero  JumpSpeed  152.5\n"
                                           "@20 dash\n"
                                           "set #3 color #ff8040c0\n"
                                           "5\n",
                                           "s.txt");
    ASSERT_EQ(s.events().size(), 4u);
    EXPECT_EQ(s.events()[0].kind, ScriptEvent::Kind::Tap);
    EXPECT_EQ(s.events()[0].frame, 10);
    EXPECT_EQ(s.events()[0].button, Button::Jump);
    // The trailing comment and the blanks before it are cut from the call's text, while the '#' of
    // #12 stays.
    EXPECT_EQ(s.events()[1].text, "#12:FallingPlatform.ResetPlatform()");
    EXPECT_EQ(s.events()[1].frame, 12);
    EXPECT_EQ(s.events()[2].property, "JumpSpeed");
    EXPECT_EQ(s.events()[2].value, "152.5");
    // Lines count from 1 and stay with the event, so a later check against a level can still name
    // the line in its message.
    EXPECT_EQ(s.events()[2].line, 4);
    EXPECT_EQ(s.events()[3].frame, 20) << "an event after a mark comes in the mark's frame";
    EXPECT_EQ(s.events()[3].value, "#ff8040c0") << "'#' inside a word is no comment";

    InputCursor cursor(s);
    // The cursor folds the tap into the button state: the script line holds only right, yet jump
    // reads as down at frame 10.
    EXPECT_TRUE(cursor.at(10).jump);
    EXPECT_EQ(cursor.eventsAt(9).size(), 0u);
    EXPECT_EQ(cursor.eventsAt(10).size(), 1u);
    EXPECT_EQ(cursor.eventsAt(12).size(), 2u);
    EXPECT_EQ(cursor.eventsAt(3).size(), 0u) << "asking for an earlier frame starts again";

    // The rewritten script may be laid out differently, so the loop compares kind, frame and value
    // but not the source line.
    const InputScript again = parseInputScript(writeInputScript(s), "again");
    EXPECT_EQ(again.frameCount(), s.frameCount());
    ASSERT_EQ(again.events().size(), s.events().size());
    for (std::size_t i = 0; i < s.events().size(); ++i) {
        EXPECT_EQ(again.events()[i].kind, s.events()[i].kind) << i;
        EXPECT_EQ(again.events()[i].frame, s.events()[i].frame) << i;
        EXPECT_EQ(again.events()[i].value, s.events()[i].value) << i;
    }
}

TEST(ScriptEvents, AFramesTapsActTogetherSoTheirOrderIsNotKept) {
    // Taps write back on one line in button order, ahead of the frame's calls; scripts that play
    // the same must read back equal however they were written.
    const InputScript a = parseInputScript("call x.F()\n@0 tap:shoot tap:jump\ncall y.G()\n", "a.txt");
    // Both scripts put everything at frame 0: the first has a call before its @0 mark, the second
    // opens with the mark and names the taps the other way round.
    const InputScript b = parseInputScript("@0 tap:jump tap:shoot\ncall x.F()\ncall y.G()\n", "b.txt");
    EXPECT_EQ(a, b);
    // The calls have to stand ahead of the counted line, because an event belongs to the frame
    // that comes next; after "1 tap:jump tap:shoot" they would read back at frame 1. The calls
    // keep their own order, x before y.
    EXPECT_EQ(writeInputScript(a), "call x.F()\ncall y.G()\n1 tap:jump tap:shoot\n");
    EXPECT_EQ(parseInputScript(writeInputScript(a), "again"), a);
}

// A recording writes whatever the tuning panel set, an emptied event list or a text with a # in it
// too; values that would not read back as written are quoted.
TEST(ScriptEvents, EverySetValueReadsBackAsRecorded) {
    // The last value is built with its length of 8, because from the literal alone the string
    // would end at the zero byte after "nul".
    const std::string values[] = {"", "152.5", "#ff8040c0", "a # b", "#", "  padded ", "\"quoted\"", "back\\slash",
                                  "tab\there", "two\nlines", std::string("nul\0byte", 8)};
    InputScript recorded;
    // Three frames are appended so that frame 1, where the sets go, lies inside the recording.
    recorded.append(FrameInput{}, 3);
    for (const std::string& v : values) {
        ScriptEvent set;
        set.kind = ScriptEvent::Kind::Set;
        set.frame = 1;
        set.text = "#16";
        set.property = "text";
        set.value = v;
        recorded.addEvent(set);
    }
    const std::string text = writeInputScript(recorded);
    // These values are neighbours in the list, so one search pins both forms: a '#' that starts a
    // longer word stays bare, while one standing between blanks needs quotes or the rest would be
    // read as a comment.
    EXPECT_NE(text.find("set #16 text 152.5\nset #16 text #ff8040c0\nset #16 text \"a # b\"\n"), std::string::npos)
        << "quotes only where needed: " << text;
    // All eleven sets hit the same property in the same frame, so none of them may be merged into
    // a later one on the way.
    EXPECT_EQ(parseInputScript(text, "again"), recorded) << text;

    // The doubled backslashes are for the C++ literal; the script itself holds \" and \x41\t
    // between its quotes. The escaped quote does not end the value, so the '#' after it is kept,
    // and hex 41 reads as 'A'.
    const InputScript written = parseInputScript("set a b \"x \\\" # y\"   # a comment\n"
                                                 "set a b \"\\x41\\t\"\n"
                                                 "set a b \"\"\n"
                                                 "set a b plain \"words\" # a comment\n1\n",
                                                 "s.txt");
    ASSERT_EQ(written.events().size(), 4u);
    EXPECT_EQ(written.events()[0].value, "x \" # y");
    EXPECT_EQ(written.events()[1].value, "A\t");
    // An empty pair of quotes counts as a value, whereas a set with nothing after its property is
    // refused in the test of malformed lines.
    EXPECT_EQ(written.events()[2].value, "");
    EXPECT_EQ(written.events()[3].value, "plain \"words\"") << "quotes inside a value stay";
}

TEST(ScriptEvents, MalformedEventLinesNameTheirLine) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"1\ncall\n", "s.txt:2: 'call' needs an event list"},
        {"1\nset #1 JumpSpeed\n", "s.txt:2: 'set' needs an object, a property and a value"},
        {"1 tap:jmup\n", "s.txt:1: unknown word 'tap:jmup'"},
        {"1 jump tap:jump\n", "s.txt:1: 'tap:jump' is given twice"},
        {"set a b \"open\n1\n", "s.txt:1: the quoted value has no closing quote"},
        {"set a b \"x\" y\n1\n", "s.txt:1: text after the quoted value: 'y'"},
        {"set a b \"\\q\"\n1\n", "s.txt:1: unknown escape '\\q' in a quoted value"},
    };
    for (const Case& c : cases) {
        try {
            parseInputScript(c.text, "s.txt");
            // ADD_FAILURE records the failure without leaving the loop, so the remaining cases
            // still run.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const InputScriptError& e) {
            // A backward search from position 0 can match only at the start, so this is a prefix
            // test and a longer message still passes.
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
        }
    }
}

// The scripts below address these objects by name (hero, crumbling) or by id, where #1 is the
// hero.
const char* const kMap = R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.8" orientation="orthogonal" renderorder="right-down" width="20" height="10" tilewidth="16" tileheight="16" infinite="0" nextlayerid="2" nextobjectid="4">
 <objectgroup id="1" name="Objects">
  <object id="1" name="hero" type="Player" x="40" y="120"><point/></object>
  <object id="2" name="manager" type="GameManager" x="0" y="0"><point/></object>
  <object id="3" name="crumbling" type="FallingPlatform" x="96" y="100" width="32" height="8"/>
 </objectgroup>
</map>
)";

TEST(ScriptEvents, ALevelChecksThemAndTheSessionDoesThemInTheirFrame) {
    test::ScratchFolder folder;
    content::Level level = content::loadLevelFile(folder.write("level.tmx", kMap));
    // The set falls at frame 3 and the call at frame 5. Only four steps are run below, so the call
    // is checked by bind but not carried out. Its method name contains a blank, so a call's text
    // runs on past blanks.
    const InputScript script = parseInputScript("3\nset hero JumpSpeed 152.5\n2\ncall crumbling:FallingPlatform.Start Falling\n1\n", "s.txt");
    ScriptActions actions(level);
    actions.bind(script, "s.txt");
    Session session(*level.scene, script);
    // The handler holds actions by reference; being declared before session, actions is destroyed
    // after it.
    session.onScriptEvent([&](const ScriptEvent& e) { actions.apply(e); });
    Player& hero = *level.player->getComponent<Player>();
    // Three steps play frames 0 to 2 and leave the loaded value alone; the fourth plays frame 3,
    // where the set is due.
    for (int i = 0; i < 3; ++i) session.step();
    EXPECT_EQ(hero.JumpSpeed, 135.0f);
    session.step();
    EXPECT_EQ(hero.JumpSpeed, 152.5f) << "set before frame 3";

    struct Case {
        const char* text;
        const char* message;
    };
    // These lines are well formed, and only the level shows what is wrong with them. Where just
    // the file and line are given, the rest of the message is left open.
    const Case refused[] = {
        {"1\nset nobody JumpSpeed 1\n", "s.txt:2: there is no object called 'nobody'"},
        {"1\nset #1 JumpSpeeed 1\n", "s.txt:2: object #1 (Player) has no field 'JumpSpeeed'"},
        {"1\nset #1 JumpSpeed fast\n", "s.txt:2:"},
        {"1\n1\ncall crumbling:FallingPlatform.Bounce()\n", "s.txt:3:"},
        {"1\ncall nowhere:FallingPlatform.ResetPlatform()\n", "s.txt:2:"},
    };
    for (const Case& c : refused) {
        // A fresh binder for each case keeps anything bound earlier from affecting the next
        // result.
        ScriptActions other(level);
        try {
            other.bind(parseInputScript(c.text, "s.txt"), "s.txt");
            ADD_FAILURE() << "bound: " << c.text;
        } catch (const InputScriptError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
        }
    }
}

} // namespace
} // namespace ledge::host
