/*
 * Puts the baby into the state that the level tables give for the current task point:
 * CheckBabyState sets the mood's animation and voice, BabyInteractionWithItem shows, hides or
 * re-textures the items. Both read arrayIndex from the level handler at the moment of the call, so
 * that index must be moved first. The methods that need the audio source or the animator fetch
 * them on demand, so a call may precede Start. An index outside its table or an unknown number is
 * logged and skipped. Voices also drive the captions, and the diaper is reached through the
 * reference manager.
 */
#include "tasks/Velmo_BabyController.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/animation/Animator.h"
#include "platform/audio/AudioClipCodec.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Debug.h"
#include "platform/core/PreferenceStore.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/TypeBuilder.h"
#include "services/KQSoundManager.h"
#include "tasks/Velmo_LevelHandler.h"
#include "tasks/Velmo_ReferenceManager.h"
#include "ui/Velmo_Captions.h"

Ref<Velmo_BabyController> Velmo_BabyController::Instance;

VELMO_REGISTER_COMPONENT(Velmo_BabyController);

namespace {
constexpr const char* kCaptionSource = "baby";

// The animator bool and the voice (empty: the voice goes on) of each mood, by its number.
struct Mood {
    std::string_view animation;
    std::string_view voice;
};
// Indexed directly by the number of BabyState, so the order of the rows must follow that enum and
// a new mood needs its row here. Moods 3 and 8 share isDrinkingMilk; of the two, only 8 brings the
// Happy voice along.
constexpr std::array<Mood, 9> kMoods{{
    {"isIdl", "Idle"},
    {"isCrying", "Cry"},
    {"isHappy", "Happy"},
    {"isDrinkingMilk", ""},
    {"isAngry", ""},
    {"isClapping", ""},
    {"isLaughing", ""},
    {"isSleeping", ""},
    {"isDrinkingMilk", "Happy"},
}};
// The distinct bools of the table above, eight for nine moods because two share one; Validate
// demands each of them on the animator. A bool added to kMoods belongs here as well, or its
// absence from the animator would go unreported at load.
constexpr std::array<std::string_view, 8> kMoodBools{"isIdl",          "isCrying",  "isHappy",
                                                     "isDrinkingMilk", "isAngry",   "isClapping",
                                                     "isLaughing",     "isSleeping"};
constexpr std::array<std::string_view, 3> kVoices{"Idle", "Cry", "Happy"};

void SetShown(const Ref<SceneObject>& object, bool shown) {
    if (SceneObject* o = object.Get()) o->SetActive(shown);
}

// Shows or hides an item that a state names; a missing one is logged.
void Show(const Ref<SceneObject>& object, bool shown, const std::string& what) {
    if (SceneObject* o = object.Get())
        o->SetActive(shown);
    else
        Debug::LogError("Velmo_BabyController: no object for " + what + "; skipped");
}

// The stored sound-effects volume; the sound manager owns the setting.
float SoundVolume() {
    // Without a sound manager the same key is read directly, with the same default of 1.0.
    // Clamping makes no difference to the caller, which only tests for above zero: -0.5 and 0 both
    // mean silence, 1.7 and 1 both mean sound.
    if (const KQSoundManager* sounds = KQSoundManager::Instance.Get())
        return sounds->SOUND_VOLUME();
    return Prefs().GetFloat("SOUND_VOLUME", 1.0f);
}
}  // namespace

void Velmo_BabyController::AudioClips::Reflect(FieldTable<AudioClips>& t) {
    t.Field("clipName", &AudioClips::clipName)
        .Field("clip", &AudioClips::clip)
        .Field("isLoop", &AudioClips::isLoop)
        .Field("caption", &AudioClips::caption);
}

void Velmo_BabyController::BabyItems::Reflect(FieldTable<BabyItems>& t) {
    t.Field("Baby_Clean_Pampers", &BabyItems::Baby_Clean_Pampers)
        .Field("Baby_Dirty_Pamper", &BabyItems::Baby_Dirty_Pamper)
        .Field("Baby_Feader", &BabyItems::Baby_Feader)
        .Field("BabyCot", &BabyItems::BabyCot);
}

void Velmo_BabyController::Reflect(TypeBuilder<Velmo_BabyController>& t) {
    t.Field("babyItem", &Velmo_BabyController::babyItem)
        .Field("audioClipsList", &Velmo_BabyController::audioClipsList)
        .Field("babyItems", &Velmo_BabyController::babyItems)
        .Field("currentBabySoundPlay", &Velmo_BabyController::currentBabySoundPlay)
        .Op("CheckBabyState", &Velmo_BabyController::CheckBabyState)
        .Op("BabyInteractionWithItem", &Velmo_BabyController::BabyInteractionWithItem)
        .Op("PlayBabySound", &Velmo_BabyController::PlayBabySound)
        .Op("StopBabySound", &Velmo_BabyController::StopBabySound);
}

