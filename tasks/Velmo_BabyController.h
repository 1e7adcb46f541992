#pragma once
// The baby: at each task point it turns the point's mood into exactly one set
// animator bool (and, for three moods, a voice clip), and shows or hides its
// feeder and diaper. Its voice is stopped by the pause, the win and the loss,
// and replayed by name when play resumes.

#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Object.h"
#include "platform/scene/Component.h"

class Animator;
class AudioSource;
class SceneObject;
template <typename T>
class TypeBuilder;
template <typename T>
class FieldTable;

class Velmo_BabyController : public Component {
public:
    // One voice clip, looked up by its name.
    struct AudioClips {
        std::string clipName;
        AudioClipRef clip;
        bool isLoop = true;
        // What the voice means, for the player's captions (a string table key); empty: none.
        std::string caption;

        static void Reflect(FieldTable<AudioClips>& t);
    };

    // The named items on the baby; each should also be listed in babyItem.
    struct BabyItems {
        Ref<SceneObject> Baby_Clean_Pampers;
        Ref<SceneObject> Baby_Dirty_Pamper;
        Ref<SceneObject> Baby_Feader;
        Ref<SceneObject> BabyCot;

        static void Reflect(FieldTable<BabyItems>& t);
    };

    static Ref<Velmo_BabyController> Instance;

    std::vector<Ref<SceneObject>> babyItem;
    std::vector<AudioClips> audioClipsList;
    BabyItems babyItems;
    std::string currentBabySoundPlay;

    void Awake() override;
    void Start() override;
    void Validate(LoadContext& ctx, const std::string& jsonPath) const override;

    // Applies the mood of the sequencer's current point.
    void CheckBabyState();
    // Applies the baby-item state of the sequencer's current point.
    void BabyInteractionWithItem();
    void PlayBabySound(std::string SoundName);
    void StopBabySound();

    // The baby's own source (taken at the first frame); null before that.
    AudioSource* BabyAudioSource() const { return babyAudioSource.Get(); }

    static void Reflect(TypeBuilder<Velmo_BabyController>& t);

private:
    void SetStateAnimation(std::string stateName, bool state);
    void DisableBabyItems();
    void TakeOwnComponents();
    void SetDiaperTexture(const std::string& texture);

    Ref<AudioSource> babyAudioSource;
    Ref<Animator> babyAnimator;
};
