/*
 * Answers whether a box or quad may be seen behind large faces, on a grid of cells 8 pixels wide
 * and high. Begin clears the grid for one view and must come first; AddFace then clips, projects
 * and rasterises the faces that hide things. A cell keeps the depth behind which it is wholly
 * covered, and gathers partial cover as a mask of samples until that is complete. The queries
 * compare the nearest depth of a shape with the cells it touches, and OpenCells lists what no face
 * has covered. Hiding faces are taken at their farthest in a cell and tested shapes at their
 * nearest, so doubt leans towards showing.
 */
#include "platform/render/OcclusionBuffer.h"

#include <algorithm>

void OcclusionBuffer::Begin(const Matrix4x4& viewProjection, int width, int height) {
    viewProj = viewProjection;
    pixelsWide = std::max(width, 1);
    pixelsHigh = std::max(height, 1);
    // Rounds up, so a width of 100 gives 13 cells, the last with only 4 real columns.
    // MissingSamples makes up for the rest.
    cellsWide = (pixelsWide + kCell - 1) / kCell;
    cellsHigh = (pixelsHigh + kCell - 1) / kCell;
    const size_t n = static_cast<size_t>(cellsWide) * static_cast<size_t>(cellsHigh);
    fullDepth.assign(n, kFar);
    partDepth.assign(n, 0.0f);
    partMask.assign(n, 0);
    faces = 0;
}

void OcclusionBuffer::AddFace(std::span<const Vector3> corners) {
    std::array<Clip, kMaxPolygon> clip{};
    size_t n = 0;
    for (const Vector3& c : corners) {
        if (n == kMaxCorners) break;
        clip[n++] = ToClip(c);
    }
    // Clipping comes before ToWindow because that divides by w, which is useless for corners
    // behind the eye.
    n = ClipPolygon(clip, n);
    if (n < 3) return;
    std::array<Point, kMaxPolygon> p{};
    for (size_t i = 0; i < n; ++i) p[i] = ToWindow(clip[i]);
    const std::span<Point> poly(p.data(), n);
    // GL keeps clockwise fronts; the rest works anticlockwise.
    if (!(TwiceArea(poly) < -kMinArea)) return;
    // Only faces with a clearly negative area get here; those turned away, edge on or with a NaN
    // area have left. Reversing puts the inside on the positive side of each edge from EdgeOf.
    std::reverse(poly.begin(), poly.end());
    Rasterise(poly);
    ++faces;
}

