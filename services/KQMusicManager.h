#pragma once
// Holds the background music: the audio source of its own object, kept at the
// stored music volume. What plays, and whether it starts by itself and loops,
// is authored on the source. App-wide: the first copy survives scene loads.

#include "platform/audio/AudioSource.h"
#include "platform/scene/Component.h"
#include "services/StoredVolume.h"

template <typename T>
class TypeBuilder;

class KQMusicManager : public Component {
public:
    // Replaced at creation by the audio source of the own object.
    Ref<AudioSource> audioSource;
    static Ref<KQMusicManager> Instance;

    static void Reflect(TypeBuilder<KQMusicManager>& t);
    void Awake() override;
    void Validate(LoadContext& ctx, const std::string& jsonPath) const override;

    // "MUSIC_VOLUME" in the preference store (default 1.0). The set clamps to
    // 0..1, stores, and applies the value to the source.
    float MUSIC_VOLUME() const;
    void MUSIC_VOLUME(float value);
    bool IsMusicEnabled() const;
    void SetMusic(bool on);

private:
    void SetAudioLister();
    StoredVolume volume{"MUSIC_VOLUME"};
};
