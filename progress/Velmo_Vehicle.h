/*
 * Describes one vehicle as plain data, with no behaviour beyond registering its fields.
 */
#pragma once
// One authored entry of the vehicle catalogue.

#include <string>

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
    // The ui figures are separate authored numbers; nothing here derives them from the driving
    // values above, so changing one set leaves the other as it was.
    float uiSpeed = 0.0f;
    float uiHandling = 0.0f;
    float uiAccelaration = 0.0f;
    float uiNos = 0.0f;

    static void Reflect(FieldTable<Velmo_Vehicle>& t);
};
