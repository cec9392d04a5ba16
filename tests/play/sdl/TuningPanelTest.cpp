// The tuning panel in a real SDL window, driven by synthetic SDL events as a designer's mouse and
// keys would: choose the player in the list, type a new JumpSpeed, save. The running scene uses the
// value in the next frame and the map file holds it.
#include "TuningPanel.h"
#include "Window.h"

#include "content/Level.h"
#include "player/Player.h"
#include "support/TestFiles.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

namespace ledge::play {
namespace {

const char* const kMap = R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.8" orientation="orthogonal" renderorder="right-down" width="20" height="10" tilewidth="16" tileheight="16" infinite="0" nextlayerid="2" nextobjectid="3">
 <objectgroup id="1" name="Objects">
  <!-- a designer's note that saving must keep -->
  <object id="1" name="hero" type="Player" x="40" y="120">
   <point/>
  </object>
  <object id="2" name="manager" type="GameManager" x="0" y="0">
   <point/>
  </object>
 </objectgroup>
</map>
)";

class TuningPanelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        map = folder.write("level.tmx", kMap);
        level = content::loadLevelFile(map);
        window.emplace("tuning test", 4);
        tuning.emplace(level);
        panel.emplace(*window);
        panel->toggle();
        frame(); // lays the panel out
    }
    void TearDown() override {
        panel.reset();
        window.reset();
        SDL_Quit();
    }

    // One drawn frame: events to the panel, the panel drawn over an empty picture.
    void frame() {
        SDL_Event event;
        while (SDL_PollEvent(&event)) panel->handle(event);
        window->draw(render::Framebuffer(render::kViewWidth, render::kViewHeight, render::kBlack));
        panel->draw(*tuning, 0, true);
        window->present();
    }
    void click(const std::string& widget, bool ctrl = false) {
        const std::optional<SDL_Rect> r = panel->widget(widget);
        ASSERT_TRUE(r) << "no widget " << widget;
        const int x = r->x + r->w / 2, y = r->y + r->h / 2;
        SDL_Event move{};
        move.type = SDL_MOUSEMOTION;
        move.motion.windowID = window->id();
        move.motion.x = x;
        move.motion.y = y;
        SDL_PushEvent(&move);
        if (ctrl) modifier(SDL_KEYDOWN, KMOD_LCTRL);
        frame(); // the pointer arrives before the button goes down
        push(SDL_MOUSEBUTTONDOWN, x, y);
        frame();
        push(SDL_MOUSEBUTTONUP, x, y);
        frame();
        if (ctrl) modifier(SDL_KEYUP, KMOD_NONE);
    }
    // The back end reads modifiers from SDL's state when a key event comes.
    void modifier(Uint32 type, SDL_Keymod state) {
        SDL_SetModState(state);
        SDL_Event e{};
        e.type = type;
        e.key.windowID = window->id();
        e.key.keysym.scancode = SDL_SCANCODE_LCTRL;
        e.key.keysym.sym = SDLK_LCTRL;
        SDL_PushEvent(&e);
        frame();
    }
    void push(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = window->id();
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    }
    void type(const std::string& text) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = window->id();
        std::snprintf(e.text.text, sizeof e.text.text, "%s", text.c_str());
        SDL_PushEvent(&e);
        frame();
    }
    void key(SDL_Scancode code) {
        for (Uint32 t : {SDL_KEYDOWN, SDL_KEYUP}) {
            SDL_Event e{};
            e.type = t;
            e.key.windowID = window->id();
            e.key.state = t == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.key.keysym.scancode = code;
            e.key.keysym.sym = SDL_GetKeyFromScancode(code);
            SDL_PushEvent(&e);
            frame();
        }
    }

    test::ScratchFolder folder;
    std::filesystem::path map;
    content::Level level;
    std::optional<Window> window;
    std::optional<host::Tuning> tuning;
    std::optional<TuningPanel> panel;
};

TEST_F(TuningPanelTest, AnEditTypedIntoThePanelRunsAndIsSaved) {
    click("object#1");
    ASSERT_EQ(tuning->selected(), 1u) << "the list chose the player";

    // Ctrl+click turns the number into a text field with its text selected; typing replaces it.
    click("field:JumpSpeed", true);
    type("152.5");
    key(SDL_SCANCODE_RETURN);
    Player& hero = *level.player->getComponent<Player>();
    EXPECT_EQ(hero.JumpSpeed, 152.5f);
    level.scene->step();
    EXPECT_EQ(hero.JumpSpeed, 152.5f) << "the next frame runs with it";

    click("save");
    ASSERT_TRUE(panel->takeSave());
    EXPECT_EQ(tuning->save(false), std::vector<std::filesystem::path>{map});
    const std::string saved = test::readFile(map);
    EXPECT_NE(saved.find("<property name=\"JumpSpeed\" type=\"float\" value=\"152.5\"/>"), std::string::npos) << saved;
    EXPECT_NE(saved.find("<!-- a designer's note that saving must keep -->"), std::string::npos);
    EXPECT_EQ(content::loadLevelFile(map).player->getComponent<Player>()->JumpSpeed, 152.5f);
}

} // namespace
} // namespace ledge::play
