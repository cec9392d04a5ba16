/*
 * Works out world bounds and overlap tests for boxes, tile grids and polygons, and has the
 * collision world place a collider again when its shape changes. The tile grid is held twice, as
 * bytes for cell lookups and as bits for area tests, so setCell writes both. An area test turns a
 * rectangle into column and row spans and scans the bits, with integer arithmetic on axes that
 * describe found exact and float edges on the others. Polygon tests reject by bounding box first
 * and then compare points moved to world space.
 */
#include "platform/Collider.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>

#include "platform/GameObject.h"
#include "platform/Scene.h"

namespace ledge {

void Collider::shapeChanged() {
    if (registered_) scene().collision().markDirty(this);
}

// A copy is a new collider: it gets its own id and grid place when attached.
Collider::Collider(const Collider& other) : Component(other), isTrigger(other.isTrigger), offset(other.offset) {}

ColliderBox BoxCollider::bounds() const {
    const GameObject& o = gameObject();
    float hx = size.x * 0.5f, hy = size.y * 0.5f;
    // Without a parent or rotation the local values are already the world values, so the matrix
    // can be skipped.
    if (!o.parent() && o.localRotation() == 0.0f) {
        Vec3 p = o.localPosition();
        Vec3 s = o.localScale();
        // Mirroring by a negative scale moves the offset but keeps the extents positive.
        return {{p.x + offset.x * s.x, p.y + offset.y * s.y}, {std::fabs(s.x) * hx, std::fabs(s.y) * hy}};
    }
    Affine2 m = o.worldMatrix();
    Vec2 c = m.apply(offset);
    // The absolute matrix terms give the upright rectangle around the turned box: size 4 by 2 at
    // 90 degrees has half-extents of about (1, 2). Overlap tests use this rectangle, not the
    // turned shape.
    return {c, {std::fabs(m.a) * hx + std::fabs(m.c) * hy, std::fabs(m.b) * hx + std::fabs(m.d) * hy}};
}

void TilemapCollider::resize(int w, int h) {
    width = std::max(0, w);
    height = std::max(0, h);
    // Resizing empties the grid: no earlier cell is carried over.
    cells_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    bitsWidth_ = width;
    bitsHeight_ = height;
    // Rounds up to whole words, so a width of 130 takes (130 + 63) / 64 = 3 words per row.
    wordsPerRow_ = (width + 63) / 64;
    bits_.assign(static_cast<std::size_t>(wordsPerRow_) * static_cast<std::size_t>(height), 0);
}

void TilemapCollider::setCell(int x, int y, bool solid) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    cells_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
        solid ? 1 : 0;
    if (x >= bitsWidth_ || y >= bitsHeight_) return;
    std::uint64_t& word = bits_[static_cast<std::size_t>(y) * static_cast<std::size_t>(wordsPerRow_) +
                                static_cast<std::size_t>(x >> 6)];
    // Column 70 is bit 6 of the row's word 1, as 70 >> 6 is 1 and 70 & 63 is 6.
    const std::uint64_t bit = std::uint64_t{1} << (x & 63);
    word = solid ? (word | bit) : (word & ~bit);
}

bool TilemapCollider::cell(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return false;
    return cells_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)] != 0;
}

