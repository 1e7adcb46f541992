// How finely the desktop renderer cuts primitives: the finest detail is the
// engine's own mesh, coarser ones keep its faces, UVs and winding, and the
// detail chosen keeps lit vertices close on big faces and outlines smooth.

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "platform/render/MeshDetail.h"

namespace {

const PrimitiveType kAllTypes[] = {PrimitiveType::Box,    PrimitiveType::Cylinder,
                                   PrimitiveType::Sphere, PrimitiveType::Capsule,
                                   PrimitiveType::Plane,  PrimitiveType::Quad};

TEST(MeshDetail, FullDetailIsTheEnginePrimitive) {
    for (PrimitiveType type : kAllTypes) {
        SCOPED_TRACE(static_cast<int>(type));
        const Mesh built = MeshDetail::Build(type, MeshDetail::Full(type));
        const Mesh& engine = Mesh::Primitive(type);
        ASSERT_EQ(built.vertices.size(), engine.vertices.size());
        EXPECT_EQ(built.indices, engine.indices);
        for (size_t i = 0; i < built.vertices.size(); ++i) {
            EXPECT_EQ(built.vertices[i].position, engine.vertices[i].position) << i;
            EXPECT_EQ(built.vertices[i].normal, engine.vertices[i].normal) << i;
            EXPECT_EQ(built.vertices[i].uv, engine.vertices[i].uv) << i;
        }
    }
}

// A coarse box covers the same cube, each face still runs 0..1 in UV and is
// wound outward, and has the asked cuts: x by y on the back, z by y on the sides...
TEST(MeshDetail, CoarseFlatShapesKeepTheirFacesAndCutsPerAxis) {
    struct Case {
        PrimitiveType type;
        MeshDetail detail;
        size_t triangles;
    } cases[] = {
        {PrimitiveType::Box, MeshDetail::ForFlat({0.1f, 0.1f, 0.1f}), 12},
        {PrimitiveType::Box, MeshDetail::ForFlat({4.0f, 2.7f, 0.1f}),
         2 * 2 * (6 * 4 + 1 * 4 + 6 * 1)},
        {PrimitiveType::Plane, MeshDetail::ForFlat({3.0f, 0.0f, 1.0f}), 2 * 5 * 2},
        {PrimitiveType::Quad, MeshDetail::ForFlat({0.3f, 1.5f, 0.0f}), 2 * 1 * 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.type) << " " << int{c.detail.x} << "x"
                                        << int{c.detail.y} << "x" << int{c.detail.z});
        const Mesh m = MeshDetail::Build(c.type, c.detail);
        const Mesh& full = Mesh::Primitive(c.type);
        EXPECT_EQ(m.indices.size(), c.triangles * 3);
        EXPECT_EQ(m.BoundsMin(), full.BoundsMin());
        EXPECT_EQ(m.BoundsMax(), full.BoundsMax());
        for (const MeshVertex& v : m.vertices) {
            EXPECT_GE(v.uv.x, 0.0f);
            EXPECT_LE(v.uv.x, 1.0f);
            EXPECT_GE(v.uv.y, 0.0f);
            EXPECT_LE(v.uv.y, 1.0f);
        }
        for (size_t i = 0; i < m.indices.size(); i += 3) {
            const MeshVertex &a = m.vertices[m.indices[i]], &b = m.vertices[m.indices[i + 1]],
                             &d = m.vertices[m.indices[i + 2]];
            const Vector3 n = Vector3::Cross(b.position - a.position, d.position - a.position);
            EXPECT_GT(Vector3::Dot(n, a.normal), 0.0f) << "triangle " << i / 3;
        }
        // Each corner of the full mesh is a corner here too, with the same normal and UV.
        for (const MeshVertex& corner : full.vertices) {
            const bool isCorner = (corner.uv.x == 0.0f || corner.uv.x == 1.0f) &&
                                  (corner.uv.y == 0.0f || corner.uv.y == 1.0f);
            if (!isCorner) continue;
            bool found = false;
            for (const MeshVertex& v : m.vertices)
                found = found || (v.position == corner.position && v.normal == corner.normal &&
                                  v.uv == corner.uv);
            EXPECT_TRUE(found);
        }
    }
}

// The occlusion buffer takes a face's corners in the order its triangles are
// wound, to tell front from back as GL does.
TEST(MeshDetail, WoundCornersTurnAsTheFaceTriangles) {
    for (PrimitiveType type : {PrimitiveType::Box, PrimitiveType::Plane, PrimitiveType::Quad}) {
        SCOPED_TRACE(static_cast<int>(type));
        const Mesh m = MeshDetail::Build(type, MeshDetail::ForFlat({0.1f, 0.1f, 0.1f}));
        const auto faces = MeshDetail::Faces(type);
        ASSERT_EQ(m.indices.size(), faces.size() * 6);
        for (size_t f = 0; f < faces.size(); ++f) {
            const std::array<Vector3, 4> c = MeshDetail::WoundCorners(faces[f]);
            const Vector3 turn = Vector3::Cross(c[1] - c[0], c[2] - c[0]);
            EXPECT_GT(Vector3::Dot(turn, faces[f].normal), 0.0f) << "face " << f;
            // The same corners as the face's two triangles.
            for (int k = 0; k < 6; ++k) {
                const Vector3 v = m.vertices[m.indices[f * 6 + static_cast<size_t>(k)]].position;
                EXPECT_TRUE(v == c[0] || v == c[1] || v == c[2] || v == c[3]) << "face " << f;
            }
        }
    }
}

