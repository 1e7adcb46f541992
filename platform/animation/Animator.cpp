/*
 * Plays keyframed states on a scene object and the objects below it. Once a frame the engine's
 * Stepper service calls Step on the enabled animators; Step advances the state's time, sends the
 * events it crossed, follows a finished state's `next`, takes at most one transition and writes
 * the interpolated pose through named property targets. Names are resolved to indices and handles,
 * which are kept until a list's address or size, or the engine's hierarchy version, changes. Event
 * handlers run in the middle of a step and may disable, redirect or edit the animator, so its
 * state is checked again after they return. Validate reports bad content, while the stepping code
 * skips what it cannot use.
 */
#include "platform/animation/Animator.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/core/Debug.h"
#include "platform/scene/Engine.h"
#include "platform/scene/TypeBuilder.h"
#include "platform/ui/UIImage.h"

// An animation event's argument: a bool, an integer, a number or a string.
template <>
struct FieldCodec<Animator::EventArgument> {
    // Integers are tested before numbers in general because is_number() is also true for them: 3
    // becomes an int, 3.0 a float. Null gives an empty Value, and any other type is reported and
    // leaves `out` unassigned.
    static void Read(const Json& j, Animator::EventArgument& out, LoadContext& ctx,
                     const std::string& path) {
        if (j.is_null())
            out.value = Value();
        else if (j.is_boolean())
            out.value = Value(j.get<bool>());
        else if (j.is_number_integer()) {
            int i = 0;
            FieldCodec<int>::Read(j, i, ctx, path);
            out.value = Value(i);
        } else if (j.is_number()) {
            float f = 0;
            FieldCodec<float>::Read(j, f, ctx, path);
            out.value = Value(f);
        } else if (j.is_string())
            out.value = Value(j.get<std::string>());
        else
            ctx.Error(path, "expected a bool, a number or a string, got " + DescribeJson(j));
    }
};

// The table is static because the returned span only points at it.
std::span<const EnumName> EnumNames(Animator::ParameterKind) {
    static const EnumName names[] = {{"Bool", 0}, {"Trigger", 1}};
    return names;
}

std::span<const EnumName> EnumNames(Animator::UpdateMode) {
    static const EnumName names[] = {{"Normal", 0}, {"UnscaledTime", 1}};
    return names;
}

VELMO_REGISTER_COMPONENT(Animator);

// Content is read by the quoted names, so a member can be renamed freely but its string cannot
// without changing the content as well.
void Animator::Parameter::Reflect(FieldTable<Parameter>& t) {
    t.Field("name", &Parameter::name)
        .Field("kind", &Parameter::kind)
        .Field("value", &Parameter::value);
}

void Animator::Track::Reflect(FieldTable<Track>& t) {
    t.Field("object", &Track::object)
        .Field("property", &Track::property)
        .Field("keys", &Track::keys);
}

void Animator::Event::Reflect(FieldTable<Event>& t) {
    t.Field("time", &Event::time)
        .Field("operation", &Event::operation)
        .Field("argument", &Event::argument);
}

void Animator::State::Reflect(FieldTable<State>& t) {
    t.Field("name", &State::name)
        .Field("loop", &State::loop)
        .Field("speed", &State::speed)
        .Field("next", &State::next)
        .Field("tracks", &State::tracks)
        .Field("events", &State::events);
}

void Animator::Transition::Reflect(FieldTable<Transition>& t) {
    t.Field("from", &Transition::from)
        .Field("to", &Transition::to)
        .Field("when", &Transition::when)
        .Field("value", &Transition::value);
}

// The operations registered here can be named by an animation event too, so an animator's event
// can set a trigger on, or call Play on, its own animator.
void Animator::Reflect(TypeBuilder<Animator>& t) {
    t.Field("parameters", &Animator::parameters)
        .Field("states", &Animator::states)
        .Field("transitions", &Animator::transitions)
        .Field("defaultState", &Animator::defaultState)
        .Field("updateMode", &Animator::updateMode)
        .Op("SetTrigger", &Animator::SetTrigger)
        .Op("ResetTrigger", &Animator::ResetTrigger)
        .Op("Play", &Animator::Play);
}

// ---------------------------------------------------------------- properties

