// The wall crawler. Its four crawling states run one procedure: keep touching the surface and move
// along it; when a wall lies ahead, scan forward for that wall's face and turn onto it (inner
// corner); when the surface ends, scan for its last column or row and wrap round it (outer corner).
// Every probe is against solid_layer.
#include "enemies/WallCrawlerEnemy.h"

#include <algorithm>
#include <cmath>

#include "combat/Health.h"
#include "enemies/EnemyParts.h"
#include "kinematics/Calc.h"
#include "level/GameManager.h"
#include "platform/Scene.h"

namespace ledge {

const EnumInfo& WallCrawlerEnemy::stateNames() {
    static const EnumInfo names{"WallCrawlerEnemy.States",
                                {{"Normal", 1}, {"Up", 2}, {"Down", 3}, {"Right", 0}, {"Left", -2}, {"Death", 4}}};
    return names;
}

namespace {

using States = WallCrawlerEnemy::States;

// Six states, bound by value; the machine has room for all of them.
static_assert(WallCrawlerEnemy::kStateCount >= 6);

} // namespace

void WallCrawlerEnemy::create() {
    runActorCreation();
    fsm.create(*this);
    bindStates();
}

void WallCrawlerEnemy::bindStates() {
    fsm->bind(States::Normal, {nullptr, nullptr, &WallCrawlerEnemy::NormalUpdate, nullptr});
    fsm->bind(States::Up, {nullptr, nullptr, &WallCrawlerEnemy::UpUpdate, nullptr});
    fsm->bind(States::Down, {nullptr, nullptr, &WallCrawlerEnemy::DownUpdate, nullptr});
    fsm->bind(States::Left, {nullptr, nullptr, &WallCrawlerEnemy::LeftUpdate, nullptr});
    fsm->bind(States::Right, {nullptr, nullptr, &WallCrawlerEnemy::RightUpdate, nullptr});
}

void WallCrawlerEnemy::activate() {
    fsm->changeState(States::Normal);
}

WallCrawlerEnemy::States WallCrawlerEnemy::state() const {
    return fsm && fsm->state() ? *fsm->state() : States::Normal;
}

void WallCrawlerEnemy::frameStep(float dt) {
    Actor::frameStep(dt);
}

void WallCrawlerEnemy::lateStep(float dt) {
    if (MoveH(Speed.x * dt)) Speed.x = 0.0f;
    if (MoveV(Speed.y * dt)) Speed.y = 0.0f;
    UpdateSprite();
    if (CollisionSelf(solid_layer))
        if (Health* h = enemy::ownHealth(*this)) h->TakeDamage(9999);
}

bool WallCrawlerEnemy::OnGround() {
    return CheckColAtPlace({0.0f, -1.0f}, solid_layer);
}

void WallCrawlerEnemy::Die() {
    fsm->changeState(States::Death);
    if (Collider* c = myCollider.get()) c->enabled = false;
    moveX = 0;
    moveY = 0;
    Speed = {0.0f, 0.0f};
}

void WallCrawlerEnemy::NormalUpdate() {
    struct Attach {
        Vec2 offset;
        States state;
    };
    static constexpr Attach kOrder[] = {{{0.0f, -1.0f}, States::Up},
                                        {{0.0f, 1.0f}, States::Down},
                                        {{1.0f, 0.0f}, States::Left},
                                        {{-1.0f, 0.0f}, States::Right}};
    for (const Attach& a : kOrder)
        if (CheckColAtPlace(a.offset, solid_layer)) {
            fsm->changeState(a.state);
            return;
        }
}

void WallCrawlerEnemy::UpUpdate() {
    crawl(0, -1);
}
void WallCrawlerEnemy::DownUpdate() {
    crawl(0, 1);
}
void WallCrawlerEnemy::LeftUpdate() {
    crawl(1, 0);
}
void WallCrawlerEnemy::RightUpdate() {
    crawl(-1, 0);
}

void WallCrawlerEnemy::crawl(int surfaceX, int surfaceY) {
    // Floors and ceilings are travelled along x by moveX, walls along y by moveY.
    const bool alongX = surfaceX == 0;
    const int n = alongX ? surfaceY : surfaceX; // side of the surface on the other axis
    const int m = alongX ? moveX : moveY;
    const float fm = static_cast<float>(m);
    ColliderBox box;
    if (CheckColInDir({static_cast<float>(surfaceX), static_cast<float>(surfaceY)}, solid_layer) && m != 0 &&
        colliderBox(box)) {
        const bool ahead =
            CheckColAtPlace(alongX ? Vec2{2.0f * fm, 0.0f} : Vec2{0.0f, 2.0f * fm}, solid_layer);
        const float c = alongX ? box.center.x : box.center.y;
        const float e = alongX ? box.extents.x : box.extents.y;
        const int b = static_cast<int>(std::trunc(c));
        if (ahead) {
            // Inner corner: the wall ahead becomes the surface; turn back against the travel,
            // away from the old surface.
            for (int j = 0; static_cast<float>(j) <= e + 1.0f; ++j)
                if (tryCorner(alongX, b + m * j, -m, -n, false)) return;
        } else {
            // Outer corner: the surface ends; go on round it, toward its side.
            for (int j = 0; j <= 2; ++j)
                if (tryCorner(alongX, b + m * j, m, n, true)) return;
        }
    }
    const float dt = scene().deltaTime();
    float& speed = alongX ? Speed.x : Speed.y;
    speed = Calc::Approach(speed, fm * MaxRun, RunAccel * dt);
}

bool WallCrawlerEnemy::tryCorner(bool alongX, int t, int along, int normal, bool ledge) {
    // Leaving a floor or ceiling the scan runs over columns and the move is vertical; leaving a wall
    // it runs over rows. h is always the x direction of the corner, v the y direction.
    if (alongX) return CanCrawlVertical(t, along, normal) && CrawlVertical(t, along, normal, ledge);
    return CanCrawlHorizontal(t, normal, along) && CrawlHorizontal(t, normal, along, ledge);
}

bool WallCrawlerEnemy::CanCrawlVertical(std::int32_t targetX, std::int32_t hDirection,
                                        std::int32_t vDirection) {
    const float T = GameManager::tileSizeOr16(scene()).y;
    const float y = gameObject().position().y + static_cast<float>(vDirection) * (T * 0.5f);
    const float x = static_cast<float>(targetX);
    if (CollisionAtPlace({x + static_cast<float>(hDirection), y}, solid_layer)) return false;
    return CollisionAtPlace({x, y}, solid_layer);
}

bool WallCrawlerEnemy::CanCrawlHorizontal(std::int32_t targetY, std::int32_t hDirection,
                                          std::int32_t vDirection) {
    const float W = GameManager::tileSizeOr16(scene()).x;
    const float x = gameObject().position().x + static_cast<float>(hDirection) * (W * 0.5f);
    const float y = static_cast<float>(targetY);
    if (CollisionAtPlace({x, y + static_cast<float>(vDirection)}, solid_layer)) return false;
    return CollisionAtPlace({x, y}, solid_layer);
}

bool WallCrawlerEnemy::CrawlVertical(std::int32_t targetX, std::int32_t hDirection, std::int32_t vDirection,
                                     bool ledge) {
    ColliderBox box;
    colliderBox(box);
    const Undo undo = saveForUndo();
    const float ex = box.extents.x, ey = box.extents.y;
    // At an inner corner the turned box (its extents swap) must clear the floor or ceiling it
    // leaves; for a square box this is the single unit.
    const float s = ledge ? ex : std::max(1.0f, ex - ey + 1.0f);
    const float h = static_cast<float>(hDirection), v = static_cast<float>(vDirection);
    gameObject().setPosition(
        Vec2{static_cast<float>(targetX) + h * (ey + 1.0f), gameObject().position().y + v * s});
    Speed = {0.0f, 0.0f};
    moveX = 0;
    moveY = vDirection;
    gameObject().setRotation(-90.0f * h);
    if (!snapToward({-h, 0.0f}, snapLimit(ex, ey))) return undoCorner(undo);
    SpriteScale = {1.2f, 0.8f};
    fsm->changeState(hDirection == -1 ? States::Left : States::Right);
    return true;
}

bool WallCrawlerEnemy::CrawlHorizontal(std::int32_t targetY, std::int32_t hDirection, std::int32_t vDirection,
                                       bool ledge) {
    ColliderBox box;
    colliderBox(box);
    const Undo undo = saveForUndo();
    const float ex = box.extents.x, ey = box.extents.y;
    // At an inner corner the turned box must clear the wall it leaves.
    const float s = ledge ? ex : std::max(1.0f, ey - ex + 1.0f);
    const float h = static_cast<float>(hDirection), v = static_cast<float>(vDirection);
    gameObject().setPosition(
        Vec2{gameObject().position().x + h * s, static_cast<float>(targetY) + v * (ey + 1.0f)});
    Speed = {0.0f, 0.0f};
    moveX = hDirection;
    moveY = 0;
    gameObject().setRotation(vDirection == 1 ? 0.0f : 180.0f);
    if (!snapToward({0.0f, -v}, snapLimit(ex, ey))) return undoCorner(undo);
    SpriteScale = {1.2f, 0.8f};
    fsm->changeState(vDirection == -1 ? States::Down : States::Up);
    return true;
}

int WallCrawlerEnemy::snapLimit(float ex, float ey) {
    // The corner moves place the box two units off the new surface, plus the difference of its
    // extents when it turns; a surface not met within that (and a margin) is not there.
    return static_cast<int>(std::ceil(ex + ey)) + 2;
}

bool WallCrawlerEnemy::snapToward(Vec2 offset, int maxSteps) {
    for (int i = 0; i < maxSteps; ++i) {
        if (CheckColAtPlace(offset, solid_layer)) return true;
        moveBy(offset.x, offset.y);
    }
    return CheckColAtPlace(offset, solid_layer);
}

WallCrawlerEnemy::Undo WallCrawlerEnemy::saveForUndo() const {
    return {gameObject().position(), gameObject().rotation(), Speed, moveX, moveY};
}

bool WallCrawlerEnemy::undoCorner(const Undo& undo) {
    // No surface where the turned box should meet one (odd geometry, or a box too long for the
    // corner): the crawler stays as it was, on its surface and unturned, and the scan goes on.
    gameObject().setPosition(undo.position);
    gameObject().setRotation(undo.rotation);
    Speed = undo.speed;
    moveX = undo.moveX;
    moveY = undo.moveY;
    return false;
}

void WallCrawlerEnemy::UpdateSprite() {
    enemy::updateScale(*this, SpriteScale, SpriteHolder.get(), Facing);
    enemy::playAnimation(*this, animator.get(), isIn(States::Death) ? "Death" : "Normal");
}

void WallCrawlerEnemy::triggerEnter(Collider& other) {
    enemy::touchPlayer(*this, other, DamageOnTouch);
}
void WallCrawlerEnemy::triggerStay(Collider& other) {
    enemy::touchPlayer(*this, other, DamageOnTouch);
}

} // namespace ledge
