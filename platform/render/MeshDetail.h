#pragma once
// How finely the desktop renderer cuts a primitive for one renderer. Light is
// worked out per vertex, so flat faces are cut into a grid fine enough that a
// lamp's pool of light falls smoothly across a wall, while a drawer handle
// keeps its two triangles a side; round shapes get as many segments as their
// size on screen needs for a smooth outline. The largest detail is exactly
// the engine's own primitive. GL-free, so it is tested on its own.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>

#include "platform/render/Mesh.h"

struct MeshDetail {
    // Flat shapes: cuts along the object's x, y and z axes (1..kFaceCuts).
    // Round shapes: segments around, cuts unused.
    uint8_t x = 1, y = 1, z = 1;
    uint8_t segments = 0;

    // Lit vertices this far apart at most, on faces up to kFaceCuts times as long.
    static constexpr float kVertexSpacing = 0.7f;
    // Outlines of round shapes stay within this many pixels of the true curve.
    static constexpr float kOutlineError = 0.5f;
    static constexpr int kMinSegments = 6;
    static constexpr int kMaxSegments = 24;

    static bool IsRound(PrimitiveType t) {
        return t == PrimitiveType::Cylinder || t == PrimitiveType::Sphere ||
               t == PrimitiveType::Capsule;
    }

    static int CutsFor(float metres) {
        const int cuts = static_cast<int>(std::ceil(metres / kVertexSpacing - 1e-4f));
        return std::clamp(cuts, 1, Mesh::kFaceCuts);
    }

    // Segments whose chords stay within kOutlineError of a circle of that radius
    // on screen, rounded up to a few shared steps.
    static int SegmentsFor(float radiusPixels) {
        static constexpr int kSteps[] = {6, 8, 12, 16, kMaxSegments};
        if (!(radiusPixels > kOutlineError)) return kMinSegments;
        const float needed = 3.14159265f / std::acos(1.0f - kOutlineError / radiusPixels);
        for (int s : kSteps)
            if (static_cast<float>(s) >= needed) return s;
        return kMaxSegments;
    }

    // Flat shapes by the object's size in metres along its own axes.
    static MeshDetail ForFlat(Vector3 size) {
        MeshDetail d;
        d.x = static_cast<uint8_t>(CutsFor(size.x));
        d.y = static_cast<uint8_t>(CutsFor(size.y));
        d.z = static_cast<uint8_t>(CutsFor(size.z));
        return d;
    }
    static MeshDetail ForRound(float radiusPixels) {
        MeshDetail d;
        d.segments = static_cast<uint8_t>(SegmentsFor(radiusPixels));
        return d;
    }
    static MeshDetail Full(PrimitiveType t) {
        return IsRound(t) ? ForRound(1e9f) : ForFlat({1e9f, 1e9f, 1e9f});
    }

    // One number per shape and detail, for caches.
    static uint32_t Key(PrimitiveType t, MeshDetail d) {
        return static_cast<uint32_t>(t) << 24 | static_cast<uint32_t>(d.x) << 18 |
               static_cast<uint32_t>(d.y) << 15 | static_cast<uint32_t>(d.z) << 12 |
               static_cast<uint32_t>(d.segments);
    }

    // A flat face of a box, plane or quad as Mesh::Build lays it out: the grid
    // runs from `origin` along `right` (u) and `up` (v), cut along the object's
    // axes `rightAxis` and `upAxis`.
    struct Face {
        Vector3 origin, right, up, normal;
        int rightAxis, upAxis;
    };
    static std::span<const Face> Faces(PrimitiveType t) {
        static constexpr float h = 0.5f;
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
    // The face's corners in the order its triangles are wound.
    static std::array<Vector3, 4> WoundCorners(const Face& f) {
        const Vector3 a = f.origin, b = f.origin + f.right, c = f.origin + f.right + f.up,
                      d = f.origin + f.up;
        if (Winds(f)) return {a, b, c, d};
        return {a, d, c, b};
    }

    // Where a face of a flat shape lies in Build's mesh: the faces follow one
    // another, each a grid of cutsRight x cutsUp squares whose corners come
    // first, row by row, then six indices a square in the same order. A
    // renderer can so draw some squares of a face and leave out the rest.
    struct FaceSpan {
        uint32_t firstVertex = 0, firstIndex = 0;
        int cutsRight = 1, cutsUp = 1;
        uint32_t VertexCount() const {
            return static_cast<uint32_t>((cutsRight + 1) * (cutsUp + 1));
        }
        int Squares() const { return cutsRight * cutsUp; }
    };
    static constexpr size_t kMaxFaces = 6;
    static std::array<FaceSpan, kMaxFaces> Spans(PrimitiveType t, MeshDetail d) {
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

    // The primitive at this detail, laid out as Mesh::Build lays it out (the
    // same faces, corners, UVs and winding), so textures sit the same at every detail.
    static Mesh Build(PrimitiveType t, MeshDetail d) {
        if (IsRound(t)) return Mesh::Build(t, std::clamp<int>(d.segments, 3, kMaxSegments));
        Mesh m;
        for (const Face& f : Faces(t))
            AddFace(m, f, d.CutsAlong(f.rightAxis), d.CutsAlong(f.upAxis));
        return m;
    }

private:
    int CutsAlong(int axis) const { return std::max<int>(axis == 0 ? x : axis == 1 ? y : z, 1); }
    // Whether cross(right, up) points along the normal, which decides the winding.
    static bool Winds(const Face& f) {
        return Vector3::Dot(Vector3::Cross(f.right, f.up), f.normal) > 0.0f;
    }
    static void AddFace(Mesh& m, const Face& f, int cutsRight, int cutsUp) {
        const auto base = static_cast<uint32_t>(m.vertices.size());
        for (int j = 0; j <= cutsUp; ++j)
            for (int i = 0; i <= cutsRight; ++i) {
                const float u = static_cast<float>(i) / static_cast<float>(cutsRight),
                            v = static_cast<float>(j) / static_cast<float>(cutsUp);
                m.vertices.push_back({f.origin + f.right * u + f.up * v, f.normal, {u, v}});
            }
        const bool along = Winds(f);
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
};