namespace {

// Frame steps add up in floating point; an event at 1 s must fire on the
// frame that reaches 1 s, not one later (the routine scheduler does the same).
constexpr double kTimeSlack = 1e-9;

// Built on first use, so a registration made during static initialisation already finds the
// built-in entries. Map nodes do not move when others are added, which lets animators keep
// pointers to entries. The transparent comparator allows lookups by string_view without building a
// string.
std::map<std::string, Animator::PropertyTarget, std::less<>>& PropertyTargets() {
    static std::map<std::string, Animator::PropertyTarget, std::less<>> targets = [] {
        std::map<std::string, Animator::PropertyTarget, std::less<>> m;
        // The number is how many values follow the time in a key, so a localPosition key is [time,
        // x, y, z]. The apply function indexes the span up to that size unchecked; Apply skips
        // keys of any other size.
        m["localPosition"] = {3, [](SceneObject& o, std::span<const float> v) {
                                  o.transform.localPosition = {v[0], v[1], v[2]};
                              }};
        // The three angles are interpolated separately before the quaternion is built, so keys of
        // 350 and 10 pass through 180 halfway rather than through 0.
        m["localRotation"] = {3, [](SceneObject& o, std::span<const float> v) {
                                  o.transform.localRotation = Quaternion::Euler(v[0], v[1], v[2]);
                              }};
        m["localScale"] = {3, [](SceneObject& o, std::span<const float> v) {
                               o.transform.localScale = {v[0], v[1], v[2]};
                           }};
        // A UI image's colour, for fades and flashes.
        m["alpha"] = {1, [](SceneObject& o, std::span<const float> v) {
                          // An object without a UIImage is silently left alone; Validate checks
                          // that the property and the object exist, not that they fit together.
                          if (auto* image = o.GetComponent<UIImage>()) image->color.a = v[0];
                      }};
        m["color"] = {4, [](SceneObject& o, std::span<const float> v) {
                          if (auto* image = o.GetComponent<UIImage>())
                              image->color = {v[0], v[1], v[2], v[3]};
                      }};
        return m;
    }();
    return targets;
}

}  // namespace

// Registering an existing name replaces its entry in place, so pointers already held by animators
// see the new target. A size below 1 or an empty function is refused with false.
bool Animator::AddPropertyTarget(std::string name, int size, PropertyApply apply) {
    if (size < 1 || !apply) return false;
    PropertyTargets()[std::move(name)] = {size, std::move(apply)};
    return true;
}

const Animator::PropertyTarget* Animator::FindPropertyTarget(std::string_view name) {
    auto& targets = PropertyTargets();
    auto it = targets.find(name);
    return it == targets.end() ? nullptr : &it->second;
}

// ---------------------------------------------------------------- stepping

// Steps every enabled animator once a frame, in the order they were enabled.
class Animator::Stepper : public EngineService {
public:
    // The hook captures `this`, so it has to be removed before the service is gone; the destructor
    // does that.
    explicit Stepper(Engine& e) : engine(e) {
        hook = engine.AddFrameHook(FramePhase::Animation, [this] { Run(); });
    }
    ~Stepper() override { engine.RemoveFrameHook(hook); }

    // Adding an animator that is already listed changes nothing, so it is not stepped twice in a
    // pass.
    void Add(Animator& a) {
        if (running) return pending.push_back({&a, true});
        if (std::find(live.begin(), live.end(), &a) == live.end()) live.emplace_back(&a);
    }
    void Remove(Animator& a) {
        if (running) return pending.push_back({&a, false});
        std::erase_if(live, [&](const Ref<Animator>& r) { return r.Get() == &a || !r; });
    }

private:
    // Events may enable or disable animators while the pass runs: those changes wait for
    // its end, so the pass goes through the animators as they were when it began (a
    // disabled one is passed over) and a newly enabled one steps from the next frame.
    // A copy of the list for the pass did the same, at the cost of copying every handle.
    void Run() {
        const TimeState& t = engine.Time();
        const auto step = [&t](const Ref<Animator>& r) {
            // The handle gives null once its animator has been destroyed, for instance by an event
            // of one stepped earlier in the same pass.
            Animator* a = r.Get();
            if (!a || !a->IsActiveAndEnabled()) return;
            a->Step(a->updateMode == UpdateMode::UnscaledTime ? t.unscaledDeltaTime : t.deltaTime);
        };
        if (running) {
            // A pass inside a step: it goes through the list as the changes so far left it.
            std::vector<Ref<Animator>> now = live;
            // The queue is applied to the copy only and not cleared: the outer pass is still
            // walking `live` and applies the same changes to it when it ends.
            for (const Change& c : pending) Apply(now, c);
            for (const Ref<Animator>& r : now) step(r);
            return;
        }
        running = true;
        // `live` does not change during this loop because Add and Remove only queue while
        // `running` is set.
        for (size_t i = 0; i < live.size(); ++i) step(live[i]);
        running = false;
        // Changes are applied in the order they were made, so the last one decides. An animator
        // disabled and enabled again during the pass is taken out and appended, and from the next
        // frame steps after the others.
        for (const Change& c : pending) Apply(live, c);
        pending.clear();
        std::erase_if(live, [](const Ref<Animator>& r) { return !r; });
    }

