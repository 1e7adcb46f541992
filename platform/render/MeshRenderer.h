#pragma once
// Draws a primitive mesh at its object's transform with a list of materials:
// the mesh is drawn once per material, in list order. Disabled renderers and
// renderers on inactive objects are not drawn.

#include <string>
#include <vector>

#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/scene/Component.h"

class Engine;
template <typename T>
class TypeBuilder;

class MeshRenderer : public Component {
public:
    PrimitiveType mesh = PrimitiveType::Box;
    std::vector<Material> materials = std::vector<Material>(1);  // made in place, not copied

    // The first material; one is added when the list is empty.
    Material& material();
    // Appends `m` unless a material of that name is already in the list.
    void AddMaterial(const Material& m);
    // Removes every material named `name`; returns how many went.
    int RemoveMaterial(const std::string& name);

    // Enabled renderers on active objects, in scene order (the order they are
    // drawn in). Kept as renderers are enabled and disabled: no walk of the
    // scene, no allocation. Valid until a renderer is enabled or disabled.
    static const std::vector<MeshRenderer*>& AllEnabled(const Engine& engine);

    // Join and leave this list and the frame's (RenderLists).
    void OnEnable() override;
    void OnDisable() override;

    void Validate(LoadContext& ctx, const std::string& jsonPath) const override;
    static void Reflect(TypeBuilder<MeshRenderer>& t);
};
