#pragma once
// Shows the way to the current task's item when the player cannot see it: an
// arrow at the edge of the HUD, turned (in eighths) towards the item, with its
// rough distance ("12 m"). It follows the task sequencer's current point and
// stays away while the item is in plain view: within `viewMargin` of the
// screen's edges and not behind a solid (a ray from the camera, with the
// use action's layer rules, reaches the item first). An item on screen but
// behind a wall gets the arrow over it, pointing down at it; behind the
// player it stands at the side of the shorter turn as a turning-round arrow
// ("behind you", not the "down" of an item below the view). It keeps out of
// the lower-left corner that the touch stick takes (`stickZone`), moving up
// the left edge or along the bottom. In portrait it has insets of its own,
// clear of the HUD's taller top. It hides while the level is paused, failed
// or won.

#include <string>

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

class Camera;
class SceneObject;
class UIRect;
class UIText;
template <typename T>
class TypeBuilder;

class Velmo_GuideArrow : public Component {
public:
    // Moved along the edge of this object's own rectangle; shown and hidden (authored).
    Ref<UIRect> pointer;
    Ref<UIText> glyph;     // the arrow itself
    Ref<UIText> distance;  // "12 m"
    // How far inside this object's rectangle the pointer's centre stays, in reference pixels.
    float insetSide = 70.0f;
    float insetTop = 130.0f;
    float insetBottom = 230.0f;
    // The same on a canvas laid out in portrait; a negative value: as in landscape.
    float portraitInsetSide = -1.0f;
    float portraitInsetTop = -1.0f;
    float portraitInsetBottom = -1.0f;
    // The share of this object's width and height, from its lower-left corner, where the
    // thumb on the touch stick rests: the pointer keeps out of it (0, 0: no such corner).
    Vector2 stickZone;
    // An item projected this far inside the edges counts as on screen.
    float viewMargin = 40.0f;
    // How far above a hidden item on screen the arrow's centre stands.
    float markerLift = 70.0f;

    struct Placement {
        bool shown = false;
        Vector2 position;  // of the pointer's centre, in this object's rectangle
        int eighth = 0;    // 0 up (ahead), clockwise: 2 right, 4 down, 6 left
        float metres = 0;
        bool overItem = false;  // on screen behind a solid: over it, pointing down
        bool behind = false;    // behind the player: turn round (eighth 2 or 6 says which way)
    };
    // Where the pointer goes for a camera looking at `target` in an area of `size`, with
    // the insets of the shape the canvas is in.
    Placement Place(const Camera& camera, Vector3 target, bool hidden, Vector2 size,
                    bool portrait = false) const;
    // Whether a solid stands between the camera and `item` (aimed at `point`).
    static bool HiddenBehindSolid(const Camera& camera, const SceneObject& item, Vector3 point);
    static const char* Glyph(int eighth);
    // The turning-round arrow, to the right (clockwise) or to the left.
    static const char* BehindGlyph(bool right);
    static std::string DistanceText(float metres);

    const Placement& Current() const { return current; }

    void LateUpdate() override;
    void OnDisable() override;
    void Validate(LoadContext& ctx, const std::string& jsonPath) const override;

    static void Reflect(TypeBuilder<Velmo_GuideArrow>& t);

private:
    SceneObject* Target() const;
    float PointerHalfSize() const;
    void Apply(const Placement& p);
    Placement current;
    // What the arrow's texts were last written for: rewritten only when that changes.
    struct Shown {
        const UIText* glyphText = nullptr;  // the texts written to
        const UIText* distanceText = nullptr;
        int glyph = -1;  // eighth, or 8 + side when behind
        long metres = -1;
        std::string language;
    } shown;
    Ref<Camera> mainCamera;
};
