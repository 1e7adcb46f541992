/*
 * Chooses how finely a primitive is cut and builds the mesh for that choice. Sizes in metres or
 * pixels become counts held in a MeshDetail; Build hands round shapes to Mesh::Build and lays flat
 * ones out from the table in Faces. Spans walks that table in the same order with the same cuts,
 * so its offsets fit the mesh that Build returns for an equal detail.
 */
#include "platform/render/MeshDetail.h"

#include <cmath>

int MeshDetail::CutsFor(float metres) {
    // The small subtraction keeps rounding noise from adding a cut when the length is a whole
    // number of spacings. 1.5 m is 2.14 spacings and gets 3 cuts; 10 m would need 15 and is held
    // to 6.
    const int cuts = static_cast<int>(std::ceil(metres / kVertexSpacing - 1e-4f));
    return std::clamp(cuts, 1, Mesh::kFaceCuts);
}

int MeshDetail::SegmentsFor(float radiusPixels) {
    static constexpr int kSteps[] = {6, 8, 12, 16, kMaxSegments};
    // Written as a negation so that NaN also ends here. Much smaller radii would leave the range
    // of acos below.
    if (!(radiusPixels > kOutlineError)) return kMinSegments;
    // A chord of n segments strays from a circle of radius r by r * (1 - cos(pi / n)), solved here
    // for n. A radius of 10 pixels needs 9.9 and gets 12. For a huge radius the result is
    // infinite, no step is enough and the maximum is returned.
    const float needed = 3.14159265f / std::acos(1.0f - kOutlineError / radiusPixels);
    for (int s : kSteps)
        if (static_cast<float>(s) >= needed) return s;
    return kMaxSegments;
}

MeshDetail MeshDetail::ForFlat(Vector3 size) {
    MeshDetail d;
    d.x = static_cast<uint8_t>(CutsFor(size.x));
    d.y = static_cast<uint8_t>(CutsFor(size.y));
    d.z = static_cast<uint8_t>(CutsFor(size.z));
    return d;
}

// The cuts stay at 1, as segments stays at 0 in ForFlat, so details that mean the same give the
// same Key.
MeshDetail MeshDetail::ForRound(float radiusPixels) {
    MeshDetail d;
    d.segments = static_cast<uint8_t>(SegmentsFor(radiusPixels));
    return d;
}

MeshDetail MeshDetail::Full(PrimitiveType t) {
    // Sizes far past both limits, giving 6 cuts or 24 segments. 1e9 divided by the spacing still
    // fits an int in CutsFor.
    return IsRound(t) ? ForRound(1e9f) : ForFlat({1e9f, 1e9f, 1e9f});
}

std::span<const MeshDetail::Face> MeshDetail::Faces(PrimitiveType t) {
    static constexpr float h = 0.5f;
    // The last two numbers are the object axes that right and up run along, 0 for x, 1 for y and 2
    // for z: the right side runs along z, then y.
    static constexpr Face kBox[] = {
        {{-h, -h, -h}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}, 0, 1},  // back (-Z)
        {{h, -h, h}, {-1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 0, 1},    // front (+Z)
        {{h, -h, -h}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}, 2, 1},    // right
        {{-h, -h, h}, {0, 0, -1}, {0, 1, 0}, {-1, 0, 0}, 2, 1},  // left
        {{-h, h, -h}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}, 0, 2},    // top
        {{-h, -h, h}, {1, 0, 0}, {0, 0, -1}, {0, -1, 0}, 0, 2},  // bottom
    };
    static constexpr Face kPlane[] = {{{-h, 0, -h}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}, 0, 2}};
    static constexpr Face kQuad[] = {{{-h, -h, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}, 0, 1}};
    switch (t) {
        case PrimitiveType::Box:
            return kBox;
        case PrimitiveType::Plane:
            return kPlane;
        case PrimitiveType::Quad:
            return kQuad;
        default:
            return {};
    }
}

std::array<Vector3, 4> MeshDetail::WoundCorners(const Face& f) {
    const Vector3 a = f.origin, b = f.origin + f.right, c = f.origin + f.right + f.up,
                  d = f.origin + f.up;
    if (Winds(f)) return {a, b, c, d};
    // Swapping b and d turns the direction round but still starts at the origin corner.
    return {a, d, c, b};
}

std::array<MeshDetail::FaceSpan, MeshDetail::kMaxFaces> MeshDetail::Spans(PrimitiveType t,
                                                                          MeshDetail d) {
    // Entries past the shape's last face keep their defaults, so take the number of faces from
    // Faces. For a box cut 2, 1 and 3 along x, y and z, the back face has 6 vertices and 12
    // indices, so the front starts at vertex 6 and index 12.
    std::array<FaceSpan, kMaxFaces> spans{};
    uint32_t vertex = 0, index = 0;
    const std::span<const Face> faces = Faces(t);
    for (size_t k = 0; k < faces.size(); ++k) {
        FaceSpan& s = spans[k];
        s.firstVertex = vertex;
        s.firstIndex = index;
        s.cutsRight = d.CutsAlong(faces[k].rightAxis);
        s.cutsUp = d.CutsAlong(faces[k].upAxis);
        vertex += s.VertexCount();
        index += static_cast<uint32_t>(s.Squares() * 6);
    }
    return spans;
}

Mesh MeshDetail::Build(PrimitiveType t, MeshDetail d) {
    if (IsRound(t)) return Mesh::Build(t, std::clamp<int>(d.segments, 3, kMaxSegments));
    Mesh m;
    for (const Face& f : Faces(t)) AddFace(m, f, d.CutsAlong(f.rightAxis), d.CutsAlong(f.upAxis));
    return m;
}

bool MeshDetail::Winds(const Face& f) {
    return Vector3::Dot(Vector3::Cross(f.right, f.up), f.normal) > 0.0f;
}

void MeshDetail::AddFace(Mesh& m, const Face& f, int cutsRight, int cutsUp) {
    const auto base = static_cast<uint32_t>(m.vertices.size());
    for (int j = 0; j <= cutsUp; ++j)
        for (int i = 0; i <= cutsRight; ++i) {
            const float u = static_cast<float>(i) / static_cast<float>(cutsRight),
                        v = static_cast<float>(j) / static_cast<float>(cutsUp);
            m.vertices.push_back({f.origin + f.right * u + f.up * v, f.normal, {u, v}});
        }
    const bool along = Winds(f);
    // The two directions may be cut differently; the step to the next row depends on cutsRight
    // alone.
    const auto row = static_cast<uint32_t>(cutsRight + 1);
    for (uint32_t j = 0; j < static_cast<uint32_t>(cutsUp); ++j)
        for (uint32_t i = 0; i < static_cast<uint32_t>(cutsRight); ++i) {
            const uint32_t a = base + j * row + i, b = a + 1, c = a + row + 1, e = a + row;
            if (along)
                m.indices.insert(m.indices.end(), {a, b, c, a, c, e});
            else
                m.indices.insert(m.indices.end(), {a, c, b, a, e, c});
        }
}
