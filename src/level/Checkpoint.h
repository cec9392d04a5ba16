#pragma once
// A trigger area the player activates by touching it once: it shows "Enabled", becomes the game
// manager's respawn point and shows every other checkpoint as "Disabled".
#include "platform/Animator.h"
#include "platform/Collider.h"
#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Ref.h"

namespace ledge {

class Player;

class Checkpoint : public Component {
  public:
    LEDGE_COMPONENT(Checkpoint)

    Ref<GameObject> SpawnPoint; // where the player respawns while this one is active; own object if empty
    bool Pickable = true;       // cleared on activation; nothing sets it again
    Ref<Animator> myAnimator;   // plays "Enabled" and "Disabled"; found on the object or its children

    void create() override;
    void remapRefs(const CloneMap& map) override;
    void triggerEnter(Collider& other) override;
    void triggerStay(Collider& other) override;
    bool call(std::string_view operation, const EventArg& arg) override;

    // Activates the checkpoint if a game manager exists (the player argument is not used).
    void OnPlayerTrigger(Player& player);
    // Makes this checkpoint the active one.
    void SetAsActive();
    // Shows this checkpoint as not active; Pickable is left alone.
    void SetActivableCheckpoint();

  private:
    void onTouch(Collider& other);
};

} // namespace ledge
