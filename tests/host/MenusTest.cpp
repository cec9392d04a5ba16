/*
 * Walks through the menus with keys, the game's own buttons and taps, and checks the screen, the
 * page to draw and the request that each step returns. The caller acts on a MenuRequest and
 * reports back through playing() and levelFinished(), which move the menus between the game, the
 * level list and the end screen. Changes to progress or settings are signalled apart from that,
 * through takeSaveRequest().
 */
#include "host/Menus.h"

#include <gtest/gtest.h>

namespace ledge::host {
namespace {

using Kind = MenuRequest::Kind;

// The order matters: a level opens once the one before it is finished, and the numbers given to
// playing() and returned in Play requests are positions in this list.
const std::vector<std::string> kLevels{"tour", "second", "third"};

FrameInput holding(Button b) {
    FrameInput in;
    in.set(b, true);
    return in;
}

// Presses `b` through the game's buttons: let go, then held for one drawn frame.
MenuRequest pressButton(Menus& m, Button b) {
    // The empty frame is needed because a button that is already down does not count. Without it,
    // two calls for the same button would be a single press.
    m.navigate({});
    return m.navigate(holding(b));
}

// The label of the selected choice.
std::string selected(const Menus& m) {
    const render::MenuPage page = m.page();
    // at() throws when the page has no such choice, as while playing, so a test on the wrong
    // screen fails instead of reading past the end.
    return page.choices.at(static_cast<std::size_t>(page.selected)).label;
}

TEST(Menus, TheTitleLeadsToTheLevelListWhereOnlyTheFirstLevelIsOpen) {
    Menus m(kLevels, {}, true);
    EXPECT_EQ(m.screen(), Screen::Title);
    EXPECT_EQ(m.page().title, "LEDGE");
    EXPECT_EQ(selected(m), "Play");
    // Moving from the title to the list happens inside the menus, so there is nothing for the
    // caller to do and the request is empty.
    EXPECT_EQ(m.press(MenuKey::Confirm), MenuRequest{});
    ASSERT_EQ(m.screen(), Screen::Levels);

    const render::MenuPage list = m.page();
    ASSERT_EQ(list.choices.size(), 3u);
    EXPECT_EQ(list.choices[0].label, "1  tour");
    EXPECT_EQ(list.choices[0].detail, "new");
    EXPECT_EQ(list.choices[1].detail, "locked");
    EXPECT_FALSE(list.choices[1].enabled);

    // The selection does move onto the locked row; it is Confirm that has no effect there.
    m.press(MenuKey::Down);
    EXPECT_EQ(m.press(MenuKey::Confirm), MenuRequest{}) << "a locked level does not start";
    m.press(MenuKey::Up);
    EXPECT_EQ(m.press(MenuKey::Confirm), (MenuRequest{Kind::Play, 0}));
    EXPECT_EQ(m.screen(), Screen::Playing);
    EXPECT_TRUE(m.page().choices.empty()) << "nothing is drawn over the game";
}

TEST(Menus, AFinishIsRecordedUnlocksTheNextLevelAndAsksForASave) {
    Menus m(kLevels, {}, false);
    m.playing(0, false);
    EXPECT_FALSE(m.takeSaveRequest());
    // 2400 frames are 40 seconds at 60 frames a second, shown as 0:40.00 in the level list further
    // down.
    m.levelFinished(2400, 2, false);
    EXPECT_EQ(m.screen(), Screen::Playing) << "the door leads on";
    EXPECT_TRUE(m.takeSaveRequest());
    EXPECT_FALSE(m.takeSaveRequest()) << "once per change";
    EXPECT_TRUE(isUnlocked(m.progress(), kLevels, 1));

    // Four steps down pass Resume, the two restarts and Sound and end on the row that leads back
    // to the title.
    m.press(MenuKey::Pause);
    m.press(MenuKey::Down);
    m.press(MenuKey::Down);
    m.press(MenuKey::Down);
    m.press(MenuKey::Down);
    EXPECT_EQ(m.press(MenuKey::Confirm), MenuRequest{Kind::ShowTitle});
    m.press(MenuKey::Confirm);
    const render::MenuPage list = m.page();
    EXPECT_EQ(list.choices[0].detail, "0:40.00  2 deaths");
    EXPECT_EQ(list.choices[1].detail, "new");
    EXPECT_EQ(list.selected, 1) << "the list opens on the first level not yet finished";
}

TEST(Menus, FinishingTheLastLevelShowsTheTotalsThenTheTitle) {
    Menus m(kLevels, {}, false);
    m.playing(1, false);
    m.levelFinished(600, 1, false);
    // Passing true carries the totals of the run on: 600 + 1200 = 1800 frames, or 0:30.00, and 1 +
    // 0 deaths.
    m.playing(2, true); // through the door
    m.levelFinished(1200, 0, false);
    ASSERT_EQ(m.screen(), Screen::End) << "the last of the list ends the game even with a door";
    const render::MenuPage end = m.page();
    EXPECT_EQ(end.notes, (std::vector<std::string>{"2 levels in 0:30.00", "1 death"}));
    EXPECT_EQ(m.press(MenuKey::Confirm), MenuRequest{Kind::ShowTitle});
    EXPECT_EQ(m.screen(), Screen::Title);

    // A map without a next level ends the game too; a map outside the list records nothing.
    m.playing(std::nullopt, false);
    m.levelFinished(60, 0, true);
    EXPECT_EQ(m.screen(), Screen::End);
    // The totals belong to this run alone: one level of 60 frames, without the two finished
    // before.
    EXPECT_EQ(m.page().notes[0], "1 level in 0:01.00");
    // Still only the records of "second" and "third".
    EXPECT_EQ(m.progress().levels.size(), 2u);
}

TEST(Menus, ThePauseMenuResumesRestartsAndGoesBack) {
    Menus m(kLevels, {}, false);
    m.playing(0, false);
    // `downs` counts rows from Resume at the top. Each round pauses anew, and the numbers fit only
    // if the menu opens on Resume again instead of on the row chosen last.
    const struct {
        int downs;
        MenuRequest request;
    } cases[] = {
        {0, {Kind::Resume}},
        {1, {Kind::RestartFromCheckpoint}},
        {2, {Kind::RestartLevel}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(m.press(MenuKey::Pause), MenuRequest{});
        ASSERT_EQ(m.screen(), Screen::Paused);
        for (int i = 0; i < c.downs; ++i) m.press(MenuKey::Down);
        EXPECT_EQ(m.press(MenuKey::Confirm), c.request) << c.downs;
        EXPECT_EQ(m.screen(), Screen::Playing);
    }
    // The pause control and "back" both resume.
    m.press(MenuKey::Pause);
    EXPECT_EQ(m.press(MenuKey::Pause), MenuRequest{Kind::Resume});
    m.press(MenuKey::Pause);
    EXPECT_EQ(pressButton(m, Button::Dash), MenuRequest{Kind::Resume});

    // Sound on and off from the pause menu is a setting to save.
    m.press(MenuKey::Pause);
    for (int i = 0; i < 3; ++i) m.press(MenuKey::Down);
    EXPECT_EQ(selected(m), "Sound");
    m.press(MenuKey::Confirm);
    EXPECT_FALSE(m.settings().sound);
    EXPECT_TRUE(m.takeSaveRequest());
    EXPECT_EQ(m.screen(), Screen::Paused);
}

TEST(Menus, TheGamesButtonsDriveTheMenusAndAButtonAlreadyDownDoesNotCount) {
    Menus m(kLevels, {}, true);
    // Jump held when the title appears (say, from the last jump of a level) chooses nothing.
    EXPECT_EQ(m.navigate(holding(Button::Jump)), MenuRequest{});
    EXPECT_EQ(m.navigate(holding(Button::Jump)), MenuRequest{});
    EXPECT_EQ(m.screen(), Screen::Title);
    pressButton(m, Button::Down);
    pressButton(m, Button::Down);
    pressButton(m, Button::Down);
    EXPECT_EQ(selected(m), "Volume");
    pressButton(m, Button::Left);
    pressButton(m, Button::Left);
    EXPECT_EQ(m.settings().volume, 6);
    // 20 presses are more than the range has steps, so the volume has to stop at its maximum.
    // Confirm behaves differently and goes from the maximum to 0.
    for (int i = 0; i < 20; ++i) pressButton(m, Button::Right);
    EXPECT_EQ(m.settings().volume, SoundSettings::kMaxVolume);
    pressButton(m, Button::Jump); // confirm wraps around
    EXPECT_EQ(m.settings().volume, 0);
    pressButton(m, Button::Down);
    EXPECT_EQ(pressButton(m, Button::Jump), MenuRequest{Kind::Quit});
}

TEST(Menus, ATapOnARowChoosesIt) {
    Menus m(kLevels, {}, false);
    const render::Rect play = render::menuChoiceRect(m.page(), 0);
    // A row that is out of view has a width of 0, and a tap worked out from such a rectangle would
    // prove nothing.
    ASSERT_GT(play.w, 0);
    EXPECT_EQ(m.tap(0, 0), MenuRequest{}) << "outside every row";
    m.tap(play.x + play.w / 2, play.y + play.h / 2);
    ASSERT_EQ(m.screen(), Screen::Levels);
    const render::Rect first = render::menuChoiceRect(m.page(), 0);
    EXPECT_EQ(m.tap(first.x + 1, first.y + 1), (MenuRequest{Kind::Play, 0}));
}

TEST(Menus, TheButtonThatClosedAMenuIsMaskedUntilLetGo) {
    Menus m(kLevels, {}, false);
    m.playing(0, false);
    m.press(MenuKey::Pause);
    // Lets every button go first, so that the jump in the next frame is a new press and chooses
    // Resume.
    m.navigate({});
    EXPECT_EQ(m.navigate(holding(Button::Jump)), MenuRequest{Kind::Resume});
    FrameInput jumpRight = holding(Button::Jump);
    jumpRight.right = true;
    EXPECT_EQ(m.playInput(jumpRight), holding(Button::Right)) << "the jump that chose Resume";
    // This frame without jump lifts the mask, which is why the same input passes unchanged in the
    // next check.
    EXPECT_EQ(m.playInput(holding(Button::Right)), holding(Button::Right));
    EXPECT_EQ(m.playInput(jumpRight), jumpRight) << "a new press counts";
}

TEST(Menus, ManyLevelsScrollWithTheSelection) {
    std::vector<std::string> many;
    Progress p;
    for (int i = 0; i < 30; ++i) {
        many.push_back("level" + std::to_string(i));
        // With all 30 levels finished there is no unfinished one to open on, and the list opens on
        // the last, number 29.
        p.recordFinish(many.back(), 100, 0);
    }
    Menus m(many, p, false);
    m.press(MenuKey::Confirm);
    const render::MenuPage page = m.page();
    ASSERT_EQ(page.selected, 29);
    EXPECT_GT(render::menuChoiceRect(page, 29).w, 0) << "the selected row is in view";
    // The first row has scrolled out of view, which shows as a rectangle without width.
    EXPECT_EQ(render::menuChoiceRect(page, 0).w, 0);
    const render::Rect r = render::menuChoiceRect(page, 29);
    EXPECT_LE(r.y + r.h, render::kViewHeight);
}

} // namespace
} // namespace ledge::host
