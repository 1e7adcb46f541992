#pragma once
// How finely the frame builder cuts a primitive for one renderer. Light is
// worked out per vertex, so flat faces are cut into a grid fine enough that a
// lamp's pool of light falls smoothly across a wall, while a drawer handle
// keeps its two triangles a side; round shapes get as many segments as their
// size on screen needs for a smooth outline. The largest detail is exactly
// the engine's own primitive.

#include <algorithm>
#include <array>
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

    static int CutsFor(float metres);

    // Segments whose chords stay within kOutlineError of a circle of that radius
    // on screen, rounded up to a few shared steps.
    static int SegmentsFor(float radiusPixels);

    // Flat shapes by the object's size in metres along its own axes.
    static MeshDetail ForFlat(Vector3 size);
    static MeshDetail ForRound(float radiusPixels);
    static MeshDetail Full(PrimitiveType t);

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
    static std::span<const Face> Faces(PrimitiveType t);
    // The face's corners in the order its triangles are wound.
    static std::array<Vector3, 4> WoundCorners(const Face& f);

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
    static std::array<FaceSpan, kMaxFaces> Spans(PrimitiveType t, MeshDetail d);

    // The primitive at this detail, laid out as Mesh::Build lays it out (the
    // same faces, corners, UVs and winding), so textures sit the same at every detail.
    static Mesh Build(PrimitiveType t, MeshDetail d);

private:
    int CutsAlong(int axis) const { return std::max<int>(axis == 0 ? x : axis == 1 ? y : z, 1); }
    // Whether cross(right, up) points along the normal, which decides the winding.
    static bool Winds(const Face& f);
    static void AddFace(Mesh& m, const Face& f, int cutsRight, int cutsUp);
};
