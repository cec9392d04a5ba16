#pragma once
// Colliders: a box, a grid of tiles, or polygons. Each belongs to its object's collision layer and
// follows the object's world transform at once. Overlap is closed: shapes that touch overlap.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "platform/Component.h"
#include "platform/Description.h"
#include "platform/GameObject.h"
#include "platform/Layers.h"
#include "platform/Vec2.h"

namespace ledge {

// The bits of one value as another type of the same size: std::bit_cast, which the browser
// build's standard library lacks.
template <class To, class From>
To bitCopy(const From& from) {
    static_assert(sizeof(To) == sizeof(From));
    To to;
    static_assert(std::is_trivially_copyable_v<To> && std::is_trivially_copyable_v<From>);
    std::memcpy(static_cast<void*>(&to), &from, sizeof to);
    return to;
}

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
    static constexpr const char* kTypeName = "Collider";
    Collider() = default;
    Collider(const Collider& other);

    bool isTrigger = false; // touch area: reports contacts (it is still found by area queries)
    Vec2 offset;            // in the object's local space

    std::uint32_t colliderId() const { return id_; } // creation order, used for stable results
    int layer() const { return gameObject().layer; }
    // Enabled, on an active object that is no template.
    bool isQueryable() const {
        const GameObject& o = gameObject();
        if (o.parent()) return enabled && o.activeInHierarchy();
        return enabled && o.activeSelf() && !o.isTemplate && !o.isDestroyed(); // no chain to walk
    }

    // World-space bounding box.
    virtual ColliderBox bounds() const = 0;
    // Exact shape against a world rectangle (closed).
    virtual bool overlaps(const Aabb& area) const = 0;

protected:
    // A new shape can reach cells the old one did not: the collision world places it again.
    void shapeChanged();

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
    bool dirty_ = false; // waiting to be placed again; the dirty layers include dirtyLayer_'s
    int dirtyLayer_ = 0;
    bool tilemap_ = false;
};

class BoxCollider : public Collider {
public:
    LEDGE_COMPONENT(BoxCollider)
    Vec2 size{1.0f, 1.0f};

    void describe(Describer& d) override {
        d.about("a collision box");
        d.field("size", size, "width and height, units", Opt().fromPrefab());
        d.field("offset", offset, "centre relative to the object's position, units (x mirrors with its facing)");
    }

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
    // Inline: the probes of every actor land here several times a frame. Grids with integer edges
    // (the usual level) take the short path; any other is handled out of line.
    bool overlaps(const Aabb& area) const override;
    // The same test for two areas with the same left and right edges (an actor's probes at two
    // heights): the grid's description and the columns are worked out once for both.
    void overlapsBoth(const Aabb& a, const Aabb& b, bool& hitA, bool& hitB) const;
    Vec2 origin() const;

private:
    // One axis of the grid. Its edges are exact integers when the origin is a whole unit, the cells
    // are a power-of-two size and everything lies within 2^24: the usual level.
    struct Axis {
        float origin = 0.0f;
        float size = 0.0f;
        int count = -1;
        bool integer = false; // edges exact integers and count > 0
        int intOrigin = 0;
        int firstBias = 0; // size - 1 - origin
        int shift = 0;     // size = 1 << shift
    };
    // What the grid's description was worked out from, compared bit for bit: equal bits are equal
    // values, so the description still holds.
    struct Key {
        std::uint64_t origin = 0, size = 0; // both axes' floats
        std::uint64_t counts = ~std::uint64_t{0};
    };
    static void describe(Axis& axis, float origin, float size, int count);
    static bool cellSpan(float lo, float hi, const Axis& axis, int& k0, int& k1);
    static void integerSpan(float lo, float hi, const Axis& axis, int& k0, int& k1);
    static bool plainSpan(float lo, float hi);
    bool describedWithIntegers() const;
    void redescribe(const Key& key) const;
    bool overlapsGeneral(const Aabb& area) const;
    // Columns [x0, x1] as words of a row of bits: the first and last word and their masks (one
    // word: both masks in `first`).
    struct Columns {
        int w0 = 0, w1 = 0;
        std::uint64_t first = 0, last = 0;
    };
    static Columns columns(int x0, int x1);
    bool overlapsRows(const Columns& columns, const Aabb& area) const;
    bool overlapsCells(const Columns& columns, int y0, int y1) const;
    std::vector<std::uint8_t> cells_;
    // The same cells as bits, row after row, for the area test: a level of 4096 × 64 cells is 32 KB.
    std::vector<std::uint64_t> bits_;
    int bitsWidth_ = 0, bitsHeight_ = 0, wordsPerRow_ = 0;
    // The grid as last seen, described again only when its origin, cell size or cell count changes.
    mutable Key key_;
    mutable Axis axisX_, axisY_;
    mutable bool integer_ = false; // both axes have integer edges
};

inline Vec2 TilemapCollider::origin() const {
    const GameObject& o = gameObject();
    Vec3 p = o.parent() ? o.position() : o.localPosition();
    return {p.x + offset.x, p.y + offset.y};
}

