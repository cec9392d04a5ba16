/*
 * Drives the screen fader, sprite flasher, heart bar and single-instance services in small scenes
 * built in memory, and checks the state they leave on images, sprites, groups and the scene log.
 * Each rig adds its components, wires their references and only then runs creation, so a component
 * sees its references when it starts. Timed effects are checked by counting steps, with 60 frames
 * to the second. Some requests are direct calls and others go by name through call(), which must
 * reach the same behaviour.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Overlay.h"
#include "platform/Scene.h"
#include "platform/Sprite.h"
#include "presentation/PixelCameraController.h"
#include "presentation/ScreenFader.h"
#include "presentation/SpriteFlasher.h"
#include "presentation/UIHealthBar.h"
#include "support/AsciiLevel.h"

namespace ledge {
namespace {

using test::stepFrames;

// ---- screen fader ---------------------------------------------------------------------------------

struct FaderRig {
    Scene scene;
    OverlayImage* image;
    ScreenFader* fader;
    // The default start is fully transparent black, so a fade-in from it changes alpha alone. The
    // extra step after creation puts the rig past its first frame before a test makes a request.
    explicit FaderRig(Color start = {0, 0, 0, 0}) {
        GameObject& o = scene.createObject("fader");
        image = &o.addComponent<OverlayImage>();
        image->fullScreen = true;
        image->color = start;
        fader = &o.addComponent<ScreenFader>();
        fader->FadeImage.reset(image);
        scene.runCreation();
        scene.step();
    }
};

TEST(ScreenFader, FadeInTakesFadeSpeedSecondsAfterAnUnchangedFirstFrame) {
    FaderRig rig;
    rig.fader->FadeIn();
    EXPECT_EQ(rig.image->color, (Color{0, 0, 0, 0}));
    rig.scene.step(); // the fade's first frame
    EXPECT_EQ(rig.image->color.a, 0.0f);
    rig.scene.step();
    EXPECT_NEAR(rig.image->color.a, 1.0f / 90.0f, 1e-6f);
    // With the step before it this makes 45 frames of progress, and 45 of 90 gives alpha 0.5.
    stepFrames(rig.scene, 44); // 0.75 s after the first frame
    EXPECT_NEAR(rig.image->color.a, 0.5f, 1e-5f);
    stepFrames(rig.scene, 44);
    EXPECT_LT(rig.image->color.a, 1.0f);
    rig.scene.step(); // 1.5 s after the first frame
    // Compared exactly, unlike the values on the way: the last frame must land on the target
    // itself, with no rounding left over. One frame earlier, at 89 of 90, alpha is still below 1.
    EXPECT_EQ(rig.image->color, (Color{0, 0, 0, 1}));
    EXPECT_FALSE(rig.fader->isFading());
}

TEST(ScreenFader, ANewRequestStopsTheOldFadeAndStartsFromWhereItStood) {
    FaderRig rig;
    rig.fader->FadeIn();
    // The first of the 31 steps changes nothing, so 30 of 90 frames count and alpha stands at 1/3.
    stepFrames(rig.scene, 31); // 0.5 s after its first frame
    const float reached = rig.image->color.a;
    EXPECT_NEAR(reached, 1.0f / 3.0f, 1e-5f);
    rig.fader->FadeOut();
    std::vector<float> alphas;
    // One unchanged frame plus the 90 of a full fade. The fade-out has only 1/3 of alpha to cover
    // but takes the whole time, so index 89 is still above zero and index 90 is the end.
    for (int i = 0; i < 91; ++i) {
        rig.scene.step();
        alphas.push_back(rig.image->color.a);
    }
    EXPECT_EQ(alphas[0], reached) << "first frame unchanged";
    for (std::size_t i = 1; i < alphas.size(); ++i) EXPECT_LT(alphas[i], alphas[i - 1]) << "frame " << i;
    EXPECT_GT(alphas[89], 0.0f) << "the full 1.5 s, however short the way";
    EXPECT_EQ(alphas[90], 0.0f);
    // Runs on well past the end, since a fade-in left running beside the fade-out would raise
    // alpha again here.
    stepFrames(rig.scene, 60);
    EXPECT_EQ(rig.image->color.a, 0.0f) << "the stopped fade-in does not come back";
}

// The fade blends the whole colour towards opaque black, not alpha alone. After 46 steps it is
// halfway: red goes from 1 to 0.5, green from 0.5 to 0.25 and alpha from 0 to 0.5.
TEST(ScreenFader, FadeKeepsTheColourChannelsMoving) {
    FaderRig rig({1, 0.5f, 0, 0});
    rig.fader->FadeIn();
    stepFrames(rig.scene, 46);
    EXPECT_NEAR(rig.image->color.r, 0.5f, 1e-5f);
    EXPECT_NEAR(rig.image->color.g, 0.25f, 1e-5f);
    EXPECT_NEAR(rig.image->color.a, 0.5f, 1e-5f);
}

TEST(ScreenFader, FadeSpeedOfZeroOrLessReachesTheTargetAtOnce) {
    for (float speed : {0.0f, -1.0f}) {
        FaderRig rig({0.3f, 0.3f, 0.3f, 0.3f});
        rig.fader->fadeSpeed = speed;
        rig.fader->FadeIn();
        // Checked with no step in between, so the colour must be set inside the call itself.
        EXPECT_EQ(rig.image->color, (Color{0, 0, 0, 1})) << "speed " << speed;
        rig.fader->FadeOut();
        EXPECT_EQ(rig.image->color, (Color{0, 0, 0, 0})) << "speed " << speed;
        // No fade may be left over from either request to change the colour in later frames.
        stepFrames(rig.scene, 3);
        EXPECT_EQ(rig.image->color, (Color{0, 0, 0, 0}));
    }
}

TEST(ScreenFader, WithoutImageItLogsOnceAndDoesNothing) {
    Scene scene;
    ScreenFader& fader = scene.createObject("fader").addComponent<ScreenFader>();
    scene.runCreation();
    scene.step();
    fader.FadeIn();
    // call() returns true because the method was found and run, even though it has no image to
    // work on.
    EXPECT_TRUE(fader.call("FadeOut", EventArg::none()));
    scene.step();
    EXPECT_EQ(scene.log().count("There is no fade image attached to the screen fader"), 1u);
    // The total is checked as well as the count, so no other message may appear either.
    EXPECT_EQ(scene.log().lines().size(), 1u);
    EXPECT_FALSE(fader.isFading());
}

// ---- sprite flasher -------------------------------------------------------------------------------

struct FlasherRig {
    Scene scene;
    SpriteRenderer* sprite;
    SpriteFlasher* flasher;
    FlasherRig() {
        GameObject& o = scene.createObject("enemy");
        sprite = &o.addComponent<SpriteRenderer>();
        flasher = &o.addComponent<SpriteFlasher>();
        flasher->spriteRenderer.reset(sprite);
        scene.runCreation();
        scene.step();
    }
    float flash() const { return sprite->flashAmount; }
};

TEST(SpriteFlasher, FlashLastsTimeToFlashFor) {
    FlasherRig rig;
    rig.flasher->FlashMe();
    EXPECT_EQ(rig.flash(), 0.5f);
    // The frame of the request does not count towards the 0.2 s. The flash therefore holds through
    // 12 steps and ends on the 13th.
    stepFrames(rig.scene, 12);
    EXPECT_EQ(rig.flash(), 0.5f);
    rig.scene.step(); // 0.2 s after the frame of the request
    EXPECT_EQ(rig.flash(), 0.0f);
}

TEST(SpriteFlasher, ASecondRequestRestartsTheFlash) {
    FlasherRig rig;
    rig.flasher->FlashMe();
    stepFrames(rig.scene, 6); // 0.1 s
    EXPECT_TRUE(rig.flasher->call("FlashMe", EventArg::none()));
    // 18 steps after the first request, past the 13th on which that flash would have ended. The
    // second request must cancel the first one's ending as well as set the amount again.
    stepFrames(rig.scene, 12);
    EXPECT_EQ(rig.flash(), 0.5f) << "the first flash would have ended by now";
    rig.scene.step();
    EXPECT_EQ(rig.flash(), 0.0f);
}

TEST(SpriteFlasher, WithoutSpriteItLogsOnceAndDoesNothing) {
    Scene scene;
    GameObject& o = scene.createObject("enemy");
    // A renderer sits on the same object but is never assigned to the flasher, so any change to
    // its flash amount would show that the flasher had searched for one.
    SpriteRenderer& own = o.addComponent<SpriteRenderer>();
    SpriteFlasher& flasher = o.addComponent<SpriteFlasher>();
    scene.runCreation();
    flasher.FlashMe();
    flasher.FlashMe();
    scene.step();
    EXPECT_EQ(scene.log().count("There is no sprite attached to the sprite flasher"), 1u);
    EXPECT_EQ(own.flashAmount, 0.0f) << "the sprite is not looked up";
}

// ---- heart bar ------------------------------------------------------------------------------------

struct HealthBarRig {
    Scene scene;
    UIHealthBar* bar;
    std::vector<OverlayImage*> slots;
    OverlayGroup* group = nullptr;
    // The slots are child objects, kept in the same order in slots and in the bar's hearts.
    // Without the group the bar logs a message during creation, which tests can read straight
    // after construction.
    explicit HealthBarRig(int slotCount, bool withGroup = true) {
        GameObject& o = scene.createObject("hearts");
        if (withGroup) group = &o.addComponent<OverlayGroup>();
        bar = &o.addComponent<UIHealthBar>();
        bar->redHeart = "heart_red";
        bar->greyHeart = "heart_grey";
        for (int i = 0; i < slotCount; ++i) {
            OverlayImage& img = scene.createObject("heart", &o).addComponent<OverlayImage>();
            slots.push_back(&img);
            bar->hearts.emplace_back(&img);
        }
        scene.runCreation();
    }
    // One letter a slot, left to right: R for red, G for grey, and ? for a picture that is
    // neither, such as a slot not yet set.
    std::string shown() const {
        std::string s;
        for (const OverlayImage* img : slots) s += img->picture == "heart_red" ? 'R' : img->picture == "heart_grey" ? 'G' : '?';
        return s;
    }
};

TEST(UIHealthBar, ShowsFullHeartsThenEmptyOnes) {
    struct Case {
        int amount;
        const char* shown;
    };
    // Amounts outside 0 to 5 act like the nearest end: -2 shows no full hearts and 9 fills all
    // five.
    for (Case c : {Case{3, "RRRGG"}, Case{0, "GGGGG"}, Case{-2, "GGGGG"}, Case{5, "RRRRR"}, Case{9, "RRRRR"}}) {
        HealthBarRig rig(5);
        rig.bar->setHealthBar(c.amount);
        EXPECT_EQ(rig.shown(), c.shown) << "amount " << c.amount;
    }
}

TEST(UIHealthBar, EmptySlotsAreSkipped) {
    HealthBarRig rig(3);
    // The bar's list becomes slot 0, none, slot 1, slot 2, so slot 1 now has index 2. An amount of
    // 3 covers indexes 0 to 2 and turns it red, while 2 stops before it and turns it grey. Slot 2
    // is destroyed, so shown(), which reads every slot, is not used here.
    rig.bar->hearts.insert(rig.bar->hearts.begin() + 1, Ref<OverlayImage>());
    rig.slots[2]->gameObject().destroy();
    rig.scene.step();
    rig.bar->setHealthBar(3); // slots: full, (none), full, (gone)
    EXPECT_EQ(rig.slots[0]->picture, "heart_red");
    EXPECT_EQ(rig.slots[1]->picture, "heart_red") << "an empty slot still counts its place";
    rig.bar->setHealthBar(2);
    EXPECT_EQ(rig.slots[1]->picture, "heart_grey");
}

TEST(UIHealthBar, VisibilityGoesThroughTheGroup) {
    HealthBarRig rig(2);
    rig.bar->SetInVisible();
    EXPECT_EQ(rig.group->alpha, 0.0f);
    EXPECT_TRUE(rig.bar->call("SetVisible", EventArg::none()));
    EXPECT_EQ(rig.group->alpha, 1.0f);
    EXPECT_TRUE(rig.scene.log().lines().empty());
}

TEST(UIHealthBar, WithoutGroupItLogsAndStillShowsHearts) {
    HealthBarRig rig(2, false);
    EXPECT_EQ(rig.scene.log().count("There is no canvas group attached to the healthbar"), 1u);
    rig.bar->SetInVisible();
    rig.bar->SetVisible();
    EXPECT_TRUE(rig.bar->call("setHealthBar", EventArg::ofInt(1)));
    EXPECT_EQ(rig.shown(), "RG");
}

TEST(UIHealthBar, ASecondBarStillLooksUpItsGroupBeforeItGoes) {
    HealthBarRig rig(1);
    GameObject& second = rig.scene.createObject("hearts 2");
    UIHealthBar& bar2 = second.addComponent<UIHealthBar>();
    rig.scene.runCreation();
    // The rig's own bar has a group, so this one message can only come from the second bar.
    EXPECT_EQ(rig.scene.log().count("There is no canvas group attached to the healthbar"), 1u);
    EXPECT_TRUE(second.isDestroyed());
    EXPECT_FALSE(bar2.myCG);
    EXPECT_EQ(UIHealthBar::instance(rig.scene), rig.bar);
}

// ---- single instance, for both services -----------------------------------------------------------

template <class T>
class SingleInstance : public ::testing::Test {};
using Services = ::testing::Types<PixelCameraController, UIHealthBar>;
// Runs each test below once for each service, so both must keep the same rules for registering and
// giving way.
TYPED_TEST_SUITE(SingleInstance, Services);

TYPED_TEST(SingleInstance, TheFirstStaysAndASecondCopyDestroysItsOwnObject) {
    Scene scene;
    EXPECT_EQ(TypeParam::instance(scene), nullptr);
    GameObject& a = scene.createObject("first");
    TypeParam& first = a.addComponent<TypeParam>();
    scene.runCreation();
    GameObject& b = scene.createObject("second");
    b.addComponent<TypeParam>();
    scene.runCreation();
    EXPECT_TRUE(b.isDestroyed());
    // The second object is already marked destroyed; after this step the scene can no longer find
    // it by name either.
    scene.step();
    EXPECT_EQ(TypeParam::instance(scene), &first);
    EXPECT_EQ(scene.findObject("second"), nullptr);
}

TYPED_TEST(SingleInstance, ReadsAbsentOnceDestroyedSoTheNextLevelsCopyRegisters) {
    Scene scene;
    GameObject& a = scene.createObject("old level");
    a.addComponent<TypeParam>();
    scene.runCreation();
    scene.step();
    a.destroy();
    EXPECT_EQ(TypeParam::instance(scene), nullptr) << "absent as soon as it is destroyed";
    // The next level is built in the same frame as the old one goes.
    GameObject& b = scene.createObject("new level");
    TypeParam& next = b.addComponent<TypeParam>();
    // No step has run since the old object was destroyed. If it still counted as the instance, the
    // new copy would take itself for a duplicate and destroy its own object.
    scene.runCreation();
    EXPECT_FALSE(b.isDestroyed());
    EXPECT_EQ(TypeParam::instance(scene), &next);
    // Checks again after a step, because clearing away the old object must not unregister the new
    // one.
    scene.step();
    EXPECT_EQ(TypeParam::instance(scene), &next);
}

} // namespace
} // namespace ledge
