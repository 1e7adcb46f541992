/*
 * Each LateUpdate finds the current item, tests whether a solid hides it, lets Place work out a
 * Placement from the camera's view, and hands that to Apply, the one method that changes the
 * pointer and its texts. Without an item, a camera or a rectangle of its own, a default Placement
 * takes the same path and hides the pointer. Place changes no state, so it can be called for any
 * view; Apply remembers what it last wrote to avoid needless text updates.
 */
#include "ui/Velmo_GuideArrow.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "gameplay/Velmo_GameManager.h"
#include "platform/firstperson/FirstPersonUse.h"
#include "platform/firstperson/NavRoute.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/scene/LoadContext.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/StringTable.h"
#include "platform/scene/TypeBuilder.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UIText.h"
#include "tasks/Velmo_LevelHandler.h"

VELMO_REGISTER_COMPONENT(Velmo_GuideArrow);

namespace {
// A hit this close to the item's aim point is the item's own surface.
constexpr float kSurfaceSlack = 0.35f;

// Walks up the parents, so the root itself counts as within and a null object does not.
bool Within(const SceneObject* o, const SceneObject& root) {
    for (; o; o = o->Parent())
        if (o == &root) return true;
    return false;
}
}  // namespace

const char* Velmo_GuideArrow::Glyph(int eighth) {
    static const char* const arrows[8] = {"\u2191", "\u2197", "\u2192", "\u2198",
                                          "\u2193", "\u2199", "\u2190", "\u2196"};
    // The remainder of a negative number is negative in C++, hence the added 8: -1 becomes 7,
    // up-left.
    return arrows[((eighth % 8) + 8) % 8];
}

const char* Velmo_GuideArrow::BehindGlyph(bool right) {
    return right ? "\u21B7" : "\u21B6";
}

std::string Velmo_GuideArrow::DistanceText(float metres) {
    // A distance that is not finite has no rounded value, so it counts as 1, and anything nearer
    // than a metre also reads 1.
    const long rounded = std::max(1L, std::lround(std::isfinite(metres) ? metres : 1.0f));
    StringTable& strings = StringTable::Get();
    return strings.Text("guide.distance",
                        {{"metres", strings.Number(static_cast<double>(rounded))}});
}

bool Velmo_GuideArrow::HiddenBehindSolid(const Camera& camera, const SceneObject& item,
                                         Vector3 point) {
    const Vector3 from = camera.GetTransform().Position();
    const Vector3 to = point - from;
    const float length = to.Magnitude();
    // Also keeps the division by `length` below away from zero.
    if (length <= kSurfaceSlack) return false;
    // The player's own body is passed through, as the use action does.
    const SceneObject* body = &camera.Owner();
    // The loop runs to the root, so the outermost ancestor with a FirstPersonUse wins; without
    // one, the camera's own object stays the body.
    for (const SceneObject* o = body; o; o = o->Parent())
        if (o->GetComponent<FirstPersonUse>()) body = o;
    const auto hit = Physics::Current().Raycast(from, to * (1.0f / length), length,
                                                Physics::kDefaultRaycastLayers, body, false);
    // With the item's point 5 m away, a hit at 4.7 m lies past 4.65 and is taken for the item,
    // while a hit at 3 m goes on to the test below.
    if (!hit || hit->distance >= length - kSurfaceSlack) return false;
    // A collider on the item or on one of its children does not hide it, however far its surface
    // stands out from the aim point.
    return !Within(&hit->collider->Owner(), item);
}

