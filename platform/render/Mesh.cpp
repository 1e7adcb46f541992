/*
 * Builds the vertex and index lists of the primitives on the CPU. Flat faces come from a cut grid;
 * round shapes come from rings of vertices that are joined into bands afterwards, with discs
 * closing the cylinder. The helpers append to the same two vectors, so a shape notes the vertex
 * count before it adds rings and hands that number to AddBands. Build makes a new mesh on each
 * call, while Primitive keeps one per type at the default segment count.
 */
#include "platform/render/Mesh.h"

#include <array>
#include <cmath>

#include "platform/scene/TypeBuilder.h"

namespace {
constexpr EnumName kPrimitiveNames[] = {
    {"Box", static_cast<int>(PrimitiveType::Box)},
    {"Cylinder", static_cast<int>(PrimitiveType::Cylinder)},
    {"Sphere", static_cast<int>(PrimitiveType::Sphere)},
    {"Capsule", static_cast<int>(PrimitiveType::Capsule)},
    {"Plane", static_cast<int>(PrimitiveType::Plane)},
    {"Quad", static_cast<int>(PrimitiveType::Quad)},
};
// Primitive casts 0 to kPrimitiveCount - 1 to the enum, so this must match the number of
// enumerators, which must stay numbered from 0 without gaps.
constexpr int kPrimitiveCount = 6;
}  // namespace

std::span<const EnumName> EnumNames(PrimitiveType) {
    return kPrimitiveNames;
}

// Starts from the first vertex and not from zero, or a mesh lying wholly on one side of the origin
// would get bounds stretched to it. With no vertices there is nothing to start from, hence the
// default vector.
Vector3 Mesh::BoundsMin() const {
    if (vertices.empty()) return {};
    Vector3 lo = vertices[0].position;
    for (const MeshVertex& v : vertices)
        lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y),
              std::min(lo.z, v.position.z)};
    return lo;
}

Vector3 Mesh::BoundsMax() const {
    if (vertices.empty()) return {};
    Vector3 hi = vertices[0].position;
    for (const MeshVertex& v : vertices)
        hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y),
              std::max(hi.z, v.position.z)};
    return hi;
}

// A flat quad from `origin` spanning `right` and `up`, facing `normal`, cut
// into a grid so that light worked out at the vertices falls smoothly across it.
void Mesh::AddQuad(Vector3 origin, Vector3 right, Vector3 up, Vector3 normal) {
    const int cuts = kFaceCuts;
    // Indices count from the vertices already in the mesh, so several faces can share it: with 6
    // cuts a face has 7 x 7 = 49 vertices, and the second face of a box starts at 49.
    const auto base = static_cast<uint32_t>(vertices.size());
    for (int j = 0; j <= cuts; ++j)
        for (int i = 0; i <= cuts; ++i) {
            // The cast must come before the division, as whole numbers would give 0 everywhere but
            // at the last cut. The loops include `cuts` itself, so the grid ends exactly on the
            // far edges.
            const float u = static_cast<float>(i) / cuts, v = static_cast<float>(j) / cuts;
            vertices.push_back({origin + right * u + up * v, normal, {u, v}});
        }
    // Wound so that cross(b - a, c - a) points along `normal`.
    const bool along = Vector3::Dot(Vector3::Cross(right, up), normal) > 0.0f;
    const auto row = static_cast<uint32_t>(cuts + 1);
    for (uint32_t j = 0; j < static_cast<uint32_t>(cuts); ++j)
        for (uint32_t i = 0; i < static_cast<uint32_t>(cuts); ++i) {
            // Corners of one square, going round it. With base 0 and rows of 7, the square at j =
            // 1, i = 2 is a = 9, b = 10, c = 17, d = 16.
            const uint32_t a = base + j * row + i, b = a + 1, c = a + row + 1, d = a + row;
            if (along)
                indices.insert(indices.end(), {a, b, c, a, c, d});
            else
                indices.insert(indices.end(), {a, c, b, a, d, c});
        }
}

