/*
 * Tracks what sounds on a scene object, and how far it has got, as one main voice and a list of
 * one-shots. Play and PlayOneShot start voices with a fresh id and record them with the audio
 * system; Advance moves their positions and drops those that reach their end. Stop, which
 * disabling also calls, empties both.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioClipCodec.h"
#include "platform/audio/AudioSystem.h"
#include "platform/scene/TypeBuilder.h"

VELMO_REGISTER_COMPONENT(AudioSource);

void AudioSource::Reflect(TypeBuilder<AudioSource>& t) {
    t.Field("clip", &AudioSource::clip)
        .Field("volume", &AudioSource::volume)
        .Field("pitch", &AudioSource::pitch)
        .Field("loop", &AudioSource::loop)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Op("Play", &AudioSource::Play)
        .Op("Stop", &AudioSource::Stop);
}

// Values outside the ranges are reported as errors here, whereas the setters clamp to the same
// bounds.
void AudioSource::Validate(LoadContext& ctx, const std::string& jsonPath) const {
    if (volume < 0.0f || volume > 1.0f)
        ctx.Error(jsonPath + "/fields/volume", "expected a volume from 0 to 1");
    if (pitch < -3.0f || pitch > 3.0f)
        ctx.Error(jsonPath + "/fields/pitch", "expected a pitch from -3 to 3");
}

void AudioSource::Awake() {
    AudioSystem::Get().Register(*this);
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::SetVolume(float value) {
    if (std::isnan(value)) return;
    volume = std::clamp(value, 0.0f, 1.0f);
}

void AudioSource::SetPitch(float value) {
    if (std::isnan(value)) return;
    pitch = std::clamp(value, -3.0f, 3.0f);
}

void AudioSource::Play() {
    if (!clip || !IsActiveAndEnabled()) return;
    AudioSystem& audio = AudioSystem::Get();
    main = Voice{audio.NewVoiceId(), clip, 1.0f, 0.0, Time::FrameCount()};
    audio.Record(*this, *clip, volume, false);
}

void AudioSource::PlayOneShot(const AudioClipRef& oneShot, float volumeScale) {
    if (!oneShot || !IsActiveAndEnabled()) return;
    // NaN is caught before the clamp, which would let it through.
    const float scale = std::isnan(volumeScale) ? 1.0f : std::clamp(volumeScale, 0.0f, 1.0f);
    AudioSystem& audio = AudioSystem::Get();
    oneShots.push_back({audio.NewVoiceId(), oneShot, scale, 0.0, Time::FrameCount()});
    audio.Record(*this, *oneShot, volume * scale, true);
}

void AudioSource::Stop() {
    main.reset();
    oneShots.clear();
}

void AudioSource::Advance(double seconds, uint64_t frame) {
    // A negative pitch uses up the clip as fast as a positive one, and pitch 0 holds the position.
    const double step = seconds * std::fabs(pitch);
    // A voice started this frame has not sounded yet: it starts from 0.
    auto moved = [&](Voice& v) {
        if (v.startFrame < frame) v.position += step;
        return v.position;
    };
    if (main) {
        const double length = main->clip->Length();
        const double at = moved(*main);
        if (at >= length) {
            // A 2 s clip reaching 2.3 s goes on from 0.3 s, which keeps the loop in time. A clip
            // of length 0 ends instead, since fmod by 0 gives NaN.
            if (loop && length > 0.0)
                main->position = std::fmod(at, length);
            else
                main.reset();
        }
    }
    std::erase_if(oneShots, [&](Voice& v) { return moved(v) >= v.clip->Length(); });
}
