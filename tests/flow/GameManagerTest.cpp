// The level's one manager: the first created stays and a second one's object is gone before its
// first frame step; the level-flow operations write their log lines even with no lists to call.
#include <gtest/gtest.h>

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

} // namespace
} // namespace ledge::test
