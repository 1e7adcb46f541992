#pragma once
// What the nursery shop put in play, shown in the house: at the first frame,
// for each kind of thing the shop sells, the entry in use (the vehicle
// catalogue's InUse) is applied to that kind's objects: its colour on the
// parts it names (the pram's body, the baby's romper, the mobile's shapes,
// the wall pictures' sky), or its clip on the TV. An entry that names no parts
// and no clip (the free ones) leaves the house as it is authored.

#include <string>
#include <vector>

#include "platform/scene/Component.h"

struct Velmo_Vehicle;
class SceneObject;
template <typename T>
class TypeBuilder;

class Velmo_ShopLook : public Component {
public:
    // The objects each kind is applied to (their parts are found by name beneath them).
    std::vector<Ref<SceneObject>> pram;
    std::vector<Ref<SceneObject>> outfit;
    std::vector<Ref<SceneObject>> mobile;
    std::vector<Ref<SceneObject>> picture;
    std::vector<Ref<SceneObject>> cartoon;

    void Start() override;
    // Applies `entry`'s look to `root` and what lies beneath it.
    static void Apply(SceneObject& root, const Velmo_Vehicle& entry);

    static void Reflect(TypeBuilder<Velmo_ShopLook>& t);
};
