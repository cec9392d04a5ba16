// The crawler's path is found on a grid of the map's tiles, with a cell solid when a collider of
// the crawler's solid_layer covers its middle: from the cell the crawler is in and the solid next
// to it, the walk follows the surface as the crawler does (straight on while the surface goes on,
// up a wall that blocks it, round an outer corner where the surface ends). The walk ends when it
// comes back to where it began (a closed outline) or steps out of the map.
#include "content/LayoutCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "enemies/WallCrawlerEnemy.h"
#include "kinematics/Actor.h"
#include "level/Checkpoint.h"
#include "level/CollisionLayers.h"
#include "level/Door.h"
#include "level/HealthPotion.h"
#include "level/Refill.h"
#include "platform/Collider.h"
#include "platform/CollisionWorld.h"
#include "platform/Layers.h"
#include "platform/Scene.h"
#include "player/Player.h"
#include "solids/MovingSolid.h"

namespace ledge::content {
namespace {

struct Bounds {
    float left = 0, bottom = 0, right = 0, top = 0;
};

// The map's rectangle, widened by tile layers that reach past it (chunks of infinite maps).
Bounds mapBounds(const Level& level) {
    Bounds b{0.0f, 0.0f, level.worldSize.x, level.worldSize.y};
    for (const TileLayerView& l : level.tileLayers) {
        if (l.width <= 0 || l.height <= 0) continue;
        b.left = std::min(b.left, l.origin.x);
        b.bottom = std::min(b.bottom, l.origin.y);
        b.right = std::max(b.right, l.origin.x + static_cast<float>(l.width) * l.cellSize.x);
        b.top = std::max(b.top, l.origin.y + static_cast<float>(l.height) * l.cellSize.y);
    }
    return b;
}

class Layout {
  public:
    Layout(const Level& level, std::string file, std::vector<LevelProblem>& problems)
        : level_(level), problems_(problems), world_(level.scene->collision()), bounds_(mapBounds(level)),
          file_(std::move(file)) {
        if (level.map && level.map->tileWidth > 0 && level.map->tileHeight > 0)
            tile_ = {static_cast<float>(level.map->tileWidth), static_cast<float>(level.map->tileHeight)};
    }

    void check(const PlacedObject& placed) {
        const GameObject* o = placed.root.get();
        if (!o || o->isTemplate) return;
        place_ = &placed.place;
        if (const Actor* a = o->getComponent<Actor>()) {
            if (const Collider* box = a->myCollider.get(); box && solidInside(*box, a->solid_layer, *o))
                warn(kindOf(*o) + "'s box starts inside a solid " + at(box->bounds()) +
                     ": move it out of the ground");
        }
        if (o->getComponent<Refill>() || o->getComponent<HealthPotion>()) {
            for (const auto& c : o->components())
                if (const auto* box = dynamic_cast<const Collider*>(c.get());
                    box && solidInside(*box, layerBit(ledge::Layer::Solid), *o)) {
                    warn(kindOf(*o) + " starts inside a solid " + at(box->bounds()) + ": the player cannot reach it");
                    break;
                }
        }
        if (const MovingSolid* m = o->getComponent<MovingSolid>()) checkTrack(*o, *m);
        if (o->getComponent<Door>() || o->getComponent<Checkpoint>()) checkGroundBelow(*o);
        if (const WallCrawlerEnemy* c = o->getComponent<WallCrawlerEnemy>()) checkCrawl(*o, *c);
    }

  private:
    struct Cell {
        int x = 0, y = 0;
        bool operator==(const Cell&) const = default;
    };

    void warn(const std::string& message) { problems_.push_back({file_, *place_, message, true}); }

    static std::string kindOf(const GameObject& o) {
        for (const char* kind : {"Player", "WallCrawlerEnemy", "WormEnemy", "PushBlock", "Refill", "HealthPotion",
                                 "MovingPlatform", "MovingBlock", "Door", "Checkpoint"})
            for (const auto& c : o.components())
                if (std::string_view(c->typeName()) == kind) return std::string("the ") + kind;
        return "the object";
    }