    struct Change {
        Ref<Animator> animator;
        bool add = false;
    };
    static void Apply(std::vector<Ref<Animator>>& list, const Change& c) {
        Animator* a = c.animator.Get();
        if (!a) return;  // gone since: an add would find it gone, a removal drops the dead too
        if (c.add) {
            if (std::find(list.begin(), list.end(), a) == list.end()) list.emplace_back(a);
        } else {
            std::erase_if(list, [&](const Ref<Animator>& r) { return r.Get() == a || !r; });
        }
    }

    Engine& engine;
    int hook = 0;
    std::vector<Ref<Animator>> live;
    bool running = false;
    std::vector<Change> pending;  // kept between frames
};

// Only chooses the entry state; its events at time 0 and its first pose come with the first Step.
// An empty defaultState means the first state. If no state is found, `current` stays -1 and Step
// does nothing until Play is called.
void Animator::OnEnable() {
    // Every enable plays the animation from its entry, as a scene reached after a transition
    // expects.
    const int start = defaultState.empty() ? 0 : FindState(defaultState);
    current = -1;
    if (start >= 0 && start < static_cast<int>(states.size())) Enter(start);
    // Names edited in place while the animator was disabled would pass Step's check of addresses
    // and sizes, so everything is resolved afresh here.
    ResolveTransitions();
    resolvedState = -1;  // tracks are looked up again too
    Engine::Current().Service<Stepper>().Add(*this);
}

// Parameters keep their values, so a trigger set before disabling still counts after the next
// enable. Without a current engine there is no stepper to leave.
void Animator::OnDisable() {
    current = -1;
    if (Engine* e = Engine::TryCurrent()) e->Service<Stepper>().Remove(*this);
}

// ---------------------------------------------------------------- parameters

Animator::Parameter* Animator::FindParameter(std::string_view name, ParameterKind kind) {
    // Name and kind must both match: SetBool on a trigger finds nothing, logs a warning and
    // changes nothing.
    for (Parameter& p : parameters)
        if (p.name == name && p.kind == kind) return &p;
    Debug::LogWarning("Animator on '" + Owner().Path() + "' has no " +
                      (kind == ParameterKind::Bool ? "bool" : "trigger") + " parameter '" +
                      std::string(name) + "'");
    return nullptr;
}

void Animator::SetBool(std::string_view name, bool value) {
    if (Parameter* p = FindParameter(name, ParameterKind::Bool)) p->value = value;
}

// Unlike the setters this does not warn; a missing bool reads as false.
bool Animator::GetBool(std::string_view name) const {
    for (const Parameter& p : parameters)
        if (p.name == name && p.kind == ParameterKind::Bool) return p.value;
    return false;
}

// The trigger stays set until a transition consumes it or ResetTrigger clears it. Setting it twice
// before a step counts once.
void Animator::SetTrigger(const std::string& name) {
    if (Parameter* p = FindParameter(name, ParameterKind::Trigger)) p->value = true;
}

void Animator::ResetTrigger(const std::string& name) {
    if (Parameter* p = FindParameter(name, ParameterKind::Trigger)) p->value = false;
}

// ---------------------------------------------------------------- states

