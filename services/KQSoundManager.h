#pragma once
// Plays the game's short sound effects by sound kind, all on the one audio
// source of its own object, at the stored sound volume. App-wide: the first
// copy survives scene loads, later copies remove their objects.

#include <cstdint>
#include <random>
#include <span>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/core/RandomSeed.h"
#include "platform/scene/Component.h"
#include "services/KQSound.h"
#include "services/SoundType.h"
#include "services/StoredVolume.h"

template <typename T>
class TypeBuilder;

class KQSoundManager : public Component {
public:
    static Ref<KQSoundManager> Instance;

    std::vector<KQSound> sounds;  // searched in list order

    static void Reflect(TypeBuilder<KQSoundManager>& t);
    void Awake() override;
    // Reports entries without clips and kinds the game plays that have no entry.
    void Validate(LoadContext& ctx, const std::string& jsonPath) const override;

    // "SOUND_VOLUME" in the preference store (default 1.0). The set clamps to
    // 0..1, stores, and applies the value to the source.
    float SOUND_VOLUME() const;
    void SOUND_VOLUME(float value);
    bool IsSoundEnabled() const;
    void SetSound(bool on);

    // Plays one clip of the first entry of that kind, once, on top of what sounds.
    void Play(SoundType kind);
    void Play(int kind);
    // Silences the source (every effect on it) when the kind has an entry.
    void Stop(int kind);

    // The kinds that the game's code plays; each needs an entry in the list.
    static std::span<const int> PlayedKinds();
    // The clip draw is seeded from the system; tests seed it.
    void SeedRandom(uint32_t seed) { random.seed(seed); }

private:
    void SetAudioLister();
    void PlaySound(const KQSound& sound);
    void StopSound(const KQSound& sound);
    const KQSound* FindSound(int kind) const;

    Ref<AudioSource> audioSource;
    StoredVolume volume{"SOUND_VOLUME"};
    std::mt19937 random{RandomSeed()};
};