// Two stages: the box's rectangle on screen at its nearest depth, which is cheap, then face by
// face if that shows and is large, or if the box reaches the near plane.
bool OcclusionBuffer::BoxMayShow(const Matrix4x4& model, Vector3 lo, Vector3 hi) const {
    if (faces == 0) return true;
    std::array<Clip, 8> clip{};
    bool crossesNear = false;
    for (size_t i = 0; i < clip.size(); ++i) {
        // Bit 0 of i picks x, bit 1 y and bit 2 z, so corner 5 is (hi.x, lo.y, hi.z). The table of
        // faces below relies on this numbering.
        const Vector3 local{(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
        clip[i] = ToClip(model.MultiplyPoint(local));
        crossesNear = crossesNear || clip[i].z < -clip[i].w || clip[i].w <= kMinW;
    }
    // Reaching the near plane its outline on screen is unbounded: face by face.
    if (!crossesNear) {
        std::array<Point, 8> corner{};
        for (size_t i = 0; i < clip.size(); ++i) corner[i] = ToWindow(clip[i]);
        const CellRange r = CellsOf(corner);
        if (r.Empty()) return false;  // wholly off screen
        float nearest = corner[0].z;
        for (const Point& c : corner) nearest = std::min(nearest, c.z);
        bool shows = false;
        for (int y = r.y0; y <= r.y1 && !shows; ++y)
            for (int x = r.x0; x <= r.x1 && !shows; ++x)
                shows = nearest <= fullDepth[Index(x, y)] + kDepthSlack;
        // Hidden is final here, as the rectangle at its nearest depth takes in the whole box.
        // Showing may be too generous, which is worth the closer look only for boxes over many
        // cells.
        if (!shows || r.Cells() < kFaceByFaceCells) return shows;
    }
    // All six faces, whichever way they turn: a closed box's far faces lie
    // behind its near ones, and a flat box's two faces are one.
    static constexpr size_t kBoxFaces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                               {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
    for (const auto& f : kBoxFaces) {
        // A fresh copy for each face, because FaceMayShow clips its argument in place and the
        // corners are shared by three faces.
        std::array<Clip, kMaxPolygon> face = {clip[f[0]], clip[f[1]], clip[f[2]], clip[f[3]]};
        if (FaceMayShow(face)) return true;
    }
    return false;
}

bool OcclusionBuffer::QuadMayShow(std::span<const Vector3, 4> corners) const {
    if (faces == 0) return true;
    std::array<Clip, kMaxPolygon> clip = {ToClip(corners[0]), ToClip(corners[1]),
                                          ToClip(corners[2]), ToClip(corners[3])};
    return FaceMayShow(clip);
}

// Merges open cells into rectangles in pixels, with x1 and y1 just past the end. A run of cells
// grows a rectangle of the row before only if both its ends match exactly; otherwise it starts a
// new one, so the rectangles never overlap.
void OcclusionBuffer::OpenCells(std::vector<Open>& out) const {
    out.clear();
    // The rectangles reaching the row before and this one, left to right.
    std::vector<size_t> above, here;
    for (int cy = 0; cy < cellsHigh; ++cy) {
        here.clear();
        const int y0 = cy * kCell, y1 = std::min((cy + 1) * kCell, pixelsHigh);
        size_t m = 0;
        for (int cx = 0; cx < cellsWide;) {
            if (fullDepth[Index(cx, cy)] < kFar) {
                ++cx;
                continue;
            }
            const int from = cx;
            while (cx < cellsWide && !(fullDepth[Index(cx, cy)] < kFar)) ++cx;
            // Cut off at the image's edge: at a width of 100 the last cell runs from 96 to 100.
            const int x0 = from * kCell, x1 = std::min(cx * kCell, pixelsWide);
            while (m < above.size() && out[above[m]].x0 < x0) ++m;
            // Both rows are in order from left to right, so m only moves forward and each earlier
            // rectangle is looked at once per row.
            if (m < above.size() && out[above[m]].x0 == x0 && out[above[m]].x1 == x1) {
                out[above[m]].y1 = y1;
                here.push_back(above[m++]);
            } else {
                here.push_back(out.size());
                out.push_back({x0, y0, x1, y1});
            }
        }
        // A rectangle that was not continued in this row drops out here and cannot grow again.
        std::swap(above, here);
    }
}

OcclusionBuffer::CellRange OcclusionBuffer::CellsOf(std::span<const Point> p) const {
    float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (const Point& q : p) {
        minX = std::min(minX, q.x);
        maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y);
        maxY = std::max(maxY, q.y);
    }
    // Far off screen the float to int conversion must not overflow.
    const float limit = 1e7f;
    minX = std::clamp(minX, -limit, limit);
    maxX = std::clamp(maxX, -limit, limit);
    minY = std::clamp(minY, -limit, limit);
    maxY = std::clamp(maxY, -limit, limit);
    // Both ends are included. A polygon wholly past the right side gets an x0 above x1, which
    // makes the range empty and the callers' loops do nothing.
    return {std::max(CellOf(minX), 0), std::max(CellOf(minY), 0),
            std::min(CellOf(maxX), cellsWide - 1), std::min(CellOf(maxY), cellsHigh - 1)};
}

// Solves each edge for the x at which a cell's middle in this row passes it. With outward at 1 the
// polygon is widened by the edge's spread, to find cells it may touch; with -1 it is narrowed, to
// find cells wholly inside. {1, 0} stands for no cells.
std::pair<int, int> OcclusionBuffer::RowSpan(std::span<const Edge> edges, float my, float outward,
                                             int first, int last) {
    float lo = -1e30f, hi = 1e30f;  // bounds on the middle's x
    for (const Edge& e : edges) {
        const float rest = e.b * my + e.c + outward * e.Spread();
        // An edge running along the row has no crossing: either the entire row is outside it or it
        // sets no limit.
        if (std::fabs(e.a) < 1e-12f) {
            if (rest <= 0.0f) return {1, 0};
            continue;
        }
        const float t = -rest / e.a;
        if (e.a > 0.0f)
            lo = std::max(lo, t);
        else
            hi = std::min(hi, t);
    }
    if (!(lo <= hi)) return {1, 0};
    const float cell = static_cast<float>(kCell), middle = kReach + 0.5f;
    // A side without a limit is still at 1e30 in size, too large to convert to int.
    const float from = std::clamp((lo - middle) / cell, -1e7f, 1e7f);
    const float to = std::clamp((hi - middle) / cell, -1e7f, 1e7f);
    // One cell of margin against rounding, towards more cells for the outer span and fewer for the
    // inner. From 2.3 to 6.5 the cells strictly between are 3 to 6; the outer span becomes 2 to 7
    // and the inner 4 to 5. The callers test outer cells again, but inner ones are taken as they
    // are.
    const int pad = outward > 0.0f ? 1 : -1;
    return {std::max(first, static_cast<int>(std::floor(from)) + 1 - pad),
            std::min(last, static_cast<int>(std::ceil(to)) - 1 + pad)};
}

// The matrix is stored by columns, so elements 12 to 15 are added unscaled.
OcclusionBuffer::Clip OcclusionBuffer::ToClip(Vector3 p) const {
    const float* m = viewProj.m;
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
            m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14],
            m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15]};
}