void Velmo_BabyController::Awake() {
    if (!Instance) Instance = this;
}

void Velmo_BabyController::Start() {
    TakeOwnComponents();
}

void Velmo_BabyController::TakeOwnComponents() {
    // The sequencer applies the first point from its own first frame, which
    // may come before this one: take them on first use as well.
    if (!babyAudioSource) babyAudioSource = GetComponent<AudioSource>();
    if (!babyAnimator) babyAnimator = GetComponent<Animator>();
}

void Velmo_BabyController::Validate(LoadContext& ctx, const std::string& jsonPath) const {
    const std::string fields = jsonPath + "/fields";
    for (size_t i = 0; i < audioClipsList.size(); ++i) {
        const AudioClips& entry = audioClipsList[i];
        const std::string at = fields + "/audioClipsList/" + std::to_string(i);
        if (entry.clipName.empty()) ctx.Error(at + "/clipName", "expected the voice's name");
        Velmo_Captions::ValidateCaption(ctx, entry.caption, at + "/caption");
        if (!entry.clip)
            ctx.Error(at + "/clip", "the voice \"" + entry.clipName + "\" has no clip");
    }
    for (std::string_view voice : kVoices) {
        const bool listed =
            std::any_of(audioClipsList.begin(), audioClipsList.end(),
                        [voice](const AudioClips& e) { return e.clipName == voice; });
        if (!listed)
            ctx.Error(fields + "/audioClipsList", "no entry for the voice \"" + std::string(voice) +
                                                      "\", which the baby plays");
    }
    if (!GetComponent<AudioSource>())
        ctx.Error(jsonPath, "the baby's object '" + Owner().Path() + "' needs an AudioSource");
    const Animator* animator = GetComponent<Animator>();
    if (!animator) {
        ctx.Error(jsonPath, "the baby's object '" + Owner().Path() +
                                "' needs an Animator with the eight mood bools");
        return;
    }
    for (std::string_view mood : kMoodBools) {
        const bool declared =
            std::any_of(animator->parameters.begin(), animator->parameters.end(),
                        [mood](const Animator::Parameter& p) {
                            return p.kind == Animator::ParameterKind::Bool && p.name == mood;
                        });
        if (!declared)
            ctx.Error(jsonPath, "the baby's Animator on '" + Owner().Path() +
                                    "' has no bool parameter \"" + std::string(mood) + "\"");
    }
}

void Velmo_BabyController::CheckBabyState() {
    const Velmo_LevelHandler* level = Velmo_LevelHandler::Instance.Get();
    if (!level) return;
    const int index = level->arrayIndex;
    // The index is checked against this table's own length: with five entries, 0 to 4 pass, while
    // -1 and 5 are logged and the baby keeps her present mood.
    if (index < 0 || index >= static_cast<int>(level->babyStae.size())) {
        Debug::LogError("Velmo_BabyController: no mood for task point " + std::to_string(index) +
                        " (babyStae holds " + std::to_string(level->babyStae.size()) +
                        "); skipped");
        return;
    }
    const int mood = static_cast<int>(level->babyStae[static_cast<size_t>(index)]);
    // The tables hold plain integers, so a value beyond the enum can arrive; nine rows let 0 to 8
    // through and stop 9 before it indexes past the array.
    if (mood < 0 || mood >= static_cast<int>(kMoods.size())) {
        Debug::LogError("Velmo_BabyController: unknown mood " + std::to_string(mood) +
                        " at task point " + std::to_string(index) + "; skipped");
        return;
    }
    const Mood& m = kMoods[static_cast<size_t>(mood)];
    SetStateAnimation(std::string(m.animation), true);
    // An empty voice must not reach PlayBabySound, which would log it as a voice without a clip
    // and overwrite currentBabySoundPlay.
    if (!m.voice.empty()) PlayBabySound(std::string(m.voice));
}

void Velmo_BabyController::SetStateAnimation(std::string stateName, bool state) {
    TakeOwnComponents();
    Animator* animator = babyAnimator.Get();
    if (!animator) return;
    // Every bool is cleared first so that no two moods are on at once: going from Cry to Happy
    // drops isCrying before isHappy is raised. This covers all the animator's bools, so one added
    // for another purpose is reset with each mood change.
    for (const Animator::Parameter& p : animator->parameters)
        if (p.kind == Animator::ParameterKind::Bool) animator->SetBool(p.name, false);
    animator->SetBool(stateName, state);
}

