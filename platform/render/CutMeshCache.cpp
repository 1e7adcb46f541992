/*
 * Works out the bounds of the primitives up front and builds their cut meshes on demand, keyed by
 * shape and detail; a cut starts as a copy of its shape's bounds entry.
 */
#include "platform/render/CutMeshCache.h"

CutMeshCache::CutMeshCache() {
    for (size_t i = 0; i < bounds.size(); ++i) {
        const Mesh& mesh = Mesh::Primitive(static_cast<PrimitiveType>(i));
        const Vector3 lo = mesh.BoundsMin(), hi = mesh.BoundsMax();
        bounds[i].lo = lo;
        bounds[i].hi = hi;
        bounds[i].centre = (lo + hi) * 0.5f;
        bounds[i].radius = (hi - lo).Magnitude() * 0.5f;
    }
}

const CutMesh* CutMeshCache::Bounds(PrimitiveType type) const {
    const auto kind = static_cast<size_t>(type);
    return kind < bounds.size() ? &bounds[kind] : nullptr;
}

// The type must be a known one, as it indexes bounds unchecked. References stay valid as the map
// grows, so callers may keep pointers to cuts.
const CutMesh& CutMeshCache::Get(PrimitiveType type, MeshDetail detail) {
    const uint32_t key = MeshDetail::Key(type, detail);
    if (auto it = cuts.find(key); it != cuts.end()) return it->second;
    Mesh mesh = MeshDetail::Build(type, detail);
    CutMesh cut = bounds[static_cast<size_t>(type)];
    cut.vertices = std::move(mesh.vertices);
    cut.indices = std::move(mesh.indices);
    cut.faceCount = MeshDetail::Faces(type).size();
    cut.faces = MeshDetail::Spans(type, detail);
    return cuts.emplace(key, std::move(cut)).first->second;
}
