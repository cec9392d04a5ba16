/*
 * Checks the text format for sprite sheets and the art built into the program. The first tests
 * parse small sheets from strings and compare the atlas, or the exact error text. The later ones
 * hold three lists together: the embedded sheets, the manifest's sheets and clips, and the
 * animation states written out here by hand.
 */
#include "content/SpriteManifest.h"
#include "render/RenderError.h"
#include "render/SpriteSheet.h"

#include <gtest/gtest.h>

#include <string>

namespace ledge::render {
namespace {

TEST(SpriteSheetTest, ReadsFramesIntoAnAtlas) {
    // A pixel row has one character per pixel; a dot is transparent and other characters name a
    // colour defined above it.
    const SpriteSheet sheet = SpriteSheet::parse(R"(; two frames
size 2 2
slice 0 0 0 0
color r ff0000
color g 00ff0080

frame 0 first
r.
.r
frame 1
gg
g.
)",
                                                 "test");
    EXPECT_EQ(sheet.frameCount(), 2);
    EXPECT_EQ(sheet.frameWidth(), 2);
    // All borders are 0, yet the sheet counts as sliced: the slice line itself decides, not the
    // border sizes.
    EXPECT_TRUE(sheet.sliced());
    EXPECT_EQ(sheet.label(0), "first");
    EXPECT_EQ(sheet.label(1), "");
    // Frames lie side by side in the atlas, so frame 1 of a 2-pixel-wide sheet starts at x 2.
    EXPECT_EQ(sheet.frame(1), (Rect{2, 0, 2, 2}));
    // An index past the last frame gives an empty rectangle and no error.
    EXPECT_EQ(sheet.frame(2), Rect{});
    EXPECT_EQ(sheet.atlas().at(0, 0), (Color{255, 0, 0, 255}));
    EXPECT_EQ(sheet.atlas().at(1, 0), kTransparent);
    EXPECT_EQ(sheet.atlas().at(3, 1), kTransparent);
    // Column 0 of the second row of frame 1, hence atlas x 2 + 0. The hex alpha 80 is 128, while a
    // colour of six digits gets 255.
    EXPECT_EQ(sheet.atlas().at(2, 1), (Color{0, 255, 0, 128}));
}

TEST(SpriteSheetTest, ErrorsNameTheLine) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"", "test:1: expected 'size <width> <height>'"},
        {"size 0 4\n", "test:1: expected a number from 1 to 256, got '0'"},
        {"size 2 1\ncolor rr ff0000\n", "test:2: a colour is named by one character other than '.'"},
        {"size 2 1\ncolor r ff00\n", "test:2: expected RRGGBB or RRGGBBAA, got 'ff00'"},
        {"size 2 1\ncolor r ff0000\ncolor r 00ff00\n", "test:3: colour 'r' is defined twice"},
        {"size 2 1\nframe 1\n..\n", "test:2: frames are numbered from 0 in order: expected 0, got 1"},
        {"size 2 1\nframe 0\n...\n", "test:3: expected 2 pixels, got 3"},
        {"size 2 1\nframe 0\nx.\n", "test:3: unknown colour 'x'"},
        {"size 2 2\nframe 0\n..\n", "test:3: frame 0 ends early"},
        {"size 2 1\n", "test:1: no frames"},
        {"size 4 1\nslice 2 2 0 0\n", "test:2: slice borders leave no middle to repeat"},
        {"size 2 1\npicture\n", "test:2: unknown line 'picture'"},
    };
    for (const Case& c : cases) {
        try {
            SpriteSheet::parse(c.text, "test");
            // Reached only if parse did not throw. The failure is recorded without leaving the
            // loop, so the remaining cases still run.
            ADD_FAILURE() << "no error for: " << c.text;
        } catch (const RenderError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

// The manifest is what prefab code builds clips from; it must match the embedded art exactly.
TEST(SpriteSheetTest, TheBuiltInSheetsMatchTheManifest) {
    // The loop looks up manifest names in the built-in sheets, so a sheet missing from the
    // manifest would go unnoticed there; the equal counts cover that direction.
    EXPECT_EQ(builtinSpriteSheets().size(), sprites::kSheets.size());
    for (const sprites::SheetSpec& want : sprites::kSheets) {
        const SpriteSheet* sheet = findBuiltinSpriteSheet(want.name);
        ASSERT_NE(sheet, nullptr) << want.name;
        EXPECT_EQ(sheet->frameWidth(), want.frameWidth) << want.name;
        EXPECT_EQ(sheet->frameHeight(), want.frameHeight) << want.name;
        EXPECT_EQ(sheet->frameCount(), want.frameCount) << want.name;
        EXPECT_EQ(sheet->sliced(), want.sliced) << want.name;
    }
    for (const sprites::ClipSpec& clip : sprites::kClips) {
        // This looks in the manifest, not in the embedded art; the loop above has already compared
        // the frame counts of the two.
        const sprites::SheetSpec* sheet = sprites::findSheet(clip.sheet);
        ASSERT_NE(sheet, nullptr) << clip.sheet;
        EXPECT_GE(clip.firstFrame, 0) << clip.clip;
        EXPECT_GE(clip.frameCount, 1) << clip.clip;
        // The end is exclusive: a clip of 3 frames starting at 4 uses frames 4 to 6 and needs a
        // sheet of at least 7.
        EXPECT_LE(clip.firstFrame + clip.frameCount, sheet->frameCount) << clip.sheet << " " << clip.clip;
        EXPECT_GT(clip.frameSeconds, 0.0f) << clip.clip;
    }
}

TEST(SpriteSheetTest, EveryAnimationStateTheGamePlaysHasAClip) {
    // Kept by hand: a state added to or renamed in the game has to be changed here too, with the
    // exact spelling used for the clip lookup.
    const std::pair<const char*, std::vector<const char*>> played[] = {
        {"player", {"Idle", "Run", "Push", "Jump", "Fall", "WallSlide", "Dash", "Ducking", "LadderClimb", "LedgeHang",
                    "LedgeClimb", "Attack", "Shoot"}},
        {"crawler", {"Normal", "Death"}},
        {"worm", {"Idle", "Run", "Death"}},
        {"falling_platform", {"Idle", "Fall"}},
        {"spring", {"Spring-Bounce"}},
        {"checkpoint", {"Enabled", "Disabled"}},
    };
    for (const auto& [sheet, states] : played)
        for (const char* state : states) EXPECT_NE(sprites::findClip(sheet, state), nullptr) << sheet << " " << state;
}

} // namespace
} // namespace ledge::render