void TilemapCollider::describe(Axis& axis, float origin, float size, int count) {
    axis.origin = origin;
    axis.size = size;
    axis.count = count;
    axis.integer = false;
    constexpr float kExact = 16777216.0f; // 2^24: integers up to here are exact floats
    // The range test must precede the casts, because converting an out-of-range float to int is
    // undefined. Written as a negation, it also turns NaN away.
    if (!(size >= 1.0f && size <= 65536.0f && origin >= -kExact && origin <= kExact) || count <= 0) return;
    const int s = static_cast<int>(size);
    const int o = static_cast<int>(origin);
    // Only whole powers of two pass, since integerSpan divides by shifting: 16 & 15 is 0, but 24 &
    // 23 is 16.
    if (static_cast<float>(s) != size || (s & (s - 1)) != 0 || static_cast<float>(o) != origin) return;
    // Edges k = 0..count must be exact: |origin| + count * size within 2^24.
    if (std::abs(std::int64_t{o}) + std::int64_t{count} * s > (std::int64_t{1} << 24)) return;
    axis.integer = true;
    axis.intOrigin = o;
    // Size 16 and origin -32 give a bias of 47. For a lower edge at 0, ((0 + 47) >> 4) - 1 is cell
    // 1, which spans -16 to 0 and just touches it.
    axis.firstBias = s - 1 - o;
    axis.shift = std::countr_zero(static_cast<unsigned>(s));
}

// Const because it refreshes only mutable cached state. The key is stored with the axes so that
// the next query with equal bits skips this work.
void TilemapCollider::redescribe(const Key& key) const {
    key_ = key;
    const auto origin = bitCopy<Vec2>(key.origin), size = bitCopy<Vec2>(key.size);
    describe(axisX_, origin.x, size.x, static_cast<int>(key.counts >> 32));
    describe(axisY_, origin.y, size.y, static_cast<int>(key.counts & 0xffffffffu));
    integer_ = axisX_.integer && axisY_.integer;
}

// Relies on axisX_ and axisY_ being current, which the callers ensure by calling
// describedWithIntegers first. Each axis picks its own method, so one uneven axis does not force
// the other onto float edges.
bool TilemapCollider::overlapsGeneral(const Aabb& area) const {
    constexpr float kRange = 33554432.0f;
    // A NaN edge fails these comparisons and goes to cellSpan, which rejects it as an unordered
    // span.
    const bool plain = area.left >= -kRange && area.left <= area.right && area.right <= kRange &&
                       area.bottom >= -kRange && area.bottom <= area.top && area.top <= kRange;
    int x0, x1, y0, y1;
    if (plain && axisX_.integer) {
        integerSpan(area.left, area.right, axisX_, x0, x1);
        if (x0 > x1) return false;
    } else if (!cellSpan(area.left, area.right, axisX_, x0, x1)) {
        return false;
    }
    if (plain && axisY_.integer) {
        integerSpan(area.bottom, area.top, axisY_, y0, y1);
        if (y0 > y1) return false;
    } else if (!cellSpan(area.bottom, area.top, axisY_, y0, y1)) {
        return false;
    }
    return overlapsCells(columns(x0, x1), y0, y1);
}

ColliderBox TilemapCollider::bounds() const {
    Vec2 o = origin();
    Vec2 half{cellSize.x * static_cast<float>(width) * 0.5f, cellSize.y * static_cast<float>(height) * 0.5f};
    return {{o.x + half.x, o.y + half.y}, half};
}

void PolygonCollider::setPathCount(int n) {
    paths_.resize(static_cast<std::size_t>(std::max(0, n)));
    shapeChanged();
}

// The result refers into paths_, so a later setPathCount or a setPath that adds paths can
// invalidate it. An index out of range yields a shared empty path.
const std::vector<Vec2>& PolygonCollider::getPath(int index) const {
    static const std::vector<Vec2> empty;
    if (index < 0 || index >= pathCount()) return empty;
    return paths_[static_cast<std::size_t>(index)];
}

void PolygonCollider::setPath(int index, const std::vector<Vec2>& points) {
    if (index < 0) return;
    // Skipped indices become empty paths: setting index 3 when one path exists leaves 1 and 2
    // empty.
    if (index >= pathCount()) setPathCount(index + 1);
    paths_[static_cast<std::size_t>(index)] = points;
    shapeChanged();
}

