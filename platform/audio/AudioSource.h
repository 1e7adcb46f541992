#pragma once
// A sound emitter on a scene object: one clip of its own (`Play`, `Stop`,
// looping) and any number of one-shots laid on top (`PlayOneShot`). Volume and
// pitch belong to the source and apply at once to everything sounding on it.
// A source that is disabled, or whose object is inactive, is silent: it plays
// nothing and disabling it stops what sounds.

#include <optional>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/scene/Component.h"

template <typename T>
class TypeBuilder;

class AudioSource : public Component {
public:
    static void Reflect(TypeBuilder<AudioSource>& t);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Validate(LoadContext& ctx, const std::string& jsonPath) const override;

    const AudioClipRef& Clip() const { return clip; }
    void SetClip(AudioClipRef value) { clip = std::move(value); }
    float Volume() const { return volume; }
    // Clamped to 0..1; a value that is not a number is ignored.
    void SetVolume(float value);
    float Pitch() const { return pitch; }
    // Clamped to -3..3 (a negative pitch plays backwards on back ends that can).
    void SetPitch(float value);
    bool Loop() const { return loop; }
    void SetLoop(bool value) { loop = value; }
    bool playOnAwake = true;

    // Starts the source's clip from its beginning; one-shots go on.
    void Play();
    // Plays `oneShot` once on top of whatever sounds, at `volumeScale` (0..1)
    // times the source volume.
    void PlayOneShot(const AudioClipRef& oneShot, float volumeScale = 1.0f);
    // Silences the clip and every one-shot.
    void Stop();
    bool IsPlaying() const { return main.has_value() || !oneShots.empty(); }

    struct Voice {
        uint64_t id = 0;
        AudioClipRef clip;
        float scale = 1.0f;
        double position = 0.0;
        uint64_t startFrame = 0;
    };
    const std::optional<Voice>& MainVoice() const { return main; }
    const std::vector<Voice>& OneShots() const { return oneShots; }
    // Moves every voice on by `seconds` of real time (the audio system calls it).
    void Advance(double seconds, uint64_t frame);

private:
    AudioClipRef clip;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    std::optional<Voice> main;
    std::vector<Voice> oneShots;
};
