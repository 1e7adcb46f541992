#pragma once
// The audio subsystem: the global listener pause, the list of audio sources,
// the clip library and the hand-off to a back end's mixer.
//
// Time: each frame (Render phase) every sounding voice moves on by the frame's
// real duration times its source's pitch; the time scale does not slow sound,
// the listener pause holds it. A non-looping voice ends at its clip's end.
//
// Clip library: a clip named NAME is read on first use from
// content/sounds/NAME.wav or synthesised from content/sounds/NAME.json (see
// platform/AudioSynth.h), then kept. Names are letters, digits, '_' and '-',
// so a name from content can never reach outside the sounds folder.
//
// Headless, nothing else is needed: the sources keep their voices and the
// system keeps a history of every play, so tests assert what is sounding, how
// loud and at which pitch.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Object.h"
#include "platform/scene/Engine.h"

class AudioSource;

// One sound that is playing: a source's clip or one of its one-shots.
struct AudioVoice {
    uint64_t id = 0;        // the same for as long as the voice sounds; never reused
    AudioClipRef clip;      // never empty
    float gain = 1.0f;      // source volume x one-shot scale, 0..1
    float pitch = 1.0f;     // playback speed, 1 = as recorded
    bool loop = false;      // wraps at the end instead of ending
    double position = 0.0;  // seconds into the clip, as the engine counts them
};

// What a back end implements to make the voices heard (the desktop one, on SDL).
// `Mix` is called once a frame on the main thread, after the voices moved on,
// with every voice that sounds. A mixer that plays on its own thread copies
// what it needs under its own lock: it starts a voice at `position` the first
// time it sees its id, follows later changes of gain and pitch, keeps its own
// playback position from then on, and drops a voice whose id is missing from a
// later call (stopped, ended, or its source destroyed). `paused`: the listener
// pause is on; hold every voice where it is and output silence.
class AudioMixer {
public:
    virtual ~AudioMixer() = default;
    virtual void Mix(const std::vector<AudioVoice>& voices, bool paused) = 0;
};

class AudioSystem : public EngineService {
public:
    explicit AudioSystem(Engine& engine);
    ~AudioSystem() override;
    static AudioSystem& Get() { return Engine::Current().Service<AudioSystem>(); }

    // ---- listener ----
    void SetPaused(bool value) { paused = value; }
    bool Paused() const { return paused; }

    // ---- clip library ----
    // The clip of that name; empty with `error` set when there is none or it
    // cannot be read (the error names the sound file and the place in it).
    AudioClipRef FindClip(std::string_view name, std::string* error = nullptr);
    // Makes a clip known by its name without a file (code, tests).
    void AddClip(AudioClipRef clip);
    // Reads every file of content/sounds/; false with `errors` for the broken ones.
    bool LoadAll(std::vector<ContentError>& errors);
    static bool IsValidClipName(std::string_view name);
    std::filesystem::path SoundsDir() const;
    // Synthesised clips found from now on get their samples only when first
    // asked for: for a headless run, where no mixer asks. Off by default, so a
    // mixer never waits for synthesis while it plays.
    void SetRenderOnFirstUse(bool value) { renderOnFirstUse = value; }

    // ---- sources ----
    // Every source of the scene that has been created and not destroyed.
    std::vector<AudioSource*> Sources() const;
    // Every voice sounding now, as the mixer gets them.
    std::vector<AudioVoice> Voices() const;

    // ---- play history ----
    struct PlayRecord {
        std::string source;  // the source's object path
        std::string clip;
        float gain = 1.0f;  // at the start: source volume x one-shot scale
        float pitch = 1.0f;
        bool oneShot = false;
        bool loop = false;
        uint64_t frame = 0;
    };
    // The latest plays, oldest first; at most kHistoryLimit are kept.
    static constexpr size_t kHistoryLimit = 4096;
    const std::deque<PlayRecord>& History() const { return history; }
    void ClearHistory() { history.clear(); }

    // ---- back end ----
    // Not owned; null for none (headless).
    void SetMixer(AudioMixer* value) { mixer = value; }

    // ---- used by AudioSource ----
    void Register(AudioSource& source);
    void Record(const AudioSource& source, const AudioClip& clip, float gain, bool oneShot);
    uint64_t NewVoiceId() { return ++lastVoiceId; }

private:
    void Step();

    Engine& engine;
    int hook = 0;
    bool paused = false;
    bool renderOnFirstUse = false;
    AudioMixer* mixer = nullptr;
    uint64_t lastVoiceId = 0;
    std::vector<Ref<AudioSource>> sources;
    struct Entry {
        AudioClipRef clip;
        std::string error;
    };
    std::map<std::string, Entry, std::less<>> clips;
    std::deque<PlayRecord> history;
};

// The listener of the scene, as game code reaches it: the global pause.
class AudioListener {
public:
    static void SetPause(bool value) { AudioSystem::Get().SetPaused(value); }
    static bool Pause() { return AudioSystem::Get().Paused(); }
};
