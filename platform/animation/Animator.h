#pragma once
// Drives authored animation on a scene object: a small state machine whose
// states hold tracks (a property of the object, or of one of its children,
// keyed over time) and animation events (an operation called by name on the
// animator's object, by default at the state's end). Transitions between
// states follow bool and trigger parameters that game code sets; a trigger is
// used up by the transition it fires. A scene file authors it as
//
//   {"type": "Animator", "fields": {
//     "updateMode": "UnscaledTime",
//     "parameters": [{"name": "start", "kind": "Trigger"}, {"name": "open", "kind": "Bool"}],
//     "states": [
//       {"name": "Shown", "tracks": [{"object": "Fade", "property": "alpha", "keys": [[0, 1], [0.5,
//       0]]}]},
//       {"name": "Hide", "tracks": [{"object": "Fade", "property": "alpha", "keys": [[0, 0], [0.5,
//       1]]}],
//        "events": [{"operation": "OnFaded"}], "next": "Hidden"},
//       {"name": "Hidden"}],
//     "transitions": [{"from": "Shown", "to": "Hide", "when": "start"}]}}
//
// The first state (or "defaultState") plays each time the animator is enabled.
// A transition without "from" leaves any other state; one on a bool fires
// while the bool equals its "value" (default true). "next" follows a state's
// end; "loop" repeats it. Nothing is written to the scene while the animator
// is disabled, so a disabled animator leaves its object as authored.
//
// Properties are pluggable: "localPosition", "localScale" ([x, y, z]),
// "localRotation" (Euler degrees) and a UI image's "alpha" and "color"
// ([r, g, b, a]) are built in; other parts of the engine add their own with
// AddPropertyTarget.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Reflection.h"
#include "platform/scene/Component.h"

class SceneObject;
template <typename T>
class TypeBuilder;
template <typename T>
class FieldTable;

class Animator : public Component {
public:
    enum class ParameterKind { Bool, Trigger };
    enum class UpdateMode { Normal, UnscaledTime };  // scaled game time, or real time

    struct Parameter {
        std::string name;
        ParameterKind kind = ParameterKind::Bool;
        bool value = false;  // a bool's start value; a set trigger
        static void Reflect(FieldTable<Parameter>& t);
    };
    struct Track {
        std::string object;  // path below the animator's object; empty: the object itself
        std::string property;
        std::vector<std::vector<float>> keys;  // [time, value...], times rising
        static void Reflect(FieldTable<Track>& t);
    };
    struct EventArgument {
        Value value;
    };
    struct Event {
        float time = -1.0f;  // seconds into the state; negative: at its end
        std::string operation;
        EventArgument argument;  // a bool, number or string, or none
        static void Reflect(FieldTable<Event>& t);
    };
    struct State {
        std::string name;
        bool loop = false;
        float speed = 1.0f;
        std::string next;
        std::vector<Track> tracks;
        std::vector<Event> events;
        // The last key or event time.
        double Length() const;
        static void Reflect(FieldTable<State>& t);
    };
    struct Transition {
        std::string from;  // empty: from any other state
        std::string to;
        std::string when;  // a parameter
        bool value = true;
        static void Reflect(FieldTable<Transition>& t);
    };

    std::vector<Parameter> parameters;
    std::vector<State> states;
    std::vector<Transition> transitions;
    std::string defaultState;
    UpdateMode updateMode = UpdateMode::Normal;

    static void Reflect(TypeBuilder<Animator>& t);
    void OnEnable() override;
    void OnDisable() override;
    void Validate(LoadContext& ctx, const std::string& jsonPath) const override;

    // Unknown names log a warning and change nothing.
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    // Jumps to a state from its start.
    void Play(const std::string& stateName);
    // Empty while disabled.
    std::string_view CurrentState() const;

    // Moves the animation on by `seconds` (the engine's Animation phase calls it).
    void Step(double seconds);

    using PropertyApply = std::function<void(SceneObject& target, std::span<const float> values)>;
    struct PropertyTarget {
        int size = 1;  // values per key
        PropertyApply apply;
    };
    // Makes a property name known to tracks; returns true so it can start a static.
    static bool AddPropertyTarget(std::string name, int size, PropertyApply apply);
    static const PropertyTarget* FindPropertyTarget(std::string_view name);

    class Stepper;

private:
    Parameter* FindParameter(std::string_view name, ParameterKind kind);
    int FindState(std::string_view name) const;
    void Enter(int state);
    void EnterFromStep(int state);
    void FireEvents(int state, double from, double to, bool entered);
    void Apply(int state);
    SceneObject* ResolveTarget(const std::string& path) const;
    void ResolveTracks(int state);

    int current = -1;
    double stateTime = 0.0;
    bool fresh = true;              // the state was entered and has not been stepped yet
    std::vector<float> poseValues;  // Apply's values of one track, kept between frames
    // The property and object of each of one state's tracks, looked up by name
    // once rather than every frame. Worked out again when another state plays,
    // when the hierarchy changed order (an object moved to another parent), and
    // per track while its object or property is missing (one destroyed, or not
    // there yet), so a track finds what a lookup by name would find.
    struct ResolvedTrack {
        const PropertyTarget* property = nullptr;  // stable: the registry's nodes stay put
        Ref<SceneObject> object;
    };
    std::vector<ResolvedTrack> resolved;
    // Each transition's states and parameter by index, found by name once:
    // the per-frame check compared every name. Made again when a list is
    // replaced and at each enable. A state stands for the first of its name,
    // so a check by index gives what the check by name gave.
    struct ResolvedTransition {
        int from = -1;       // the first state named `from`; -1: none (or `from` empty)
        int to = -1;         // the first state named `to`
        int parameter = -1;  // the last parameter named `when`
    };
    void ResolveTransitions();
    std::vector<ResolvedTransition> resolvedTransitions;
    std::vector<int> firstOfName;  // per state, the first state of the same name
    const State* transitionStatesSeen = nullptr;
    const Transition* transitionsSeen = nullptr;
    const Parameter* parametersSeen = nullptr;
    size_t transitionListSizes[3] = {0, 0, 0};
    int resolvedState = -1;
    const Track* resolvedTracks = nullptr;  // the state's track list seen, to notice a new one
    uint64_t resolvedHierarchy = 0;
};
