/*
 * Keeps enabled cameras in a per-engine list sorted by depth and turns a camera's authored values
 * into the matrices, rays and layer tests that drawing needs. OnEnable and OnDisable maintain the
 * list that Main and AllInDrawOrder read. The matrices and rays take their lens values through the
 * Effective methods, so content that Validate reports still yields a usable view.
 */
#include "platform/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/ComponentList.h"
#include "platform/scene/Engine.h"
#include "platform/scene/TypeBuilder.h"

VELMO_REGISTER_COMPONENT(Camera);

namespace {
constexpr EnumName kClearNames[] = {
    {"SolidColor", static_cast<int>(CameraClearFlags::SolidColor)},
    {"Sky", static_cast<int>(CameraClearFlags::Sky)},
    {"DepthOnly", static_cast<int>(CameraClearFlags::DepthOnly)},
    {"Nothing", static_cast<int>(CameraClearFlags::Nothing)},
};
}  // namespace

std::span<const EnumName> EnumNames(CameraClearFlags) {
    return kClearNames;
}

double ListOrderKey(const Camera& camera) {
    return camera.depth;
}

void Camera::OnEnable() {
    ComponentList<Camera>::In(GetEngine()).Join(*this);
}

void Camera::OnDisable() {
    ComponentList<Camera>::In(GetEngine()).Leave(*this);
}

Camera* Camera::Main() {
    const Engine* engine = Engine::TryCurrent();
    if (!engine) return nullptr;
    const std::vector<Camera*>& all = AllInDrawOrder(*engine);
    for (Camera* c : all)
        if (c->Owner().CompareTag("MainCamera")) return c;
    return all.empty() ? nullptr : all.front();
}

const std::vector<Camera*>& Camera::AllInDrawOrder(const Engine& engine) {
    return ComponentList<Camera>::Of(engine);
}

// The mask is shifted as unsigned so that -1 reads as 32 set bits. A mask of 5 (binary 101) sees
// layers 0 and 2; a layer outside 0..31 is refused before the shift, which would be undefined.
bool Camera::Sees(int layer) const {
    if (layer < 0 || layer > 31) return false;
    return (static_cast<unsigned>(cullingMask) >> static_cast<unsigned>(layer)) & 1u;
}

float Camera::EffectiveNear() const {
    return std::isfinite(nearClipPlane) && nearClipPlane > 1e-4f ? nearClipPlane : 1e-4f;
}

// Measured against the corrected near plane, not the authored one. With near 0.3 and far 0.2 the
// result is 300, so the depth range cannot be empty or inverted.
float Camera::EffectiveFar() const {
    const float n = EffectiveNear();
    return std::isfinite(farClipPlane) && farClipPlane > n * 1.001f ? farClipPlane : n * 1000.0f;
}

float Camera::EffectiveFieldOfView() const {
    return std::isfinite(fieldOfView) ? Mathf::Clamp(fieldOfView, 1.0f, 179.0f) : 60.0f;
}

Matrix4x4 Camera::ProjectionMatrix(float aspect) const {
    if (!(aspect > 1e-6f) || !std::isfinite(aspect)) aspect = 1.0f;
    return Matrix4x4::Perspective(EffectiveFieldOfView(), aspect, EffectiveNear(), EffectiveFar());
}

// Built with scale one, so a scaled camera object does not shrink or stretch the view.
Matrix4x4 Camera::WorldToCameraMatrix() const {
    const Transform& t = GetTransform();
    return Matrix4x4::TRS(t.Position(), t.Rotation(), Vector3::One()).Inverse();
}

// The local point lies on the plane one unit ahead: viewport (0.5, 0.5) gives (0, 0, 1), and (1,
// 0.5) at 90 degrees and aspect 1 gives (1, 0, 1), half the view angle to the right.
Ray Camera::ViewportPointToRay(Vector2 viewport, float aspect) const {
    if (!(aspect > 1e-6f) || !std::isfinite(aspect)) aspect = 1.0f;
    const float tanHalf = std::tan(EffectiveFieldOfView() * Mathf::Deg2Rad * 0.5f);
    const Vector3 local{(viewport.x * 2.0f - 1.0f) * tanHalf * aspect,
                        (viewport.y * 2.0f - 1.0f) * tanHalf, 1.0f};
    const Transform& t = GetTransform();
    return {t.Position(), (t.Rotation() * local).Normalized()};
}

void Camera::Validate(LoadContext& ctx, const std::string& jsonPath) const {
    // The tests are negated so that NaN, which fails any comparison, is reported too.
    if (!(nearClipPlane > 0.0f))
        ctx.Error(jsonPath + "/fields/nearClipPlane", "expected a near plane above 0");
    if (!(farClipPlane > nearClipPlane))
        ctx.Error(jsonPath + "/fields/farClipPlane", "expected a far plane beyond the near plane");
    if (!(fieldOfView > 1.0f && fieldOfView < 179.0f))
        ctx.Error(jsonPath + "/fields/fieldOfView",
                  "expected a field of view between 1 and 179 degrees");
}

void Camera::Reflect(TypeBuilder<Camera>& t) {
    t.Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("depth", &Camera::depth)
        .Field("clearFlags", &Camera::clearFlags)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("skyTopColor", &Camera::skyTopColor)
        .Field("cullingMask", &Camera::cullingMask);
}
