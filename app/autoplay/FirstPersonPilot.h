#pragma once
// Plays the first-person controls the way a player would: turns the view,
// walks along the authored waypoints, aims at an item and presses use. Every
// action goes through the Input service as a player's keys, stick and mouse
// would; nothing is moved, teleported or called directly.

#include "platform/core/Math.h"
#include "platform/firstperson/NavRoute.h"

class SceneObject;
class FirstPersonLook;
class FirstPersonUse;

class FirstPersonPilot {
public:
    struct Player {
        SceneObject* body = nullptr;  // carries the movement and the use action
        FirstPersonLook* look = nullptr;
        FirstPersonUse* use = nullptr;
    };

    // How quick the hands on the controls are. The regular pace turns briskly and
    // uses an item the moment it is aimed at; the human pace is a new player's:
    // a slower turn, and a moment to settle the aim before pressing use.
    struct Pace {
        float turnPerFrame = 9.0f;   // degrees
        float turnPerSecond = 0.0f;  // degrees of real time; 0: no limit beyond the frame's
        float aimSeconds = 0.0f;     // real time the aim rests on the item before the press
        float readSeconds = 0.0f;    // real time to read a new instruction (the caller waits it)
        // Someone who does not know the house yet turns a full circle, standing, before
        // setting off for a target out of view (the caller asks for it: StartLookRound).
        bool looksRound = false;
        static Pace Regular() { return {}; }
        static Pace Human() { return {1000.0f, 120.0f, 0.4f, 0.8f}; }
        static Pace Newcomer() { return {1000.0f, 120.0f, 0.4f, 2.0f, true}; }
    };
    Pace pace;

    // Feeds this frame's input to walk to `target`, aim at it and use it.
    // Returns true in the frame that it presses use.
    bool Drive(const Player& player, SceneObject& target);
    // Feeds this frame's input to walk along the waypoints into `target`, a
    // volume that acts when walked into (the threshold of the front door).
    void WalkInto(const Player& player, SceneObject& target);
    // Lets go of the stick and the use key.
    void Release();
    // A full circle of the view, standing still, at the pace's turn rate: begun by
    // StartLookRound, fed a frame at a time by LookRound, which is false once it is done.
    void StartLookRound() { lookRoundLeft = 360.0f; }
    bool LookRound(const Player& player);

private:
    // Feeds mouse movement that turns the view towards yaw/vertical, at most
    // as far as the pace allows this frame; returns the remaining difference in degrees.
    float TurnTowards(const Player& player, float yaw, float vertical);

    NavRoute route;  // the way to the item being walked to
    bool useDown = false;
    Vector3 lastPosition;
    float stuckSeconds = 0.0f;
    float aimedSeconds = 0.0f;   // how long the aim has rested on the item
    float lookRoundLeft = 0.0f;  // degrees of the look round still to turn
};
