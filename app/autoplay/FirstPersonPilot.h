#pragma once
// Plays the first-person controls the way a player would: turns the view,
// walks along the authored waypoints, aims at an item and presses use. Every
// action goes through the Input service as a player's keys, stick and mouse
// would; nothing is moved, teleported or called directly.

#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"

class SceneObject;
class FirstPersonLook;
class FirstPersonUse;
class NavWaypoint;

class FirstPersonPilot {
public:
    struct Player {
        SceneObject* body = nullptr;  // carries the movement and the use action
        FirstPersonLook* look = nullptr;
        FirstPersonUse* use = nullptr;
    };

    float turnPerFrame = 9.0f;  // degrees: a brisk but human turn
    float arriveDistance = 0.35f;

    // Feeds this frame's input to walk to `target`, aim at it and use it.
    // Returns true in the frame that it presses use.
    bool Drive(const Player& player, SceneObject& target);
    // Lets go of the stick and the use key.
    void Release();

private:
    enum class Mode { Walk, Aim };
    void PlanRoute(const Player& player, Vector3 goal);
    // Feeds mouse movement that turns the view towards yaw/vertical, at most
    // `turnPerFrame`; returns the remaining difference in degrees.
    float TurnTowards(const Player& player, float yaw, float vertical);
    // Nothing stands between the two points; hitting `target` itself (a solid
    // item whose middle is aimed at) counts as seeing it.
    bool CanSee(const Player& player, Vector3 from, Vector3 to,
                const SceneObject* target = nullptr) const;

    Ref<SceneObject> routeFor;
    std::vector<Ref<SceneObject>> route;  // waypoints still to walk through
    bool useDown = false;
    Vector3 lastPosition;
    float stuckSeconds = 0.0f;
};
