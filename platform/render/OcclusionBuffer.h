#pragma once
// A coarse depth buffer of the big opaque faces of a view (walls, floors,
// cupboards), drawn on the CPU before the frame, that tells which objects are
// hidden behind them: in a house much of what lies in the view cone is in the
// next room or outside. The software rasteriser then does not set up, bin and
// depth-test their triangles only to throw every pixel away.
//
// It never hides what the GPU would show. Each cell holds 8 x 8 samples at
// the very pixel centres the GPU samples; a face counts only for the samples
// strictly inside it, and a cell's depth is only used once every one of its
// samples is covered (by one face or by several that meet, as the pieces of a
// wall do), taking the farthest of those faces over the cell. An object is
// hidden when in every cell its box could touch it lies behind that depth.

#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Matrix4x4.h"

class OcclusionBuffer {
public:
    using Mask = uint64_t;           // one bit a sample of a cell
    static constexpr int kCell = 8;  // samples per cell side
    // Which faces a view puts in: those of objects at least this big on screen
    // (bounding radius, pixels), the nearest this many of them; farther ones
    // hide little that nearer ones do not.
    static constexpr float kOccluderPixels = 24.0f;
    static constexpr size_t kMaxOccluders = 96;

    // Starts an empty buffer for a view of `width` x `height` pixels.
    void Begin(const Matrix4x4& viewProjection, int width, int height);

    // A flat face as GL draws it with back faces culled and clockwise fronts:
    // its world corners in the order its triangles are wound. Faces turned
    // away, edge on or outside the view add nothing.
    void AddFace(std::span<const Vector3> corners);

    // Whether any of the box `lo`..`hi` placed by `model` may show: false only
    // when every sample it could cover is covered by nearer faces. Small boxes
    // are judged by their outline and nearest point; big ones, which reach
    // from near to far (a floor, the ground outside), face by face.
    bool BoxMayShow(const Matrix4x4& model, Vector3 lo, Vector3 hi) const;

    // Whether any of a flat quad may show (its four world corners in order
    // round it, either winding): false only when every cell it could touch is
    // covered nearer. A big face is so drawn only where it may be seen.
    bool QuadMayShow(std::span<const Vector3, 4> corners) const;

    // A rectangle of the window in pixels (y up), a run of whole cells.
    struct Open {
        int x0, y0, x1, y1;
    };
    // The cells not wholly covered by the faces, as rectangles of runs along
    // the rows (a run alike in consecutive rows is one rectangle): whatever
    // lies behind every face, such as the sky, can show only there.
    void OpenCells(std::vector<Open>& out) const;

    int Faces() const { return faces; }

private:
    struct Clip {
        float x, y, z, w;
    };
    struct Point {
        float x, y, z;  // window pixels (y up) and normalised device depth
    };
    // a * x + b * y + c: distance in pixels from the edge, positive inside.
    struct Edge {
        float a = 0.0f, b = 0.0f, c = 1.0f;
        float At(float x, float y) const { return a * x + b * y + c; }
        // How far the edge's value changes from a cell's middle to its farthest sample.
        float Spread() const { return (std::fabs(a) + std::fabs(b)) * kReach; }
    };
    // Depth across a flat face: z = dx * x + dy * y + dz.
    struct Plane {
        float dx = 0.0f, dy = 0.0f, dz = 0.0f;
        float At(float x, float y) const { return dx * x + dy * y + dz; }
        float Spread() const { return (std::fabs(dx) + std::fabs(dy)) * kReach; }
    };
    struct CellRange {
        int x0, y0, x1, y1;
        bool Empty() const { return x0 > x1 || y0 > y1; }
        int Cells() const { return (x1 - x0 + 1) * (y1 - y0 + 1); }
    };

    static constexpr size_t kMaxCorners = 4;
    // A quad clipped by the near and far planes has at most six corners.
    static constexpr size_t kMaxPolygon = 8;
    static constexpr float kFar = 1.0f;
    // From a cell's middle to its farthest sample, in pixels along x or y.
    static constexpr float kReach = 0.5f * static_cast<float>(kCell - 1);
    // Samples closer than this to an edge (pixels) count as outside: the GPU
    // snaps corners to a sub-pixel grid, so it may decide them either way.
    static constexpr float kEdgeSlack = 1.0f / 64.0f;
    // Depths this close count as a tie, which the GPU's less-or-equal test draws.
    static constexpr float kDepthSlack = 1e-6f;
    static constexpr float kMinArea = 1e-6f;
    static constexpr float kMinW = 1e-6f;
    // Boxes whose outline covers this many cells are judged face by face.
    static constexpr int kFaceByFaceCells = 64;

    size_t Index(int cx, int cy) const {
        return static_cast<size_t>(cy) * static_cast<size_t>(cellsWide) + static_cast<size_t>(cx);
    }
    static float CellMiddle(int cell) { return static_cast<float>(cell * kCell) + kReach + 0.5f; }
    static int CellOf(float pixel) {
        return static_cast<int>(std::floor(pixel / static_cast<float>(kCell)));
    }
    CellRange CellsOf(std::span<const Point> p) const;

    // The cells of a row whose middle lies where every edge, moved outward by
    // `outward` times its spread (+1: may touch, -1: wholly inside), is
    // positive: a first guess, one cell too wide when outward and one cell too
    // narrow when inward, for the exact test per cell to settle.
    static std::pair<int, int> RowSpan(std::span<const Edge> edges, float my, float outward,
                                       int first, int last);

    Clip ToClip(Vector3 p) const;
    Point ToWindow(const Clip& c) const;

    static float TwiceArea(std::span<const Point> p);
    // The edge from `a` to `b` of an anticlockwise polygon, moved `inset` pixels inward.
    static Edge EdgeOf(const Point& a, const Point& b, float inset);
    // Newell's normal of the polygon in (x, y, depth); false when it is seen edge on.
    static bool PlaneOf(std::span<const Point> p, Plane& out);

    // Keeps the part between the near plane (z >= -w) and the far plane (z <= w).
    static size_t ClipPolygon(std::array<Clip, kMaxPolygon>& poly, size_t n);

    // Covers the cells of an anticlockwise convex polygon in window coordinates.
    void Rasterise(std::span<const Point> p);

    // Whether any cell a convex quad (clip space, either winding) touches is
    // not covered nearer than the quad's nearest depth within the cell.
    bool FaceMayShow(std::array<Clip, kMaxPolygon>& clip) const;

    static constexpr Mask kAllSamples = ~Mask{0};

    // The samples of a cell inside every edge, a row of the cell at a time:
    // along a row each edge keeps a run of samples from one end.
    static Mask SampleMask(std::span<const Edge> edges, int cx, int cy);

    // The samples of a cell past the window's right or top edge, which do not exist.
    Mask MissingSamples(int cx, int cy) const;

    // Samples `mask` of a cell are covered no farther than `depth`.
    void Cover(int cx, int cy, Mask mask, float depth);

    Matrix4x4 viewProj;
    int pixelsWide = 1, pixelsHigh = 1, cellsWide = 1, cellsHigh = 1;
    std::vector<float> fullDepth;  // every sample of the cell covered no farther than this
    std::vector<float> partDepth;  // the samples in partMask covered no farther than this
    std::vector<Mask> partMask;
    int faces = 0;
};
