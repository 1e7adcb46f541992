/*
 * Files collider slots under the grid cells their padded bounds cover, or on one shared list, and
 * tells which slots a rectangle may reach. `spans` remembers where each slot was put, so taking it
 * out revisits just those cells. Changes go to `cells` and the used range and mark `places` stale;
 * the next Cell lookup rebuilds it. A question starts with BeginQuestion, after which FirstTime
 * lets a slot through once. Questions are const yet write shared marks, so two must not overlap on
 * one grid, nor one start inside another's visit.
 */
#include "platform/physics/ColliderGrid.h"

#include <algorithm>
#include <cmath>

namespace {

// A collider over more cells than this is asked by every question instead:
// one test is cheaper than a place in hundreds of cells.
constexpr int64_t kMaxCells = 256;
// Cells are counted in 32 bits; anything farther out is asked everywhere.
constexpr float kFarthest = 1.0e6f * ColliderGrid::kCellSize;

}  // namespace

int32_t ColliderGrid::CellOf(float v) {
    // Rounds down, not toward zero: -0.5 belongs to cell -1, where a bare cast would give 0. The
    // caller keeps `v` in range first, as the cast is undefined beyond 32 bits.
    return static_cast<int32_t>(std::floor(v / kCellSize));
}

void ColliderGrid::Set(uint32_t slot, const Bounds& b, bool everywhere) {
    if (slot >= spans.size()) spans.resize(slot + 1);
    const float x0 = b.min.x - kPad, z0 = b.min.z - kPad, x1 = b.max.x + kPad, z1 = b.max.z + kPad;
    // NaN bounds fail these too.
    const bool placeable = x0 >= -kFarthest && z0 >= -kFarthest && x1 <= kFarthest &&
                           z1 <= kFarthest && x0 <= x1 && z0 <= z1;
    Span next;
    next.present = true;
    if (placeable && !everywhere) {
        next.x0 = CellOf(x0), next.z0 = CellOf(z0), next.x1 = CellOf(x1), next.z1 = CellOf(z1);
        // In 64 bits, as a span can be millions of cells a side. A floor from 0 to 40 m is padded
        // to cells -1 to 20, so 22 x 22 = 484, and goes on the shared list.
        const int64_t count =
            (static_cast<int64_t>(next.x1) - next.x0 + 1) * (next.z1 - next.z0 + 1);
        everywhere = count > kMaxCells;
    }
    next.everywhere = everywhere || !placeable;
    // An empty x range keeps the cell loops in Unplace and Move from visiting cells this slot was
    // never put in.
    if (next.everywhere) next.x1 = next.x0 - 1;
    const Span& was = spans[slot];
    // A body moving within its cells, the common case, stays where it is.
    if (was.present && was.everywhere == next.everywhere &&
        (next.everywhere ||
         (was.x0 == next.x0 && was.z0 == next.z0 && was.x1 == next.x1 && was.z1 == next.z1)))
        return;
    // This also takes a slot already present off slotCount, so the increment below is right for
    // new and moved slots alike.
    Unplace(slot);
    Span& s = spans[slot];
    s = next;
    ++slotCount;
    if (s.everywhere) {
        everywhereSlots.push_back(slot);
        return;
    }
    for (int32_t x = s.x0; x <= s.x1; ++x)
        for (int32_t z = s.z0; z <= s.z1; ++z) {
            const auto [cell, made] = cells.try_emplace(Key(x, z));
            cell->second.push_back(slot);
            // Just a new cell makes `places` stale: it points at the cells' own lists, so a slot
            // added to an old one shows through.
            placesStale = placesStale || made;
        }
    if (s.x0 < usedX0 || s.z0 < usedZ0 || s.x1 > usedX1 || s.z1 > usedZ1) placesStale = true;
    // The first range is taken whole. Merged with the empty 0 to -1, cells 5 to 6 would become 0
    // to 6.
    if (usedX1 < usedX0) {
        usedX0 = s.x0, usedZ0 = s.z0, usedX1 = s.x1, usedZ1 = s.z1;
    } else {
        usedX0 = std::min(usedX0, s.x0), usedZ0 = std::min(usedZ0, s.z0);
        usedX1 = std::max(usedX1, s.x1), usedZ1 = std::max(usedZ1, s.z1);
    }
}

void ColliderGrid::Unplace(uint32_t slot) {
    Span& s = spans[slot];
    if (!s.present) return;
    // Fills the gap with the last entry, so the order within a list is not kept.
    const auto drop = [slot](std::vector<uint32_t>& list) {
        const auto at = std::find(list.begin(), list.end(), slot);
        if (at == list.end()) return;
        *at = list.back();
        list.pop_back();
    };
    if (s.everywhere) drop(everywhereSlots);
    for (int32_t x = s.x0; x <= s.x1; ++x)
        for (int32_t z = s.z0; z <= s.z1; ++z) {
            const auto cell = cells.find(Key(x, z));
            if (cell != cells.end()) drop(cell->second);  // an empty cell is kept for reuse
        }
    // The used range is not shrunk here; it may stay wider than what is placed until Clear.
    s = Span{};
    --slotCount;
}

void ColliderGrid::Remove(uint32_t slot) {
    if (slot < spans.size()) Unplace(slot);
}

