#pragma once
// The level's manager, reached through instance(): tile size, the current respawn point, the three
// level-flow event lists, particle emission and the reset of every falling platform.
#include "platform/Component.h"
#include "platform/Description.h"
#include "platform/EventList.h"
#include "platform/GameObject.h"
#include "platform/Ref.h"
#include "platform/Scene.h"
#include "platform/Vec2.h"

namespace ledge {

class GameManager : public Component {
public:
    LEDGE_COMPONENT(GameManager)

    Vec2 TileSize;                   // (0, 0) until the level sets it; readers treat <= 0 as 16
    Ref<GameObject> LevelSpawnPoint; // where the player comes back after a death
    EventList OnPlayerDeadEvents;
    EventList OnPlayerRespawnEvents;
    EventList NextLevelEvents;
    int playerDeaths = 0; // PlayerDead calls so far, for run summaries

    // The registered manager of this scene, or nullptr.
    static GameManager* instance(const Scene& scene) { return scene.singleton<GameManager>().get(); }
    // Tile size to use for ladders, ledges and enemies: (16, 16) without a manager or with a size <= 0.
    static Vec2 tileSizeOr16(const Scene& scene);

    void create() override;
    void describe(Describer& d) override {
        d.about("the level's manager: tile size, respawn point, level-flow events");
        d.field("TileSize", TileSize, "width and height of one tile, units (default: the map's; 0 or less counts as 16)",
                Opt().fromPrefab());
        d.field("LevelSpawnPoint", LevelSpawnPoint, "where the player comes back after a death", Opt().isRequired());
        d.field("OnPlayerDeadEvents", OnPlayerDeadEvents, "called when the player dies");
        d.field("OnPlayerRespawnEvents", OnPlayerRespawnEvents, "called when the player has respawned");
        d.field("NextLevelEvents", NextLevelEvents, "called when the player reaches a door");
        d.operation("PlayerDead", *this, &GameManager::PlayerDead, "logs and calls OnPlayerDeadEvents");
        d.operation("PlayerRespawn", *this, &GameManager::PlayerRespawn, "logs and calls OnPlayerRespawnEvents");
        d.operation("NextLevel", *this, &GameManager::NextLevel, "logs and calls NextLevelEvents");
        d.operation("ResetFallingPlatforms", *this, &GameManager::ResetFallingPlatforms, "puts every falling platform back");
    }

    void PlayerDead();
    void PlayerRespawn();
    void NextLevel();
    void Emit(const GameObject* particleTemplate, int amount, Vec2 position, Vec2 positionRange);
    void Emit(const GameObject* particleTemplate, Vec2 position);
    void ResetFallingPlatforms();
};

} // namespace ledge
