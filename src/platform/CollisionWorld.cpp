/*
 * Answers which colliders overlap an axis-aligned rectangle, testing tilemaps one by one and
 * finding other colliders through a per-layer grid of linked cell lists. Once the grid exists,
 * adding or moving a box only queues it in dirty_; a query whose mask touches a queued layer then
 * runs flushDirty, which relinks the queue or builds the grid anew. Colliders and query areas go
 * through the same cellRange, so an overlapping pair meets in some cell. The lists hold plain
 * pointers, so a collider has to be removed before it is destroyed.
 */
#include "platform/CollisionWorld.h"

#include <algorithm>
#include <cmath>

#include "platform/GameObject.h"

namespace ledge {

namespace {
// Caps the head array of one layer: 1048576 cells of four bytes are 4 MiB.
constexpr int kMaxCellsPerLayer = 1 << 20;
// Added on each side of the scene's bounds, so colliders can move outward this far before they are
// clamped into border cells.
constexpr float kMargin = 512.0f;


// The grid layer a collider is placed on: out-of-range layers share layer 0.
int gridLayerOf(int layer) { return layer < 0 || layer >= Layer::Count ? 0 : layer; }

// Keeps the order of the remaining colliders, which the tilemap list depends on; an absent
// collider changes nothing.
void eraseValue(std::vector<Collider*>& v, Collider* c) {
    auto it = std::find(v.begin(), v.end(), c);
    if (it != v.end()) v.erase(it);
}
} // namespace

void CollisionWorld::add(Collider* c) {
    if (c->registered_) return;
    c->registered_ = true;
    // Cached because the queries downcast members of tilemaps_ without checking, and the later
    // calls branch on it.
    c->tilemap_ = dynamic_cast<const TilemapCollider*>(c) != nullptr;
    if (c->tilemap_) {
        tilemaps_.push_back(c); // ids grow, so the list stays in creation order
        return;
    }
    boxes_.push_back(c);
    // Placed at the next query, not now: a new collider's size is usually set just after it is added.
    if (gridBuilt_) {
        c->dirty_ = true;
        c->dirtyLayer_ = c->layer();
        dirty_.push_back(c);
        dirtyLayers_ |= layerBit(gridLayerOf(c->layer()));
    }
}

void CollisionWorld::remove(Collider* c) {
    if (!c->registered_) return;
    // Places may wait for a query of their layer, so the list can be long: settle it rather than
    // search it for every collider a frame destroys.
    if (c->dirty_ && dirty_.size() > 64) flushDirty();
    // A flush just above has already cleared dirty_ and emptied the queue, so the search below
    // then runs only for short lists.
    c->registered_ = false;
    if (c->dirty_) {
        eraseValue(dirty_, c);
        c->dirty_ = false;
    }
    if (c->tilemap_) {
        eraseValue(tilemaps_, c);
        return;
    }
    if (gridBuilt_) unlink(c);
    eraseValue(boxes_, c);
}

void CollisionWorld::markDirtySlow(Collider* c) {
    if (!c->registered_ || !gridBuilt_ || c->tilemap_) return;
    // Its layer may have changed since it was marked: every move adds the present one.
    c->dirtyLayer_ = c->layer();
    dirtyLayers_ |= layerBit(gridLayerOf(c->layer()));
    if (c->dirty_) return;
    c->dirty_ = true;
    dirty_.push_back(c);
    // The layer it is still linked under counts too: queries don't recheck a box's layer, so a
    // stale entry would report it under its former one.
    if (c->gridLayer_ >= 0) dirtyLayers_ |= layerBit(c->gridLayer_);
}

void CollisionWorld::cellRange(const Aabb& box, int& x0, int& y0, int& x1, int& y1) const {
    // Any monotone map from coordinates to cells keeps every overlapping pair in a shared cell, as
    // long as colliders and queries use the same one; a product is cheaper than a quotient.
    auto cellOf = [&](float v, float origin, float last) {
        // With an origin of -512 and cells of 64, a coordinate of 100 gives 612 / 64 = 9.56, so
        // cell 9. Clamping to the last cell happens before the cast, since converting a float too
        // large for int is undefined.
        float k = (v - origin) * perCell_;
        if (!(k > 0.0f)) return 0; // also catches NaN; above zero, truncation is the floor
        return static_cast<int>(k < last ? k : last);
    };
    x0 = cellOf(box.left, originX_, lastCol_);
    x1 = cellOf(box.right, originX_, lastCol_);
    y0 = cellOf(box.bottom, originY_, lastRow_);
    y1 = cellOf(box.top, originY_, lastRow_);
}

// Entries are named by index, not by pointer, because push_back may move the pool. A reused entry
// still holds old links; insert overwrites all its fields.
std::int32_t CollisionWorld::newEntry() {
    if (freeEntries_ >= 0) {
        std::int32_t e = freeEntries_;
        freeEntries_ = entries_[static_cast<std::size_t>(e)].nextOwn;
        return e;
    }
    entries_.push_back({});
    return static_cast<std::int32_t>(entries_.size() - 1);
}

// Expects a collider with no entries in the grid, as gridEntries_ is overwritten: callers unlink
// first or have just emptied the pool.
void CollisionWorld::insert(Collider* c) {
    Aabb box = c->bounds().aabb();
    const int layer = gridLayerOf(c->layer());
    LayerGrid& grid = grids_[layer];
    if (grid.heads.empty())
        grid.heads.assign(static_cast<std::size_t>(cols_) * static_cast<std::size_t>(rows_), -1);
    cellRange(box, c->gridX0_, c->gridY0_, c->gridX1_, c->gridY1_);
    c->gridLayer_ = layer;
    // Written as a negated "inside" test so that a NaN edge, which fails every comparison, counts
    // as outside.
    bool outside = !(box.left >= originX_ && box.bottom >= originY_ &&
                     box.right <= originX_ + cellSize_ * static_cast<float>(cols_) &&
                     box.top <= originY_ + cellSize_ * static_cast<float>(rows_));
    if (outside) ++outside_;
    c->gridEntries_ = -1;
    for (int y = c->gridY0_; y <= c->gridY1_; ++y)
        for (int x = c->gridX0_; x <= c->gridX1_; ++x) {
            const std::int32_t cell = y * cols_ + x;
            const std::int32_t e = newEntry();
            // Stays valid although newEntry may grow the pool: it refers into the layer's heads,
            // which have their full size by now.
            std::int32_t& head = grid.heads[static_cast<std::size_t>(cell)];
            entries_[static_cast<std::size_t>(e)] = {c, head, -1, cell, c->gridEntries_};
            if (head >= 0) entries_[static_cast<std::size_t>(head)].prev = e;
            head = e;
            c->gridEntries_ = e;
        }
    ++grid.count;
    occupied_ |= layerBit(layer);
}

// Walks the collider's own chain, so the cost depends on the cells it covers and not on how
// crowded they are. Does nothing for a collider that isn't placed.
void CollisionWorld::unlink(Collider* c) {
    if (c->gridLayer_ < 0) return;
    LayerGrid& grid = grids_[c->gridLayer_];
    for (std::int32_t e = c->gridEntries_; e >= 0;) {
        CellEntry& entry = entries_[static_cast<std::size_t>(e)];
        if (entry.prev >= 0) entries_[static_cast<std::size_t>(entry.prev)].next = entry.next;
        else grid.heads[static_cast<std::size_t>(entry.cell)] = entry.next;
        if (entry.next >= 0) entries_[static_cast<std::size_t>(entry.next)].prev = entry.prev;
        // Read before nextOwn is reused as the free-list link; otherwise the walk would wander
        // into freed entries.
        const std::int32_t following = entry.nextOwn;
        entry.collider = nullptr;
        entry.nextOwn = freeEntries_;
        freeEntries_ = e;
        e = following;
    }
    c->gridEntries_ = -1;
    if (--grid.count == 0) occupied_ &= ~layerBit(c->gridLayer_);
    c->gridLayer_ = -1;
}

void CollisionWorld::buildGrid() {
    for (auto& g : grids_) {
        g.heads.clear();
        g.count = 0;
    }
    entries_.clear();
    freeEntries_ = -1;
    occupied_ = 0;
    outside_ = 0;
    bool any = false;
    Aabb all{};
    auto extend = [&](const Aabb& b) {
        // One infinite or NaN edge would spoil the origin and cell size for the whole scene. Such
        // a box is left out of the extent but still inserted, clamped to the grid.
        if (!std::isfinite(b.left) || !std::isfinite(b.right) || !std::isfinite(b.bottom) || !std::isfinite(b.top))
            return;
        if (!any) all = b;
        all.left = std::min(all.left, b.left);
        all.bottom = std::min(all.bottom, b.bottom);
        all.right = std::max(all.right, b.right);
        all.top = std::max(all.top, b.top);
        any = true;
    };
    for (Collider* c : tilemaps_) extend(c->bounds().aabb());
    for (Collider* c : boxes_) extend(c->bounds().aabb());
    if (!any) all = {-kMargin, -kMargin, kMargin, kMargin};
    originX_ = all.left - kMargin;
    originY_ = all.bottom - kMargin;
    double w = static_cast<double>(all.right) - all.left + 2.0 * kMargin;
    double h = static_cast<double>(all.top) - all.bottom + 2.0 * kMargin;
    // Cells double until the grid fits the cap. A padded extent of 100000 by 100000 needs about
    // 2.4 million cells at 64 and about 612000 at 128, so it settles on 128 with 782 columns.
    cellSize_ = 64.0f;
    while ((w / cellSize_ + 1.0) * (h / cellSize_ + 1.0) > kMaxCellsPerLayer) cellSize_ *= 2.0f;
    perCell_ = 1.0f / cellSize_;
    cols_ = static_cast<int>(w / cellSize_) + 1;
    rows_ = static_cast<int>(h / cellSize_) + 1;
    lastCol_ = static_cast<float>(cols_ - 1);
    lastRow_ = static_cast<float>(rows_ - 1);
    gridBuilt_ = true;
    for (Collider* c : boxes_) {
        c->dirty_ = false;
        insert(c);
    }
    // The loop above placed every box at its present bounds, so nothing queued is left to do.
    dirty_.clear();
    dirtyLayers_ = 0;
}

void CollisionWorld::flushDirty() {
    if (needsRebuild()) {
        buildGrid();
        return;
    }
    for (Collider* c : dirty_) {
        c->dirty_ = false;
        int x0, y0, x1, y1;
        cellRange(c->bounds().aabb(), x0, y0, x1, y1);
        // A move within the same cells needs no relinking: a box going from 70 to 75 past the
        // origin stays in column 1. Queries read the bounds afresh, so the entries remain right.
        if (x0 == c->gridX0_ && y0 == c->gridY0_ && x1 == c->gridX1_ && y1 == c->gridY1_ &&
            c->gridLayer_ == c->layer())
            continue;
        unlink(c);
        insert(c);
    }
    dirty_.clear();
    dirtyLayers_ = 0;
}

// Hands each match to onHit, tilemaps before boxes, until onHit returns true; the result tells
// whether it did.
template <class Visit>
bool CollisionWorld::visit(const Aabb& area, LayerMask mask, Visit&& onHit) {
    for (Collider* c : tilemaps_)
        if (inLayerMask(c->layer(), mask) && c->isQueryable() &&
            static_cast<TilemapCollider*>(c)->overlaps(area))
            if (onHit(c)) return true;
    return visitBoxes(area, mask, onHit);
}

template <class Visit>
bool CollisionWorld::visitBoxes(const Aabb& area, LayerMask mask, Visit&& onHit) {
    if (boxes_.empty()) return false;
    // Has to come before occupied_ is read, because placing a collider may set or clear its
    // layer's bit.
    if ((!dirty_.empty() && (mask & dirtyLayers_)) || needsRebuild()) flushDirty();
    LayerMask layers = mask & occupied_;
    if (!layers) return false;
    ++stamp_;
    int x0, y0, x1, y1;
    cellRange(area, x0, y0, x1, y1);
    // Shifting the mask ends the loop after its highest set bit: for binary 101 it searches layer
    // 0, skips 1, searches 2 and stops.
    for (int layer = 0; layers; ++layer, layers >>= 1) {
        if (!(layers & 1u)) continue;
        LayerGrid& grid = grids_[layer];
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                for (std::int32_t e = grid.heads[static_cast<std::size_t>(y * cols_ + x)]; e >= 0;) {
                    const CellEntry& entry = entries_[static_cast<std::size_t>(e)];
                    e = entry.next;
                    Collider* c = entry.collider;
                    // A box spanning three by two cells has six entries; the stamp of this query
                    // lets it be tested and reported once.
                    if (c->stamp_ == stamp_) continue;
                    c->stamp_ = stamp_;
                    if (c->isQueryable() && c->overlaps(area) && onHit(c)) return true;
                }
    }
    return false;
}

Collider* CollisionWorld::overlapArea(const Aabb& area, LayerMask mask) {
    // The probes of every actor come here several times a frame, most of them for a tile layer
    // alone: the tilemaps are tested first, and the grid is entered only when a box may answer.
    for (Collider* c : tilemaps_)
        if (inLayerMask(c->layer(), mask) && c->isQueryable() && static_cast<TilemapCollider*>(c)->overlaps(area))
            return c;
    return boxesMayAnswer(mask) ? firstBox(area, mask) : nullptr;
}

void CollisionWorld::overlapAreas(const Aabb& a, const Aabb& b, LayerMask mask, Collider*& firstA,
                                  Collider*& firstB) {
    // Exact comparison is enough: unequal edges merely take the slower path, with the same
    // answers.
    if (a.left != b.left || a.right != b.right) {
        firstA = overlapArea(a, mask);
        firstB = overlapArea(b, mask);
        return;
    }
    // Each area takes the first tilemap it overlaps, then the grid answers for what is left: the
    // answers of one area never depend on the other's.
    firstA = firstB = nullptr;
    for (Collider* c : tilemaps_) {
        if (!inLayerMask(c->layer(), mask) || !c->isQueryable()) continue;
        const auto* map = static_cast<const TilemapCollider*>(c);
        bool hitA = false, hitB = false;
        // The shared test pays only while both areas are open; once one has its tilemap, later
        // maps are tested for the other alone.
        if (!firstA && !firstB) map->overlapsBoth(a, b, hitA, hitB);
        else if (!firstA) hitA = map->overlaps(a);
        else if (!firstB) hitB = map->overlaps(b);
        else break;
        if (hitA) firstA = c;
        if (hitB) firstB = c;
    }
    if (!firstA && boxesMayAnswer(mask)) firstA = firstBox(a, mask);
    if (!firstB && boxesMayAnswer(mask)) firstB = firstBox(b, mask);
}

Collider* CollisionWorld::firstBox(const Aabb& area, LayerMask mask) {
    Collider* found = nullptr;
    visitBoxes(area, mask, [&](Collider* c) {
        found = c;
        return true;
    });
    return found;
}

void CollisionWorld::overlapAreaAll(Vec2 a, Vec2 b, LayerMask mask, std::vector<Collider*>& out) {
    overlapAll(Aabb::fromCorners(a, b), mask, out);
}

void CollisionWorld::overlapAll(const Aabb& area, LayerMask mask, std::vector<Collider*>& out) {
    // Marks where this query's results begin, so the sort leaves what the caller already had in
    // `out` untouched. Sorting is needed because boxes arrive by layer and cell: ids found as 7, 3
    // are appended as 3, 7.
    std::size_t first = out.size();
    visit(area, mask, [&](Collider* c) {
        out.push_back(c);
        return false;
    });
    std::sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
              [](const Collider* p, const Collider* q) { return p->colliderId() < q->colliderId(); });
}

} // namespace ledge