double Animator::State::Length() const {
    // Only each track's last key is looked at, which relies on keys being in time order. Tracks
    // ending at 0.5 and 1.2 with an event at 1.5 give 1.5. An event with a negative time adds
    // nothing, since the length starts at 0.
    double length = 0.0;
    for (const Track& t : tracks)
        if (!t.keys.empty() && !t.keys.back().empty())
            length = std::max(length, static_cast<double>(t.keys.back()[0]));
    for (const Event& e : events) length = std::max(length, static_cast<double>(e.time));
    return length;
}

// Returns the first state of that name, or -1; ResolveTransitions counts on the first one being
// found.
int Animator::FindState(std::string_view name) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

// The view points into the state's own name, so it must not be kept across a change of `states`.
// It is empty when no state is playing.
std::string_view Animator::CurrentState() const {
    if (current < 0 || current >= static_cast<int>(states.size())) return {};
    return states[static_cast<size_t>(current)].name;
}

// Playing the current state restarts it. On a disabled animator the call is dropped, as OnEnable
// chooses the state anew anyway.
void Animator::Play(const std::string& stateName) {
    const int s = FindState(stateName);
    if (s < 0) {
        Debug::LogWarning("Animator on '" + Owner().Path() + "' has no state '" +
                          std::string(stateName) + "'");
        return;
    }
    if (IsActiveAndEnabled()) Enter(s);
}

// `fresh` makes the next Step show the state at time 0 and send its events there instead of
// advancing the time first.
void Animator::Enter(int state) {
    current = state;
    stateTime = 0.0;
    fresh = true;
}

// An empty path is the owner itself. "Panel/Icon" looks up the child Panel and then Icon below it;
// a missing link gives null.
SceneObject* Animator::ResolveTarget(const std::string& path) const {
    SceneObject* at = &Owner();
    size_t start = 0;
    while (at && start < path.size()) {
        // On the last part find() returns npos, which min() turns into the path's length; `start`
        // then lands past the end and finishes the loop.
        const size_t end = std::min(path.find('/', start), path.size());
        at = at->FindChild(std::string_view(path).substr(start, end - start));
        start = end + 1;
    }
    return at;
}

// Sends the events in the time range after `from` up to and including `to`. Consecutive steps
// share a boundary, hence the open start. `entered` marks the entry into a state, where both times
// are 0.
void Animator::FireEvents(int state, double from, double to, bool entered) {
    const State& s = states[static_cast<size_t>(state)];
    if (s.events.empty()) return;
    const double length = s.Length();
    const bool loop = s.loop;
    const std::vector<Event> events = s.events;  // a handler may change this animator
    for (const Event& e : events) {
        // A negative time places the event at the end of the state.
        const double at = e.time < 0.0f ? length : static_cast<double>(e.time);
        int times = 0;
        // The range tests below leave out `from`, so an event at time 0 is counted here on entry
        // and not a second time by them.
        if (entered && at <= 0.0) times = 1;
        if (loop && length > 0.0) {
            // Each pass of the loop that crosses the event's time fires it once.
            const double first = std::ceil((from - at) / length);
            // The slack is applied at both ends, so an event that one step took slightly early is
            // not counted again by the next.
            for (double k = std::max(first, 0.0); at + k * length <= to + kTimeSlack; ++k)
                if (at + k * length > from + kTimeSlack) ++times;
        } else if (from < at && at <= to + kTimeSlack) {
            times = 1;
        }
        for (int i = 0; i < times; ++i) Owner().SendMessage(e.operation, e.argument.value);
    }
}

