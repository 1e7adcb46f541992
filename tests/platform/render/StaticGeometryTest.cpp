// The store of what holds still: a draw gets a block only once it held still,
// blocks come in rounds (one upload for many), what changes is let go at once,
// and the store is made anew when more of it is let go than in use.

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/render/StaticGeometry.h"

namespace {

struct Store {
    StaticGeometry geometry;
    std::vector<RenderVertex> vertices;
    uint64_t frame = 0;
    // One frame in which every draw of `signatures` is met; true for each that has a block.
    std::vector<bool> Frame(const std::vector<StaticGeometry::Signature>& signatures) {
        geometry.BeginFrame(++frame, vertices);
        std::vector<bool> kept;
        for (size_t i = 0; i < signatures.size(); ++i) {
            StaticGeometry::Entry& e = geometry.Meet(Renderer(i), 0, signatures[i]);
            if (e.first < 0 && geometry.Admit(e)) {
                geometry.Made(e, static_cast<int64_t>(vertices.size()), 10);
                vertices.resize(vertices.size() + 10);
            }
            kept.push_back(e.first >= 0);
        }
        return kept;
    }
    // Only the address is used, as a key.
    static const MeshRenderer* Renderer(size_t i) {
        return reinterpret_cast<const MeshRenderer*>(&keys[i]);
    }
    static inline std::array<int, 4> keys{};
};

StaticGeometry::Signature At(uint64_t worldVersion) {
    StaticGeometry::Signature s;
    s.worldVersion = worldVersion;
    return s;
}

TEST(StaticGeometry, BlocksComeInRoundsAndTheStoreIsMadeAnewWhenMostOfItIsLetGo) {
    Store s;
    // Before the first round nothing is kept; at it, both still draws at once.
    for (uint64_t f = 1; f < StaticGeometry::kRoundFrames; ++f)
        EXPECT_EQ(s.Frame({At(1), At(2)}), (std::vector<bool>{false, false})) << f;
    const uint64_t before = s.geometry.Version();
    EXPECT_EQ(s.Frame({At(1), At(2)}), (std::vector<bool>{true, true}));
    EXPECT_NE(s.geometry.Version(), before);
    EXPECT_EQ(s.vertices.size(), 20u);
    // Held still, nothing changes.
    const uint64_t kept = s.geometry.Version();
    for (int i = 0; i < 20; ++i) s.Frame({At(1), At(2)});
    EXPECT_EQ(s.geometry.Version(), kept);

    // Both move for a while: let go at once, and placed each frame meanwhile.
    for (uint64_t v = 10; v < 30; ++v)
        EXPECT_EQ(s.Frame({At(v), At(v + 100)}), (std::vector<bool>{false, false}));
    // Still again: at the next round the store, all of it let go, is made anew.
    std::vector<bool> got;
    for (uint64_t f = 0; f <= StaticGeometry::kRoundFrames && got != std::vector<bool>{true, true};
         ++f)
        got = s.Frame({At(40), At(140)});
    EXPECT_EQ(got, (std::vector<bool>{true, true}));
    EXPECT_EQ(s.vertices.size(), 20u) << "not 40: the old blocks are gone";

    s.geometry.Keep({Store::Renderer(1)});
    EXPECT_EQ(s.geometry.Entries(), 1u) << "the renderer no longer listed";
}

}  // namespace