void ColliderGrid::Move(uint32_t from, uint32_t to) {
    if (from == to || from >= spans.size() || !spans[from].present) return;
    if (to >= spans.size()) spans.resize(to + 1);
    Remove(to);
    // A copy, since the old entry is reset below. The slot is only renumbered, so slotCount stays
    // as it is.
    const Span s = spans[from];
    const auto rename = [from, to](std::vector<uint32_t>& list) {
        std::replace(list.begin(), list.end(), from, to);
    };
    if (s.everywhere) rename(everywhereSlots);
    for (int32_t x = s.x0; x <= s.x1; ++x)
        for (int32_t z = s.z0; z <= s.z1; ++z) {
            const auto [cell, made] = cells.try_emplace(Key(x, z));
            rename(cell->second);
            placesStale = placesStale || made;
        }
    spans[to] = s;
    spans[from] = Span{};
}

void ColliderGrid::Clear() {
    cells.clear();
    places.clear();
    placesStale = true;
    everywhereSlots.clear();
    spans.clear();
    slotCount = 0;
    usedX0 = usedZ0 = 0;
    usedX1 = usedZ1 = -1;
}

void ColliderGrid::BeginQuestion() const {
    // New marks are 0, a number no question carries, so new slots count as not yet handed out.
    if (seen.size() < spans.size()) seen.resize(spans.size(), 0);
    if (++question == 0) {  // the numbers came round: forget them all
        std::fill(seen.begin(), seen.end(), 0);
        question = 1;
    }
}

bool ColliderGrid::FirstTime(uint32_t slot) const {
    if (seen[slot] == question) return false;
    seen[slot] = question;
    return true;
}

void ColliderGrid::MakePlaces() const {
    placesStale = false;
    placesMade = false;
    places.clear();
    if (usedX1 < usedX0) return;
    const int64_t width = static_cast<int64_t>(usedX1) - usedX0 + 1;
    const int64_t depth = static_cast<int64_t>(usedZ1) - usedZ0 + 1;
    // The limit is 262144 places, such as 512 x 512 cells. Past it placesMade stays false, and
    // Cell asks the map without trying again until the grid changes.
    if (width * depth > kMostPlaces) return;
    places.assign(static_cast<size_t>(width * depth), nullptr);
    for (const auto& [key, slots] : cells) {
        // Undoes Key: x is the high half, z the low, and the casts bring negative cells back.
        const auto x = static_cast<int32_t>(key >> 32), z = static_cast<int32_t>(key);
        if (x < usedX0 || x > usedX1 || z < usedZ0 || z > usedZ1) continue;
        // One run of `depth` places for each x. With the range starting at (-1, -1) and depth 4,
        // cell (1, 0) is at 2 * 4 + 1 = 9.
        places[static_cast<size_t>((static_cast<int64_t>(x) - usedX0) * depth + (z - usedZ0))] =
            &slots;
    }
    placesMade = true;
}

const std::vector<uint32_t>* ColliderGrid::Cell(int32_t x, int32_t z) const {
    if (placesStale) MakePlaces();
    if (placesMade) {
        if (x < usedX0 || x > usedX1 || z < usedZ0 || z > usedZ1) return nullptr;
        const int64_t depth = static_cast<int64_t>(usedZ1) - usedZ0 + 1;
        const std::vector<uint32_t>* slots =
            places[static_cast<size_t>((static_cast<int64_t>(x) - usedX0) * depth + (z - usedZ0))];
        return slots && !slots->empty() ? slots : nullptr;
    }
    const auto cell = cells.find(Key(x, z));
    return cell == cells.end() || cell->second.empty() ? nullptr : &cell->second;
}

void ColliderGrid::TakeFresh(const std::vector<uint32_t>& cell) const {
    fresh.clear();
    for (const uint32_t s : cell)
        if (FirstTime(s)) fresh.push_back(s);
}

void ColliderGrid::Near(float minX, float minZ, float maxX, float maxZ,
                        std::vector<uint32_t>& out) const {
    BeginQuestion();
    for (const uint32_t s : everywhereSlots)
        if (FirstTime(s)) out.push_back(s);
    if (usedX1 < usedX0 || !(minX <= maxX && minZ <= maxZ)) {
        // Nothing placed, or a question with NaN in it: the placed slots
        // cannot be ruled out, so all of them.
        if (usedX1 >= usedX0 && !(minX <= maxX && minZ <= maxZ))
            for (uint32_t s = 0; s < spans.size(); ++s)
                if (spans[s].present && FirstTime(s)) out.push_back(s);
        return;
    }
    // No padding here, as the slots were padded when placed. A rectangle beside the used cells
    // gives a reversed range, which matches nothing in either branch below.
    const int32_t x0 = std::max(usedX0, CellOf(std::max(minX, -kFarthest)));
    const int32_t z0 = std::max(usedZ0, CellOf(std::max(minZ, -kFarthest)));
    const int32_t x1 = std::min(usedX1, CellOf(std::min(maxX, kFarthest)));
    const int32_t z1 = std::min(usedZ1, CellOf(std::min(maxZ, kFarthest)));
    // With 30 cells in the map, a 10 x 10 question reads those 30 instead of looking up 100. The
    // slots then come in the map's order, so a caller that needs an order must sort.
    if (static_cast<int64_t>(x1 - x0 + 1) * (z1 - z0 + 1) > static_cast<int64_t>(cells.size())) {
        // A question wider than the grid's cells: go through the cells instead.
        for (const auto& [key, slots] : cells) {
            const auto x = static_cast<int32_t>(key >> 32), z = static_cast<int32_t>(key);
            if (x < x0 || x > x1 || z < z0 || z > z1) continue;
            for (const uint32_t s : slots)
                if (FirstTime(s)) out.push_back(s);
        }
        return;
    }
    for (int32_t x = x0; x <= x1; ++x)
        for (int32_t z = z0; z <= z1; ++z)
            if (const std::vector<uint32_t>* slots = Cell(x, z))
                for (const uint32_t s : *slots)
                    if (FirstTime(s)) out.push_back(s);
}
