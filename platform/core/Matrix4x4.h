#pragma once
// A 4x4 matrix for the render model: object-to-world transforms, camera views
// and projections. Column-major (m[column * 4 + row]), so it uploads to a
// shader as it is. The world is left-handed like the rest of the engine
// (+X right, +Y up, +Z forward).

#include "platform/core/Math.h"

struct Matrix4x4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    float& At(int row, int column) { return m[column * 4 + row]; }
    float At(int row, int column) const { return m[column * 4 + row]; }

    static Matrix4x4 Identity() { return {}; }
    static Matrix4x4 TRS(Vector3 position, Quaternion rotation, Vector3 scale);
    // Perspective projection for a camera looking along +Z: depth `nearPlane`
    // maps to -1 and `farPlane` to +1 in clip space. `fovY` in degrees.
    static Matrix4x4 Perspective(float fovY, float aspect, float nearPlane, float farPlane);
    // Pixels of a `width` x `height` screen with y down, to clip space.
    static Matrix4x4 Ortho2D(float width, float height);

    Matrix4x4 operator*(const Matrix4x4& o) const;
    Vector3 MultiplyPoint(Vector3 p) const;  // with the perspective divide
    Vector3 MultiplyVector(Vector3 v) const;
    // General inverse; the identity for a singular matrix.
    Matrix4x4 Inverse() const;
    Matrix4x4 Transposed() const;
};
