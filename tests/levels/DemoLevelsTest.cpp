// The demo levels in levels/: each loads, runs a few hundred frames without a missing reference, and
// every built-in level's demo script plays it to its door with checkpoints along the way. The
// built-in copies are the files in levels/.
#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

#include "LevelKit.h"
#include "combat/Projectile.h"
#include "combat/ProjectileSpawner.h"
#include "content/Level.h"
#include "content/LevelBuiltin.h"
#include "content/LevelBuiltinData.h"
#include "content/LevelCheck.h"
#include "host/InputScript.h"
#include "host/Session.h"
#include "level/Checkpoint.h"
#include "level/CollisionLayers.h"
#include "level/GameManager.h"
#include "player/Player.h"

namespace ledge::test {
namespace {

std::vector<std::string> missingReferenceLines(const Scene& scene) {
    std::vector<std::string> out;
    for (const Log::Line& line : const_cast<Scene&>(scene).log().lines())
        if (isMissingReferenceLine(line.text)) out.push_back(line.text);
    return out;
}

class DemoLevel : public ::testing::TestWithParam<std::string> {};

TEST_P(DemoLevel, LoadsCleanAndRunsWithoutMissingReferences) {
    const std::filesystem::path file = repoLevels() / GetParam();
    const content::CheckResult check = content::checkLevel(file);
    EXPECT_EQ(check.status, 0) << (check.lines.empty() ? "" : check.lines.front());

    content::Level level = content::loadLevelFile(file);
    EXPECT_TRUE(level.warnings.empty()) << level.warnings.front();
    ASSERT_TRUE(level.player);
    for (int i = 0; i < 300; ++i) level.scene->step();
    EXPECT_EQ(missingReferenceLines(*level.scene), std::vector<std::string>{});
    EXPECT_FALSE(level.scene->log().contains("Player Dead")); // nobody touched the player
}

// Every map in levels/ (the TMX files and the tour's JSON export).
std::vector<std::string> levelFiles() {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(repoLevels()))
        if (entry.path().extension() == ".tmx" || entry.path().extension() == ".tmj")
            files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    return files;
}

INSTANTIATE_TEST_SUITE_P(Files, DemoLevel, ::testing::ValuesIn(levelFiles()));

TEST(BuiltinLevels, AreTheFilesInLevels) {
    for (std::size_t i = 0; i < content::builtin::kFileCount; ++i) {
        const content::builtin::File& f = content::builtin::kFiles[i];
        const std::string embedded(reinterpret_cast<const char*>(f.bytes), f.size);
        EXPECT_TRUE(embedded == readFile(repoLevels() / f.path))
            << f.path << " differs from levels/: run python3 levels/tools/embed_levels.py";
    }
}

// Each door leads to the next level of the list, the last one's back to the first; each level has
// a title and a demo script.
TEST(BuiltinLevels, DoorsLeadThroughTheListInOrder) {
    const std::vector<content::BuiltinLevel> levels = content::builtinLevels();
    ASSERT_GE(levels.size(), 2u);
    for (std::size_t i = 0; i < levels.size(); ++i) {
        SCOPED_TRACE(levels[i].name);
        content::Level level = content::loadBuiltinLevel(levels[i].name);
        EXPECT_EQ(level.name, levels[i].name);
        EXPECT_EQ(level.nextLevel, levels[(i + 1) % levels.size()].name + ".tmx");
        EXPECT_FALSE(levels[i].title.empty());
        EXPECT_FALSE(content::builtinDemoScript(levels[i].name).empty());
    }
    EXPECT_EQ(content::builtinLevelNames().size(), levels.size());
    EXPECT_EQ(content::loadBuiltinLevel().name, "tour");
    EXPECT_THROW(content::loadBuiltinLevel("nowhere"), content::LoadError);
}

// The player's bow shoots the level's arrow template, whose solid_layer is the Solid layer alone:
// a projectile stops only on the highest layer of its set, so with "Solid,MovingSolid" it would
// fly through the terrain.
TEST(BuiltinLevels, ArrowsStopAtTheTerrain) {
    for (const std::string& name : content::builtinLevelNames()) {
        SCOPED_TRACE(name);
        content::Level level = content::loadBuiltinLevel(name);
        ASSERT_TRUE(level.player);
        const ProjectileSpawner* bow = level.player->getComponentInChildren<ProjectileSpawner>();
        ASSERT_TRUE(bow && bow->projectile);
        EXPECT_EQ(bow->projectile->solid_layer, layerBit(Layer::Solid));
        EXPECT_EQ(bow->projectile->gameObject().name, "arrow");
    }

    // In the tour, a shot from the start flies right into the two-tile step and stops at its face.
    content::Level tour = content::loadBuiltinLevel("tour");
    const host::InputScript script = host::parseInputScript("5\n2 shoot\n150\n", "shot");
    host::Session session(*tour.scene, script);
    bool flew = false;
    float furthest = 0.0f;
    while (session.frame() < script.frameCount()) {
        session.step();
        std::vector<Projectile*> shots;
        tour.scene->findAll(shots);
        for (const Projectile* shot : shots) {
            if (shot->gameObject().isTemplate) continue;
            flew = true;
            furthest = std::max(furthest, shot->gameObject().position().x);
        }
    }
    EXPECT_TRUE(flew);
    EXPECT_LT(furthest, 16.0f * 16.0f); // the step's face is at column 16
    EXPECT_GT(furthest, 16.0f * 14.0f);
}

// What a level's demo did: when it took checkpoints and reached the door, and the states it went
// through.
struct DemoRun {
    int doors = 0, deaths = 0;
    std::int64_t frames = 0, doorFrame = -1;
    std::vector<std::int64_t> checkpoints; // frames at which the spawn point changed
    std::vector<Player::States> states;    // each state the player was in, once
};

DemoRun playDemo(content::Level& level, const std::string& name) {
    const std::string text = content::builtinDemoScript(name);
    const host::InputScript script = host::parseInputScript(text, name + ".demo.txt");
    host::Session session(*level.scene, script);
    DemoRun run;
    const GameObject* spawn = GameManager::instance(*level.scene)->LevelSpawnPoint.get();
    while (session.frame() < script.frameCount() && session.doorsReached() == 0) {
        session.step();
        const GameObject* now = GameManager::instance(*level.scene)->LevelSpawnPoint.get();
        if (now != spawn) run.checkpoints.push_back(session.frame());
        spawn = now;
        const Player::States s = session.player()->state();
        if (std::find(run.states.begin(), run.states.end(), s) == run.states.end()) run.states.push_back(s);
    }
    run.doors = session.doorsReached();
    run.deaths = session.deaths();
    run.frames = session.frame();
    if (run.doors > 0) run.doorFrame = session.frame();
    return run;
}

bool visited(const DemoRun& run, Player::States s) {
    return std::find(run.states.begin(), run.states.end(), s) != run.states.end();
}

// Every built-in level's demo reaches its door without dying, and never plays more than 20 s
// between checkpoints (from the start to the first, between two, from the last to the door).
class BuiltinDemo : public ::testing::TestWithParam<std::string> {};

TEST_P(BuiltinDemo, ReachesTheDoorWithCheckpointsAtMostTwentySecondsApart) {
    content::Level level = content::loadBuiltinLevel(GetParam());
    const DemoRun run = playDemo(level, GetParam());
    EXPECT_EQ(run.doors, 1) << "the demo ended at frame " << run.frames << " without reaching the door";
    EXPECT_EQ(run.deaths, 0);
    EXPECT_TRUE(level.scene->log().contains("Next Level"));
    EXPECT_EQ(missingReferenceLines(*level.scene), std::vector<std::string>{});
    constexpr std::int64_t kMaxStretch = 20 * 60;
    std::int64_t last = 0;
    for (const std::int64_t frame : run.checkpoints) {
        EXPECT_LE(frame - last, kMaxStretch) << "no checkpoint between frames " << last << " and " << frame;
        last = frame;
    }
    EXPECT_LE(run.doorFrame - last, kMaxStretch) << "no checkpoint between frame " << last << " and the door";
}

INSTANTIATE_TEST_SUITE_P(Levels, BuiltinDemo, ::testing::ValuesIn(content::builtinLevelNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

TEST(BuiltinLevels, TmjAndTmxBuildTheSameTour) {
    content::Level a = content::loadLevelFile(repoLevels() / "tour.tmx");
    content::Level b = content::loadLevelFile(repoLevels() / "tour.tmj");
    ASSERT_EQ(a.scene->objectCount(), b.scene->objectCount());
    for (std::size_t i = 0; i < a.scene->objects().size(); ++i) {
        const GameObject& x = *a.scene->objects()[i];
        const GameObject& y = *b.scene->objects()[i];
        EXPECT_EQ(x.name, y.name);
        EXPECT_EQ(x.position(), y.position()) << x.name;
        EXPECT_EQ(x.layer, y.layer) << x.name;
        EXPECT_EQ(x.components().size(), y.components().size()) << x.name;
    }
    ASSERT_EQ(a.imageLayers.size(), 1u);
    ASSERT_EQ(b.imageLayers.size(), 1u);
    const content::ImageLayerView& p = a.imageLayers[0];
    const content::ImageLayerView& q = b.imageLayers[0];
    EXPECT_EQ(std::tuple(p.image.source, p.topLeft, p.parallax, p.repeatX, p.repeatY, p.tileLayersBelow),
              std::tuple(q.image.source, q.topLeft, q.parallax, q.repeatX, q.repeatY, q.tileLayersBelow));
    EXPECT_TRUE(p.repeatX);
}

// A player dropping into the lift's shaft while the lift is up lands on the shaft's floor and
// lives when the lift comes back down over it; it used to fall out of the map for good.
TEST(BuiltinLevels, TheLiftShaftHasAFloor) {
    content::Level level = content::loadBuiltinLevel("tour");
    GameObject* lift = level.scene->findObject("lift");
    ASSERT_TRUE(lift && level.player);
    const float rest = lift->position().y;
    for (int i = 0; i < 600 && lift->position().y < rest + 64.0f; ++i) level.scene->step();
    ASSERT_GE(lift->position().y, rest + 64.0f) << "the lift did not rise";

    level.player->setPosition(Vec2(lift->position().x, lift->position().y - 40.0f));
    for (int i = 0; i < 90; ++i) level.scene->step();
    EXPECT_GE(level.player->position().y, 0.0f) << "fell out of the map";
    EXPECT_LT(level.player->position().y, rest);
    EXPECT_TRUE(level.player->getComponent<Player>()->OnGround());

    for (int i = 0; i < 600; ++i) level.scene->step();
    EXPECT_FALSE(level.scene->log().contains("Player Dead"));
}

// The tour's demo: every mechanic on the way, each checkpoint taken, the enemies cleared.
TEST(BuiltinLevels, TheTourDemoUsesEveryMove) {
    content::Level level = content::loadBuiltinLevel("tour");
    const DemoRun run = playDemo(level, "tour");
    EXPECT_EQ(run.doors, 1);
    for (const Player::States s : {Player::States::LadderClimb, Player::States::LedgeClimb, Player::States::Dash,
                                   Player::States::Attack, Player::States::BowAttack})
        EXPECT_TRUE(visited(run, s)) << Player::stateName(s);
    std::vector<Checkpoint*> checkpoints;
    level.scene->findAll(checkpoints);
    EXPECT_EQ(run.checkpoints.size(), checkpoints.size());
    EXPECT_FALSE(level.scene->findObject("worm"));   // struck down and removed
    EXPECT_FALSE(level.scene->findObject("target")); // shot and removed
}

} // namespace
} // namespace ledge::test