// Writes the pose at `stateTime` without advancing it, so Step can call it for a finishing state
// and again for the one that follows.
void Animator::Apply(int state) {
    if (state < 0 || state >= static_cast<int>(states.size()))
        return;  // a handler changed the states
    const State& s = states[static_cast<size_t>(state)];
    const double length = s.Length();
    double t = stateTime;
    // At 4.6 s a loop of length 2 shows its pose at 0.6 s. A state that does not loop keeps its
    // time, and its tracks hold their last key.
    if (s.loop && length > 0.0) t = std::fmod(t, length);
    std::vector<float>& values = poseValues;  // kept: a pose is applied every frame
    // The address of the track list also reveals that `states` was reallocated, and the hierarchy
    // version that objects were moved, added or removed.
    if (resolvedState != state || resolvedTracks != s.tracks.data() ||
        resolved.size() != s.tracks.size() ||
        resolvedHierarchy != Owner().GetEngine().HierarchyVersion())
        ResolveTracks(state);
    for (size_t at = 0; at < s.tracks.size(); ++at) {
        const Track& track = s.tracks[at];
        ResolvedTrack& r = resolved[at];
        // A property or object that was not found is looked up again on each call, so a target
        // registered later or an object that has been replaced is still picked up.
        if (!r.property) r.property = FindPropertyTarget(track.property);
        SceneObject* object = r.object.Get();
        if (!object) {
            object = ResolveTarget(track.object);
            r.object = object;
        }
        const PropertyTarget* target = r.property;
        if (!target || !object || track.keys.empty()) continue;
        const size_t n = static_cast<size_t>(target->size);
        // Content is checked when the scene loads; a key of the wrong size is still skipped, never
        // read past.
        auto fits = [n](const std::vector<float>& k) { return k.size() == n + 1; };
        // Finds the first key at or after `t`; `b` is that key and `a` the one before it. Before
        // the first key and after the last both are the same key, the span is 0 and `u` is 1,
        // which holds that key's value. An empty key stops the search and `fits` then skips the
        // track.
        size_t next = 0;
        while (next < track.keys.size() && track.keys[next].size() > 0 && track.keys[next][0] < t)
            ++next;
        const std::vector<float>& b = track.keys[std::min(next, track.keys.size() - 1)];
        const std::vector<float>& a = track.keys[next == 0 ? 0 : next - 1];
        if (!fits(a) || !fits(b)) continue;
        const double span = static_cast<double>(b[0]) - a[0];
        // With keys [0, 10] and [1, 20], t = 0.25 gives u = 0.25 and the value 12.5. Two keys at
        // the same time make a jump, and the test for a positive span avoids dividing by zero.
        const float u =
            span > 0.0 && next < track.keys.size() ? static_cast<float>((t - a[0]) / span) : 1.0f;
        values.resize(n);
        for (size_t i = 0; i < n; ++i)
            values[i] = a[i + 1] + (b[i + 1] - a[i + 1]) * std::clamp(u, 0.0f, 1.0f);
        target->apply(*object, values);
    }
}

// The caller must have checked the state's index. Entries match the state's tracks by position,
// and the values stored at the end are what Apply compares to decide whether they still hold.
void Animator::ResolveTracks(int state) {
    const std::vector<Track>& tracks = states[static_cast<size_t>(state)].tracks;
    resolved.resize(tracks.size());
    for (size_t k = 0; k < tracks.size(); ++k) {
        resolved[k].property = FindPropertyTarget(tracks[k].property);
        resolved[k].object = ResolveTarget(tracks[k].object);
    }
    resolvedState = state;
    resolvedTracks = tracks.data();
    resolvedHierarchy = Owner().GetEngine().HierarchyVersion();
}

// Maps every state to the first one with its name, so that Step can compare indices and get the
// same answer as comparing names.
void Animator::ResolveTransitions() {
    firstOfName.resize(states.size());
    for (size_t i = 0; i < states.size(); ++i) firstOfName[i] = FindState(states[i].name);
    resolvedTransitions.resize(transitions.size());
    for (size_t i = 0; i < transitions.size(); ++i) {
        const Transition& t = transitions[i];
        ResolvedTransition& r = resolvedTransitions[i];
        // An unknown name gives -1 just like an empty one, so Step asks the transition itself
        // whether `from` was given. No state maps to -1, so a transition from an unknown state
        // never matches.
        r.from = t.from.empty() ? -1 : FindState(t.from);
        r.to = FindState(t.to);
        r.parameter = -1;
        for (size_t q = 0; q < parameters.size(); ++q)
            if (parameters[q].name == t.when) r.parameter = static_cast<int>(q);
    }
    // These addresses are only compared, never read through, so they may outlive the lists they
    // came from.
    transitionStatesSeen = states.data();
    transitionsSeen = transitions.data();
    parametersSeen = parameters.data();
    transitionListSizes[0] = states.size();
    transitionListSizes[1] = transitions.size();
    transitionListSizes[2] = parameters.size();
}

