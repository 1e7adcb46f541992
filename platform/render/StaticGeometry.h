#pragma once
// The world-placed vertices of the draws that hold still, kept from frame to
// frame so that a back end uploads them once instead of every frame: a wall,
// the furniture, a screen showing a video. A draw (one renderer with one of
// its materials) that was placed the same way for a few frames gets a block
// of the whole mesh here; one that moves, changes its look or its cut (a
// round thing nearer or farther) goes on being placed into the frame's stream
// until it holds still again. Blocks are made a batch at a time, every few
// frames, since each change makes the back end upload the whole store again
// (into a fresh buffer: writing into the one the rasteriser is still reading
// would wait for it); when more of the store is dead than alive it is made
// anew from what is drawn.

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Material.h"
#include "platform/render/RenderFrame.h"

class MeshRenderer;
struct CutMesh;

// How a draw's vertices look: its material, or the video frame shown on it.
struct DrawLook {
    uint32_t texture = 0;
    uint8_t variant = 0;
    MaterialMode mode = MaterialMode::Opaque;
    std::array<float, 4> color{};
    std::array<float, 2> unlitRim{};
    Vector2 uvScale, uvOffset;
    bool operator==(const DrawLook&) const = default;
};

class StaticGeometry {
public:
    // What a draw's placed vertices depend on.
    struct Signature {
        uint64_t worldVersion = 0;  // of its object's transform
        const CutMesh* mesh = nullptr;
        DrawLook look;
        bool operator==(const Signature&) const = default;
    };
    struct Entry {
        Signature signature;
        uint64_t sameSince = 0;  // the frame from which the signature held
        uint64_t lastMet = 0;
        int64_t first = -1;  // its block's first vertex in the store; -1: none
        uint32_t count = 0;
    };

    // Frames a draw holds still before it may get a block, and between two
    // rounds of making blocks.
    static constexpr uint64_t kStillFrames = 2;
    static constexpr uint64_t kRoundFrames = 16;

    // Starts frame `frame`, whose blocks go into `vertices` (the store, kept by the caller).
    void BeginFrame(uint64_t frame, std::vector<RenderVertex>& vertices);
    // The entry of the draw of `material` of `renderer`, which is now placed as `s`.
    Entry& Meet(const MeshRenderer* renderer, int material, const Signature& s);
    // Whether `e`, which has no block, gets one now (its vertices then go in at
    // the end of the store); otherwise it is placed into the stream this frame.
    bool Admit(const Entry& e);
    void Made(Entry& e, int64_t first, uint32_t count);
    // The renderers listed now: the entries of every other one go.
    void Keep(const std::vector<const MeshRenderer*>& renderers);
    // Changes whenever the store does.
    uint64_t Version() const { return version; }
    size_t Entries() const { return entries.size(); }

private:
    struct Key {
        const MeshRenderer* renderer;
        int material;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            return std::hash<const void*>{}(k.renderer) ^ (static_cast<size_t>(k.material) << 1);
        }
    };

    std::unordered_map<Key, Entry, KeyHash> entries;
    uint64_t frame = 0;
    uint64_t lastRound = 0;
    bool round = false;         // blocks are made this frame
    bool waiting = false;       // a draw held still without a block
    size_t live = 0, dead = 0;  // vertices of the store in blocks, and let go
    uint64_t version = 1;
};
