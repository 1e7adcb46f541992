#pragma once
// The footstep marker of a task point, made to be seen from across a room: a
// translucent upright column standing on the spot where the flat marker lies,
// that breathes (its width, height and opacity pulse) while it is shown, and
// fades as the player comes close so it never hides the item itself. The
// sequencer gives every marker one, so authored markers stay simple patches;
// the footstep setting still decides whether a marker is shown at all.

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

template <typename T>
class TypeBuilder;

class Velmo_FootstepMarker : public Component {
public:
    float height = 1.4f;        // metres, at rest
    float pulseSeconds = 1.2f;  // one breath, in real time
    float pulse = 0.12f;        // how much width and height swing, as a share
    float alphaLow = 0.3f;
    float alphaHigh = 0.75f;
    // Horizontal distances from the camera between which it fades in (mostly gone up close).
    float fadeNear = 1.2f;
    float fadeFar = 3.5f;

    void OnEnable() override;
    void Update() override;

    static void Reflect(TypeBuilder<Velmo_FootstepMarker>& t);

private:
    void Shape(double seconds);
    float NearFade() const;
    bool measured = false;
    float ground = 0;  // the floor under the authored patch
    Vector2 footprint{0.45f, 0.45f};
    double shownAt = 0;
};