// Maps -1..1 to 0..width and 0..height, leaving depth as z / w, where smaller is nearer. The
// corner must have a w above zero, which the callers ensure by clipping or by the kMinW test.
OcclusionBuffer::Point OcclusionBuffer::ToWindow(const Clip& c) const {
    const float inv = 1.0f / c.w;
    return {(c.x * inv + 1.0f) * 0.5f * static_cast<float>(pixelsWide),
            (c.y * inv + 1.0f) * 0.5f * static_cast<float>(pixelsHigh), c.z * inv};
}

// Positive for anticlockwise corners, negative for clockwise. A square 2 pixels wide gives 8 or
// -8.
float OcclusionBuffer::TwiceArea(std::span<const Point> p) {
    float area = 0.0f;
    for (size_t i = 0; i < p.size(); ++i) {
        const Point &a = p[i], &b = p[(i + 1) % p.size()];
        area += a.x * b.y - b.x * a.y;
    }
    return area;
}

OcclusionBuffer::Edge OcclusionBuffer::EdgeOf(const Point& a, const Point& b, float inset) {
    float ea = -(b.y - a.y), eb = b.x - a.x;
    const float length = std::sqrt(ea * ea + eb * eb);
    if (length < 1e-9f) return {};  // a repeated corner bounds nothing
    // Dividing by the length makes the edge's value a distance in pixels, so that the inset and
    // the spread are in pixels too. From (0, 0) to (10, 0) with no inset the value is simply y.
    ea /= length;
    eb /= length;
    return {ea, eb, -(ea * a.x + eb * a.y) - inset};
}

// Sums over all edges instead of crossing two of them, so a repeated corner left by clipping does
// no harm. Depth after the division by w is linear across the screen, so a plane fits it exactly:
// dx and dy are the change per pixel and dz the depth at pixel (0, 0).
bool OcclusionBuffer::PlaneOf(std::span<const Point> p, Plane& out) {
    float nx = 0.0f, ny = 0.0f, nz = 0.0f;
    for (size_t i = 0; i < p.size(); ++i) {
        const Point &a = p[i], &b = p[(i + 1) % p.size()];
        nx += (a.y - b.y) * (a.z + b.z);
        ny += (a.z - b.z) * (a.x + b.x);
        nz += (a.x - b.x) * (a.y + b.y);
    }
    if (std::fabs(nz) < 1e-9f) return false;
    out.dx = -nx / nz;
    out.dy = -ny / nz;
    out.dz = p[0].z - out.dx * p[0].x - out.dy * p[0].y;
    return true;
}

// Cuts the polygon first at the near plane (z >= -w), then at the far one (z <= w), in place, and
// returns the new number of corners. A quad with one corner before the near plane leaves with
// five. The sides of the screen are left to CellsOf.
size_t OcclusionBuffer::ClipPolygon(std::array<Clip, kMaxPolygon>& poly, size_t n) {
    for (const float side : {1.0f, -1.0f}) {
        auto inside = [side](const Clip& c) { return side * c.z + c.w; };
        std::array<Clip, kMaxPolygon> out{};
        size_t m = 0;
        // One step can add two corners, the point itself and a crossing, so room for both is
        // needed.
        for (size_t i = 0; i < n && m + 2 <= kMaxPolygon; ++i) {
            const Clip& a = poly[i];
            const Clip& b = poly[(i + 1) % n];
            const float da = inside(a), db = inside(b);
            if (da >= 0.0f) out[m++] = a;
            if ((da >= 0.0f) != (db >= 0.0f)) {
                // Exactly one of the two is negative, so the divisor is never zero. Distances 3
                // and -1 cross at t = 0.75.
                const float t = da / (da - db);
                out[m++] = {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                            a.w + (b.w - a.w) * t};
            }
        }
        poly = out;
        n = m;
        if (n < 3) return n;
    }
    return n;
}

