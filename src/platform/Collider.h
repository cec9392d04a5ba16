#pragma once
// Colliders: a box, a grid of tiles, or polygons. Each belongs to its object's collision layer and
// follows the object's world transform at once. Overlap is closed: shapes that touch overlap.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Layers.h"
#include "platform/Vec2.h"

namespace ledge {

// Axis-aligned rectangle by its edges.
struct Aabb {
    float left = 0, bottom = 0, right = 0, top = 0;

    static Aabb fromCorners(Vec2 p, Vec2 q) {
        return {std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x), std::max(p.y, q.y)};
    }
    bool overlaps(const Aabb& o) const {
        return left <= o.right && o.left <= right && bottom <= o.top && o.bottom <= top;
    }
};

// A box as centre and half-extents, the form the probes are written in.
struct ColliderBox {
    Vec2 center;
    Vec2 extents;
    float left() const { return center.x - extents.x; }
    float right() const { return center.x + extents.x; }
    float bottom() const { return center.y - extents.y; }
    float top() const { return center.y + extents.y; }
    Aabb aabb() const { return {left(), bottom(), right(), top()}; }
};

class Collider : public Component {
public:
    Collider() = default;
    Collider(const Collider& other);

    bool isTrigger = false; // touch area: reports contacts (it is still found by area queries)
    Vec2 offset;            // in the object's local space

    std::uint32_t colliderId() const { return id_; } // creation order, used for stable results
    int layer() const { return gameObject().layer; }
    // Enabled, on an active object that is no template.
    bool isQueryable() const { return enabled && gameObject().activeInHierarchy(); }

    // World-space bounding box.
    virtual ColliderBox bounds() const = 0;
    // Exact shape against a world rectangle (closed).
    virtual bool overlaps(const Aabb& area) const = 0;

private:
    friend class CollisionWorld;
    friend class Scene;
    std::uint32_t id_ = 0;
    // Bookkeeping of the collision world's grid.
    int gridX0_ = 0, gridY0_ = 0, gridX1_ = -1, gridY1_ = -1;
    std::uint32_t stamp_ = 0;
    int gridLayer_ = -1;
    std::int32_t gridEntries_ = -1; // first of its grid entries
    bool registered_ = false;
    bool dirty_ = false;
    bool tilemap_ = false;
};

class BoxCollider : public Collider {
public:
    LEDGE_COMPONENT(BoxCollider)
    Vec2 size{1.0f, 1.0f};

    ColliderBox bounds() const override;
    bool overlaps(const Aabb& area) const override { return bounds().aabb().overlaps(area); }
};

// One collider over a grid of square-ish cells. Cell (0, 0) has its bottom-left corner at the
// object's position (plus offset); x grows right and y grows up. Rotation and scale are not applied.
// Final, so the collision world can call its cell test directly.
class TilemapCollider final : public Collider {
public:
    LEDGE_COMPONENT(TilemapCollider)
    int width = 0;
    int height = 0;
    Vec2 cellSize{16.0f, 16.0f};

    void resize(int w, int h);
    void setCell(int x, int y, bool solid);
    bool cell(int x, int y) const;
    const std::vector<std::uint8_t>& cells() const { return cells_; }

    ColliderBox bounds() const override;
    // Inline: the probes of every actor land here several times a frame.
    bool overlaps(const Aabb& area) const override;
    Vec2 origin() const;

private:
    static bool cellSpan(float lo, float hi, float origin, float size, int n, int& k0, int& k1);
    std::vector<std::uint8_t> cells_;
};

inline Vec2 TilemapCollider::origin() const {
    const GameObject& o = gameObject();
    Vec3 p = o.parent() ? o.position() : o.localPosition();
    return {p.x + offset.x, p.y + offset.y};
}