Velmo_GuideArrow::Placement Velmo_GuideArrow::Place(const Camera& camera, Vector3 target,
                                                    bool hidden, Vector2 size,
                                                    bool portrait) const {
    Placement p;
    auto inset = [portrait](float own, float shaped) {
        return portrait && shaped >= 0 ? shaped : own;
    };
    const float insetSideNow = inset(insetSide, portraitInsetSide);
    const float insetTopNow = inset(insetTop, portraitInsetTop);
    const float insetBottomNow = inset(insetBottom, portraitInsetBottom);
    const Transform& view = camera.GetTransform();
    // Into the camera's own axes: x to the right, y up, z ahead. The length is the same in either
    // space, so it serves as the distance.
    const Vector3 local = view.Rotation().Inverse() * (target - view.Position());
    p.metres = local.Magnitude();
    const float tanV = std::tan(camera.EffectiveFieldOfView() * 0.5f * Mathf::Deg2Rad);
    const float tanH = tanV * (size.y > 0 ? size.x / size.y : 1.0f);
    const Vector2 centre{size.x * 0.5f, size.y * 0.5f};
    // Insets larger than half the area stop at the centre, which keeps left <= right and top <=
    // bottom as std::clamp requires. With a height of 400 and insets of 130 and 230, top is 130
    // and bottom is 200, not 170.
    const float left = std::min(insetSideNow, centre.x),
                right = std::max(size.x - insetSideNow, centre.x);
    const float top = std::min(insetTopNow, centre.y),
                bottom = std::max(size.y - insetBottomNow, centre.y);

    Vector2 d;  // from the centre towards the item, in screen pixels (y down)
    // Only a point beyond the near distance is projected: dividing by a negative z would mirror an
    // item behind the camera onto the wrong side.
    if (local.z > camera.EffectiveNear()) {
        // At x = z * tanH the item falls on the right edge, at x = 0 on the centre. The y term is
        // subtracted because the view's y goes up and the screen's goes down.
        const Vector2 onScreen{centre.x + centre.x * local.x / (local.z * tanH),
                               centre.y - centre.y * local.y / (local.z * tanV)};
        const bool inside = onScreen.x >= viewMargin && onScreen.x <= size.x - viewMargin &&
                            onScreen.y >= viewMargin && onScreen.y <= size.y - viewMargin;
        // Nothing to show, but the distance is already filled in for the caller.
        if (inside && !hidden) return p;
        if (inside) {
            // In view but behind a wall: the arrow stands over the item, pointing down at it.
            p.position = {std::clamp(onScreen.x, left, right),
                          std::clamp(onScreen.y - markerLift, top, bottom)};
            p.eighth = 4;
            p.overItem = true;
            p.shown = true;
            return p;
        }
        d = onScreen - centre;
    } else {
        // Behind the player: to the side of the shorter turn (right when right behind), never
        // down, which would read as "look down".
        d = Vector2{local.x >= 0 ? 1.0f : -1.0f, 0.0f};
        p.behind = true;
    }
    // Out from the centre to the inset rectangle's edge.
    const float kx =
        d.x != 0 ? (d.x > 0 ? right - centre.x : centre.x - left) / std::fabs(d.x) : INFINITY;
    // An axis without an offset gets infinity, so the other one decides.
    const float ky =
        d.y != 0 ? (d.y > 0 ? bottom - centre.y : centre.y - top) / std::fabs(d.y) : INFINITY;
    // The smaller factor meets the nearer edge first. From a centre of (500, 400) with right at
    // 930 and bottom at 570, an offset of (860, 170) gives 0.5 and 1, so the pointer stops at
    // (930, 485).
    const float k = std::min(kx, ky);
    p.position = centre + d * k;
    const float angle = std::atan2(d.x, -d.y) * Mathf::Rad2Deg;  // 0 up, clockwise
    // 90 degrees gives 2 (right); -90 gives -2, which wraps to 6 (left).
    p.eighth = (static_cast<int>(std::lround(angle / 45.0f)) % 8 + 8) % 8;
    p.shown = true;
    // Out from under the thumb on the stick: an arrow that points more sideways than down
    // goes up the left edge, one that points more down goes right along the bottom.
    const float half = PointerHalfSize();
    // The zone grows by half the pointer, so that its edge and not just its centre stays clear. In
    // an area of 1000 by 800 with a zone of (0.3, 0.4) and a pointer of 80, the limits are x = 340
    // and y = 440; the height share is measured from the bottom, hence 1 - y.
    const float zoneRight = size.x * stickZone.x + half;
    const float zoneTop = size.y * (1.0f - stickZone.y) - half;
    if (stickZone.x > 0 && stickZone.y > 0 && p.position.x < zoneRight && p.position.y > zoneTop) {
        if (std::fabs(d.x) >= std::fabs(d.y))
            p.position = {left, std::max(top, zoneTop)};
        else
            p.position.x = std::min(zoneRight, right);
    }
    return p;
}

SceneObject* Velmo_GuideArrow::Target() const {
    const Velmo_GameManager* game = Velmo_GameManager::Instance.Get();
    // Without a game manager this check is skipped and the task's item still counts.
    if (game && (game->isPaused || game->isLevelComplete || game->IsLevelFailed())) return nullptr;
    const Velmo_LevelHandler* tasks = Velmo_LevelHandler::Instance.Get();
    return tasks ? tasks->CurrentItem() : nullptr;
}

float Velmo_GuideArrow::PointerHalfSize() const {
    // The longer side, so the margin holds for a pointer that is not square.
    const UIRect* rect = pointer.Get();
    return rect ? 0.5f * std::max(rect->sizeDelta.x, rect->sizeDelta.y) : 0.0f;
}

