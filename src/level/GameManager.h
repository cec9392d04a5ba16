#pragma once
// The level's manager, reached through instance(): tile size, the current respawn point, the three
// level-flow event lists, particle emission and the reset of every falling platform.
#include "platform/Component.h"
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

    // The registered manager of this scene, or nullptr.
    static GameManager* instance(const Scene& scene) { return scene.singleton<GameManager>().get(); }
    // Tile size to use for ladders, ledges and enemies: (16, 16) without a manager or with a size <= 0.
    static Vec2 tileSizeOr16(const Scene& scene);

    void create() override;
    void remapRefs(const CloneMap& map) override;
    bool call(std::string_view operation, const EventArg& arg) override;

    void PlayerDead();
    void PlayerRespawn();
    void NextLevel();
    void Emit(const GameObject* particleTemplate, int amount, Vec2 position, Vec2 positionRange);
    void Emit(const GameObject* particleTemplate, Vec2 position);
    void ResetFallingPlatforms();
};

} // namespace ledge
