#include "camera/Velmo_CameraFollow.h"

#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/TypeBuilder.h"

void Velmo_CameraFollow::Start() {
    // The first active object tagged "Player"; without one, whatever was authored stays.
    SceneObject* player = nullptr;
    Engine::Current().ForEachObject([&player](SceneObject& o) {
        if (!player && o.ActiveInHierarchy() && o.CompareTag("Player")) player = &o;
    });
    if (player) vehicle = player;
}

void Velmo_CameraFollow::Update() {
    SceneObject* followed = vehicle.Get();
    if (!followed) return;
    Transform& self = GetTransform();
    const Vector3 towards = followed->transform.Position() - self.Position();
    // Standing on the followed object gives no direction to look in.
    if (towards.SqrMagnitude() < 1e-12f) return;
    const Quaternion wanted = Quaternion::LookRotation(towards);
    self.SetRotation(Quaternion::Slerp(self.Rotation(), wanted, speed * Time::DeltaTime()));
}

void Velmo_CameraFollow::Reflect(TypeBuilder<Velmo_CameraFollow>& t) {
    t.Field("vehicle", &Velmo_CameraFollow::vehicle).Field("speed", &Velmo_CameraFollow::speed);
}

VELMO_REGISTER_COMPONENT(Velmo_CameraFollow);