void Velmo_BabyController::PlayBabySound(std::string SoundName) {
    // Recorded before the lookup, so it holds the name last asked for even when no clip is found
    // or the volume is zero; StopBabySound leaves it in place.
    currentBabySoundPlay = SoundName;
    const auto entry =
        std::find_if(audioClipsList.begin(), audioClipsList.end(),
                     [&SoundName](const AudioClips& e) { return e.clipName == SoundName; });
    if (entry == audioClipsList.end() || !entry->clip) {
        Debug::LogError("Velmo_BabyController: no clip for the voice \"" + SoundName +
                        "\"; skipped");
        return;
    }
    TakeOwnComponents();
    AudioSource* source = babyAudioSource.Get();
    if (!source) return;
    source->SetClip(entry->clip);
    // The stored volume only decides whether the voice sounds; the source keeps its own level.
    if (SoundVolume() > 0.0f) source->Play();
    source->SetLoop(entry->isLoop);
    // A voice that loops is captioned until it stops; the caption shows at volume 0 too.
    if (entry->isLoop)
        Velmo_Captions::Hold(kCaptionSource, entry->caption);
    else
        Velmo_Captions::Say(entry->caption);
}

void Velmo_BabyController::StopBabySound() {
    // The caption is released before the source is looked up, so a held caption goes away even
    // when there is no source to stop.
    Velmo_Captions::Release(kCaptionSource);
    TakeOwnComponents();
    if (AudioSource* source = babyAudioSource.Get()) source->Stop();
}

void Velmo_BabyController::BabyInteractionWithItem() {
    // Hiding comes before every check, so the listed items vanish even when the level handler is
    // missing or the index is out of range. It must also stay ahead of the switch, or it could
    // hide an item just shown.
    DisableBabyItems();
    const Velmo_LevelHandler* level = Velmo_LevelHandler::Instance.Get();
    if (!level) return;
    const int index = level->arrayIndex;
    if (index < 0 || index >= static_cast<int>(level->babyItemState.size())) {
        Debug::LogError("Velmo_BabyController: no baby-item state for task point " +
                        std::to_string(index) + " (babyItemState holds " +
                        std::to_string(level->babyItemState.size()) + "); skipped");
        return;
    }
    const BabyItemState state = level->babyItemState[static_cast<size_t>(index)];
    const Velmo_ReferenceManager* refs = Velmo_ReferenceManager::Instance.Get();
    // An empty reference for the conditional below to bind to: both branches are lvalues of the
    // same type, so diaper refers to the manager's own reference without a copy, and a missing
    // manager ends in Show's log.
    const Ref<SceneObject> noDiaper;
    const Ref<SceneObject>& diaper = refs ? refs->diaper : noDiaper;
    const std::string at = " at task point " + std::to_string(index);
    switch (state) {
        case BabyItemState::Null:
            break;  // the items were hidden above
        case BabyItemState::BabyFeaderPick:
            Show(babyItems.Baby_Feader, true, "babyItems.Baby_Feader" + at);
            break;
        // babyItem and babyItems are authored separately, so the feeder need not be in the list
        // hidden above and is hidden here through its own field.
        case BabyItemState::BabyFeaderDrop:
            Show(babyItems.Baby_Feader, false, "babyItems.Baby_Feader" + at);
            break;
        case BabyItemState::BabyDrityPamperPick:
            // Only the texture: the diaper itself stays shown or hidden as it was.
            SetDiaperTexture(refs ? refs->dirtyDiaper : std::string());
            break;
        case BabyItemState::BabyDirtyPamperDrop:
            Show(diaper, false, "the references' diaper" + at);
            break;
        case BabyItemState::BabyCleanPamperPick:
            // One object serves as both the dirty and the clean diaper, so showing it is not
            // enough: it may still carry the dirty texture from an earlier point.
            Show(diaper, true, "the references' diaper" + at);
            SetDiaperTexture(refs ? refs->cleanDaiper : std::string());
            break;
        case BabyItemState::BabyCleanPamperDrop:
            Show(babyItems.Baby_Clean_Pampers, false, "babyItems.Baby_Clean_Pampers" + at);
            break;
        default:
            Debug::LogError("Velmo_BabyController: unknown baby-item state " +
                            std::to_string(static_cast<int>(state)) + at + "; skipped");
            break;
    }
}

void Velmo_BabyController::SetDiaperTexture(const std::string& texture) {
    // Fetches the manager again for itself: when it is missing, the method logs and returns, so
    // the callers' fallback of an empty name never reaches the mesh.
    const Velmo_ReferenceManager* refs = Velmo_ReferenceManager::Instance.Get();
    SceneObject* diaper = refs ? refs->diaper.Get() : nullptr;
    MeshRenderer* mesh = diaper ? diaper->GetComponentInChildren<MeshRenderer>(true) : nullptr;
    if (!mesh) {
        Debug::LogError(
            "Velmo_BabyController: the baby's diaper has no mesh to re-texture; skipped");
        return;
    }
    mesh->material().mainTexture = texture;
}

void Velmo_BabyController::DisableBabyItems() {
    for (const Ref<SceneObject>& item : babyItem) SetShown(item, false);
}