// Unlike Play, which leaves the start to the next step, this enters a state that the running step
// goes on to show. The event handlers it calls may disable the animator or switch states, so
// callers check again afterwards.
void Animator::EnterFromStep(int state) {
    Enter(state);
    fresh = false;  // this step shows its start
    FireEvents(state, 0.0, 0.0, true);
}

// The order matters: events first, then `next`, then transitions, then the pose. One step can thus
// follow `next` and at once leave the new state by a transition, whose target is the one that gets
// shown.
void Animator::Step(double seconds) {
    if (current < 0 || current >= static_cast<int>(states.size())) return;
    const int stepped = current;
    if (fresh) {
        fresh = false;
        FireEvents(stepped, 0.0, 0.0, true);
    } else {
        const double from = stateTime;
        // A negative speed counts as 0, so time never runs backwards.
        stateTime += seconds * std::max(0.0f, states[static_cast<size_t>(current)].speed);
        FireEvents(stepped, from, stateTime, false);
    }
    // Testing `fresh` catches a handler that played the same state again, which leaves `current`
    // unchanged.
    if (!IsActiveAndEnabled() || current != stepped || fresh)
        return;  // a handler stopped or moved it

    const State& s = states[static_cast<size_t>(current)];
    // The time past the end is not carried over: a state of length 1 that reaches 1.05 is followed
    // by the next one at 0. If `next` names no state, the finished one simply stays.
    if (!s.loop && !s.next.empty() && stateTime + kTimeSlack >= s.Length()) {
        const int n = FindState(s.next);
        if (n >= 0) {
            Apply(current);  // the state's last pose before the next one takes over
            EnterFromStep(n);
            if (!IsActiveAndEnabled()) return;
        }
    }
    // Checked only now because the handlers called above may have edited the lists, and the loop
    // below indexes them with the resolved values.
    if (transitionStatesSeen != states.data() || transitionsSeen != transitions.data() ||
        parametersSeen != parameters.data() || transitionListSizes[0] != states.size() ||
        transitionListSizes[1] != transitions.size() || transitionListSizes[2] != parameters.size())
        ResolveTransitions();
    if (current < 0 || current >= static_cast<int>(firstOfName.size()))
        return;  // a handler changed the states
    const int name = firstOfName[static_cast<size_t>(current)];
    for (size_t i = 0; i < transitions.size(); ++i) {
        const Transition& t = transitions[i];
        const ResolvedTransition& r = resolvedTransitions[i];
        // A transition without `from` applies in every state except its own target; otherwise a
        // bool that stays true would restart that state on each step. A trigger passed over here
        // stays set.
        if (!t.from.empty() ? r.from != name : r.to == name) continue;
        if (r.parameter < 0) continue;
        Parameter* p = &parameters[static_cast<size_t>(r.parameter)];
        // A trigger only has to be set and ignores the transition's `value`; a bool has to equal
        // it, so a transition can also wait for false.
        const bool holds = p->kind == ParameterKind::Trigger ? p->value : p->value == t.value;
        if (!holds) continue;
        // Consumed before the new state's events are sent, so a handler that sets the trigger
        // again arms it for a later step. The loop ends after the first transition that holds, so
        // the list's order is its priority.
        if (p->kind == ParameterKind::Trigger) p->value = false;
        if (r.to >= 0) EnterFromStep(r.to);
        break;
    }
    // Handlers run on entering a state may have disabled the animator; Apply itself checks the
    // index against the end of the list.
    if (!IsActiveAndEnabled() || current < 0) return;
    Apply(current);
}

// ---------------------------------------------------------------- checks

