#pragma once
// A view of the scene. Cameras draw in order of `depth` (lowest first); one
// that clears only depth draws over the cameras before it, which is how the
// mother's hands, seen by a second camera with a near plane a few centimetres
// away, stay in front of the room's walls. Looks along its object's +Z.

#include <span>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Matrix4x4.h"
#include "platform/physics/Collider.h"  // Ray
#include "platform/scene/Component.h"

struct EnumName;
class Engine;
template <typename T>
class TypeBuilder;

enum class CameraClearFlags {
    SolidColor,  // clears colour to backgroundColor and depth
    Sky,         // clears to a vertical gradient from backgroundColor to skyTopColor, and depth
    DepthOnly,   // keeps what earlier cameras drew, clears depth
    Nothing      // keeps colour and depth
};
std::span<const EnumName> EnumNames(CameraClearFlags);

class Camera;
// Cameras are kept in draw order: by depth, lowest first (see ComponentList).
double ListOrderKey(const Camera& camera);

class Camera : public Component {
public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    float depth = 0.0f;
    CameraClearFlags clearFlags = CameraClearFlags::Sky;
    Color backgroundColor{0.62f, 0.74f, 0.86f, 1.0f};
    Color skyTopColor{0.36f, 0.55f, 0.82f, 1.0f};
    int cullingMask = -1;  // bit N set: objects of layer N are drawn

    // The first enabled camera tagged "MainCamera" in draw order, else the
    // first enabled camera; of the current engine.
    static Camera* Main();
    // Enabled cameras on active objects, lowest depth first (scene order among
    // equals). Kept as cameras are enabled and disabled: no walk of the scene,
    // no allocation. Valid until a camera is enabled or disabled.
    static const std::vector<Camera*>& AllInDrawOrder(const Engine& engine);

    void OnEnable() override;
    void OnDisable() override;

    bool Sees(int layer) const;
    // Valid planes whatever the content says: near > 0, far > near, fov in (1, 179).
    float EffectiveNear() const;
    float EffectiveFar() const;
    float EffectiveFieldOfView() const;
    Matrix4x4 ProjectionMatrix(float aspect) const;
    Matrix4x4 WorldToCameraMatrix() const;
    // A ray from the camera through a point of the viewport (0..1, y up).
    Ray ViewportPointToRay(Vector2 viewport, float aspect) const;

    void Validate(LoadContext& ctx, const std::string& jsonPath) const override;
    static void Reflect(TypeBuilder<Camera>& t);
};
