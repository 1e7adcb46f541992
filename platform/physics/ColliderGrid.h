#pragma once
// The physics world's spatial index: columns of a uniform grid over the floor
// plan (x and z), each listing the collider slots whose bounds reach into it.
// Rooms are flat and furniture is small beside them, so a column grid keeps a
// question about a spot or a short ray to a few cells, whatever the number of
// colliders. Colliders too big for it (floors of a whole storey) or that must
// be asked wherever the question is (`everywhere`) sit on one list that every
// question gets.
//
// The grid knows slots, not colliders: the world says where a slot's bounds
// are, that a slot went, or that a slot moved to another number. A question
// hands each slot at most once.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/physics/Collider.h"

class ColliderGrid {
public:
    // Metres a side: a few pieces of furniture to a cell.
    static constexpr float kCellSize = 2.0f;
    // Bounds are widened by this before they are given cells, so that a ray
    // or box rounded onto a neighbouring cell still finds them.
    static constexpr float kPad = 0.05f;

    // Puts the slot where its bounds are (a slot already in is moved).
    void Set(uint32_t slot, const Bounds& bounds, bool everywhere);
    void Remove(uint32_t slot);
    // The collider of slot `from` now has the number `to` (free until now).
    void Move(uint32_t from, uint32_t to);
    void Clear();
    bool Empty() const { return slotCount == 0; }

    // Appends every slot whose bounds may reach the rectangle (x, z), once each.
    void Near(float minX, float minZ, float maxX, float maxZ, std::vector<uint32_t>& out) const;

    // Walks the cells a ray passes, nearest first, up to `maxDistance`. For
    // each cell `visit(slots, tExit)` gets the slots met there for the first
    // time and the distance where the ray leaves the cell; it returns false to
    // stop. The `everywhere` slots come first, with tExit 0.
    template <typename Visit>
    void AlongRay(const Vector3& origin, const Vector3& direction, float maxDistance,
                  Visit&& visit) const;

private:
    struct Span {
        int32_t x0 = 0, z0 = 0, x1 = -1, z1 = -1;  // cells, inclusive; none when x1 < x0
        bool present = false;
        bool everywhere = false;
    };
    static uint64_t Key(int32_t x, int32_t z) {
        return (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(z);
    }
    static int32_t CellOf(float v);
    void Unplace(uint32_t slot);
    bool FirstTime(uint32_t slot) const;
    void BeginQuestion() const;
    const std::vector<uint32_t>* Cell(int32_t x, int32_t z) const;
    // One cell's slots, those not yet handed out in this question, into `fresh`.
    void TakeFresh(const std::vector<uint32_t>& cell) const;

    std::unordered_map<uint64_t, std::vector<uint32_t>> cells;
    // The same cells by place, over the used cells, for the questions (a ray walks cell by
    // cell and a hash lookup for each was much of a cast): made again when a cell is made
    // or the used cells grow. The map's nodes stay put, so the pointers hold until Clear.
    // Not made for a grid spread too wide for it; the map is asked then.
    static constexpr int64_t kMostPlaces = int64_t{1} << 18;
    mutable std::vector<const std::vector<uint32_t>*> places;
    mutable bool placesStale = true;
    mutable bool placesMade = false;
    void MakePlaces() const;
    std::vector<uint32_t> everywhereSlots;
    std::vector<Span> spans;  // by slot
    size_t slotCount = 0;
    // The cells that ever held a slot since the last Clear: rays are cut to it.
    int32_t usedX0 = 0, usedZ0 = 0, usedX1 = -1, usedZ1 = -1;
    // A slot is handed out once a question: it carries the question's number.
    mutable std::vector<uint32_t> seen;
    mutable uint32_t question = 0;
    mutable std::vector<uint32_t> fresh;
};

template <typename Visit>
void ColliderGrid::AlongRay(const Vector3& origin, const Vector3& dir, float maxDistance,
                            Visit&& visit) const {
    BeginQuestion();
    fresh.clear();
    for (const uint32_t s : everywhereSlots)
        if (FirstTime(s)) fresh.push_back(s);
    if (!fresh.empty() && !visit(fresh, 0.0f)) return;
    if (usedX1 < usedX0) return;
    // The part of the ray over the used cells (widened a little), in x and z.
    float t0 = 0.0f, t1 = maxDistance;
    const float o[2] = {origin.x, origin.z}, d[2] = {dir.x, dir.z};
    const float lo[2] = {static_cast<float>(usedX0) * kCellSize - kPad,
                         static_cast<float>(usedZ0) * kCellSize - kPad};
    const float hi[2] = {static_cast<float>(usedX1 + 1) * kCellSize + kPad,
                         static_cast<float>(usedZ1 + 1) * kCellSize + kPad};
    float inverse[2] = {0, 0};
    for (int a = 0; a < 2; ++a) {
        if (d[a] > -1e-12f && d[a] < 1e-12f) {
            if (o[a] < lo[a] || o[a] > hi[a]) return;
            continue;
        }
        inverse[a] = 1.0f / d[a];
        float ta = (lo[a] - o[a]) * inverse[a], tb = (hi[a] - o[a]) * inverse[a];
        if (ta > tb) std::swap(ta, tb);
        t0 = ta > t0 ? ta : t0;
        t1 = tb < t1 ? tb : t1;
    }
    if (t0 > t1) return;
    // Cell by cell from where the ray enters the used cells.
    int32_t cell[2], step[2];
    float tNext[2], tDelta[2];
    for (int a = 0; a < 2; ++a) {
        const float at = o[a] + d[a] * t0;
        cell[a] = CellOf(at);
        const int32_t used0 = a == 0 ? usedX0 : usedZ0, used1 = a == 0 ? usedX1 : usedZ1;
        cell[a] = cell[a] < used0 ? used0 : (cell[a] > used1 ? used1 : cell[a]);
        if (inverse[a] == 0.0f) {
            step[a] = 0;
            tNext[a] = tDelta[a] = 3.4e38f;
            continue;
        }
        step[a] = d[a] > 0 ? 1 : -1;
        const float edge = static_cast<float>(cell[a] + (step[a] > 0 ? 1 : 0)) * kCellSize;
        tNext[a] = (edge - o[a]) * inverse[a];
        tDelta[a] = kCellSize * (inverse[a] > 0 ? inverse[a] : -inverse[a]);
    }
    for (;;) {
        const float tExit = tNext[0] < tNext[1] ? tNext[0] : tNext[1];
        if (const std::vector<uint32_t>* slots = Cell(cell[0], cell[1])) {
            TakeFresh(*slots);
            if (!fresh.empty() && !visit(fresh, tExit < t1 ? tExit : t1)) return;
        }
        if (tExit >= t1) return;
        const int a = tNext[0] < tNext[1] ? 0 : 1;
        cell[a] += step[a];
        tNext[a] += tDelta[a];
        if (cell[a] < (a == 0 ? usedX0 : usedZ0) || cell[a] > (a == 0 ? usedX1 : usedZ1)) return;
    }
}
