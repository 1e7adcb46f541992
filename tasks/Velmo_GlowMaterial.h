#pragma once
// The pulsing highlight of the item to use next. AddGlow appends the shared
// highlight material to the item's visible meshes and starts the pulse;
// RemoveGlow stops it and takes the highlight off again. The pulse writes its
// alpha into the shared material itself, so every highlighted item pulses in
// step. The material is the player's choice of highlight (the gameplay
// manager's HighlightMaterial); with reduced motion it holds steady, lit.
//
// The visible meshes are the item's own renderer and those of its parts (its
// children, down to but not into a child that is an item of its own), leaving
// out invisible hulls (every material fully transparent): a highlight laid
// over a hull would be a box that hides what it marks. An item whose only
// renderer is a hull keeps the highlight on it.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "platform/render/Material.h"
#include "platform/scene/Component.h"

class MeshRenderer;
template <typename T>
class TypeBuilder;

class Velmo_GlowMaterial : public Component {
public:
    static constexpr double kPulseSeconds = 0.3;  // real time per half-beat
    static constexpr float kBrightAlpha = 0.9f;
    static constexpr float kDimAlpha = 0.4f;
    // The high-contrast highlight's two states.
    static constexpr float kClearBrightAlpha = 1.0f;
    static constexpr float kClearDimAlpha = 0.25f;

    // Taken from the gameplay manager's glowMaterial at the first frame, or at
    // the first AddGlow when that comes first (the sequencer highlights its
    // first item from its own first frame).
    std::shared_ptr<Material> glowMat;

    void Start() override;
    // A highlight added while the item was hidden starts pulsing once it is shown.
    void OnEnable() override;

    void AddGlow();
    void RemoveGlow();

    static void Reflect(TypeBuilder<Velmo_GlowMaterial>& t);

private:
    Routine StarGlow();
    void TakeSharedMaterial();
    void StartPulse();
    // Writes the alpha into the shared material and shows it on every item
    // highlighted with that material.
    void WriteAlpha(float alpha);
    // Copies the shared material over the highlight entry of each glowing renderer.
    void ShowSharedMaterial();
    // The item's visible meshes, as described above.
    std::vector<MeshRenderer*> VisibleRenderers();

    // Every item between AddGlow and RemoveGlow, in the order they were
    // highlighted: the pulse updates these without searching the scene. Weak
    // handles, so an item destroyed while highlighted drops out by itself.
    static std::vector<Ref<Velmo_GlowMaterial>> highlighted;

    std::vector<Material> tempMaterials;
    Ref<MeshRenderer> meshRender;
    std::vector<Ref<MeshRenderer>> glowRenderers;  // from AddGlow to RemoveGlow
    Color color;
    RoutineHandle glowCourtine;
    bool glowing = false;  // from AddGlow to RemoveGlow
};
