#pragma once
// An enemy that clings to solid geometry and crawls round its outline at one steady speed: along a
// floor, up the wall ahead, across the ceiling, over the top of a wall and down its far side. It
// never falls, turns at inner corners (a wall ahead) and wraps round outer corners (the surface
// ends), and hurts the touching player.
#include <cstdint>
#include <string_view>

#include "platform/Description.h"
#include "kinematics/Actor.h"
#include "platform/Animator.h"
#include "platform/Facings.h"
#include "platform/GameObject.h"
#include "platform/Ref.h"
#include "platform/StateMachine.h"
#include "platform/Vec2.h"

namespace ledge {

class WallCrawlerEnemy : public Actor {
  public:
    LEDGE_COMPONENT(WallCrawlerEnemy)

    // A crawling state is named after the side its back points to: the outward side of its surface.
    enum class States : std::int32_t { Normal = 1, Up = 2, Down = 3, Right = 0, Left = -2, Death = 4 };
    // Room for every state's handlers in the machine.
    static constexpr std::size_t kStateCount = 8;
    using Machine = StateMachine<WallCrawlerEnemy, States, kStateCount>;

    std::int32_t DamageOnTouch = 1; // damage of one touch to the player
    float MaxRun = 70.0f;           // crawl speed along the surface, units per second
    float RunAccel = 1000.0f;       // approach rate of that speed, units per second per second
    std::int32_t moveX = 0;         // travel along a floor or ceiling: -1, 0, +1
    std::int32_t moveY = 0;         // travel along a wall: -1 (down), 0, +1 (up)
    Facings Facing = Facings::None; // mirroring: the object's x scale is -Facing (level data sets it)
    Ref<GameObject> SpriteHolder;   // child carrying the sprite; receives SpriteScale
    Vec2 SpriteScale{1.0f, 1.0f};   // squash and stretch, relaxed to (1, 1) every frame
    Ref<Animator> animator;         // plays "Normal" and "Death"
    MachineSlot<Machine> fsm;       // created in the creation step

    void create() override;
    void activate() override;
    void frameStep(float dt) override;
    void lateStep(float dt) override;
    void triggerEnter(Collider& other) override;
    void triggerStay(Collider& other) override;
    void describe(Describer& d) override {
        d.about("an enemy that crawls round solid geometry");
        d.field("DamageOnTouch", DamageOnTouch, "damage of one touch to the player, hit points (0 or more)", Opt().atLeast(0));
        d.field("MaxRun", MaxRun, "crawl speed along the surface, units/s (0 or more)", Opt().atLeast(0));
        d.field("RunAccel", RunAccel, "approach rate of the crawl speed, units/s^2 (0 or more)", Opt().atLeast(0));
        d.field("moveX", moveX, "travel along a floor or ceiling: -1 left, 0 none, 1 right", Opt().between(-1, 1));
        d.field("moveY", moveY, "travel along a wall: -1 down, 0 none, 1 up", Opt().between(-1, 1));
        d.field("Facing", Facing, "mirroring of the sprite", Opt().named(facingNames()));
        d.field("SpriteHolder", SpriteHolder, "the child object that carries the sprite", Opt().isRequired());
        d.field("animator", animator, "plays \"Normal\" and \"Death\" (the prefab's sprite by default)");
        describeActor(d);
        d.operation("Die", *this, &WallCrawlerEnemy::Die, "stops the crawler for good");
        d.state(state(), stateNames());
    }
    static const EnumInfo& stateNames();

    // Final: stops, switches the collider off and plays "Death". Level data wires it to Health.
    void Die();
    // Only solid geometry holds the crawler; one-way platforms do not.
    bool OnGround() override;

    States state() const;
    bool isIn(States s) const { return fsm && fsm->is(s); }

    // ---- state handlers, bound at creation
    void NormalUpdate();
    void UpUpdate();
    void DownUpdate();
    void LeftUpdate();
    void RightUpdate();

  private:
    void bindStates();
    // The one procedure behind the four crawling states; (surfaceX, surfaceY) points at the surface.
    void crawl(int surfaceX, int surfaceY);
    bool tryCorner(bool alongX, int t, int along, int normal, bool ledge);
    bool CanCrawlVertical(std::int32_t targetX, std::int32_t hDirection, std::int32_t vDirection);
    bool CanCrawlHorizontal(std::int32_t targetY, std::int32_t hDirection, std::int32_t vDirection);
    // The corner moves; false (and nothing changed) when the snap met no surface within its bound.
    bool CrawlVertical(std::int32_t targetX, std::int32_t hDirection, std::int32_t vDirection, bool ledge);
    bool CrawlHorizontal(std::int32_t targetY, std::int32_t hDirection, std::int32_t vDirection, bool ledge);
    static int snapLimit(float ex, float ey);
    // Moves by `offset` until the probe there meets the solid layers, at most maxSteps times; whether
    // it met them.
    bool snapToward(Vec2 offset, int maxSteps);
    struct Undo {
        Vec3 position;
        float rotation;
        Vec2 speed;
        std::int32_t moveX, moveY;
    };
    Undo saveForUndo() const;
    bool undoCorner(const Undo& undo);
    void UpdateSprite();
};

} // namespace ledge