// Cells [k0, k1] of a row of cells that touch [lo, hi]. Cell k spans [edge(k), edge(k + 1)] with
// edge(k) = origin + k * size computed in float, the overlap rule's edges. A product gives a first
// guess of each end and the edge tests settle it in both directions, so the guess's rounding can
// never move a boundary.
inline bool TilemapCollider::cellSpan(float lo, float hi, const Axis& axis, int& k0, int& k1) {
    const float origin = axis.origin, size = axis.size;
    const int n = axis.count;
    if (!(size > 0.0f) || n <= 0 || !(lo <= hi)) return false;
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

// The same answer on an axis with exact integer edges, for lo <= hi within ±2^25: an integer edge
// reaches lo exactly when it reaches ceil(lo) and stays below hi exactly when it stays below
// floor(hi), so the ends are integer shifts (>> floors). The span may be empty (k0 > k1).
inline void TilemapCollider::integerSpan(float lo, float hi, const Axis& axis, int& k0, int& k1) {
    int ceilLo = static_cast<int>(lo);
    ceilLo += static_cast<float>(ceilLo) < lo;
    int floorHi = static_cast<int>(hi);
    floorHi -= static_cast<float>(floorHi) > hi;
    k0 = std::max(((ceilLo + axis.firstBias) >> axis.shift) - 1, 0);
    k1 = std::min((floorHi - axis.intOrigin) >> axis.shift, axis.count - 1);
}

inline TilemapCollider::Columns TilemapCollider::columns(int x0, int x1) {
    Columns c;
    c.w0 = x0 >> 6;
    c.w1 = x1 >> 6;
    c.first = ~std::uint64_t{0} << (x0 & 63);
    c.last = ~std::uint64_t{0} >> (63 - (x1 & 63));
    if (c.w0 == c.w1) c.first &= c.last;
    return c;
}

// Whether any cell of the columns and of rows [y0, y1] (within the grid) is solid.
inline bool TilemapCollider::overlapsCells(const Columns& c, int y0, int y1) const {
    const std::size_t stride = static_cast<std::size_t>(wordsPerRow_);
    const std::uint64_t* row = bits_.data() + static_cast<std::size_t>(y0) * stride;
    for (int y = y0; y <= y1; ++y, row += stride) {
        if (c.w0 == c.w1) {
            if (row[c.w0] & c.first) return true;
            continue;
        }
        if ((row[c.w0] & c.first) || (row[c.w1] & c.last)) return true;
        for (int w = c.w0 + 1; w < c.w1; ++w)
            if (row[w]) return true;
    }
    return false;
}

// Brings the grid's description up to date; whether both axes have integer edges.
inline bool TilemapCollider::describedWithIntegers() const {
    const Vec2 o = origin();
    // The counts never exceed the stored cells, even if width or height were changed without resize.
    const auto nx = static_cast<std::uint32_t>(std::min(width, bitsWidth_));
    const auto ny = static_cast<std::uint32_t>(std::min(height, bitsHeight_));
    const Key key{bitCopy<std::uint64_t>(o), bitCopy<std::uint64_t>(cellSize),
                  (std::uint64_t{nx} << 32) | ny};
    if (key.origin != key_.origin || key.size != key_.size || key.counts != key_.counts) redescribe(key);
    return integer_;
}

// An ordered span within ±2^25, which integerSpan handles. Beyond (where no integer edge lies) or
// out of order, the general path answers.
inline bool TilemapCollider::plainSpan(float lo, float hi) {
    constexpr float kRange = 33554432.0f;
    return lo >= -kRange && lo <= hi && hi <= kRange;
}

// Whether the area's rows within the columns hold a solid cell, on an integer grid.
inline bool TilemapCollider::overlapsRows(const Columns& columns, const Aabb& area) const {
    int y0, y1;
    integerSpan(area.bottom, area.top, axisY_, y0, y1);
    return y0 <= y1 && overlapsCells(columns, y0, y1);
}

inline bool TilemapCollider::overlaps(const Aabb& area) const {
    if (!(describedWithIntegers() && plainSpan(area.left, area.right) && plainSpan(area.bottom, area.top)))
        return overlapsGeneral(area);
    int x0, x1;
    integerSpan(area.left, area.right, axisX_, x0, x1);
    return x0 <= x1 && overlapsRows(columns(x0, x1), area);
}

inline void TilemapCollider::overlapsBoth(const Aabb& a, const Aabb& b, bool& hitA, bool& hitB) const {
    if (!(describedWithIntegers() && plainSpan(a.left, a.right))) {
        hitA = overlapsGeneral(a);
        hitB = overlapsGeneral(b);
        return;
    }
    int x0, x1;
    integerSpan(a.left, a.right, axisX_, x0, x1);
    const Columns shared = columns(x0, x1);
    hitA = plainSpan(a.bottom, a.top) ? x0 <= x1 && overlapsRows(shared, a) : overlapsGeneral(a);
    hitB = plainSpan(b.bottom, b.top) ? x0 <= x1 && overlapsRows(shared, b) : overlapsGeneral(b);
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