ColliderBox PolygonCollider::bounds() const {
    Affine2 m = gameObject().worldMatrix();
    bool any = false;
    Aabb box;
    for (const auto& path : paths_)
        for (Vec2 p : path) {
            Vec2 w = m.apply(p + offset);
            // The first point seeds all four edges; otherwise the zeros of a fresh Aabb would
            // stretch the box to the world origin.
            if (!any) box = {w.x, w.y, w.x, w.y};
            box.left = std::min(box.left, w.x);
            box.right = std::max(box.right, w.x);
            box.bottom = std::min(box.bottom, w.y);
            box.top = std::max(box.top, w.y);
            any = true;
        }
    // Without points the bounds shrink to the transformed offset, and overlaps finds no path to
    // test.
    if (!any) {
        Vec2 c = m.apply(offset);
        return {c, {0, 0}};
    }
    return {{(box.left + box.right) * 0.5f, (box.bottom + box.top) * 0.5f},
            {(box.right - box.left) * 0.5f, (box.top - box.bottom) * 0.5f}};
}

namespace {

// Counts the edges crossed by a ray going right from p; an odd count means inside. In a square
// from 0 to 4, point (1, 1) has only the edge at x = 4 to its right, so it is inside.
bool pointInPolygon(Vec2 p, const std::vector<Vec2>& poly) {
    bool inside = false;
    for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const Vec2& a = poly[i];
        const Vec2& b = poly[j];
        // True only when the ends lie on different sides of p.y, so horizontal edges are skipped
        // and the division below never has a zero divisor.
        if ((a.y > p.y) != (b.y > p.y)) {
            float x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
            if (p.x < x) inside = !inside;
        }
    }
    return inside;
}

float cross(Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Segments cross when each one's ends lie strictly on opposite sides of the other. A zero cross
// product means an end is on the other's line, and onSeg then checks that it lies within the
// segment, so mere touching counts.
bool segmentsTouch(Vec2 p1, Vec2 p2, Vec2 q1, Vec2 q2) {
    float d1 = cross(q1, q2, p1), d2 = cross(q1, q2, p2), d3 = cross(p1, p2, q1), d4 = cross(p1, p2, q2);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
    auto onSeg = [](Vec2 a, Vec2 b, Vec2 c) {
        return std::min(a.x, b.x) <= c.x && c.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= c.y &&
               c.y <= std::max(a.y, b.y);
    };
    return (d1 == 0 && onSeg(q1, q2, p1)) || (d2 == 0 && onSeg(q1, q2, p2)) || (d3 == 0 && onSeg(p1, p2, q1)) ||
           (d4 == 0 && onSeg(p1, p2, q2));
}

} // namespace

bool PolygonCollider::overlaps(const Aabb& area) const {
    if (!bounds().aabb().overlaps(area)) return false;
    Affine2 m = gameObject().worldMatrix();
    const Vec2 corners[4] = {{area.left, area.bottom}, {area.right, area.bottom}, {area.right, area.top},
                             {area.left, area.top}};
    std::vector<Vec2>& world = worldScratch_; // kept between calls: the contact phase asks every frame
    // Each path is tested as a shape of its own, so a path inside another does not cut a hole.
    for (const auto& path : paths_) {
        if (path.empty()) continue;
        world.clear();
        for (Vec2 p : path) world.push_back(m.apply(p + offset));
        for (Vec2 w : world)
            if (w.x >= area.left && w.x <= area.right && w.y >= area.bottom && w.y <= area.top) return true;
        // One corner is enough: an area wholly inside the polygon has all its corners inside, and
        // a partial overlap is caught by the point or edge tests.
        if (world.size() >= 3 && pointInPolygon(corners[0], world)) return true;
        for (std::size_t i = 0; i < world.size(); ++i) {
            // The modulo joins the last point to the first, closing the path.
            Vec2 a = world[i], b = world[(i + 1) % world.size()];
            for (int k = 0; k < 4; ++k)
                if (segmentsTouch(a, b, corners[k], corners[(k + 1) % 4])) return true;
        }
    }
    return false;
}

} // namespace ledge
