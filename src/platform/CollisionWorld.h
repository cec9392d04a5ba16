#pragma once
// Area queries over the scene's colliders. Tilemap colliders are tested cell by cell; every other
// collider sits in a uniform grid of buckets per layer, so a query only looks at the layers it asks
// for and the cells it covers. Results come in creation order of the colliders.
#include <cstdint>
#include <vector>

#include "platform/Collider.h"
#include "platform/Layers.h"
#include "platform/Vec2.h"

namespace ledge {

class CollisionWorld {
public:
    void add(Collider* collider);
    void remove(Collider* collider);
    // The collider's object moved or its shape changed; its cells are brought up to date before the
    // next query. A box collider's size or offset written later than the first query after it was
    // added is seen at its object's next move.
    void markDirty(Collider* collider) {
        // Every whole-unit move of every actor lands here: one already waiting to be placed, whose
        // present layer is already among the dirty layers, has nothing to add.
        if (collider->dirty_ && collider->dirtyLayer_ == collider->layer()) return;
        markDirtySlow(collider);
    }

    // First collider (queryable, layer in mask) overlapping the rectangle with corners a and b.
    Collider* overlapArea(Vec2 a, Vec2 b, LayerMask mask) { return overlapArea(Aabb::fromCorners(a, b), mask); }
    // The same for a rectangle by its edges, the form the actors' probes are built in.
    Collider* overlapArea(const Aabb& area, LayerMask mask);
    // overlapArea of two rectangles, as asked one after the other. An actor's probes at two heights
    // share their left and right edges, and then share the tile test's columns too.
    void overlapAreas(const Aabb& a, const Aabb& b, LayerMask mask, Collider*& firstA, Collider*& firstB);
    // Appends every such collider to `out`, in creation order. Never allocates once `out` has room.
    void overlapAreaAll(Vec2 a, Vec2 b, LayerMask mask, std::vector<Collider*>& out);
    void overlapAll(const Aabb& area, LayerMask mask, std::vector<Collider*>& out);

    std::size_t colliderCount() const { return boxes_.size() + tilemaps_.size(); }

private:
    // The grid keeps one entry per (collider, cell) in a shared pool with a free list, linked into
    // its cell's list and into its collider's list: moving colliders reuse entries, so a running
    // scene stops allocating once the pool has grown to the most entries it has needed.
    struct CellEntry {
        Collider* collider = nullptr;
        std::int32_t next = -1;    // next entry of the same cell
        std::int32_t prev = -1;    // previous entry of the same cell, -1 for the head
        std::int32_t cell = -1;    // cell index in its layer's grid
        std::int32_t nextOwn = -1; // next entry of the same collider (of the free list once freed)
    };
    struct LayerGrid {
        std::vector<std::int32_t> heads; // first entry per cell, -1 for none
        int count = 0;
    };

    // Many colliders clamped into the border cells make the grid useless: it is then rebuilt.
    bool needsRebuild() const {
        return !gridBuilt_ || (outside_ > 16 && outside_ * 4 > static_cast<int>(boxes_.size()));
    }
    // Whether a collider of the grid may overlap an area of these layers. Placing the dirty
    // colliders can change only their own layers' bits of occupied_.
    bool boxesMayAnswer(LayerMask mask) const {
        return !boxes_.empty() && ((mask & (occupied_ | dirtyLayers_)) || needsRebuild());
    }
    void markDirtySlow(Collider* collider);
    void flushDirty();
    void buildGrid();
    void cellRange(const Aabb& box, int& x0, int& y0, int& x1, int& y1) const;
    std::int32_t newEntry();
    void insert(Collider* c);
    void unlink(Collider* c);
    template <class Visit>
    bool visit(const Aabb& area, LayerMask mask, Visit&& onHit);
    template <class Visit>
    bool visitBoxes(const Aabb& area, LayerMask mask, Visit&& onHit);
    [[gnu::noinline]] Collider* firstBox(const Aabb& area, LayerMask mask); // kept out of the tile path


    std::vector<Collider*> tilemaps_;
    std::vector<Collider*> boxes_;
    std::vector<Collider*> dirty_;
    // Layers the dirty colliders are on or were placed on: a query of other layers leaves them be,
    // so a frame of moves on one layer and probes of another places each mover once, not per move.
    LayerMask dirtyLayers_ = 0;
    LayerGrid grids_[Layer::Count];
    std::vector<CellEntry> entries_;
    std::int32_t freeEntries_ = -1;
    LayerMask occupied_ = 0; // layers with at least one non-tilemap collider
    bool gridBuilt_ = false;
    float cellSize_ = 64.0f;
    float perCell_ = 1.0f / 64.0f;
    float originX_ = 0, originY_ = 0;
    int cols_ = 0, rows_ = 0;
    float lastCol_ = 0, lastRow_ = 0; // cols_ - 1 and rows_ - 1
    int outside_ = 0; // colliders clamped into the border cells; many of them trigger a rebuild
    std::uint32_t stamp_ = 0;
};

} // namespace ledge
