/*
 * Checks how particles move, fade and expire, and how a game manager emits them. Tests build a
 * template object, copy it into the scene and step the scene; a copy rounds its position on its
 * first frame, then moves in whole units, and one with a positive life fades as that life is
 * counted down. The random tests compare against a second, default-built generator, which gives
 * the same numbers as a new scene's, so the number and order of draws matter. Copies destroy
 * themselves, so a reference to one must not be used after the step that ends it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "level/GameManager.h"
#include "platform/Random.h"
#include "platform/Scene.h"
#include "platform/Sprite.h"
#include "presentation/Particle.h"
#include "support/AsciiLevel.h"

namespace ledge {
namespace {

using test::stepFrames;

const Color kWhite{1, 1, 1, 1};
const Color kClear{0, 0, 0, 0};

// A particle template with a sprite, as a level keeps it.
struct ParticleTemplate {
    GameObject* object;
    Particle* particle;
};

// Speed is in units per frame and life in seconds; a life of zero or less means no end.
ParticleTemplate makeTemplate(Scene& scene, Vec2 speed, float life) {
    GameObject& o = scene.createObject("dust");
    o.isTemplate = true;
    o.addComponent<SpriteRenderer>();
    Particle& p = o.addComponent<Particle>();
    p.Speed = speed;
    p.Life = life;
    p.startingColor = kWhite;
    p.finalColor = kClear;
    return {&o, &p};
}

Particle& spawn(Scene& scene, const ParticleTemplate& t, Vec2 at) {
    return *scene.instantiate(*t.object, Vec3(at.x, at.y, 0)).getComponent<Particle>();
}

GameManager& addManager(Scene& scene) {
    GameManager& gm = scene.createObject("manager").addComponent<GameManager>();
    scene.runCreation();
    return gm;
}

// The copies of `t` in scene order.
std::vector<GameObject*> copiesOf(Scene& scene, const ParticleTemplate& t) {
    std::vector<GameObject*> out;
    // An object destroyed during a frame is freed only at the end of it and may still be listed,
    // so the mark is tested as well.
    for (GameObject* o : scene.objects())
        if (o != t.object && !o->isDestroyed() && o->getComponent<Particle>()) out.push_back(o);
    return out;
}

// ---- motion ---------------------------------------------------------------------------------------

TEST(Particle, MovesInWholeUnitsCarryingTheRemainder) {
    struct Case {
        float speed;
        std::vector<float> steps; // x moved in each frame
    };
    // Speed 0.4 traced: the carried sum 0.4 gives 0, 0.8 gives 1 and leaves -0.2, 0.2 gives 0, 0.6
    // gives 1 and leaves -0.4, and the next frame brings it back to 0, so the pattern starts over
    // after five frames with two units moved.
    const std::vector<Case> cases = {
        {0.4f, {0, 1, 0, 1, 0, 0, 1, 0, 1, 0}},
        {1.5f, {2, 1, 2, 1, 2, 1}}, // 1.5 rounds to the even 2, leaving -0.5
        {-0.4f, {0, -1, 0, -1, 0}},
        {0.0f, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        Scene scene;
        ParticleTemplate t = makeTemplate(scene, {c.speed, 0}, 0.0f);
        Particle& p = spawn(scene, t, {10, 10});
        std::vector<float> steps;
        float last = 10;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            scene.step();
            const float x = p.gameObject().position().x;
            steps.push_back(x - last);
            last = x;
        }
        EXPECT_EQ(steps, c.steps) << "speed " << c.speed;
        EXPECT_EQ(p.gameObject().position().y, 10.0f);
    }
}

TEST(Particle, SnapsToWholeUnitsOnActivation) {
    Scene scene;
    ParticleTemplate t = makeTemplate(scene, {0, 0}, 0.0f);
    Particle& p = spawn(scene, t, {10.5f, 3.5f});
    // Set again because spawn leaves the depth at 0. This happens before the first step, in which
    // the copy is activated and snaps.
    p.gameObject().setPosition(Vec3(10.5f, 3.5f, 4.0f));
    scene.step();
    EXPECT_EQ(p.gameObject().position(), (Vec3{10, 4, 0})) << "ties to even, depth 0";
}

TEST(Particle, RandomSpeedsDrawXThenYFromTheScene) {
    Scene scene;
    ParticleTemplate t = makeTemplate(scene, {-2.0f, 3.0f}, 0.0f); // a negative template speed too
    t.particle->randomRangeXSpeed = true;
    t.particle->randomRangeYSpeed = true;
    Particle& p = spawn(scene, t, {0, 0});
    scene.step();
    Random expected;
    // The interval runs from minus to plus the speed's magnitude, so -2 and 3 both start at the
    // negative end. Drawing y first would give the axes each other's numbers.
    const float x = expected.range(-2.0f, 2.0f);
    const float y = expected.range(-3.0f, 3.0f);
    EXPECT_EQ(p.Speed, (Vec2{x, y}));
    EXPECT_LE(std::fabs(p.Speed.x), 2.0f);
}

TEST(Particle, RandomRangeOfZeroSpeedStaysZero) {
    Scene scene;
    ParticleTemplate t = makeTemplate(scene, {0, 0}, 0.0f);
    t.particle->randomRangeXSpeed = true;
    Particle& p = spawn(scene, t, {0, 0});
    scene.step();
    EXPECT_EQ(p.Speed.x, 0.0f);
}

// ---- life and colour ------------------------------------------------------------------------------

TEST(Particle, FadesWithItsLifeAndDestroysItself) {
    Scene scene;
    ParticleTemplate t = makeTemplate(scene, {1, 0}, 1.0f);
    Particle& p = spawn(scene, t, {0, 0});
    SpriteRenderer& sprite = *p.gameObject().getComponent<SpriteRenderer>();
    Ref<GameObject> object(&p.gameObject());

    scene.step();
    // The life is already one frame shorter when the first colour is computed.
    EXPECT_LT(sprite.color.a, 1.0f);
    EXPECT_NEAR(sprite.color.a, 59.0f / 60.0f, 1e-5f);
    EXPECT_EQ(t.object->getComponent<SpriteRenderer>()->color, kWhite) << "the template keeps its colour";

    stepFrames(scene, 29);
    // Thirty frames in all, half of the life: halfway between white and clear is 0.5 in every
    // channel.
    EXPECT_NEAR(sprite.color.r, 0.5f, 1e-5f);
    EXPECT_NEAR(sprite.color.a, 0.5f, 1e-5f);

    // 1 - 60 * (1/60f) in floats is still a hair above 0: the 61st frame is the last.
    stepFrames(scene, 30);
    ASSERT_TRUE(object);
    // Values are copied because the object and its sprite are freed in the step below.
    const Vec3 before = p.gameObject().position();
    const Color colourBefore = sprite.color;
    scene.step();
    EXPECT_FALSE(object) << "destroyed in the frame its life ran out";
    EXPECT_EQ(before.x, 60.0f);
    EXPECT_GT(colourBefore.a, 0.0f);
}

// Records a particle's position and colour in every late step, including the frame it is destroyed
// in (its object is freed only at the end of that frame).
class ParticleWatcher : public Component {
public:
    LEDGE_COMPONENT(ParticleWatcher)
    Ref<Particle> watched;
    struct Seen {
        float x;
        float alpha;
        bool destroyed;
    };
    std::vector<Seen> seen;
    void lateStep(float) override {
        // Once the object is freed get() gives null and recording stops, so the list ends with the
        // frame of destruction.
        if (Particle* p = watched.get())
            seen.push_back({p->gameObject().position().x, p->gameObject().getComponent<SpriteRenderer>()->color.a,
                            p->gameObject().isDestroyed()});
    }
};

TEST(Particle, LastFrameNeitherMovesNorRecolours) {
    Scene scene;
    // The life in frames goes 2.5, 1.5, 0.5 and then below zero: three frames move and recolour,
    // the fourth destroys. The half frame keeps float rounding from shifting the count.
    ParticleTemplate t = makeTemplate(scene, {1, 0}, 3.5f * Scene::kFrameTime);
    Particle& p = spawn(scene, t, {0, 0});
    ParticleWatcher& watcher = scene.createObject("watcher").addComponent<ParticleWatcher>();
    watcher.watched.reset(&p);
    scene.runCreation();
    test::stepFrames(scene, 6);
    ASSERT_EQ(watcher.seen.size(), 4u);
    EXPECT_FALSE(watcher.seen[2].destroyed);
    EXPECT_TRUE(watcher.seen[3].destroyed);
    EXPECT_EQ(watcher.seen[2].x, 3.0f);
    EXPECT_EQ(watcher.seen[3].x, 3.0f);
    EXPECT_EQ(watcher.seen[3].alpha, watcher.seen[2].alpha);
}

TEST(Particle, WithoutLifeItNeverExpiresAndKeepsItsStartingColour) {
    for (float life : {0.0f, -1.0f}) {
        Scene scene;
        ParticleTemplate t = makeTemplate(scene, {0, 1}, life);
        t.particle->startingColor = {0.2f, 0.4f, 0.6f, 0.8f};
        Particle& p = spawn(scene, t, {0, 0});
        Ref<GameObject> object(&p.gameObject());
        stepFrames(scene, 300);
        ASSERT_TRUE(object) << "life " << life;
        const Color c = p.gameObject().getComponent<SpriteRenderer>()->color;
        EXPECT_EQ(c, (Color{0.2f, 0.4f, 0.6f, 0.8f})) << "life " << life;
        EXPECT_EQ(p.gameObject().position().y, 300.0f);
        // The life must stay as it was: it is not counted down when there is none to begin with.
        EXPECT_EQ(p.Life, life);
    }
}

TEST(Particle, TemplateSpriteReferencePointsAtTheCopysOwnSprite) {
    Scene scene;
    ParticleTemplate t = makeTemplate(scene, {0, 0}, 1.0f);
    // The reference is set to the template's own sprite; copying must redirect it to the copy's
    // sprite, or the copy would fade the template.
    t.particle->spriteRenderer.reset(t.object->getComponent<SpriteRenderer>());
    Particle& p = spawn(scene, t, {0, 0});
    stepFrames(scene, 10);
    EXPECT_EQ(p.spriteRenderer.get(), p.gameObject().getComponent<SpriteRenderer>());
    EXPECT_LT(p.gameObject().getComponent<SpriteRenderer>()->color.a, 1.0f);
    EXPECT_EQ(t.object->getComponent<SpriteRenderer>()->color, kWhite);
}

TEST(Particle, WithoutSpriteItStillMovesAndExpires) {
    Scene scene;
    GameObject& o = scene.createObject("spark");
    o.isTemplate = true;
    Particle& tp = o.addComponent<Particle>();
    tp.Speed = {1, 0};
    // 0.1 s is about six frames, so the copy is alive after 3 and gone after 13.
    tp.Life = 0.1f;
    GameObject& copy = scene.instantiate(o, Vec3(0, 0, 0));
    Ref<GameObject> ref(&copy);
    stepFrames(scene, 3);
    EXPECT_EQ(copy.position().x, 3.0f);
    stepFrames(scene, 10);
    EXPECT_FALSE(ref);
}

// ---- emission through the game manager ------------------------------------------------------------

TEST(Emit, NothingForAnAmountBelowOne) {
    for (int amount : {0, -3}) {
        Scene scene;
        GameManager& gm = addManager(scene);
        ParticleTemplate t = makeTemplate(scene, {0, 0}, 1.0f);
        const std::size_t before = scene.objectCount();
        gm.Emit(t.object, amount, {5, 5}, {3, 3});
        EXPECT_EQ(scene.objectCount(), before) << "amount " << amount;
        // An untouched scene generator still gives the first number of a new one.
        EXPECT_EQ(scene.random().nextU32(), Random().nextU32()) << "no numbers drawn";
    }
}

TEST(Emit, ZeroRangePlacesEveryCopyAtThePositionUnturned) {
    Scene scene;
    GameManager& gm = addManager(scene);
    ParticleTemplate t = makeTemplate(scene, {0, 0}, 1.0f);
    t.object->setRotation(90.0f); // a template turned in the level data
    gm.Emit(t.object, 4, {7, -3}, {0, 0});
    std::vector<GameObject*> copies = copiesOf(scene, t);
    ASSERT_EQ(copies.size(), 4u);
    for (GameObject* c : copies) {
        EXPECT_EQ(c->position(), (Vec3{7, -3, 0}));
        EXPECT_EQ(c->rotation(), 0.0f);
    }
}

TEST(Emit, DrawsXThenYForEachCopy) {
    Scene scene;
    GameManager& gm = addManager(scene);
    ParticleTemplate t = makeTemplate(scene, {0, 0}, 1.0f);
    gm.Emit(t.object, 5, {100, 50}, {8, -4}); // a negative range draws from the same interval
    // Positions are read before the scene is stepped, since the first step rounds them.
    std::vector<GameObject*> copies = copiesOf(scene, t);
    ASSERT_EQ(copies.size(), 5u);
    // For x the bounds are 100 - 8 and 100 + 8. The negative range swaps them for y, 50 + 4 first
    // and 50 - 4 second, and the expected draws keep that order.
    Random expected;
    for (GameObject* c : copies) {
        const float x = expected.range(92.0f, 108.0f);
        const float y = expected.range(54.0f, 46.0f);
        EXPECT_EQ(c->position(), (Vec3{x, y, 0}));
    }
    // The copies then live by themselves and snap to whole units.
    scene.step();
    for (GameObject* c : copiesOf(scene, t)) EXPECT_EQ(c->position().x, std::nearbyint(c->position().x));
}

TEST(Emit, CopiesDestroyThemselvesAndLeaveTheTemplate) {
    Scene scene;
    GameManager& gm = addManager(scene);
    ParticleTemplate t = makeTemplate(scene, {0.5f, 0.5f}, 0.2f);
    gm.Emit(t.object, 3, {0, 0}, {2, 2});
    ASSERT_EQ(copiesOf(scene, t).size(), 3u);
    // 0.2 s is 12 frames; the thirteenth allows for a rounding remainder left in the count.
    stepFrames(scene, 13);
    EXPECT_TRUE(copiesOf(scene, t).empty());
    EXPECT_FALSE(t.object->isDestroyed());
    gm.Emit(t.object, 1, {0, 0}, {0, 0});
    EXPECT_EQ(copiesOf(scene, t).size(), 1u) << "the template still serves";
}

} // namespace
} // namespace ledge
