/*
 * Keeps each enabled light in its engine's ComponentList and tells RenderLists of every change,
 * and describes and checks a light's fields for loading.
 */
#include "platform/render/Light.h"

#include "platform/render/RenderLists.h"
#include "platform/scene/ComponentList.h"
#include "platform/scene/TypeBuilder.h"

VELMO_REGISTER_COMPONENT(Light);

namespace {
constexpr EnumName kLightNames[] = {
    {"Directional", static_cast<int>(LightType::Directional)},
    {"Point", static_cast<int>(LightType::Point)},
};
}  // namespace

// The unnamed parameter only selects the overload by type; the span stays valid because the table
// is static.
std::span<const EnumName> EnumNames(LightType) {
    return kLightNames;
}

const std::vector<Light*>& Light::AllEnabled(const Engine& engine) {
    return ComponentList<Light>::Of(engine);
}

void Light::OnEnable() {
    ComponentList<Light>::In(GetEngine()).Join(*this);
    RenderLists::Changed();
}

// Mirrors OnEnable: without the Leave, AllEnabled would still return this light.
void Light::OnDisable() {
    ComponentList<Light>::In(GetEngine()).Leave(*this);
    RenderLists::Changed();
}

void Light::Validate(LoadContext& ctx, const std::string& jsonPath) const {
    if (intensity < 0.0f)
        ctx.Error(jsonPath + "/fields/intensity", "expected an intensity of 0 or more");
    // Negated so that NaN fails too, which `range <= 0` would let through.
    if (!(range > 0.0f)) ctx.Error(jsonPath + "/fields/range", "expected a range above 0");
}

// Validate spells "intensity" and "range" again in its error paths, so rename them together.
void Light::Reflect(TypeBuilder<Light>& t) {
    t.Field("type", &Light::type)
        .Field("color", &Light::color)
        .Field("intensity", &Light::intensity)
        .Field("range", &Light::range)
        .Field("ambientColor", &Light::ambientColor);
}