void Animator::Validate(LoadContext& ctx, const std::string& jsonPath) const {
    const std::string at = jsonPath + "/fields";
    auto hasParameter = [&](const std::string& n) {
        return std::any_of(parameters.begin(), parameters.end(),
                           [&](const Parameter& p) { return p.name == n; });
    };
    for (size_t i = 0; i < parameters.size(); ++i) {
        const std::string p = at + "/parameters/" + std::to_string(i);
        if (parameters[i].name.empty()) ctx.Error(p + "/name", "a parameter needs a name");
        // Comparing with earlier entries only puts the error on the repeated declaration, not on
        // the first.
        for (size_t k = 0; k < i; ++k)
            if (parameters[k].name == parameters[i].name)
                ctx.Error(p + "/name", "parameter '" + parameters[i].name + "' is declared twice");
    }
    for (size_t i = 0; i < states.size(); ++i) {
        const State& s = states[i];
        const std::string p = at + "/states/" + std::to_string(i);
        if (s.name.empty()) ctx.Error(p + "/name", "a state needs a name");
        for (size_t k = 0; k < i; ++k)
            if (states[k].name == s.name)
                ctx.Error(p + "/name", "state '" + s.name + "' is declared twice");
        // Written as a negation so that NaN is reported too.
        if (!(s.speed >= 0.0f)) ctx.Error(p + "/speed", "expected a speed of 0 or more");
        if (!s.next.empty() && FindState(s.next) < 0)
            ctx.Error(p + "/next", "no state '" + s.next + "'");
        for (size_t k = 0; k < s.tracks.size(); ++k) {
            const Track& tr = s.tracks[k];
            const std::string tp = p + "/tracks/" + std::to_string(k);
            // A property target of the game's own must be registered before this runs, or it is
            // reported as unknown.
            const PropertyTarget* target = FindPropertyTarget(tr.property);
            if (!target) {
                std::string known;
                for (const auto& [name, t] : PropertyTargets())
                    known += (known.empty() ? "" : ", ") + name;
                ctx.Error(tp + "/property",
                          "unknown property '" + tr.property + "' (known: " + known + ")");
            }
            if (!ResolveTarget(tr.object))
                ctx.Error(tp + "/object",
                          "no object '" + tr.object + "' below '" + Owner().name + "'");
            if (tr.keys.empty()) ctx.Error(tp + "/keys", "a track needs at least one key");
            for (size_t q = 0; q < tr.keys.size(); ++q) {
                const std::vector<float>& key = tr.keys[q];
                const std::string kp = tp + "/keys/" + std::to_string(q);
                // A localPosition key needs 4 numbers: the time and 3 values. The time order is
                // tested only when the count is right or the property is unknown. Equal times are
                // allowed; Length and the key search in Apply depend on times not going back.
                if (target && key.size() != static_cast<size_t>(target->size) + 1) {
                    ctx.Error(kp, "expected [time, " + std::to_string(target->size) + " value" +
                                      (target->size > 1 ? "s" : "") + "], got " +
                                      std::to_string(key.size()) + " numbers");
                } else if (!key.empty() && (key[0] < 0.0f || (q > 0 && !tr.keys[q - 1].empty() &&
                                                              key[0] < tr.keys[q - 1][0]))) {
                    ctx.Error(kp + "/0", "key times must be 0 or more and must not go back");
                }
            }
        }
        for (size_t k = 0; k < s.events.size(); ++k) {
            const Event& e = s.events[k];
            const std::string ep = p + "/events/" + std::to_string(k);
            // -1 is the one negative time accepted, as the mark for the end of the state.
            if (e.time < 0.0f && e.time != -1.0f)
                ctx.Error(ep + "/time", "expected a time of 0 or more");
            // Events are sent to the owner, so the operation has to belong to one of its own
            // components, not to one of a child's.
            const bool handled =
                std::any_of(Owner().Components().begin(), Owner().Components().end(),
                            [&](const std::unique_ptr<Component>& c) {
                                return c->Type() && c->Type()->FindOp(e.operation);
                            });
            if (!handled)
                ctx.Error(ep + "/operation", "no component of '" + Owner().name +
                                                 "' has an operation '" + e.operation + "'");
        }
    }
    if (!defaultState.empty() && FindState(defaultState) < 0)
        ctx.Error(at + "/defaultState", "no state '" + defaultState + "'");
    for (size_t i = 0; i < transitions.size(); ++i) {
        const Transition& t = transitions[i];
        const std::string p = at + "/transitions/" + std::to_string(i);
        // `from` may be empty, meaning any state, but `to` must name an existing one.
        if (!t.from.empty() && FindState(t.from) < 0)
            ctx.Error(p + "/from", "no state '" + t.from + "'");
        if (FindState(t.to) < 0) ctx.Error(p + "/to", "no state '" + t.to + "'");
        if (!hasParameter(t.when)) ctx.Error(p + "/when", "no parameter '" + t.when + "'");
    }
}
