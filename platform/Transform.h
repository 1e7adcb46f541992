#pragma once
// Position, rotation and scale of a scene object, local to its parent; the
// world values are derived through the parent chain on demand (hierarchies
// here are shallow, so nothing is cached).

#include "platform/Math.h"

class SceneObject;

class Transform {
public:
    explicit Transform(SceneObject& object) : owner(object) {}

    Vector3 localPosition;
    Quaternion localRotation;
    Vector3 localScale = Vector3::One();

    SceneObject& Owner() const { return owner; }
    Transform* Parent() const;

    Vector3 Position() const;
    void SetPosition(Vector3 world);
    Quaternion Rotation() const;
    void SetRotation(Quaternion world);
    Vector3 LossyScale() const;

    Vector3 LocalEulerAngles() const { return localRotation.EulerAngles(); }
    void SetLocalEulerAngles(Vector3 e) { localRotation = Quaternion::Euler(e); }
    Vector3 EulerAngles() const { return Rotation().EulerAngles(); }
    void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }

    Vector3 Forward() const { return Rotation() * Vector3::Forward(); }
    Vector3 Right() const { return Rotation() * Vector3::Right(); }
    Vector3 Up() const { return Rotation() * Vector3::Up(); }

    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;
    void Rotate(Vector3 axis, float degrees);  // about a world axis through the object
    void LookAt(Vector3 worldTarget, Vector3 up = Vector3::Up());

private:
    SceneObject& owner;
};
