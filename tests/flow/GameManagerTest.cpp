// The level's one manager: the first created stays and a second one's object is gone before its
// first frame step; the level-flow operations write their log lines even with no lists to call.
#include <gtest/gtest.h>

#include "FlowWorld.h"
#include "level/GameManager.h"
#include "platform/Scene.h"

namespace ledge::test {
namespace {

TEST(GameManager, TheFirstOfTwoStaysAndTheSecondObjectGoes) {
    Scene scene;
    GameManager& first = scene.createObject("first").addComponent<GameManager>();
    GameObject& other = scene.createObject("second");
    other.addComponent<GameManager>();
    const ObjectId second = other.id();
    scene.step();
    EXPECT_EQ(GameManager::instance(scene), &first);
    EXPECT_FALSE(scene.isAlive(second));
}

TEST(GameManager, FlowOperationsWithoutListsOnlyLog) {
    Scene scene;
    GameManager& manager = scene.createObject("manager").addComponent<GameManager>();
    scene.step();
    manager.PlayerDead();
    manager.PlayerRespawn();
    manager.NextLevel();
    std::vector<std::string> lines;
    for (const Log::Line& line : scene.log().lines()) lines.push_back(line.text);
    EXPECT_EQ(lines, (std::vector<std::string>{"Player Dead", "Player Respawn", "Next Level"}));
}

TEST(GameManager, EmitMakesNothingOfAnAbsentOrDestroyedTemplate) {
    Scene scene;
    GameManager& manager = scene.createObject("manager").addComponent<GameManager>();
    GameObject& dust = scene.createObject("dust");
    dust.isTemplate = true;
    scene.step();
    const std::size_t before = scene.objectCount();
    manager.Emit(nullptr, 3, {10, 10}, {4, 4});
    manager.Emit(nullptr, {10, 10});
    EXPECT_EQ(scene.objectCount(), before) << "no template";
    manager.Emit(&dust, 2, {10, 10}, {4, 4});
    EXPECT_EQ(scene.objectCount(), before + 2) << "a live template is copied";
    dust.destroy(); // gone at the end of the frame; until then the pointer still reads
    manager.Emit(&dust, 3, {10, 10}, {4, 4});
    manager.Emit(&dust, {10, 10});
    EXPECT_EQ(scene.objectCount(), before + 2) << "a destroyed template";
    scene.step();
}

// A level copied from a template: its manager's references and every event list point into the
// copy, never back at the template's objects.
TEST(GameManager, ACopyAimsItsSpawnPointAndEveryEventListAtTheCopy) {
    Scene scene;
    GameObject& level = scene.createObject("level");
    level.isTemplate = true;
    GameObject& spawn = scene.createObject("spawn", &level);
    GameObject& listener = scene.createObject("listener", &level);
    listener.addComponent<Recorder>();
    GameManager& manager = level.addComponent<GameManager>();
    manager.LevelSpawnPoint = &spawn;
    manager.OnPlayerDeadEvents.add(listener, "Recorder", "Dead");
    manager.OnPlayerRespawnEvents.add(listener, "Recorder", "Respawned");
    manager.NextLevelEvents.add(listener, "Recorder", "Next");
    scene.runCreation();

    GameObject& copy = scene.instantiate(level, {100, 0, 0});
    GameManager& copied = *copy.getComponent<GameManager>();
    EXPECT_EQ(copied.LevelSpawnPoint.get(), copy.findChild("spawn"));
    copied.PlayerDead();
    copied.PlayerRespawn();
    copied.NextLevel();
    const Recorder& heard = *copy.findChild("listener")->getComponent<Recorder>();
    EXPECT_EQ(heard.count("Dead"), 1u);
    EXPECT_EQ(heard.count("Respawned"), 1u);
    EXPECT_EQ(heard.count("Next"), 1u);
    EXPECT_TRUE(listener.getComponent<Recorder>()->calls.empty()) << "the template heard nothing";
}

} // namespace
} // namespace ledge::test
