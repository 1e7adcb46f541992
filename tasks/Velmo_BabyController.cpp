#include "tasks/Velmo_BabyController.h"

#include "platform/Animator.h"
#include "platform/AudioClipCodec.h"
#include "platform/AudioSource.h"
#include "platform/Debug.h"
#include "platform/SceneObject.h"
#include "platform/TypeBuilder.h"

Ref<Velmo_BabyController> Velmo_BabyController::Instance;

VELMO_REGISTER_COMPONENT(Velmo_BabyController);

void Velmo_BabyController::AudioClips::Reflect(FieldTable<AudioClips>& t) {
    t.Field("clipName", &AudioClips::clipName)
        .Field("clip", &AudioClips::clip)
        .Field("isLoop", &AudioClips::isLoop);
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
    babyAudioSource = GetComponent<AudioSource>();
    babyAnimator = GetComponent<Animator>();
}

void Velmo_BabyController::Validate(LoadContext&, const std::string&) const {}

// Read the sequencer's tables; filled in once the sequencer is in the tree.
void Velmo_BabyController::CheckBabyState() {}

void Velmo_BabyController::BabyInteractionWithItem() {}

void Velmo_BabyController::PlayBabySound(std::string SoundName) {
    currentBabySoundPlay = std::move(SoundName);
}

void Velmo_BabyController::StopBabySound() {
    if (AudioSource* source = babyAudioSource.Get()) source->Stop();
}

void Velmo_BabyController::SetStateAnimation(std::string, bool) {}

void Velmo_BabyController::DisableBabyItems() {
    for (const Ref<SceneObject>& item : babyItem)
        if (SceneObject* o = item.Get()) o->SetActive(false);
}
