#pragma once
// Triangle meshes of the render model: the primitives that rooms, furniture,
// the baby and the hands are built from. Every primitive is centred on its
// object's origin and sized so that the object's scale gives its size in
// metres: box, cylinder and sphere fill the unit cube, the capsule is 1 wide
// and 2 tall, the plane is 1 x 1 facing up (+Y), the quad 1 x 1 facing back
// (-Z, towards a camera that looks along +Z).
// Data only: the frame builder cuts and places it, a back end draws it.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/core/Math.h"

struct EnumName;

enum class PrimitiveType { Box, Cylinder, Sphere, Capsule, Plane, Quad };
std::span<const EnumName> EnumNames(PrimitiveType);

struct MeshVertex {
    Vector3 position;
    Vector3 normal;
    Vector2 uv;
};

class Mesh {
public:
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;  // triangles (a, b, c) with cross(b - a, c - a) outward

    Vector3 BoundsMin() const;
    Vector3 BoundsMax() const;

    // Flat faces are cut into kFaceCuts x kFaceCuts squares.
    static constexpr int kFaceCuts = 6;

    // Built once per type and shared.
    static const Mesh& Primitive(PrimitiveType type);
    // `segments` around round shapes (at least 3).
    static Mesh Build(PrimitiveType type, int segments = 24);

private:
    void AddQuad(Vector3 origin, Vector3 right, Vector3 up, Vector3 normal);
    void AddRing(float y, float radius, Vector3 normalBase, float normalY, float v, int segments);
    void AddBands(uint32_t first, int rings, int segments);
    void AddDisc(float y, float radius, bool up, int segments);
    void AddSphereRings(float radius, float lat0, float lat1, int count, float yOffset, float v0,
                        float v1, int segments);
    void AddBox();
    void AddCylinder(int segments);
    void AddSphere(int segments);
    void AddCapsule(int segments);
};
