/*
 * Moves the player over the floor and pushes the body out of solid colliders. Update turns the
 * walking intent into a world step, MoveBy cuts it into short pieces, and Resolve corrects the
 * position after each piece. Without a capsule the player still moves, but nothing stops it.
 */
#include "platform/firstperson/FirstPersonMovement.h"

#include <cmath>

#include "platform/firstperson/FirstPersonInput.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Physics.h"
#include "platform/scene/Engine.h"
#include "platform/scene/TypeBuilder.h"

VELMO_REGISTER_COMPONENT(FirstPersonMovement);

void FirstPersonMovement::Reflect(TypeBuilder<FirstPersonMovement>& t) {
    t.Field("walkSpeed", &FirstPersonMovement::walkSpeed)
        .Field("stepHeight", &FirstPersonMovement::stepHeight)
        .Field("view", &FirstPersonMovement::view);
}

void FirstPersonMovement::Start() {
    body = GetComponent<CapsuleCollider>();
    if (body) Physics::Current().SetCharacterBody(body.Get());
}

void FirstPersonMovement::Update() {
    const FirstPersonInput* input = GetComponent<FirstPersonInput>();
    if (!input) return;
    const Vector2 move = input->Move();
    if (move.x == 0.0f && move.y == 0.0f) return;
    const Transform& facing = view ? view->transform : GetTransform();
    Vector3 forward = facing.Forward();
    forward.y = 0;
    forward = forward.Normalized();
    // A view straight up or down has no horizontal part to normalise, so world forward stands in.
    if (forward.SqrMagnitude() < 0.5f) forward = Vector3::Forward();
    // A quarter turn on the floor: forward (0, 0, 1) gives right (1, 0, 0).
    const Vector3 right{forward.z, 0, -forward.x};
    MoveBy((forward * move.y + right * move.x) * (walkSpeed * Time::DeltaTime()));
}

void FirstPersonMovement::MoveBy(Vector3 delta) {
    delta.y = 0;
    // Long steps are cut so that a body never passes through a thin wall in one frame.
    const float radius = body ? std::max(0.05f, body->WorldRadius()) : 0.3f;
    // Each piece is at most half a radius: with radius 0.3, a 0.4 step becomes 3 pieces. The
    // minimum of 1 avoids dividing by zero.
    const int steps = std::max(1, static_cast<int>(std::ceil(delta.Magnitude() / (radius * 0.5f))));
    for (int i = 0; i < steps; ++i) {
        GetTransform().SetPosition(GetTransform().Position() + delta / static_cast<float>(steps));
        Resolve();
    }
}

void FirstPersonMovement::Resolve() {
    if (!body) return;
    Vector3 a, b;
    body->Segment(a, b);
    const float r = body->WorldRadius();
    // Raising the lower edge by stepHeight lets the body pass over low obstacles. With feet at 0
    // and stepHeight 0.3, the tested band starts at 0.3.
    const float bottom = std::min(a.y, b.y) - r + stepHeight;
    const float top = std::max(a.y, b.y) + r;
    // A few passes settle a body pushed into a corner by two obstacles.
    for (int pass = 0; pass < 4; ++pass) {
        Vector3 total;
        // Read again in each pass, because the previous push moved the body.
        const Vector3 centre = body->WorldCenter();
        for (Collider* c : Physics::Current().SolidsNear(centre, r, bottom, top)) {
            if (c == body.Get() || &c->Owner() == &Owner()) continue;
            total += c->PushOut(centre, r, bottom, top);
        }
        if (total.SqrMagnitude() < 1e-12f) return;
        GetTransform().SetPosition(GetTransform().Position() + total);
    }
}
