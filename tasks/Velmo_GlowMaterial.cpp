#include "tasks/Velmo_GlowMaterial.h"

#include "gameplay/Velmo_GameManager.h"
#include "platform/core/Debug.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Engine.h"
#include "platform/scene/PlayerSettings.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/TypeBuilder.h"
#include "services/GameSettings.h"
#include "tasks/Velmo_PickableItem.h"

VELMO_REGISTER_COMPONENT(Velmo_GlowMaterial);

std::vector<Ref<Velmo_GlowMaterial>> Velmo_GlowMaterial::highlighted;

void Velmo_GlowMaterial::Reflect(TypeBuilder<Velmo_GlowMaterial>& t) {
    t.Field("glowMat", &Velmo_GlowMaterial::glowMat)
        .Op("AddGlow", &Velmo_GlowMaterial::AddGlow)
        .Op("RemoveGlow", &Velmo_GlowMaterial::RemoveGlow);
}

void Velmo_GlowMaterial::TakeSharedMaterial() {
    const Velmo_GameManager* manager = Velmo_GameManager::Instance.Get();
    if (!manager) return;
    if (std::shared_ptr<Material> chosen = manager->HighlightMaterial()) glowMat = chosen;
}

void Velmo_GlowMaterial::Start() {
    TakeSharedMaterial();
}

void Velmo_GlowMaterial::OnEnable() {
    // The IsRunning check keeps a second pulse from starting beside one that is still alive.
    if (glowing && !glowCourtine.IsRunning()) StartPulse();
}

namespace {
bool IsHull(const MeshRenderer& r) {
    // No materials means nothing is drawn, so such a renderer counts as a hull; otherwise one
    // opaque material, or one with alpha above zero, is enough to make it visible.
    if (r.materials.empty()) return true;
    for (const Material& m : r.materials)
        if (m.mode == MaterialMode::Opaque || m.color.a > 0.0f) return false;
    return true;
}

void CollectParts(SceneObject& o, std::vector<MeshRenderer*>& out) {
    for (SceneObject* child : o.Children()) {
        // The skip comes before the recursive call, so the whole branch below such a child is left
        // out, not just the child's own mesh.
        if (child->GetComponent<Velmo_PickableItem>() || child->GetComponent<Velmo_GlowMaterial>())
            continue;  // an item of its own highlights itself
        if (MeshRenderer* r = child->GetComponent<MeshRenderer>(); r && !IsHull(*r))
            out.push_back(r);
        CollectParts(*child, out);
    }
}
}  // namespace

std::vector<MeshRenderer*> Velmo_GlowMaterial::VisibleRenderers() {
    std::vector<MeshRenderer*> out;
    MeshRenderer* own = GetComponent<MeshRenderer>();
    if (own && !IsHull(*own)) out.push_back(own);
    CollectParts(Owner(), out);
    if (out.empty() && own) out.push_back(own);
    return out;
}

void Velmo_GlowMaterial::AddGlow() {
    // A second AddGlow before RemoveGlow would stack a second layer and a
    // second pulse that RemoveGlow could not take off again.
    if (glowing) return;
    if (!glowMat) TakeSharedMaterial();
    meshRender = GetComponent<MeshRenderer>();
    const std::vector<MeshRenderer*> renderers = VisibleRenderers();
    if (!glowMat || renderers.empty()) {
        Debug::LogError("Velmo_GlowMaterial on '" + Owner().Path() + "': " +
                        (glowMat ? "no MeshRenderer on the item"
                                 : "no highlight material (the gameplay manager's glowMaterial)") +
                        "; the item is not highlighted");
        return;
    }
    glowRenderers.clear();
    for (MeshRenderer* r : renderers) {
        tempMaterials = r->materials;
        tempMaterials.push_back(*glowMat);
        r->materials = tempMaterials;
        glowRenderers.emplace_back(r);
    }
    // Set only after the failure return above, so an AddGlow that found no material or renderer
    // can be tried again later.
    glowing = true;
    std::erase_if(highlighted, [](const Ref<Velmo_GlowMaterial>& r) { return !r; });
    highlighted.emplace_back(this);
    StartPulse();
}

void Velmo_GlowMaterial::StartPulse() {
    // A routine cannot run on a hidden object; OnEnable starts it once the item is shown.
    if (!Owner().ActiveInHierarchy()) return;
    glowCourtine = StartRoutine(StarGlow());
}

void Velmo_GlowMaterial::RemoveGlow() {
    // Stopped before the early return, so the call ends a pulse whatever the flag says.
    StopRoutine(glowCourtine);
    if (!glowing) return;
    glowing = false;
    std::erase_if(highlighted,
                  [this](const Ref<Velmo_GlowMaterial>& r) { return !r || r.Get() == this; });
    for (const Ref<MeshRenderer>& ref : glowRenderers) {
        MeshRenderer* r = ref.Get();
        if (!r) continue;
        // The highlight is recognised by name because the entry is a copy of the shared material,
        // not the same object.
        tempMaterials = r->materials;
        // Only the highlight goes: the item's own material stays even if the list was changed
        // since.
        if (!tempMaterials.empty() && glowMat && tempMaterials.back().name == glowMat->name)
            tempMaterials.pop_back();
        r->materials = tempMaterials;
    }
    glowRenderers.clear();
}

Routine Velmo_GlowMaterial::StarGlow() {
    co_await WaitForSecondsRealtime(kPulseSeconds);
    const PlayerSettings& settings = PlayerSettings::Current();
    // The high-contrast mark blinks between far brighter and dimmer states, so it
    // tells by brightness alone.
    const bool clear = static_cast<int>(settings.Get(GameSetting::HighlightStyle)) ==
                       GameSetting::kHighlightHighContrast;
    const float bright = clear ? kClearBrightAlpha : kBrightAlpha;
    const float dim = clear ? kClearDimAlpha : kDimAlpha;
    for (;;) {
        WriteAlpha(bright);
        co_await WaitForSecondsRealtime(kPulseSeconds);
        // Reduced motion: the mark stays lit instead of pulsing.
        WriteAlpha(settings.IsOn(PlayerSetting::ReduceMotion) ? bright : dim);
        co_await WaitForSecondsRealtime(kPulseSeconds);
    }
}

void Velmo_GlowMaterial::WriteAlpha(float alpha) {
    if (!glowMat) return;
    glowMat->color.a = alpha;
    color = glowMat->color;
    // Renderers hold their materials by value: the items that show this shared
    // material take up the new colour here.
    for (const Ref<Velmo_GlowMaterial>& r : highlighted)
        if (Velmo_GlowMaterial* other = r.Get();
            other && !other->Engine_().destroyed && other->glowMat == glowMat)
            other->ShowSharedMaterial();
}

void Velmo_GlowMaterial::ShowSharedMaterial() {
    if (!glowMat) return;
    for (const Ref<MeshRenderer>& ref : glowRenderers) {
        MeshRenderer* renderer = ref.Get();
        if (!renderer) continue;
        // Searched from the back because AddGlow appends the highlight last: an entry of the
        // item's own with the same name further forward is not overwritten.
        for (auto it = renderer->materials.rbegin(); it != renderer->materials.rend(); ++it) {
            if (it->name == glowMat->name) {
                *it = *glowMat;
                break;
            }
        }
    }
}
