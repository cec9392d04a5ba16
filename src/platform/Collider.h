#pragma once
// Colliders: a box, a grid of tiles, or polygons. Each belongs to its object's collision layer and
// follows the object's world transform at once. Overlap is closed: shapes that touch overlap.
#include <cstdint>
#include <vector>

#include "platform/Component.h"
#include "platform/Layers.h"
#include "platform/Vec2.h"

namespace ledge {

// Axis-aligned rectangle by its edges.
struct Aabb {
    float left = 0, bottom = 0, right = 0, top = 0;

    static Aabb fromCorners(Vec2 p, Vec2 q);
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
    int layer() const;
    // Enabled, on an active object that is no template.
    bool isQueryable() const;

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
class TilemapCollider : public Collider {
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
    bool overlaps(const Aabb& area) const override;
    Vec2 origin() const;

private:
    std::vector<std::uint8_t> cells_;
};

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
};

} // namespace ledge
