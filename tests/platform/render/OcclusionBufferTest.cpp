// The desktop renderer's occlusion buffer: it hides objects behind big faces,
// never one that would show on screen, also where faces only meet, reach
// past the camera or turn away.

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

#include "platform/render/OcclusionBuffer.h"

namespace {

constexpr int kWidth = 160, kHeight = 90;
const Vector3 kLo{-0.5f, -0.5f, -0.5f}, kHi{0.5f, 0.5f, 0.5f};

// The camera at the origin looking along +Z, as the game's cameras do.
Matrix4x4 View() {
    return Matrix4x4::Perspective(60.0f, static_cast<float>(kWidth) / kHeight, 0.05f, 80.0f);
}

// An upright rectangle at depth z facing the camera, its corners in the order
// GL draws as a front face (clockwise on screen).
std::array<Vector3, 4> FacingCamera(float x0, float y0, float x1, float y1, float z) {
    return {Vector3{x0, y0, z}, Vector3{x0, y1, z}, Vector3{x1, y1, z}, Vector3{x1, y0, z}};
}

Matrix4x4 BoxAt(Vector3 centre, Vector3 size) {
    return Matrix4x4::TRS(centre, Quaternion::Identity(), size);
}

TEST(OcclusionBuffer, AWallHidesOnlyWhatIsWhollyBehindIt) {
    OcclusionBuffer b;
    b.Begin(View(), kWidth, kHeight);
    b.AddFace(FacingCamera(-2.0f, -1.5f, 2.0f, 1.5f, 4.0f));
    const struct {
        const char* what;
        Vector3 centre, size;
        bool shows;
    } cases[] = {
        {"behind the wall", {0.0f, 0.0f, 6.0f}, {1, 1, 1}, false},
        {"far behind the wall", {0.5f, -0.5f, 40.0f}, {3, 3, 3}, false},
        {"in front of the wall", {0.0f, 0.0f, 2.0f}, {0.5f, 0.5f, 0.5f}, true},
        {"through the wall", {0.0f, 0.0f, 4.0f}, {1, 1, 1}, true},
        {"just touching it from behind", {0.0f, 0.0f, 4.5f}, {1, 1, 1}, true},
        {"behind it but past its edge", {2.6f, 0.0f, 6.0f}, {1, 1, 1}, true},
        {"behind it, larger than it", {0.0f, 0.0f, 5.0f}, {6, 1, 1}, true},
        {"reaching the camera", {0.0f, 0.0f, 1.0f}, {1, 1, 3}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(b.BoxMayShow(BoxAt(c.centre, c.size), kLo, kHi), c.shows) << c.what;
}

// Pieces of one wall meet between sample points of a cell: together they
// cover it. A gap of a pixel between them keeps what is behind it on show.
TEST(OcclusionBuffer, PiecesThatMeetCoverTogetherAndAGapLetsThrough) {
    // On this screen a pixel at depth 4 is 4 * 2 tan(30 deg) / 90 = 0.0513 m tall and wide.
    const float pixel = 4.0f * 2.0f * std::tan(30.0f * Mathf::Deg2Rad) / kHeight;
    const struct {
        const char* what;
        float gap;  // metres between the pieces
        bool shows;
    } cases[] = {
        {"meeting pieces", 0.0f, false},
        {"overlapping pieces", -0.3f, false},
        {"a gap of two pixels", 2.0f * pixel, true},
        {"a gap of one pixel", 1.0f * pixel, true},
    };
    for (const auto& c : cases) {
        OcclusionBuffer b;
        b.Begin(View(), kWidth, kHeight);
        // Meeting off the cells' edges: x = 0.037 falls inside a cell.
        b.AddFace(FacingCamera(-4.0f, -3.0f, 0.037f, 3.0f, 4.0f));
        b.AddFace(FacingCamera(0.037f + c.gap, -3.0f, 4.0f, 3.0f, 4.0f));
        // A thin post right behind the meeting line.
        EXPECT_EQ(
            b.BoxMayShow(BoxAt({0.037f + c.gap * 0.5f, 0.0f, 8.0f}, {0.02f, 1, 0.2f}), kLo, kHi),
            c.shows)
            << c.what;
    }
}

// Slivers narrower than a cell along each edge of the view and past it cover
// no whole cell: they hide nothing, and the buffer's rows end where the view does.
TEST(OcclusionBuffer, SliversAtTheEdgesOfTheViewCoverNothingWhole) {
    const float halfWidth = 4.0f * std::tan(30.0f * Mathf::Deg2Rad) * kWidth / kHeight;
    const float halfHeight = 4.0f * std::tan(30.0f * Mathf::Deg2Rad);
    const float thin = 0.03f;  // about half a pixel at this depth
    OcclusionBuffer b;
    b.Begin(View(), kWidth, kHeight);
    b.AddFace(FacingCamera(halfWidth - thin, -9, halfWidth + 5, 9, 4));      // right
    b.AddFace(FacingCamera(-halfWidth - 5, -9, -halfWidth + thin, 9, 4));    // left
    b.AddFace(FacingCamera(-9, halfHeight - thin, 9, halfHeight + 5, 4));    // top
    b.AddFace(FacingCamera(-9, -halfHeight - 5, 9, -halfHeight + thin, 4));  // bottom
    const struct {
        const char* edge;
        Vector3 at;
    } behind[] = {{"right", {halfWidth * 2.0f, 0, 8}},
                  {"left", {-halfWidth * 2.0f, 0, 8}},
                  {"top", {0, halfHeight * 2.0f, 8}},
                  {"bottom", {0, -halfHeight * 2.0f, 8}}};
    for (const auto& c : behind)
        EXPECT_TRUE(b.BoxMayShow(BoxAt(c.at, {0.1f, 0.1f, 0.1f}), kLo, kHi)) << c.edge;
}

TEST(OcclusionBuffer, FacesTurnedAwayHideNothing) {
    OcclusionBuffer b;
    b.Begin(View(), kWidth, kHeight);
    std::array<Vector3, 4> away = FacingCamera(-2.0f, -1.5f, 2.0f, 1.5f, 4.0f);
    std::swap(away[1], away[3]);  // wound the other way: GL culls it
    b.AddFace(away);
    EXPECT_TRUE(b.BoxMayShow(BoxAt({0, 0, 6}, {1, 1, 1}), kLo, kHi));
    EXPECT_EQ(b.Faces(), 0);
}

// A floor under the camera reaches behind it: the part in view still hides
// the storey beneath it, which reaches behind the camera too, but not what
// stands on it.
TEST(OcclusionBuffer, FacesAndBoxesReachingPastTheCamera) {
    OcclusionBuffer b;
    b.Begin(View(), kWidth, kHeight);
    const float floorY = -1.6f;
    // Seen from above, wound clockwise on screen.
    b.AddFace(std::array<Vector3, 4>{Vector3{-200, floorY, -5}, Vector3{-200, floorY, 30},
                                     Vector3{200, floorY, 30}, Vector3{200, floorY, -5}});
    ASSERT_EQ(b.Faces(), 1);
    const Matrix4x4 below = BoxAt({0, floorY - 1.5f, 5.0f}, {100, 0.0f, 20});
    EXPECT_FALSE(b.BoxMayShow(below, kLo, kHi));
    EXPECT_TRUE(b.BoxMayShow(BoxAt({0, floorY + 0.5f, 5}, {1, 1, 1}), kLo, kHi));
    // Past the floor's far end what lies below shows.
    EXPECT_TRUE(b.BoxMayShow(BoxAt({0, floorY - 1.5f, 60}, {100, 0.0f, 40}), kLo, kHi));
    OcclusionBuffer empty;
    empty.Begin(View(), kWidth, kHeight);
    EXPECT_TRUE(empty.BoxMayShow(below, kLo, kHi));
}

// Across a floor running away from the camera the depth changes within each
// cell: a mat lying on it shows wherever it lies, one a storey below does not.
TEST(OcclusionBuffer, DepthRunningAcrossACellIsTakenAtItsFarthest) {
    OcclusionBuffer b;
    b.Begin(View(), kWidth, kHeight);
    const float floorY = -1.6f;
    b.AddFace(std::array<Vector3, 4>{Vector3{-200, floorY, 0.5f}, Vector3{-200, floorY, 60},
                                     Vector3{200, floorY, 60}, Vector3{200, floorY, 0.5f}});
    for (float z = 4.0f; z < 12.0f; z += 0.13f) {
        EXPECT_TRUE(b.BoxMayShow(BoxAt({0, floorY + 0.002f, z}, {1, 0.001f, 0.3f}), kLo, kHi))
            << "a mat at " << z;
        EXPECT_FALSE(b.BoxMayShow(BoxAt({0, floorY - 3.0f, z}, {1, 0.001f, 0.3f}), kLo, kHi))
            << "a mat below at " << z;
    }
}

// Against a pixel-by-pixel reference on random rooms of walls and boxes: an
// object the reference sees in any pixel is never hidden.
struct Polygon {
    std::vector<Vector3> window;  // x, y in pixels (y up), z depth
};

std::vector<Vector3> ClipAndProject(const Matrix4x4& m, const std::vector<Vector3>& world) {
    struct C {
        float x, y, z, w;
    };
    std::vector<C> poly;
    for (const Vector3& p : world) {
        const float* a = m.m;
        poly.push_back({a[0] * p.x + a[4] * p.y + a[8] * p.z + a[12],
                        a[1] * p.x + a[5] * p.y + a[9] * p.z + a[13],
                        a[2] * p.x + a[6] * p.y + a[10] * p.z + a[14],
                        a[3] * p.x + a[7] * p.y + a[11] * p.z + a[15]});
    }
    for (float side : {1.0f, -1.0f}) {
        std::vector<C> out;
        for (size_t i = 0; i < poly.size(); ++i) {
            const C a = poly[i], b = poly[(i + 1) % poly.size()];
            const float da = side * a.z + a.w, db = side * b.z + b.w;
            if (da >= 0) out.push_back(a);
            if ((da >= 0) != (db >= 0)) {
                const float t = da / (da - db);
                out.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                               a.w + (b.w - a.w) * t});
            }
        }
        poly = out;
    }
    std::vector<Vector3> window;
    for (const C& c : poly)
        window.push_back(
            {(c.x / c.w + 1) * 0.5f * kWidth, (c.y / c.w + 1) * 0.5f * kHeight, c.z / c.w});
    return window;
}

// Depth of a convex window-space polygon at a pixel centre, or nothing; either winding.
bool DepthAt(const std::vector<Vector3>& p, float x, float y, float& depth) {
    if (p.size() < 3) return false;
    float area = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const Vector3 a = p[i], b = p[(i + 1) % p.size()];
        area += a.x * b.y - b.x * a.y;
    }
    if (std::fabs(area) < 1e-6f) return false;
    for (size_t i = 0; i < p.size(); ++i) {
        const Vector3 a = p[i], b = p[(i + 1) % p.size()];
        const float e = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
        if ((area > 0 ? e : -e) < 0) return false;
    }
    // Barycentric depth over a fan triangle holding the point.
    for (size_t i = 1; i + 1 < p.size(); ++i) {
        const Vector3 a = p[0], b = p[i], c = p[i + 1];
        const float d = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
        if (std::fabs(d) < 1e-9f) continue;
        const float u = ((x - a.x) * (c.y - a.y) - (c.x - a.x) * (y - a.y)) / d;
        const float v = ((b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y)) / d;
        if (u < -1e-4f || v < -1e-4f || u + v > 1.0001f) continue;
        depth = a.z + u * (b.z - a.z) + v * (c.z - a.z);
        return true;
    }
    return false;
}

