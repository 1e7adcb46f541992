/*
 * Decides frame by frame which draws own a block in the store, and counts its live and dead
 * vertices. BeginFrame comes first, since Meet and Admit work from its frame number. A draw then
 * goes through Meet, Admit and, once its vertices are in the store, Made.
 */
#include "platform/render/StaticGeometry.h"

#include <unordered_set>

void StaticGeometry::BeginFrame(uint64_t now, std::vector<RenderVertex>& vertices) {
    frame = now;
    round = waiting && frame - lastRound >= kRoundFrames;
    if (!round) return;
    lastRound = frame;
    waiting = false;
    if (dead <= live) return;
    // More let go than in use: made anew from what this frame draws.
    vertices.clear();
    // Signatures and `sameSince` stay, so draws that still hold can get new blocks in this same
    // round.
    for (auto& [key, e] : entries) {
        e.first = -1;
        e.count = 0;
    }
    live = dead = 0;
    ++version;
}

StaticGeometry::Entry& StaticGeometry::Meet(const MeshRenderer* renderer, int material,
                                            const Signature& s) {
    Entry& e = entries[Key{renderer, material}];
    // A new entry's default signature could equal `s`, so `lastMet` 0 marks it as new.
    if (e.lastMet == 0 || !(e.signature == s)) {
        if (e.first >= 0) {
            live -= e.count;
            dead += e.count;
        }
        e.first = -1;
        e.count = 0;
        e.signature = s;
        e.sameSince = frame;
    }
    e.lastMet = frame;
    return e;
}

bool StaticGeometry::Admit(const Entry& e) {
    // With `sameSince` 10, frame 12 is the first that qualifies.
    if (e.first >= 0 || frame - e.sameSince < kStillFrames) return false;
    if (round) return true;
    waiting = true;
    return false;
}

void StaticGeometry::Made(Entry& e, int64_t first, uint32_t count) {
    e.first = first;
    e.count = count;
    live += count;
    ++version;
}

void StaticGeometry::Keep(const std::vector<const MeshRenderer*>& renderers) {
    const std::unordered_set<const MeshRenderer*> listed(renderers.begin(), renderers.end());
    for (auto it = entries.begin(); it != entries.end();) {
        if (listed.count(it->first.renderer)) {
            ++it;
            continue;
        }
        // The vertices stay in the store as dead ones until it is made anew.
        live -= it->second.count;
        dead += it->second.count;
        it = entries.erase(it);
    }
}