// A ring of `segments + 1` vertices (the seam repeats for the texture).
void Mesh::AddRing(float y, float radius, Vector3 normalBase, float normalY, float v,
                   int segments) {
    for (int i = 0; i <= segments; ++i) {
        // The angle runs from +X towards +Z as i grows. The index order in AddBands and AddDisc
        // depends on this direction.
        const float a = 2.0f * Mathf::PI * static_cast<float>(i) / static_cast<float>(segments);
        const float c = std::cos(a), s = std::sin(a);
        // Only the x of normalBase is read, as the outward share of the normal; normalY is the
        // upward share. The cylinder passes 1 and 0 for a normal straight out from the axis.
        const Vector3 n = Vector3{c * normalBase.x, normalY, s * normalBase.x}.Normalized();
        vertices.push_back({{c * radius, y, s * radius},
                            n,
                            {static_cast<float>(i) / static_cast<float>(segments), v}});
    }
}

// Joins consecutive rings [first, first + rings) of `segments + 1` vertices into bands,
// outward facing.
void Mesh::AddBands(uint32_t first, int rings, int segments) {
    // The triangles face outward only if each ring lies above the one before, as the callers add
    // them. With 24 segments a row is 25 vertices, so the first square gives (0, 25, 1) and (1,
    // 25, 26) when first is 0.
    const auto row = static_cast<uint32_t>(segments + 1);
    for (int r = 0; r + 1 < rings; ++r)
        for (uint32_t i = 0; i < static_cast<uint32_t>(segments); ++i) {
            const uint32_t a = first + static_cast<uint32_t>(r) * row + i;
            const uint32_t b = a + row;
            indices.insert(indices.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
}

// A flat disc at height y facing up or down.
void Mesh::AddDisc(float y, float radius, bool up, int segments) {
    // The disc has its own rim vertices, since those of a cylinder's side carry normals pointing
    // outward and would shade the edge as if it were round.
    const auto centre = static_cast<uint32_t>(vertices.size());
    const Vector3 n{0, up ? 1.0f : -1.0f, 0};
    vertices.push_back({{0, y, 0}, n, {0.5f, 0.5f}});
    for (int i = 0; i <= segments; ++i) {
        const float a = 2.0f * Mathf::PI * static_cast<float>(i) / static_cast<float>(segments);
        const float c = std::cos(a), s = std::sin(a);
        vertices.push_back({{c * radius, y, s * radius}, n, {0.5f + 0.5f * c, 0.5f + 0.5f * s}});
    }
    for (uint32_t i = 0; i < static_cast<uint32_t>(segments); ++i) {
        const uint32_t a = centre + 1 + i;
        if (up)
            indices.insert(indices.end(), {centre, a + 1, a});
        else
            indices.insert(indices.end(), {centre, a, a + 1});
    }
}

// `count` rings of a sphere of `radius` from latitude lat0 to lat1 (radians,
// -pi/2 at the bottom), centred at height `yOffset`, textured from v0 to v1.
void Mesh::AddSphereRings(float radius, float lat0, float lat1, int count, float yOffset, float v0,
                          float v1, int segments) {
    for (int r = 0; r < count; ++r) {
        // A single ring would divide by zero here; it is put at lat0 instead.
        const float t = count > 1 ? static_cast<float>(r) / static_cast<float>(count - 1) : 0.0f;
        const float lat = lat0 + (lat1 - lat0) * t;
        const float ringRadius = std::cos(lat) * radius;
        const float y = std::sin(lat) * radius + yOffset;
        // On a sphere the normal has the direction of the position from the centre, so the cosine
        // and sine of the latitude serve for both.
        AddRing(y, ringRadius, {std::cos(lat), 0, 0}, std::sin(lat), v0 + (v1 - v0) * t, segments);
    }
}

// Each face has its own 49 vertices, so that normals stay flat up to the edges: 294 vertices and
// 1296 indices in all. MeshDetail::Faces lists the same faces in the same order, and the two must
// be changed together.
void Mesh::AddBox() {
    const float h = 0.5f;
    AddQuad({-h, -h, -h}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1});  // back (-Z)
    AddQuad({h, -h, h}, {-1, 0, 0}, {0, 1, 0}, {0, 0, 1});    // front (+Z)
    AddQuad({h, -h, -h}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0});    // right
    AddQuad({-h, -h, h}, {0, 0, -1}, {0, 1, 0}, {-1, 0, 0});  // left
    AddQuad({-h, h, -h}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0});    // top
    AddQuad({-h, -h, h}, {1, 0, 0}, {0, 0, -1}, {0, -1, 0});  // bottom
}