// Cells [k0, k1] of a row of n cells starting at `origin` that touch [lo, hi]. Cell k spans
// [edge(k), edge(k + 1)] with edge(k) = origin + k * size computed in float, the overlap rule's
// edges. Two ways to the same answer:
//  - the usual grid (whole-unit origin, power-of-two cells, edges within 2^24) has edges that are
//    exact integers, so comparing against lo and hi is comparing against ceil(lo) and floor(hi),
//    and the ends follow from integer shifts;
//  - any other grid takes a guess from a product and settles each end with the edge tests in both
//    directions, so the guess's rounding can never move a boundary.
inline bool TilemapCollider::cellSpan(float lo, float hi, float origin, float size, int n, int& k0, int& k1) {
    if (!(size > 0.0f) || n <= 0 || !(lo <= hi)) return false;
    constexpr float kExact = 16777216.0f; // 2^24: integers up to here are exact floats
    if (size <= 65536.0f && origin >= -kExact && origin <= kExact) {
        const int s = static_cast<int>(size);
        const int o = static_cast<int>(origin);
        if (static_cast<float>(s) == size && (s & (s - 1)) == 0 && static_cast<float>(o) == origin &&
            (o < 0 ? -std::int64_t{o} : std::int64_t{o}) + (std::int64_t{n} + 1) * s <= (std::int64_t{1} << 24)) {
            // Every edge lies within ±2^24, so clamping lo and hi to ±2^25 changes no comparison.
            constexpr float kClamp = 33554432.0f;
            const float l = std::clamp(lo, -kClamp, kClamp), h = std::clamp(hi, -kClamp, kClamp);
            int ceilLo = static_cast<int>(l);
            if (static_cast<float>(ceilLo) < l) ++ceilLo;
            int floorHi = static_cast<int>(h);
            if (static_cast<float>(floorHi) > h) --floorHi;
            const int shift = std::countr_zero(static_cast<unsigned>(s));
            // First cell with edge(k + 1) >= ceil(lo), last with edge(k) <= floor(hi); >> floors.
            k0 = std::max(((ceilLo - o + s - 1) >> shift) - 1, 0);
            k1 = std::min((floorHi - o) >> shift, n - 1);
            return k0 <= k1;
        }
    }
    auto edge = [&](int k) { return origin + static_cast<float>(k) * size; };
    const float perCell = 1.0f / size;
    auto guess = [&](float v) {
        float k = (v - origin) * perCell; // truncated below: off by one at most, which the tests mend
        if (!(k > -1.0f)) return -1;      // also catches NaN
        if (!(k < static_cast<float>(n))) return n;
        return static_cast<int>(k);
    };
    // First cell whose far edge reaches lo (-1: lo lies before the row).
    int a = guess(lo);
    while (a > -1 && edge(a) >= lo) --a;
    while (a < n && edge(a + 1) < lo) ++a;
    // Last cell whose near edge is at most hi (n: hi lies past the row).
    int b = guess(hi);
    while (b < n && edge(b + 1) <= hi) ++b;
    while (b >= 0 && edge(b) > hi) --b;
    k0 = std::max(a, 0);
    k1 = std::min(b, n - 1);
    return k0 <= k1;
}

inline bool TilemapCollider::overlaps(const Aabb& area) const {
    Vec2 o = origin();
    int x0, x1, y0, y1;
    if (!cellSpan(area.left, area.right, o.x, cellSize.x, width, x0, x1)) return false;
    if (!cellSpan(area.bottom, area.top, o.y, cellSize.y, height, y0, y1)) return false;
    for (int y = y0; y <= y1; ++y) {
        const std::uint8_t* row = cells_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        for (int x = x0; x <= x1; ++x)
            if (row[x]) return true;
    }
    return false;
}

// Polygons in local space (paths of points); the world shape follows the object's transform.
class PolygonCollider : public Collider {
public:
    LEDGE_COMPONENT(PolygonCollider)
    int pathCount() const { return static_cast<int>(paths_.size()); }
    void setPathCount(int n);
    const std::vector<Vec2>& getPath(int index) const;
    void setPath(int index, const std::vector<Vec2>& points);

    ColliderBox bounds() const override;
    bool overlaps(const Aabb& area) const override;

private:
    std::vector<std::vector<Vec2>> paths_;
    mutable std::vector<Vec2> worldScratch_;
};

} // namespace ledge
