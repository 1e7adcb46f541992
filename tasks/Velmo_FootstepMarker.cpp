/*
 * Turns a flat authored patch into a breathing column by rewriting its local transform and
 * material alpha on each update. The first enable measures the patch; every shape is then computed
 * from that measurement and the real time since the marker was last enabled, so no error builds up
 * from frame to frame.
 */
#include "tasks/Velmo_FootstepMarker.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/scene/TypeBuilder.h"

VELMO_REGISTER_COMPONENT(Velmo_FootstepMarker);

void Velmo_FootstepMarker::Reflect(TypeBuilder<Velmo_FootstepMarker>& t) {
    t.Field("height", &Velmo_FootstepMarker::height)
        .Field("pulseSeconds", &Velmo_FootstepMarker::pulseSeconds)
        .Field("pulse", &Velmo_FootstepMarker::pulse)
        .Field("alphaLow", &Velmo_FootstepMarker::alphaLow)
        .Field("alphaHigh", &Velmo_FootstepMarker::alphaHigh)
        .Field("fadeNear", &Velmo_FootstepMarker::fadeNear)
        .Field("fadeFar", &Velmo_FootstepMarker::fadeFar);
}

void Velmo_FootstepMarker::OnEnable() {
    Transform& t = GetTransform();
    // Measured once only, because Shape overwrites this position and scale: a second measurement
    // would take the column for the patch. A patch at y 0.05 with a y scale of 0.1 gives ground 0.
    if (!measured) {
        // The authored patch: a flat shape lying on the floor.
        const Vector3 p = t.localPosition;
        const Vector3 s = t.localScale;
        ground = p.y - std::fabs(s.y) * 0.5f;
        footprint = {std::fabs(s.x), std::fabs(s.z)};
        measured = true;
    }
    shownAt = Time::RealTime();
    Shape(0);
}

void Velmo_FootstepMarker::Update() {
    Shape(Time::RealTime() - shownAt);
}

float Velmo_FootstepMarker::NearFade() const {
    // Up close the column would stand over the item it leads to: it fades as the player nears.
    const Camera* view = Camera::Main();
    // This also keeps a zero or negative range out of the division below. With the defaults, 2.35
    // m away gives 1.15 / 2.3 = 0.5.
    if (!view || fadeFar <= fadeNear) return 1.0f;
    Vector3 d = view->GetTransform().Position() - GetTransform().Position();
    d.y = 0;
    return std::clamp((d.Magnitude() - fadeNear) / (fadeFar - fadeNear), 0.15f, 1.0f);
}

void Velmo_FootstepMarker::Shape(double seconds) {
    const double period = pulseSeconds > 0.05f ? pulseSeconds : 0.05;
    const float wave = static_cast<float>(std::sin(seconds * 2.0 * Mathf::PI / period));
    // The clamp keeps swing at 0.1 or more, so the column never turns flat or inside out.
    const float swing = 1.0f + std::clamp(pulse, 0.0f, 0.9f) * wave;
    const float h = std::max(height, 0.05f) * swing;
    Transform& t = GetTransform();
    Vector3 p = t.localPosition;
    // Half the current height above ground keeps the base on the floor while the top moves.
    p.y = ground + h * 0.5f;
    t.localPosition = p;
    t.localScale = Vector3{footprint.x * swing, h, footprint.y * swing};
    if (MeshRenderer* r = GetComponent<MeshRenderer>())
        r->material().color.a =
            (alphaLow + (alphaHigh - alphaLow) * (wave + 1.0f) * 0.5f) * NearFade();
}
