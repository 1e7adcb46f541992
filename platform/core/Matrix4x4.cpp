/*
 * Builds, combines and applies 4x4 transforms for column vectors, with the translation in the last
 * column. In a product the right-hand matrix acts first, so a projection goes to the left of the
 * transforms before it. Inverse indexes the column-major array directly, while the other methods
 * go through At, so a change of storage order must reach both. The projections set only some cells
 * and leave the rest as a new Matrix4x4 has them.
 */
#include "platform/core/Matrix4x4.h"

#include <cmath>

Matrix4x4 Matrix4x4::TRS(Vector3 position, Quaternion rotation, Vector3 scale) {
    // Turning a vector assumes unit length; without this step a longer quaternion would distort
    // the axes.
    const Quaternion q = rotation.Normalized();
    const Vector3 r = q * Vector3::Right();
    const Vector3 u = q * Vector3::Up();
    const Vector3 f = q * Vector3::Forward();
    Matrix4x4 t;
    // Each column is where a local axis lands, so scale acts first, then rotation, then position.
    // With scale (2, 1, 1), 90 degrees about Y and position (0, 0, 5), the point (1, 0, 0) goes to
    // (0, 0, -2) and ends at (0, 0, 3).
    const Vector3 cols[3] = {r * scale.x, u * scale.y, f * scale.z};
    for (int c = 0; c < 3; ++c) {
        t.At(0, c) = cols[c].x;
        t.At(1, c) = cols[c].y;
        t.At(2, c) = cols[c].z;
        t.At(3, c) = 0.0f;
    }
    t.At(0, 3) = position.x;
    t.At(1, 3) = position.y;
    t.At(2, 3) = position.z;
    t.At(3, 3) = 1.0f;
    return t;
}

Matrix4x4 Matrix4x4::Perspective(float fovY, float aspect, float nearPlane, float farPlane) {
    Matrix4x4 p;
    // `fovY` is the full vertical angle in degrees; at 90, f is 1 and a point with y = z lands on
    // the top edge.
    const float f = 1.0f / std::tan(fovY * Mathf::Deg2Rad * 0.5f);
    const float depth = farPlane - nearPlane;
    p.At(0, 0) = f / aspect;
    p.At(1, 1) = f;
    // Depth runs from -1 at the near plane to 1 at the far one. With planes 1 and 3 the two terms
    // are 2 and -3: z = 1 gives (2 - 3) / 1 = -1, and z = 3 gives (6 - 3) / 3 = 1. The planes must
    // differ.
    p.At(2, 2) = (farPlane + nearPlane) / depth;
    p.At(2, 3) = -2.0f * farPlane * nearPlane / depth;
    // Copies z into w, so the later divide shrinks things with distance; the view looks along +Z.
    p.At(3, 2) = 1.0f;
    p.At(3, 3) = 0.0f;
    return p;
}

Matrix4x4 Matrix4x4::Ortho2D(float width, float height) {
    Matrix4x4 o;
    o.At(0, 0) = 2.0f / width;
    // The minus sign makes y grow downward from the top left: at 800 by 600, (0, 0) maps to (-1,
    // 1) and (800, 600) to (1, -1).
    o.At(1, 1) = -2.0f / height;
    o.At(0, 3) = -1.0f;
    o.At(1, 3) = 1.0f;
    return o;
}

Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const {
    Matrix4x4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k) s += At(row, k) * o.At(k, c);
            r.At(row, c) = s;
        }
    return r;
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
    const float x = At(0, 0) * p.x + At(0, 1) * p.y + At(0, 2) * p.z + At(0, 3);
    const float y = At(1, 0) * p.x + At(1, 1) * p.y + At(1, 2) * p.z + At(1, 3);
    const float z = At(2, 0) * p.x + At(2, 1) * p.y + At(2, 2) * p.z + At(2, 3);
    const float w = At(3, 0) * p.x + At(3, 1) * p.y + At(3, 2) * p.z + At(3, 3);
    // The divide completes a perspective projection and changes nothing when w is 1. With w almost
    // zero the undivided values are returned, so callers get no infinities.
    return std::fabs(w) > 1e-12f ? Vector3{x / w, y / w, z / w} : Vector3{x, y, z};
}

// Leaves out the translation column and the divide by w, as directions have no position. The
// length still changes with scale.
Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
    return {At(0, 0) * v.x + At(0, 1) * v.y + At(0, 2) * v.z,
            At(1, 0) * v.x + At(1, 1) * v.y + At(1, 2) * v.z,
            At(2, 0) * v.x + At(2, 1) * v.y + At(2, 2) * v.z};
}

// For a pure rotation this is also the inverse.
Matrix4x4 Matrix4x4::Transposed() const {
    Matrix4x4 t;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) t.At(r, c) = At(c, r);
    return t;
}

Matrix4x4 Matrix4x4::Inverse() const {
    // Cofactor expansion (the classic 4x4 form), on the column-major array.
    const float* a = m;
    // Holds the adjugate, the transposed cofactors; it becomes the inverse only after the division
    // by the determinant below.
    float inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] +
             a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] -
             a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] +
             a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] -
              a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] -
             a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] +
             a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] -
             a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] +
              a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] -
             a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] +
              a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] -
              a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] -
             a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // Reuses the cofactors already computed to expand the determinant.
    const float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    // A matrix that flattens space, such as one with a zero scale, has no inverse and yields the
    // identity. A uniform scale of 1e-7 does too, since its determinant is about 1e-21.
    if (std::fabs(det) < 1e-20f) return Identity();
    Matrix4x4 r;
    for (int i = 0; i < 16; ++i) r.m[i] = inv[i] / det;
    return r;
}
