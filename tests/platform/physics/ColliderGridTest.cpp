// The collider grid may hand out more slots than a question needs, never
// fewer, and each at most once: checked against plain box tests of random
// boxes, before and after slots are removed and renumbered.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <random>
#include <set>
#include <vector>

#include "platform/physics/ColliderGrid.h"

namespace {

class ColliderGridQuestions : public ::testing::Test {
protected:
    ColliderGrid grid;
    std::map<uint32_t, Bounds> boxes;  // what the grid should hold, by slot
    std::mt19937 random{4242};

    float Uniform(float lo, float hi) {
        return std::uniform_real_distribution<float>(lo, hi)(random);
    }

    void SetUp() override {
        for (uint32_t s = 0; s < 300; ++s) {
            const Vector3 c{Uniform(-30, 30), Uniform(0, 3), Uniform(-30, 30)};
            // Mostly furniture, some walls, a floor bigger than the grid keeps in cells.
            const float w = s == 7 ? 80.0f : (s % 10 == 0 ? Uniform(2, 9) : Uniform(0.1f, 1.5f));
            const float d = s == 7 ? 80.0f : Uniform(0.1f, 1.5f);
            boxes[s] = {c - Vector3(w, 0.5f, d), c + Vector3(w, 0.5f, d)};
            grid.Set(s, boxes[s], s % 37 == 0);
        }
    }

    static bool Overlaps(const Bounds& b, float x0, float z0, float x1, float z1) {
        return b.min.x <= x1 && b.max.x >= x0 && b.min.z <= z1 && b.max.z >= z0;
    }

    // Where the segment from `o` along `d` for `length` enters the box in x
    // and z, if it does.
    static std::optional<float> Enters(const Bounds& b, Vector3 o, Vector3 d, float length) {
        float t0 = 0, t1 = length;
        const float os[2] = {o.x, o.z}, ds[2] = {d.x, d.z}, lo[2] = {b.min.x, b.min.z},
                    hi[2] = {b.max.x, b.max.z};
        for (int a = 0; a < 2; ++a) {
            if (ds[a] == 0.0f) {
                if (os[a] < lo[a] || os[a] > hi[a]) return std::nullopt;
                continue;
            }
            float ta = (lo[a] - os[a]) / ds[a], tb = (hi[a] - os[a]) / ds[a];
            if (ta > tb) std::swap(ta, tb);
            t0 = std::max(t0, ta);
            t1 = std::min(t1, tb);
        }
        if (t0 > t1) return std::nullopt;
        return t0;
    }

    void ExpectEveryQuestionAnswered(const char* when) {
        for (int k = 0; k < 200; ++k) {
            const float x = Uniform(-40, 40), z = Uniform(-40, 40), r = Uniform(0, 3);
            std::vector<uint32_t> got;
            grid.Near(x - r, z - r, x + r, z + r, got);
            const std::set<uint32_t> once(got.begin(), got.end());
            EXPECT_EQ(once.size(), got.size()) << when << ": a slot twice near " << k;
            for (const auto& [slot, b] : boxes)
                if (Overlaps(b, x - r, z - r, x + r, z + r)) {
                    EXPECT_TRUE(once.count(slot)) << when << ": slot " << slot << " not near " << k;
                }
        }
        for (int k = 0; k < 200; ++k) {
            const Vector3 o{Uniform(-45, 45), 1, Uniform(-45, 45)};
            const float a = Uniform(0, 6.2832f);
            Vector3 d{std::sin(a), Uniform(-0.2f, 0.2f), std::cos(a)};
            if (k % 10 == 0) d = {0, 0, 1};  // along the grid lines too
            if (k % 10 == 1) d = {0, -1, 0};
            d = d.Normalized();
            const float length = k % 3 == 0 ? 1000.0f : Uniform(0.5f, 20);
            std::map<uint32_t, size_t> met;  // slot -> which visit handed it out
            std::vector<float> exits;        // each visit's distance out of its cell
            grid.AlongRay(o, d, length, [&](const std::vector<uint32_t>& slots, float tExit) {
                for (const uint32_t s : slots) {
                    EXPECT_FALSE(met.count(s)) << when << ": slot " << s << " twice on ray " << k;
                    met[s] = exits.size();
                }
                exits.push_back(tExit);
                return true;
            });
            for (const auto& [slot, b] : boxes) {
                const auto at = Enters(b, o, d, length);
                if (!at) continue;
                ASSERT_TRUE(met.count(slot)) << when << ": ray " << k << " missed slot " << slot;
                // Handed out no later than the cell where the ray meets it: a
                // caller that stops past a contact misses nothing nearer.
                size_t past = 0;
                while (past < exits.size() && exits[past] <= *at + 1e-3f) ++past;
                EXPECT_LE(met[slot], past) << when << ": slot " << slot << " late on ray " << k;
            }
        }
    }
};

TEST_F(ColliderGridQuestions, NearAndAlongARayFindEveryBoxOnceThroughRemovalsAndRenumbering) {
    ExpectEveryQuestionAnswered("at the start");
    for (uint32_t s = 0; s < 300; s += 3) {
        grid.Remove(s);
        boxes.erase(s);
    }
    ExpectEveryQuestionAnswered("after removals");
    // Close the holes the way a swap-remove does: the last slot into the hole.
    uint32_t last = 299;
    for (uint32_t hole = 0; hole < 300; hole += 3) {
        while (last > hole && !boxes.count(last)) --last;
        if (last <= hole) break;
        grid.Move(last, hole);
        boxes[hole] = boxes[last];
        boxes.erase(last);
    }
    ExpectEveryQuestionAnswered("after renumbering");
    for (auto& [slot, b] : boxes) {  // everything moves somewhere else
        b.min.x += 7, b.max.x += 7;
        grid.Set(slot, b, false);
    }
    ExpectEveryQuestionAnswered("after moves");
    // One box far out: the used cells are then too many to keep by place, and the
    // questions go through the cells' map instead.
    boxes[1] = {Vector3(1e5f, 0, 1e5f), Vector3(1e5f + 1, 1, 1e5f + 1)};
    grid.Set(1, boxes[1], false);
    ExpectEveryQuestionAnswered("spread far");
    grid.Clear();
    boxes.clear();
    SetUp();
    ExpectEveryQuestionAnswered("after a clear");
}

}  // namespace