void Velmo_GuideArrow::LateUpdate() {
    Placement p;
    const SceneObject* item = Target();
    // The main camera found first is kept while it stays in use.
    if (item && (!mainCamera || !mainCamera->IsActiveAndEnabled())) mainCamera = Camera::Main();
    const Camera* camera = item ? mainCamera.Get() : nullptr;
    const UIRect* area = GetComponent<UIRect>();
    if (item && camera && area) {
        const UIRect::Box box = area->CanvasRect();
        const Vector3 aim = NavRoute::AimPoint(*item);
        const Canvas* canvas = area->GetCanvas();
        // Place works in the units of this rectangle, the same ones Apply positions the pointer
        // in.
        p = Place(*camera, aim, HiddenBehindSolid(*camera, *item, aim), {box.width, box.height},
                  canvas && canvas->Portrait());
    }
    Apply(p);
}

// LateUpdate no longer runs on a disabled component, so the pointer has to be hidden here or it
// would stay where it was.
void Velmo_GuideArrow::OnDisable() {
    Apply(Placement{});
}

void Velmo_GuideArrow::Apply(const Placement& p) {
    current = p;
    UIRect* rect = pointer.Get();
    if (!rect) return;
    if (rect->Owner().ActiveSelf() != p.shown) rect->Owner().SetActive(p.shown);
    // What was last written is kept while hidden, so an arrow that returns with the same glyph and
    // distance needs no new text.
    if (!p.shown) return;
    // Both anchors go to the origin, so Place's position is used as it is and not as an offset
    // from the authored anchors.
    rect->anchorMin = rect->anchorMax = {0, 0};
    rect->anchoredPosition = p.position;
    // 0 to 7 are the plain arrows, 8 is behind to the left and 9 behind to the right. An item that
    // passes from the right edge to behind keeps eighth 2 but goes from code 2 to 9, which forces
    // the new glyph.
    const int glyphShown = p.behind ? 8 + (p.eighth <= 4 ? 1 : 0) : p.eighth;
    UIText* g = glyph.Get();
    if (g && (g != shown.glyphText || glyphShown != shown.glyph)) {
        g->SetText(p.behind ? BehindGlyph(p.eighth <= 4) : Glyph(p.eighth));
        shown.glyphText = g;
        shown.glyph = glyphShown;
    }
    // The distance as DistanceText rounds it: a new text only for a new figure or language.
    const long metres = std::max(1L, std::lround(std::isfinite(p.metres) ? p.metres : 1.0f));
    const std::string& language = StringTable::Get().CurrentLanguage();
    UIText* t = distance.Get();
    // The text object is compared too, so one that was swapped in gets written even when the
    // figure is unchanged.
    if (t && (t != shown.distanceText || metres != shown.metres || language != shown.language)) {
        t->SetText(DistanceText(p.metres));
        shown.distanceText = t;
        shown.metres = metres;
        shown.language = language;
    }
}

// The glyph and distance texts are not demanded, since Apply skips either when it is empty.
void Velmo_GuideArrow::Validate(LoadContext& ctx, const std::string& jsonPath) const {
    if (!pointer) ctx.Error(jsonPath + "/fields/pointer", "expected the arrow's UIRect");
    if (!GetComponent<UIRect>())
        ctx.Error(jsonPath, "expected a UIRect on the arrow's object: it moves within that");
    if (stickZone.x < 0 || stickZone.x > 1 || stickZone.y < 0 || stickZone.y > 1)
        ctx.Error(jsonPath + "/fields/stickZone",
                  "expected shares of the width and height in 0..1");
}

void Velmo_GuideArrow::Reflect(TypeBuilder<Velmo_GuideArrow>& t) {
    t.Field("pointer", &Velmo_GuideArrow::pointer)
        .Field("glyph", &Velmo_GuideArrow::glyph)
        .Field("distance", &Velmo_GuideArrow::distance)
        .Field("insetSide", &Velmo_GuideArrow::insetSide)
        .Field("insetTop", &Velmo_GuideArrow::insetTop)
        .Field("insetBottom", &Velmo_GuideArrow::insetBottom)
        .Field("portraitInsetSide", &Velmo_GuideArrow::portraitInsetSide)
        .Field("portraitInsetTop", &Velmo_GuideArrow::portraitInsetTop)
        .Field("portraitInsetBottom", &Velmo_GuideArrow::portraitInsetBottom)
        .Field("stickZone", &Velmo_GuideArrow::stickZone)
        .Field("viewMargin", &Velmo_GuideArrow::viewMargin)
        .Field("markerLift", &Velmo_GuideArrow::markerLift);
}
