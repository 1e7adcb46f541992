#pragma once
// One authored entry of the vehicle catalogue. The nursery shop sells its
// entries: `vehicleCategoryName` is the kind of thing (one of each kind is in
// play), `vehicleName` what the shop calls it, `vehiclePrice` its price in
// coins (0: owned from the start), `unlockKey` the store key that records the
// purchase (empty: "Vehicle" + position + "Unlocked"), and the look it gives
// in play: `lookColor` on the parts named in `lookParts`, or the TV's clip.

#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"

class SceneObject;
template <typename T>
class FieldTable;

struct Velmo_Vehicle {
    Ref<SceneObject> vehiclePrefab;
    std::string vehicleCategoryName;
    std::string vehicleName;
    int vehiclePrice = 0;
    float engineSpeed = 0.0f;
    float engineTorque = 0.0f;
    float steeringAngle = 0.0f;
    float brake = 0.0f;
    float uiSpeed = 0.0f;
    float uiHandling = 0.0f;
    float uiAccelaration = 0.0f;
    float uiNos = 0.0f;
    std::string unlockKey;
    Color lookColor{1, 1, 1, 1};
    std::vector<std::string> lookParts;
    std::string lookClip;

    static void Reflect(FieldTable<Velmo_Vehicle>& t);
};
