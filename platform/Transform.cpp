/*
 * Converts points, positions, rotations and scale between an object's local space and the world by
 * recursing through its parents. World setters turn their argument into the parent's space and
 * store only that local value, so children follow when an ancestor moves.
 */
#include "platform/Transform.h"

#include "platform/SceneObject.h"

Transform* Transform::Parent() const {
    SceneObject* p = owner.Parent();
    return p ? &p->transform : nullptr;
}

Vector3 Transform::TransformPoint(Vector3 local) const {
    // Scale, then rotation, then translation: point (1, 0, 0) with scale 2, no rotation and
    // position (5, 0, 0) becomes (7, 0, 0).
    const Vector3 inParent = localRotation * Vector3::Scale(local, localScale) + localPosition;
    const Transform* p = Parent();
    return p ? p->TransformPoint(inParent) : inParent;
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    const Transform* p = Parent();
    const Vector3 inParent = p ? p->InverseTransformPoint(world) : world;
    const Vector3 v = localRotation.Inverse() * (inParent - localPosition);
    // A zero scale flattens its axis and cannot be undone, so that component comes back as 0
    // instead of infinity or NaN.
    auto safeDiv = [](float a, float b) { return b != 0.0f ? a / b : 0.0f; };
    return {safeDiv(v.x, localScale.x), safeDiv(v.y, localScale.y), safeDiv(v.z, localScale.z)};
}

Vector3 Transform::Position() const {
    const Transform* p = Parent();
    return p ? p->TransformPoint(localPosition) : localPosition;
}

void Transform::SetPosition(Vector3 world) {
    const Transform* p = Parent();
    localPosition = p ? p->InverseTransformPoint(world) : world;
}

Quaternion Transform::Rotation() const {
    const Transform* p = Parent();
    return p ? p->Rotation() * localRotation : localRotation;
}

void Transform::SetRotation(Quaternion world) {
    const Transform* p = Parent();
    // Rotation() is parent * local, so the parent's inverse must multiply from the left.
    localRotation = p ? (p->Rotation().Inverse() * world).Normalized() : world.Normalized();
}

Vector3 Transform::LossyScale() const {
    const Transform* p = Parent();
    return p ? Vector3::Scale(p->LossyScale(), localScale) : localScale;
}

void Transform::Rotate(Vector3 axis, float degrees) {
    SetRotation(Quaternion::AngleAxis(degrees, axis) * Rotation());
}

void Transform::LookAt(Vector3 worldTarget, Vector3 up) {
    SetRotation(Quaternion::LookRotation(worldTarget - Position(), up));
}
