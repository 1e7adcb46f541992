/*
 * Answers a sound kind by searching the entry list, saying the entry's caption and playing one
 * randomly drawn clip on the single audio source of its object. Awake fetches that source and
 * gives it the stored volume; before that, a play shows its caption but makes no sound. Validate
 * holds the list against the table of kinds played by code, so a new kind played from code belongs
 * in that table too. Volume changes pass through the StoredVolume member, which updates the store
 * and the source together.
 */
#include "services/KQSoundManager.h"

#include <algorithm>
#include <cmath>

#include "platform/core/PreferenceStore.h"
#include "platform/scene/Engine.h"
#include "platform/scene/TypeBuilder.h"
#include "ui/Velmo_Captions.h"

namespace {
// The callers: screen and HUD buttons, a coin picked up, the level-failed
// sequence (GameStart, Fail), a level won, the stars of the won screen, and
// the fridge and oven doors.
constexpr int kPlayedKinds[] = {static_cast<int>(SoundType::BUTTON),
                                static_cast<int>(SoundType::Coins),
                                static_cast<int>(SoundType::GameStart),
                                static_cast<int>(SoundType::Fail),
                                static_cast<int>(SoundType::Win),
                                static_cast<int>(SoundType::Star),
                                kSoundFridgeDoor,
                                kSoundOvenDoor};
}  // namespace

Ref<KQSoundManager> KQSoundManager::Instance;

VELMO_REGISTER_COMPONENT(KQSoundManager);

void KQSoundManager::Reflect(TypeBuilder<KQSoundManager>& t) {
    t.Field("sounds", &KQSoundManager::sounds)
        .Op("Play", static_cast<void (KQSoundManager::*)(int)>(&KQSoundManager::Play))
        .Op("Stop", &KQSoundManager::Stop)
        .Op("SetSound", &KQSoundManager::SetSound);
}

std::span<const int> KQSoundManager::PlayedKinds() {
    return kPlayedKinds;
}

void KQSoundManager::Awake() {
    if (!Instance)
        Instance = this;
    else if (Instance.Get() != this)
        Destroy(&Owner());
    DontDestroyOnLoad(Owner());
    // The source must be taken before the volume is applied: StoredVolume skips a null source, and
    // the stored level would then not reach it.
    audioSource = GetComponent<AudioSource>();
    SetAudioLister();
}

void KQSoundManager::Validate(LoadContext& ctx, const std::string& jsonPath) const {
    const std::string at = jsonPath + "/fields/sounds";
    if (!GetComponent<AudioSource>())
        ctx.Error(jsonPath, "KQSoundManager plays on an AudioSource of its own object, and '" +
                                Owner().name + "' has none");
    for (size_t i = 0; i < sounds.size(); ++i) {
        const KQSound& s = sounds[i];
        const std::string p = at + "/" + std::to_string(i);
        Velmo_Captions::ValidateCaption(ctx, s.caption, p + "/caption");
        if (s.clips.empty())
            ctx.Error(p + "/clips", "a sound entry needs at least one clip (kind " +
                                        std::to_string(static_cast<int>(s.type)) +
                                        " would play nothing)");
        for (size_t k = 0; k < s.clips.size(); ++k)
            if (!s.clips[k])
                ctx.Error(p + "/clips/" + std::to_string(k), "expected a clip name, not null");
        // Written as a negated range test so that NaN, which fails both comparisons, is reported
        // too.
        if (!(s.volume >= 0.0f && s.volume <= 1.0f))
            ctx.Error(p + "/volume", "expected a volume from 0 to 1");
        if (!(s.pitch >= -3.0f && s.pitch <= 3.0f))
            ctx.Error(p + "/pitch", "expected a pitch from -3 to 3");
    }
    for (int kind : kPlayedKinds) {
        if (FindSound(kind)) continue;
        // Kinds in the enum take their name from it; the two doors have none there and get theirs
        // by hand, so kind 9 reads "sound kind 9 (the fridge door)".
        std::string name;
        for (const EnumName& n : EnumNames(SoundType{}))
            if (n.value == kind) name = " (" + std::string(n.name) + ")";
        if (kind == kSoundFridgeDoor) name = " (the fridge door)";
        if (kind == kSoundOvenDoor) name = " (the oven door)";
        ctx.Error(at, "no entry for sound kind " + std::to_string(kind) + name +
                          ", which the game plays");
    }
}

float KQSoundManager::SOUND_VOLUME() const {
    return volume.Get();
}

void KQSoundManager::SOUND_VOLUME(float value) {
    volume.Set(value, audioSource.Get());
}

bool KQSoundManager::IsSoundEnabled() const {
    return SOUND_VOLUME() > 0.0f;
}

// Switching on stores full volume, so an earlier level such as 0.4 is not brought back.
void KQSoundManager::SetSound(bool on) {
    SOUND_VOLUME(on ? 1.0f : 0.0f);
}

void KQSoundManager::SetAudioLister() {
    volume.ApplyTo(audioSource.Get());
}

// The first match wins, and later entries of the same kind are never reached. The pointer leads
// into the sounds vector, so it must not be kept across a change to the list.
const KQSound* KQSoundManager::FindSound(int kind) const {
    for (const KQSound& s : sounds)
        if (static_cast<int>(s.type) == kind) return &s;
    return nullptr;
}

void KQSoundManager::Play(SoundType kind) {
    Play(static_cast<int>(kind));
}

void KQSoundManager::Play(int kind) {
    if (const KQSound* s = FindSound(kind)) PlaySound(*s);
}

void KQSoundManager::Stop(int kind) {
    if (const KQSound* s = FindSound(kind)) StopSound(*s);
}

void KQSoundManager::PlaySound(const KQSound& sound) {
    // Said even at volume 0: a player who cannot hear the sound may have turned it off.
    Velmo_Captions::Say(sound.caption);
    AudioSource* source = audioSource.Get();
    // An entry without clips has nothing to draw from (reported when the scene loads).
    if (!source || sound.clips.empty()) return;
    source->SetPitch(sound.pitch);
    // Both ends of the distribution are inclusive, hence size minus one: three clips draw 0, 1 or
    // 2. With no clips the subtraction would wrap around, which the return above prevents.
    std::uniform_int_distribution<size_t> draw(0, sound.clips.size() - 1);
    source->PlayOneShot(sound.clips[draw(random)], sound.volume);
}

void KQSoundManager::StopSound(const KQSound&) {
    if (AudioSource* source = audioSource.Get()) source->Stop();
}
