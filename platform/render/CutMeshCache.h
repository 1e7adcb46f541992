#pragma once
// The primitives as the frame builder draws them: each shape cut for one
// detail (MeshDetail), made on first use and kept for the builder's life, so
// a frame only looks its cuts up. A cut stays on the CPU: its vertices are
// placed in the world into the frame's vertex stream.

#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshDetail.h"

struct CutMesh {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;
    Vector3 lo, hi;  // the primitive's bounds
    Vector3 centre;
    float radius = 0.0f;
    size_t faceCount = 0;  // flat shapes: where each face lies, to draw some of it
    std::array<MeshDetail::FaceSpan, MeshDetail::kMaxFaces> faces{};
};

class CutMeshCache {
public:
    static constexpr size_t kPrimitives = 6;

    CutMeshCache();

    // The shape at that detail.
    const CutMesh& Get(PrimitiveType type, MeshDetail detail);
    // The shape's bounds, centre and radius alone (no vertices); null for an
    // unknown type, which content cannot make but a cast can.
    const CutMesh* Bounds(PrimitiveType type) const;

private:
    std::array<CutMesh, kPrimitives> bounds{};
    std::unordered_map<uint32_t, CutMesh> cuts;  // by MeshDetail::Key
};
