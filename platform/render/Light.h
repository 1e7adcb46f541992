#pragma once
// A light of the scene: one directional light (the sun through the windows)
// and a few point lights (lamps) light the room; the first directional light
// also gives the ambient light that fills the shadows.

#include <span>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

class Engine;
struct EnumName;
template <typename T>
class TypeBuilder;

enum class LightType { Directional, Point };
std::span<const EnumName> EnumNames(LightType);

class Light : public Component {
public:
    LightType type = LightType::Directional;
    Color color = Color::White();
    float intensity = 1.0f;
    float range = 10.0f;  // point lights: metres to where the light has faded out
    Color ambientColor{0.35f, 0.35f, 0.4f, 1.0f};  // directional lights

    // How many point lights the back ends light each mesh with (the nearest win).
    static constexpr int kMaxPointLights = 4;

    // Enabled lights on active objects, in scene order. Kept as lights are
    // enabled and disabled: no walk of the scene, no allocation. Valid until
    // a light is enabled or disabled.
    static const std::vector<Light*>& AllEnabled(const Engine& engine);

    // Join and leave this list and the frame's (RenderLists).
    void OnEnable() override;
    void OnDisable() override;

    void Validate(LoadContext& ctx, const std::string& jsonPath) const override;
    static void Reflect(TypeBuilder<Light>& t);
};