    // Tiled's pixel coordinates of a world point, as a designer finds it in Tiled.
    std::string tiled(Vec2 p) const {
        const double h = level_.tiledHeight > 0.0 ? level_.tiledHeight : static_cast<double>(level_.worldSize.y);
        const auto whole = [](double v) { return std::to_string(static_cast<long long>(std::floor(std::clamp(v, -1e12, 1e12)))); };
        return "(" + whole(p.x) + ", " + whole(h - static_cast<double>(p.y)) + ")";
    }
    std::string at(const ColliderBox& b) const { return "at Tiled " + tiled({b.left(), b.top()}); }

    // Whether a collider of `mask`, other than the object's own, lies inside the box (the box
    // shrunk by a tenth of a unit, as the crush test reads it: touching is not inside).
    bool solidInside(const Collider& box, LayerMask mask, const GameObject& self) {
        const ColliderBox b = box.bounds();
        hits_.clear();
        world_.overlapAreaAll({b.left() + 0.1f, b.top() - 0.1f}, {b.right() - 0.1f, b.bottom() + 0.1f}, mask, hits_);
        for (const Collider* hit : hits_)
            if (!hit->isTrigger && &hit->gameObject() != &self) return true;
        return false;
    }

    // A door or checkpoint the player can touch from the ground: some floor lies under its box
    // within the player's height plus a held jump (the jump's rise from the player's tuning).
    void checkGroundBelow(const GameObject& o) {
        const Player* player = level_.player ? level_.player->getComponent<Player>() : nullptr;
        const Collider* body = player ? player->myCollider.get() : nullptr;
        if (!player || !body || !(player->Gravity > 0.0f)) return;
        const double v = player->JumpSpeed;
        const double rise = v * player->VariableJumpTime + v * v / (2.0 * player->Gravity);
        const double reach = rise + 2.0 * body->bounds().extents.y;
        const LayerMask ground = player->solid_layer | player->oneway_layer;
        for (const auto& c : o.components()) {
            const auto* area = dynamic_cast<const Collider*>(c.get());
            if (!area || !area->isTrigger) continue;
            const ColliderBox b = area->bounds();
            const float low = static_cast<float>(static_cast<double>(b.bottom()) - reach);
            if (anyIn({b.left() + 0.1f, b.top()}, {b.right() - 0.1f, low}, ground)) return;
            warn(kindOf(o) + " has no ground under it within " + std::to_string(static_cast<int>(reach)) +
                 " units (the player's height and a held jump) " + at(b) + ": the player reaches it only from the air");
            return;
        }
    }

    bool anyIn(Vec2 a, Vec2 b, LayerMask mask) { return world_.overlapArea(a, b, mask) != nullptr; }

    void checkTrack(const GameObject& o, const MovingSolid& m) {
        const Collider* box = m.myCollider.get();
        if (!box) return;
        const ColliderBox b = box->bounds();
        const std::string kind = kindOf(o);
        const auto axis = [&](float speed, const char* ahead, const char* behind, Vec2 a0, Vec2 b0, Vec2 a1, Vec2 b1) {
            if (speed == 0.0f || !(speed == speed)) return;
            const bool forward = anyIn(speed > 0.0f ? a0 : a1, speed > 0.0f ? b0 : b1, m.bumper_layer);
            const bool back = anyIn(speed > 0.0f ? a1 : a0, speed > 0.0f ? b1 : b0, m.bumper_layer);
            if (!forward)
                warn(kind + " moves " + ahead + " and no bumper lies on its way within the map: it travels on for ever");
            else if (!back)
                warn(kind + " turns at the bumper " + ahead + " of it, but no bumper lies " + behind +
                     " of it within the map: after the turn it travels on for ever");
        };
        // Each way along an axis: the box swept from where it stands to the map's edge.
        axis(m.Speed.x, speed(m.Speed.x, "right", "left"), speed(m.Speed.x, "left", "right"),
             {b.left(), b.top()}, {std::max(bounds_.right, b.right()), b.bottom()},
             {std::min(bounds_.left, b.left()), b.top()}, {b.right(), b.bottom()});
        axis(m.Speed.y, speed(m.Speed.y, "up", "down"), speed(m.Speed.y, "down", "up"),
             {b.left(), std::max(bounds_.top, b.top())}, {b.right(), b.bottom()},
             {b.left(), b.top()}, {b.right(), std::min(bounds_.bottom, b.bottom())});
    }
    static const char* speed(float v, const char* positive, const char* negative) { return v > 0.0f ? positive : negative; }

