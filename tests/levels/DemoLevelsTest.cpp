// The demo levels in levels/: each loads, runs a few hundred frames without a missing reference, and
// the built-in tour's demo script plays it to its door. The built-in copies are the files in levels/.
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

#include "LevelKit.h"
#include "content/Level.h"
#include "content/LevelBuiltinData.h"
#include "content/LevelCheck.h"
#include "host/InputScript.h"
#include "host/Session.h"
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

class DemoLevel : public ::testing::TestWithParam<const char*> {};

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

INSTANTIATE_TEST_SUITE_P(Files, DemoLevel, ::testing::Values("tour.tmx", "tour.tmj", "second.tmx", "stress.tmx"));

TEST(BuiltinLevels, AreTheFilesInLevels) {
    for (std::size_t i = 0; i < content::builtin::kFileCount; ++i) {
        const content::builtin::File& f = content::builtin::kFiles[i];
        const std::string embedded(reinterpret_cast<const char*>(f.bytes), f.size);
        EXPECT_TRUE(embedded == readFile(repoLevels() / f.path))
            << f.path << " differs from levels/: run python3 levels/tools/embed_levels.py";
    }
    EXPECT_EQ(content::builtinLevelNames(), (std::vector<std::string>{"tour", "second"}));
}

TEST(BuiltinLevels, TheTourLeadsToTheSecondLevelAndBack) {
    content::Level tour = content::loadBuiltinLevel();
    EXPECT_EQ(tour.name, "tour");
    EXPECT_EQ(tour.nextLevel, "second.tmx");
    content::Level second = content::loadLevel(tour.files, tour.nextLevel);
    EXPECT_EQ(second.nextLevel, "tour.tmx");
    EXPECT_THROW(content::loadBuiltinLevel("nowhere"), content::LoadError);
}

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

// The demo: every mechanic on the way, the door at the end.
TEST(BuiltinLevels, TheDemoScriptReachesTheDoor) {
    content::Level level = content::loadBuiltinLevel("tour");
    const std::string text = content::builtinDemoScript("tour");
    ASSERT_FALSE(text.empty());
    const host::InputScript script = host::parseInputScript(text, "tour.demo.txt");
    host::Session session(*level.scene, script);
    const GameObject* start = GameManager::instance(*level.scene)->LevelSpawnPoint.get();
    bool ladder = false, ledge = false, dash = false, attack = false, shot = false;
    while (session.frame() < script.frameCount() && session.doorsReached() == 0) {
        session.step();
        const Player::States s = session.player()->state();
        ladder = ladder || s == Player::States::LadderClimb;
        ledge = ledge || s == Player::States::LedgeClimb;
        dash = dash || s == Player::States::Dash;
        attack = attack || s == Player::States::Attack;
        shot = shot || s == Player::States::BowAttack;
    }
    EXPECT_EQ(session.doorsReached(), 1) << "the demo stopped at frame " << session.frame();
    EXPECT_TRUE(level.scene->log().contains("Next Level"));
    EXPECT_EQ(session.deaths(), 0);
    EXPECT_TRUE(ladder && ledge && dash && attack && shot);
    EXPECT_NE(GameManager::instance(*level.scene)->LevelSpawnPoint.get(), start); // the checkpoint
    EXPECT_FALSE(level.scene->findObject("worm"));   // struck down and removed
    EXPECT_FALSE(level.scene->findObject("target")); // shot and removed
    EXPECT_EQ(missingReferenceLines(*level.scene), std::vector<std::string>{});
}

} // namespace
} // namespace ledge::test