// A renderer draws some squares of a face and leaves out the rest by the
// spans: each face's corners and six indices a square lie where they say.
TEST(MeshDetail, SpansTellWhereEachFaceAndSquareLies) {
    struct Case {
        PrimitiveType type;
        Vector3 size;
    } cases[] = {{PrimitiveType::Box, {4.0f, 2.7f, 0.1f}},
                 {PrimitiveType::Box, {0.1f, 1.5f, 3.0f}},
                 {PrimitiveType::Plane, {3.0f, 0.0f, 1.0f}},
                 {PrimitiveType::Quad, {0.3f, 1.5f, 0.0f}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.type) << " " << c.size.x << "x"
                                        << c.size.y << "x" << c.size.z);
        const MeshDetail detail = MeshDetail::ForFlat(c.size);
        const Mesh m = MeshDetail::Build(c.type, detail);
        const auto faces = MeshDetail::Faces(c.type);
        const auto spans = MeshDetail::Spans(c.type, detail);
        uint32_t vertices = 0, indices = 0;
        for (size_t k = 0; k < faces.size(); ++k) {
            const MeshDetail::FaceSpan& s = spans[k];
            EXPECT_EQ(s.firstVertex, vertices) << "face " << k;
            EXPECT_EQ(s.firstIndex, indices) << "face " << k;
            const uint32_t row = static_cast<uint32_t>(s.cutsRight + 1);
            for (uint32_t v = s.firstVertex; v < s.firstVertex + s.VertexCount(); ++v)
                EXPECT_EQ(m.vertices[v].normal, faces[k].normal) << "face " << k;
            // Square (i, j) joins the grid corners (i, j), (i + 1, j), (i + 1, j + 1), (i, j + 1).
            for (int j = 0; j < s.cutsUp; ++j)
                for (int i = 0; i < s.cutsRight; ++i) {
                    const uint32_t a =
                        s.firstVertex + static_cast<uint32_t>(j) * row + static_cast<uint32_t>(i);
                    const std::set<uint32_t> corners{a, a + 1, a + row, a + row + 1};
                    const size_t at = s.firstIndex + 6 * static_cast<size_t>(j * s.cutsRight + i);
                    const std::set<uint32_t> used(m.indices.begin() + static_cast<long>(at),
                                                  m.indices.begin() + static_cast<long>(at + 6));
                    EXPECT_EQ(used, corners) << "face " << k << " square " << i << "," << j;
                }
            vertices += s.VertexCount();
            indices += static_cast<uint32_t>(6 * s.Squares());
        }
        EXPECT_EQ(vertices, m.vertices.size());
        EXPECT_EQ(indices, m.indices.size());
    }
}

TEST(MeshDetail, CutsKeepLitVerticesCloseUpToTheEngineCuts) {
    const struct {
        float metres;
        int cuts;
    } cases[] = {{0.0f, 1}, {0.05f, 1}, {0.7f, 1}, {0.71f, 2},
                 {1.4f, 2}, {2.5f, 4},  {4.2f, 6}, {40.0f, Mesh::kFaceCuts}};
    for (const auto& c : cases) EXPECT_EQ(MeshDetail::CutsFor(c.metres), c.cuts) << c.metres;
}

TEST(MeshDetail, SegmentsKeepTheOutlineWithinHalfAPixel) {
    int previous = 0;
    for (float radius = 0.0f; radius < 400.0f; radius += 0.25f) {
        const int n = MeshDetail::SegmentsFor(radius);
        EXPECT_GE(n, previous) << radius;  // never fewer for a bigger circle
        previous = n;
        const float error = radius * (1.0f - std::cos(3.14159265f / static_cast<float>(n)));
        if (n < MeshDetail::kMaxSegments) {
            EXPECT_LE(error, MeshDetail::kOutlineError + 1e-4f) << radius;
        }
    }
    EXPECT_EQ(MeshDetail::SegmentsFor(1e6f), MeshDetail::kMaxSegments);
    EXPECT_EQ(MeshDetail::SegmentsFor(0.0f), MeshDetail::kMinSegments);
}

TEST(MeshDetail, KeysTellEveryShapeAndDetailApart) {
    std::set<uint32_t> keys;
    size_t made = 0;
    for (PrimitiveType type : kAllTypes) {
        if (MeshDetail::IsRound(type)) {
            for (int s : {6, 8, 12, 16, 24}) {
                MeshDetail d;
                d.segments = static_cast<uint8_t>(s);
                keys.insert(MeshDetail::Key(type, d));
                ++made;
            }
            continue;
        }
        for (int x = 1; x <= Mesh::kFaceCuts; ++x)
            for (int y = 1; y <= Mesh::kFaceCuts; ++y)
                for (int z = 1; z <= Mesh::kFaceCuts; ++z) {
                    MeshDetail d;
                    d.x = static_cast<uint8_t>(x);
                    d.y = static_cast<uint8_t>(y);
                    d.z = static_cast<uint8_t>(z);
                    keys.insert(MeshDetail::Key(type, d));
                    ++made;
                }
    }
    EXPECT_EQ(keys.size(), made);
}

}  // namespace
