/*
 * Keeps enabled renderers in a list per engine and looks after their materials. OnEnable and
 * OnDisable must stay a pair: each changes the list that AllEnabled returns and then reports the
 * change to RenderLists.
 */
#include "platform/render/MeshRenderer.h"

#include <algorithm>

#include "platform/render/RenderLists.h"
#include "platform/scene/ComponentList.h"
#include "platform/scene/TypeBuilder.h"

VELMO_REGISTER_COMPONENT(MeshRenderer);

const std::vector<MeshRenderer*>& MeshRenderer::AllEnabled(const Engine& engine) {
    return ComponentList<MeshRenderer>::Of(engine);
}

void MeshRenderer::OnEnable() {
    ComponentList<MeshRenderer>::In(GetEngine()).Join(*this);
    RenderLists::Changed();
}

void MeshRenderer::OnDisable() {
    ComponentList<MeshRenderer>::In(GetEngine()).Leave(*this);
    RenderLists::Changed();
}

Material& MeshRenderer::material() {
    // Makes front() valid on an empty list. The reference returned lasts only until the list
    // reallocates or that material is removed.
    if (materials.empty()) materials.emplace_back();
    return materials.front();
}

void MeshRenderer::AddMaterial(const Material& m) {
    const bool present = std::any_of(materials.begin(), materials.end(), [&](const Material& x) {
        // An unnamed material never counts as present, so adding several keeps them all.
        return !m.name.empty() && x.name == m.name;
    });
    if (!present) materials.push_back(m);
}

int MeshRenderer::RemoveMaterial(const std::string& name) {
    const auto before = materials.size();
    std::erase_if(materials, [&](const Material& x) { return x.name == name; });
    return static_cast<int>(before - materials.size());
}

void MeshRenderer::Validate(LoadContext& ctx, const std::string& jsonPath) const {
    for (size_t i = 0; i < materials.size(); ++i) {
        const Material& m = materials[i];
        auto at = [&](const char* field) {
            // Points at the field in the loaded JSON, for example jsonPath followed by
            // /fields/materials/2/rim for the third material.
            return jsonPath + "/fields/materials/" + std::to_string(i) + "/" + field;
        };
        if (m.rim < 0.0f || m.rim > 1.0f) ctx.Error(at("rim"), "expected a number from 0 to 1");
        // Both kinds of slash are refused, and so are two dots in a row anywhere in the name.
        if (m.mainTexture.find_first_of("/\\") != std::string::npos ||
            m.mainTexture.find("..") != std::string::npos)
            ctx.Error(at("mainTexture"), "expected a texture name, not a path");
    }
}

void MeshRenderer::Reflect(TypeBuilder<MeshRenderer>& t) {
    t.Field("mesh", &MeshRenderer::mesh).Field("materials", &MeshRenderer::materials);
}
