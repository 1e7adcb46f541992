/*
 * Ties a stored volume to the audio source of the same object: Awake settles which copy is the
 * instance, finds the source and applies the stored value, and later changes go through the
 * setter, which stores first and then applies. On and off are not a separate setting but the
 * volumes 1 and 0.
 */
#include "services/KQMusicManager.h"

#include "platform/scene/Engine.h"
#include "platform/scene/TypeBuilder.h"

Ref<KQMusicManager> KQMusicManager::Instance;

VELMO_REGISTER_COMPONENT(KQMusicManager);

void KQMusicManager::Reflect(TypeBuilder<KQMusicManager>& t) {
    t.Field("audioSource", &KQMusicManager::audioSource).Op("SetMusic", &KQMusicManager::SetMusic);
}

void KQMusicManager::Awake() {
    if (!Instance)
        Instance = this;
    else if (Instance.Get() != this)
        Destroy(&Owner());
    DontDestroyOnLoad(Owner());
    audioSource = GetComponent<AudioSource>();
    // Must follow the lookup above, as a null audioSource would leave the volume unapplied.
    SetAudioLister();
}

void KQMusicManager::Validate(LoadContext& ctx, const std::string& jsonPath) const {
    if (!GetComponent<AudioSource>())
        ctx.Error(jsonPath, "KQMusicManager plays on an AudioSource of its own object, and '" +
                                Owner().name + "' has none");
}

float KQMusicManager::MUSIC_VOLUME() const {
    return volume.Get();
}

void KQMusicManager::MUSIC_VOLUME(float value) {
    volume.Set(value, audioSource.Get());
}

bool KQMusicManager::IsMusicEnabled() const {
    return MUSIC_VOLUME() > 0.0f;
}

// Switching off overwrites the stored level, so a volume of 0.4 comes back as 1.0 when switched on
// again.
void KQMusicManager::SetMusic(bool on) {
    MUSIC_VOLUME(on ? 1.0f : 0.0f);
}

void KQMusicManager::SetAudioLister() {
    volume.ApplyTo(audioSource.Get());
}