void Mesh::AddCylinder(int segments) {
    const auto first = static_cast<uint32_t>(vertices.size());
    AddRing(-0.5f, 0.5f, {1, 0, 0}, 0.0f, 0.0f, segments);
    AddRing(0.5f, 0.5f, {1, 0, 0}, 0.0f, 1.0f, segments);
    // Joins the two side rings only. They must be the first rows after `first`, so the discs are
    // added later.
    AddBands(first, 2, segments);
    AddDisc(0.5f, 0.5f, true, segments);
    AddDisc(-0.5f, 0.5f, false, segments);
}

void Mesh::AddSphere(int segments) {
    // 24 segments give 13 rings, the first and last shrunk to the poles. The lower limit of 2
    // matters at 3 segments, where there would otherwise be only the two poles and nothing between
    // them.
    const int rings = std::max(segments / 2, 2) + 1;
    const auto first = static_cast<uint32_t>(vertices.size());
    AddSphereRings(0.5f, -Mathf::PI / 2, Mathf::PI / 2, rings, 0.0f, 0.0f, 1.0f, segments);
    AddBands(first, rings, segments);
}

// Two half spheres of radius 0.5 joined by a straight band: 2 tall in all.
void Mesh::AddCapsule(int segments) {
    const int cap = std::max(segments / 4, 2) + 1;
    const auto first = static_cast<uint32_t>(vertices.size());
    AddSphereRings(0.5f, -Mathf::PI / 2, 0.0f, cap, -0.5f, 0.0f, 0.25f, segments);
    AddSphereRings(0.5f, 0.0f, Mathf::PI / 2, cap, 0.5f, 0.75f, 1.0f, segments);
    // One call spans both halves. The last ring of the lower half and the first of the upper both
    // have radius 0.5, at heights -0.5 and 0.5, so the band between them is the straight side.
    AddBands(first, 2 * cap, segments);
}

Mesh Mesh::Build(PrimitiveType type, int segments) {
    // Zero segments would divide by zero in the rings, and fewer than three enclose no space. Flat
    // shapes ignore the number.
    segments = std::max(segments, 3);
    Mesh m;
    switch (type) {
        case PrimitiveType::Box:
            m.AddBox();
            break;
        case PrimitiveType::Plane:
            m.AddQuad({-0.5f, 0, -0.5f}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0});
            break;
        case PrimitiveType::Quad:
            m.AddQuad({-0.5f, -0.5f, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1});
            break;
        case PrimitiveType::Cylinder:
            m.AddCylinder(segments);
            break;
        case PrimitiveType::Sphere:
            m.AddSphere(segments);
            break;
        case PrimitiveType::Capsule:
            m.AddCapsule(segments);
            break;
    }
    return m;
}

const Mesh& Mesh::Primitive(PrimitiveType type) {
    static const std::array<Mesh, kPrimitiveCount> built = [] {
        std::array<Mesh, kPrimitiveCount> all;
        for (int i = 0; i < kPrimitiveCount; ++i)
            all[static_cast<size_t>(i)] = Build(static_cast<PrimitiveType>(i));
        return all;
    }();
    const auto index = static_cast<size_t>(type);
    // A negative value turns into a huge index, so anything outside the enum gets the box.
    return index < built.size() ? built[index] : built[0];
}