TEST(OcclusionBuffer, NeverHidesWhatAPixelByPixelReferenceSees) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    const Matrix4x4 view = View();
    int hidden = 0, checked = 0, facesHidden = 0, facesChecked = 0;
    for (int room = 0; room < 30; ++room) {
        OcclusionBuffer b;
        b.Begin(view, kWidth, kHeight);
        std::vector<std::vector<Vector3>> walls;
        for (int i = 0; i < 6; ++i) {
            // Turned every way, so their depth runs steeply across the screen.
            const Vector3 centre{-4 + 8 * u(rng), -3 + 6 * u(rng), 1 + 10 * u(rng)};
            const Quaternion turn = Quaternion::Euler(-50 + 100 * u(rng), -75 + 150 * u(rng), 0);
            const float w = 0.5f + 4 * u(rng), h = 0.5f + 3 * u(rng);
            std::array<Vector3, 4> q = FacingCamera(-w, -h, w, h, 0.0f);
            for (Vector3& v : q) v = centre + turn * v;
            b.AddFace(q);
            std::vector<Vector3> window = ClipAndProject(view, {q.begin(), q.end()});
            // GL draws it only if it stays clockwise on screen.
            float area = 0;
            for (size_t j = 0; j < window.size(); ++j)
                area += window[j].x * window[(j + 1) % window.size()].y -
                        window[(j + 1) % window.size()].x * window[j].y;
            if (area < 0) walls.push_back(window);
        }
        for (int k = 0; k < 30; ++k) {
            // Small and big ones, some reaching past the camera.
            const Vector3 centre{-5 + 10 * u(rng), -4 + 8 * u(rng), 0.2f + 20 * u(rng)};
            const float scale = k % 3 == 0 ? 12.0f : 2.0f;
            const Vector3 size{0.05f + scale * u(rng), 0.05f + scale * u(rng),
                               0.05f + scale * u(rng)};
            const Quaternion turn = Quaternion::Euler(90 * u(rng), 90 * u(rng), 0);
            const Matrix4x4 model = Matrix4x4::TRS(centre, turn, size);
            // The box's six faces, as the reference draws them (both windings).
            static constexpr int kFaces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                                 {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
            std::vector<std::array<Vector3, 4>> corners;  // each face's, in the world
            std::vector<std::vector<Vector3>> faces;      // and on the screen
            for (const auto& f : kFaces) {
                std::array<Vector3, 4> world{};
                for (size_t c = 0; c < 4; ++c) {
                    const int i = f[c];
                    world[c] = model.MultiplyPoint(
                        {(i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f});
                }
                corners.push_back(world);
                faces.push_back(ClipAndProject(view, {world.begin(), world.end()}));
            }
            // Whether the nearest of `polygons` shows in any pixel, in front of the walls.
            auto seenIn = [&](const std::vector<std::vector<Vector3>>& polygons) {
                for (int y = 0; y < kHeight; ++y)
                    for (int x = 0; x < kWidth; ++x) {
                        const float px = static_cast<float>(x) + 0.5f,
                                    py = static_cast<float>(y) + 0.5f;
                        float depth = 2.0f, d = 0;
                        for (const auto& p : polygons)
                            if (DepthAt(p, px, py, d)) depth = std::min(depth, d);
                        if (depth > 1.0f) continue;
                        float wallDepth = 2.0f;
                        for (const auto& w : walls)
                            if (DepthAt(w, px, py, d)) wallDepth = std::min(wallDepth, d);
                        if (depth <= wallDepth) return true;
                    }
                return false;
            };
            // Each face on its own, as the renderer leaves out hidden faces.
            for (size_t f = 0; f < faces.size(); ++f) {
                const bool faceMayShow = b.QuadMayShow(corners[f]);
                ++facesChecked;
                if (!faceMayShow) ++facesHidden;
                if (seenIn({faces[f]})) {
                    EXPECT_TRUE(faceMayShow) << "room " << room << " box " << k << " face " << f;
                }
            }
            const bool seen = seenIn(faces);
            const bool mayShow = b.BoxMayShow(model, kLo, kHi);
            ++checked;
            if (!mayShow) ++hidden;
            if (seen) {
                EXPECT_TRUE(mayShow) << "room " << room << " box " << k;
            }
        }
    }
    // The test means something only if the buffer does hide things.
    EXPECT_GT(hidden, checked / 10);
    EXPECT_GT(facesHidden, facesChecked / 10);
}

// The sky is drawn only in the open cells: every pixel that no face covers
// lies in exactly one open rectangle, and a cell wholly covered in none.
TEST(OcclusionBuffer, OpenCellsHoldEveryPixelNoFaceCovers) {
    const struct {
        const char* what;
        std::vector<std::array<Vector3, 4>> faces;
        size_t rectangles;  // 0: any number
    } cases[] = {
        {"nothing drawn: the whole window", {}, 1},
        {"a wall over all of the view", {FacingCamera(-40, -30, 40, 30, 4.0f)}, 0},
        {"a window between two walls",
         {FacingCamera(-40, -30, -0.5f, 30, 4.0f), FacingCamera(0.5f, -30, 40, 30, 4.0f)},
         0},
        {"a picture on the back wall", {FacingCamera(-0.7f, -0.4f, 0.9f, 0.6f, 6.0f)}, 0},
    };
    for (const auto& c : cases) {
        OcclusionBuffer b;
        b.Begin(View(), kWidth, kHeight);
        for (const auto& f : c.faces) b.AddFace(f);
        std::vector<OcclusionBuffer::Open> open;
        b.OpenCells(open);
        if (c.rectangles) {
            EXPECT_EQ(open.size(), c.rectangles) << c.what;
        }
        std::vector<std::vector<Vector3>> drawn;
        for (const auto& f : c.faces) drawn.push_back(ClipAndProject(View(), {f.begin(), f.end()}));
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                int in = 0;
                for (const auto& r : open) in += x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1;
                EXPECT_LE(in, 1) << c.what << " at " << x << "," << y;
                float d = 0;
                bool covered = false;
                for (const auto& f : drawn)
                    covered = covered || DepthAt(f, static_cast<float>(x) + 0.5f,
                                                 static_cast<float>(y) + 0.5f, d);
                if (!covered) {
                    EXPECT_EQ(in, 1) << c.what << " at " << x << "," << y;
                }
            }
        // Cells wholly inside a face are left out.
        if (!c.faces.empty()) {
            int area = 0;
            for (const auto& r : open) area += (r.x1 - r.x0) * (r.y1 - r.y0);
            EXPECT_LT(area, kWidth * kHeight) << c.what;
        }
    }
}

}  // namespace