void OcclusionBuffer::Rasterise(std::span<const Point> p) {
    std::array<Edge, kMaxPolygon> edge{};
    float farthest = p[0].z;
    for (size_t i = 0; i < p.size(); ++i) {
        edge[i] = EdgeOf(p[i], p[(i + 1) % p.size()], kEdgeSlack);
        // Limits the depth below: in a cell at the rim the plane, carried on past the face, could
        // lie farther than any of its corners.
        farthest = std::max(farthest, p[i].z);
    }
    const std::span<const Edge> edges(edge.data(), p.size());
    Plane plane;
    if (!PlaneOf(p, plane)) return;
    const float depthSpread = plane.Spread();
    const CellRange r = CellsOf(p);
    for (int cy = r.y0; cy <= r.y1; ++cy) {
        const float my = CellMiddle(cy);
        const float rowDepth = plane.dy * my + plane.dz + depthSpread;
        auto [t0, t1] = RowSpan(edges, my, 1.0f, r.x0, r.x1);
        // Searched only within the outer span, so the whole cells always lie between t0 and t1.
        auto [w0, w1] = RowSpan(edges, my, -1.0f, t0, t1);
        if (w0 > w1) {  // no whole cells in this row
            // Puts the empty run past the end, so the first loop does nothing and the second never
            // meets w0 and visits every cell.
            w0 = t1 + 1;
            w1 = t1;
        }
        // The cells wholly inside, the bulk of a wall, in one tight run.
        const size_t row = Index(0, cy);
        for (int cx = w0; cx <= w1; ++cx) {
            const size_t k = row + static_cast<size_t>(cx);
            const float depth = std::min(farthest, plane.dx * CellMiddle(cx) + rowDepth);
            if (depth >= fullDepth[k]) continue;
            fullDepth[k] = depth;
            if (partMask[k] && partDepth[k] >= depth) partMask[k] = 0;
        }
        // The cells the edges cross, on either side of that run.
        for (int cx = t0; cx <= t1; ++cx) {
            if (cx == w0) {
                // Jumps over the run just done; the loop's own step then lands on w1 + 1. With an
                // outer span of 2 to 7 and a run of 4 to 5, cells 2, 3, 6 and 7 are visited.
                cx = w1;
                continue;
            }
            const float mx = CellMiddle(cx);
            bool whole = true, none = false;
            for (const Edge& e : edges) {
                const float mid = e.At(mx, my), spread = e.Spread();
                // Even the part of the cell deepest inside this edge is not inside, so the face
                // misses the cell. The test after it asks the reverse: whether the worst part is
                // still inside.
                if (mid + spread <= 0.0f) {
                    none = true;
                    break;
                }
                if (mid - spread <= 0.0f) whole = false;
            }
            if (none) continue;
            // Behind a nearer face that covers the whole cell, its samples
            // would change nothing; faces come nearest first, so this is common.
            const float depth = std::min(farthest, plane.dx * mx + rowDepth);
            if (depth >= fullDepth[row + static_cast<size_t>(cx)]) continue;
            const Mask mask = whole ? kAllSamples : SampleMask(edges, cx, cy);
            if (mask != 0) Cover(cx, cy, mask, depth);
        }
    }
}

// Looks for one cell that the face touches and where it is not behind full cover; the first such
// cell settles it. The caller's array is overwritten by clipping.
bool OcclusionBuffer::FaceMayShow(std::array<Clip, kMaxPolygon>& clip) const {
    const size_t n = ClipPolygon(clip, kMaxCorners);
    if (n < 3) return false;  // wholly before the near or past the far plane
    std::array<Point, kMaxPolygon> p{};
    for (size_t i = 0; i < n; ++i) p[i] = ToWindow(clip[i]);
    const std::span<Point> poly(p.data(), n);
    const float area = TwiceArea(poly);
    if (std::fabs(area) < kMinArea) return false;  // edge on: the other faces cover it
    if (area < 0.0f) std::reverse(poly.begin(), poly.end());
    std::array<Edge, kMaxPolygon> edge{};
    float nearest = poly[0].z;
    for (size_t i = 0; i < n; ++i) {
        edge[i] = EdgeOf(poly[i], poly[(i + 1) % n], 0.0f);
        nearest = std::min(nearest, poly[i].z);
    }
    const std::span<const Edge> edges(edge.data(), n);
    Plane plane;
    // Without a usable depth plane nothing can be proved hidden.
    if (!PlaneOf(poly, plane)) return true;
    const float depthSpread = plane.Spread();
    const CellRange r = CellsOf(poly);
    for (int cy = r.y0; cy <= r.y1; ++cy) {
        const float my = CellMiddle(cy);
        const auto [t0, t1] = RowSpan(edges, my, 1.0f, r.x0, r.x1);
        for (int cx = t0; cx <= t1; ++cx) {
            const float mx = CellMiddle(cx);
            // Hidden in this cell whether or not the face reaches it: the
            // cheaper question first.
            const float depth = std::max(nearest, plane.At(mx, my) - depthSpread);
            // The depth is the plane's nearest within the cell, but never nearer than the nearest
            // corner. The slack lets a surface that lies in the covering face itself count as
            // showing.
            if (depth > fullDepth[Index(cx, cy)] + kDepthSlack) continue;
            bool touches = true;
            // RowSpan's margin may have let in cells just outside the face, so each edge is asked
            // again.
            for (const Edge& e : edges) touches = touches && e.At(mx, my) + e.Spread() > 0.0f;
            if (touches) return true;
        }
    }
    return false;
}

