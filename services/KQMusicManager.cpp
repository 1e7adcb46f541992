#include "services/KQMusicManager.h"

#include <algorithm>
#include <cmath>

#include "platform/core/PreferenceStore.h"
#include "platform/scene/Engine.h"
#include "platform/scene/TypeBuilder.h"

namespace {
constexpr const char* kVolumeKey = "MUSIC_VOLUME";
}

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
    SetAudioLister();
}

void KQMusicManager::Validate(LoadContext& ctx, const std::string& jsonPath) const {
    if (!GetComponent<AudioSource>())
        ctx.Error(jsonPath, "KQMusicManager plays on an AudioSource of its own object, and '" +
                                Owner().name + "' has none");
}

float KQMusicManager::MUSIC_VOLUME() const {
    return Prefs().GetFloat(kVolumeKey, 1.0f);
}

void KQMusicManager::MUSIC_VOLUME(float value) {
    if (std::isnan(value)) return;
    Prefs().SetFloat(kVolumeKey, std::clamp(value, 0.0f, 1.0f));
    SetAudioLister();
}

bool KQMusicManager::IsMusicEnabled() const {
    return MUSIC_VOLUME() > 0.0f;
}

void KQMusicManager::SetMusic(bool on) {
    MUSIC_VOLUME(on ? 1.0f : 0.0f);
    SetAudioLister();
}

void KQMusicManager::SetAudioLister() {
    if (AudioSource* source = audioSource.Get()) source->SetVolume(MUSIC_VOLUME());
}
