#pragma once
// A trigger area the player activates by touching it once: it shows "Enabled", becomes the game
// manager's respawn point and shows every other checkpoint as "Disabled".
#include "platform/Animator.h"
#include "platform/Collider.h"
#include "platform/Component.h"
#include "platform/Description.h"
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
    void describe(Describer& d) override {
        d.about("becomes the respawn point when touched");
        d.field("SpawnPoint", SpawnPoint,
                "where the player respawns (the prefab's point above the checkpoint's floor; empty: the checkpoint itself)");
        d.field("Pickable", Pickable, "can still be activated (false: touching it does nothing)");
        d.field("myAnimator", myAnimator, "plays \"Enabled\" and \"Disabled\" (else the object's own or a child's)");
        d.operation("SetAsActive", *this, &Checkpoint::SetAsActive, "makes it the active checkpoint");
        d.operation("SetActivableCheckpoint", *this, &Checkpoint::SetActivableCheckpoint, "shows it as not active");
    }
    void triggerEnter(Collider& other) override;
    void triggerStay(Collider& other) override;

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