// Bit j * 8 + i stands for the pixel i across and j up in the cell, tested at its centre. Each
// edge clears the samples on its outer side, row by row.
OcclusionBuffer::Mask OcclusionBuffer::SampleMask(std::span<const Edge> edges, int cx, int cy) {
    static_assert(kCell == 8, "a row of samples is one byte of the mask");
    const float x0 = static_cast<float>(cx * kCell) + 0.5f;
    Mask mask = 0;
    for (int j = 0; j < kCell; ++j) {
        const float y = static_cast<float>(cy * kCell + j) + 0.5f;
        unsigned row = 0xFFu;
        for (const Edge& e : edges) {
            const float rest = e.b * y + e.c;
            if (std::fabs(e.a) < 1e-12f) {
                if (rest <= 0.0f) row = 0;
                continue;
            }
            // Inside where x0 + i passes the edge's crossing t of the row.
            const float t = std::clamp(-rest / e.a - x0, -2.0f, 9.0f);
            if (e.a > 0.0f) {
                // A crossing at 2.3 keeps samples 3 to 7, which is 0xF8. One exactly at 2 also
                // starts at 3, since a sample on the edge is not inside.
                const int from = static_cast<int>(std::floor(t)) + 1;  // i > t
                row &= from <= 0 ? 0xFFu : from >= 8 ? 0u : (0xFFu << from) & 0xFFu;
            } else {
                // The mirror case: a crossing at 4.5 keeps samples 0 to 4, which is 0x1F.
                const int to = static_cast<int>(std::ceil(t)) - 1;  // i < t
                row &= to >= 7 ? 0xFFu : to < 0 ? 0u : 0xFFu >> (7 - to);
            }
        }
        // The row is widened to Mask before the shift, as the last row moves up by 56 bits.
        mask |= Mask{row} << (j * kCell);
    }
    return mask;
}

OcclusionBuffer::Mask OcclusionBuffer::MissingSamples(int cx, int cy) const {
    // Only cells in the last column or row can stick out of the image, so the others leave without
    // the loops.
    if ((cx + 1) * kCell <= pixelsWide && (cy + 1) * kCell <= pixelsHigh) return 0;
    Mask missing = 0;
    for (int j = 0; j < kCell; ++j)
        for (int i = 0; i < kCell; ++i)
            if (cx * kCell + i >= pixelsWide || cy * kCell + j >= pixelsHigh)
                missing = missing | Mask{1} << (j * kCell + i);
    return missing;
}

void OcclusionBuffer::Cover(int cx, int cy, Mask mask, float depth) {
    const size_t k = Index(cx, cy);
    if (depth >= fullDepth[k]) return;  // behind what already covers the whole cell
    // Samples beyond the image can never show anything, so they count as covered. At a width of
    // 100 these are columns 4 to 7 of cell 12.
    const Mask missing = MissingSamples(cx, cy);
    if ((mask | missing) == kAllSamples) {
        fullDepth[k] = depth;
    } else {
        // Faces that meet in this cell add up until they cover it, at the farthest of them.
        partDepth[k] = partMask[k] ? std::max(partDepth[k], depth) : depth;
        partMask[k] = partMask[k] | mask;
        // If one face covers the left half at depth 0.4 and another the right half at 0.6, the
        // first call stops here and the second closes the cell at 0.6.
        if ((partMask[k] | missing) != kAllSamples) return;
        fullDepth[k] = std::min(fullDepth[k], partDepth[k]);
        // An empty mask also marks partDepth as out of use, so the next partial face starts from
        // its own depth.
        partMask[k] = 0;
    }
    // What was gathered is of no use once the whole cell is nearer than it.
    if (partMask[k] && partDepth[k] >= fullDepth[k]) partMask[k] = 0;
}