    int columns() const { return static_cast<int>(std::ceil((bounds_.right - bounds_.left) / tile_.x)); }
    int rows() const { return static_cast<int>(std::ceil((bounds_.top - bounds_.bottom) / tile_.y)); }
    bool inside(Cell c) const { return c.x >= 0 && c.y >= 0 && c.x < columns() && c.y < rows(); }
    Vec2 middle(Cell c) const {
        return {bounds_.left + (static_cast<float>(c.x) + 0.5f) * tile_.x, bounds_.bottom + (static_cast<float>(c.y) + 0.5f) * tile_.y};
    }
    bool solidCell(Cell c, LayerMask mask, const GameObject& self) {
        if (!inside(c)) return false;
        const Vec2 m = middle(c);
        const Vec2 q{tile_.x * 0.25f, tile_.y * 0.25f};
        hits_.clear();
        world_.overlapAreaAll({m.x - q.x, m.y + q.y}, {m.x + q.x, m.y - q.y}, mask, hits_);
        for (const Collider* hit : hits_)
            if (!hit->isTrigger && &hit->gameObject() != &self) return true;
        return false;
    }

    void checkCrawl(const GameObject& o, const WallCrawlerEnemy& crawler) {
        const Collider* box = crawler.myCollider.get();
        if (!box || !(tile_.x > 0.0f) || !(tile_.y > 0.0f)) return;
        if ((crawler.moveX == 0 && crawler.moveY == 0) || !(crawler.MaxRun != 0.0f)) return; // it stays put
        const ColliderBox b = box->bounds();
        const Cell start{static_cast<int>(std::floor((b.center.x - bounds_.left) / tile_.x)),
                         static_cast<int>(std::floor((b.center.y - bounds_.bottom) / tile_.y))};
        const LayerMask mask = crawler.solid_layer;
        if (!inside(start) || solidCell(start, mask, o)) return; // buried: reported above
        // The surface it sits on: below first, then the walls, then above.
        const Cell sides[] = {{0, -1}, {-1, 0}, {1, 0}, {0, 1}};
        Cell d{0, 0};
        for (const Cell s : sides)
            if (solidCell({start.x + s.x, start.y + s.y}, mask, o)) {
                d = s;
                break;
            }
        if (d == Cell{0, 0}) return; // on no surface: nothing to follow
        const Cell m0{-d.y, d.x};    // along the surface; either way finds the same outline
        Cell c = start, d1 = d, m = m0;
        const long long limit = 4LL * columns() * rows() + 8;
        for (long long step = 0; step < limit && step < 4'000'000; ++step) {
            const Cell ahead{c.x + m.x, c.y + m.y};
            if (solidCell(ahead, mask, o)) { // a wall ahead: climb it
                const Cell turn{-d1.x, -d1.y};
                d1 = m;
                m = turn;
            } else if (!inside(ahead)) {
                return leaves(crawler, ahead);
            } else if (solidCell({ahead.x + d1.x, ahead.y + d1.y}, mask, o)) { // the surface goes on
                c = ahead;
            } else { // the surface ends: round the corner
                const Cell round{ahead.x + d1.x, ahead.y + d1.y};
                if (!inside(round)) return leaves(crawler, round);
                c = round;
                const Cell turn{-m.x, -m.y};
                m = d1;
                d1 = turn;
            }
            if (c == start && d1 == d && m == m0) return; // a closed outline
        }
    }

    void leaves(const WallCrawlerEnemy&, Cell out) {
        const char* edge = out.x < 0 ? "left" : out.x >= columns() ? "right" : out.y < 0 ? "bottom" : "top";
        const Cell last{std::clamp(out.x, 0, columns() - 1), std::clamp(out.y, 0, rows() - 1)};
        warn("the WallCrawlerEnemy's crawl round the solid it sits on leads off the " + std::string(edge) +
             " edge of the map near Tiled " + tiled(middle(last)) + ": give it a surface that closes inside the map");
    }

    const Level& level_;
    std::vector<LevelProblem>& problems_;
    CollisionWorld& world_;
    Bounds bounds_;
    std::string file_;
    Vec2 tile_{16.0f, 16.0f};
    const std::string* place_ = nullptr;
    std::vector<Collider*> hits_;
};

} // namespace

void checkLayout(const Level& level, const std::string& file, std::vector<LevelProblem>& problems) {
    if (!level.scene) return;
    Layout layout(level, file, problems);
    for (const PlacedObject& p : level.placed) layout.check(p);
}

} // namespace ledge::content
