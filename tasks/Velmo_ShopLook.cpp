/*
 * Copies the look of the shop entries in use onto the house's objects, once, at Start. Each kind's
 * name leads to an index in use, then to a catalogue entry, which Apply lays over that kind's
 * roots as a video clip, a part colour or both. A choice changed in the shop afterwards is not
 * picked up here.
 */
#include "tasks/Velmo_ShopLook.h"

#include <algorithm>
#include <functional>

#include "platform/render/MeshRenderer.h"
#include "platform/render/VideoPlayer.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/TypeBuilder.h"
#include "progress/Velmo_VehiclesManager.h"

VELMO_REGISTER_COMPONENT(Velmo_ShopLook);

void Velmo_ShopLook::Reflect(TypeBuilder<Velmo_ShopLook>& t) {
    t.Field("pram", &Velmo_ShopLook::pram)
        .Field("outfit", &Velmo_ShopLook::outfit)
        .Field("mobile", &Velmo_ShopLook::mobile)
        .Field("picture", &Velmo_ShopLook::picture)
        .Field("cartoon", &Velmo_ShopLook::cartoon);
}

void Velmo_ShopLook::Apply(SceneObject& root, const Velmo_Vehicle& entry) {
    if (!entry.lookClip.empty()) {
        const auto& clips = VideoPlayer::ClipNames();
        // A clip name the player does not know is ignored, leaving the authored clip.
        if (std::find(clips.begin(), clips.end(), entry.lookClip) != clips.end())
            for (VideoPlayer* video : root.GetComponentsInChildren<VideoPlayer>(true))
                video->clip = entry.lookClip;
    }
    if (entry.lookParts.empty()) return;
    // The lambda is held in a std::function so that it can call itself; it descends whether or not
    // a part's name matched.
    const std::function<void(SceneObject&)> paint = [&](SceneObject& o) {
        if (std::find(entry.lookParts.begin(), entry.lookParts.end(), o.name) !=
            entry.lookParts.end())
            if (MeshRenderer* r = o.GetComponent<MeshRenderer>())
                for (Material& m : r->materials) {
                    // Alpha is left out, so a part keeps its authored transparency.
                    m.color.r = entry.lookColor.r;
                    m.color.g = entry.lookColor.g;
                    m.color.b = entry.lookColor.b;
                }
        for (SceneObject* child : o.Children()) paint(*child);
    };
    paint(root);
}

void Velmo_ShopLook::Start() {
    const Velmo_VehiclesManager* shop = Velmo_VehiclesManager::Instance.Get();
    if (!shop) return;
    const std::pair<const char*, const std::vector<Ref<SceneObject>>*> kinds[] = {
        {"Pram", &pram},       {"Outfit", &outfit},   {"Mobile", &mobile},
        {"Picture", &picture}, {"Cartoon", &cartoon},
    };
    for (const auto& [kind, roots] : kinds) {
        const int inUse = shop->InUse(kind);
        const std::shared_ptr<Velmo_Vehicle> entry = shop->vehicleList.At(inUse);
        // Without an entry for the index, this kind keeps its authored look and the others still
        // run.
        if (!entry) continue;
        for (const Ref<SceneObject>& r : *roots)
            if (SceneObject* root = r.Get()) Apply(*root, *entry);
    }
}
