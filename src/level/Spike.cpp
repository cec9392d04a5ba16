/*
 * Kills a player whose speed runs against the spike's direction when contact begins. activate
 * snaps the object to whole units and schedules DelayedStart, which calls SetUp unless isSetup
 * shows that it has already succeeded. The kill test reads direction itself, so it does not wait
 * for the set-up.
 */
#include "level/Spike.h"

#include <cmath>

#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "player/Player.h"

namespace ledge {

const EnumInfo& Spike::directionNames() {
    static const EnumInfo names{"Spike.Directions", {{"Up", 0}, {"Down", 1}, {"Left", 2}, {"Right", 3}}};
    return names;
}

void Spike::create() {
    if (Sprite.wasSet()) return;
    if (SpriteRenderer* s = gameObject().getComponent<SpriteRenderer>())
        Sprite = s;
    else
        log("There is no sprite renderer attached/Assigned to this spike");
}

void Spike::activate() {
    const Vec3 p = gameObject().position();
    // nearbyint rounds ties to even in the default rounding mode.
    gameObject().setPosition(Vec3(std::nearbyint(p.x), std::nearbyint(p.y), 1.0f));
    scene().callLater(*this, "DelayedStart", 0.1f);
}

// A successful SetUp during the 0.1 s wait wins, since the delayed call then changes nothing.
void Spike::DelayedStart() {
    if (!isSetup) SetUp(direction);
}

void Spike::SetUp(Directions dir) {
    switch (dir) {
    case Directions::Up:
        break;
    case Directions::Down:
        if (SpriteRenderer* s = Sprite.get()) s->flipY = true;
        break;
    case Directions::Left:
        gameObject().setRotation(90.0f);
        break;
    case Directions::Right:
        gameObject().setRotation(270.0f);
        break;
    default:
        // Leaving before the assignments keeps direction and isSetup as they were, so a later
        // SetUp can still take effect.
        return; // an unknown direction sets up nothing
    }
    direction = dir;
    isSetup = true;
}

void Spike::triggerEnter(Collider& other) {
    if (other.gameObject().tag != "Player") return;
    if (Player* player = other.gameObject().getComponent<Player>()) OnPlayerTrigger(*player);
}

void Spike::OnPlayerTrigger(Player& player) {
    // A dead player gliding back is not killed again.
    if (player.isIn(Player::States::Respawn)) return;
    const Vec2 v = player.Speed;
    bool kills = false;
    // The comparisons are strict: on an Up spike a y speed of -3 kills, while 0 or 3 does not.
    switch (direction) {
    case Directions::Up:
        kills = v.y < 0.0f;
        break;
    case Directions::Down:
        kills = v.y > 0.0f;
        break;
    case Directions::Left:
        kills = v.x > 0.0f;
        break;
    case Directions::Right:
        kills = v.x < 0.0f;
        break;
    default:
        break;
    }
    if (kills) player.Die();
}

} // namespace ledge
