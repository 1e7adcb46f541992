/*
 * Turns a won run into stored progress, screen texts and a delayed coin credit, then leads on to
 * the next scene. Show writes the result and starts real-time routines for the credit, the coin
 * flight and the stars. The credit rests on coinsGained and coinCreditPending: Show sets both, and
 * CreditCoins lowers the flag, so the timer, the buttons, OnDisable and OnDestroy can all call it
 * and the coins are still added once. Managers and widgets are looked up at each use and skipped
 * when absent.
 */
#include "ui/VelmoScreen_LevelWin.h"

#include <algorithm>
#include <string>

#include "ads/AdsManager.h"
#include "gameplay/Velmo_GameManager.h"
#include "platform/animation/Tween.h"
#include "platform/scene/Engine.h"
#include "platform/scene/StringTable.h"
#include "platform/scene/TypeBuilder.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UIText.h"
#include "progress/Velmo_AppDataManager.h"
#include "progress/Velmo_LevelsManager.h"
#include "services/KQSoundManager.h"
#include "services/KQVibrationsManager.h"
#include "ui/Velmo_CoinCounter.h"

namespace {
void SetText(const Ref<UIText>& text, std::string value) {
    if (UIText* t = text.Get()) t->SetText(std::move(value));
}

void ButtonFeedback() {
    if (KQSoundManager* sounds = KQSoundManager::Instance.Get()) sounds->Play(SoundType::BUTTON);
    if (KQVibrationsManager* haptics = KQVibrationsManager::Instance.Get()) haptics->MediumImpact();
}
}  // namespace

// The order matters: an older credit is settled first, then the records are written, and the texts
// are read from the records after that. The routines come last because they need the screen to be
// active.
void VelmoScreen_LevelWin::Show(const std::shared_ptr<Velmo_Level>& level, float levelTime,
                                int coinGained, int achievedStars) {
    // A second result never swallows the first one's coins.
    CreditCoins();
    // Has to follow CreditCoins, which adds whatever coinsGained holds. With 50 still pending and
    // 80 newly won, the balance gets 50 now and 80 later; overwriting first would add 80 twice.
    coinsGained = coinGained;
    SetText(text_coinsGained, StringTable::Get().Number(coinsGained));

    Velmo_LevelsManager* levels = Velmo_LevelsManager::Instance.Get();
    Velmo_Level* record = level.get();
    if (levels && record) {
        const float stored = levels->GetLevelTime(record);
        if (stored == 0.0f || stored > levelTime) levels->SetLevelTime(record, levelTime);
        // The best run's stars stay: a replay for fun never closes a day again.
        if (achievedStars > levels->GetLevelStarsAchieved(record))
            levels->SetLevelStarsAchieved(record, achievedStars);
    }
    SetText(text_currentTime, Velmo_GameManager::FormatToTimeString(levelTime));
    if (levels && record) {
        // Read back after the write above, so a time that this run has just stored is the one
        // shown.
        SetText(text_bestTime, Velmo_GameManager::FormatToTimeString(levels->GetLevelTime(record)));
        // The index counts from 0, so the first level reads 1.
        SetText(text_currentLevel, StringTable::Get().Number(levels->GetLevelIndex(record) + 1));
    }

    // Set both ways: a result of two stars also hides a badge left on by an earlier result of
    // three.
    if (SceneObject* badge = perfectBadge.Get()) badge->SetActive(achievedStars >= 3);
    // Raised before the routine starts, because CreditCoins returns at once while the flag is
    // down. From here on, leaving the screen pays the coins even if no routine could run.
    coinCreditPending = true;
    // Refused on an inactive screen; the credit then comes when the screen goes.
    if (Owner().ActiveInHierarchy()) {
        // The handle is kept so that an early credit, for example from a button, can end the wait.
        coinCredit = StartRoutine(CreditCoinsAfterDelay());
        if (coinCounter) StartRoutine(FlyCoinsToTheCounter());
    }
    // The run's stars fill in turn; scene data alone cannot know how many there are.
    if (Owner().ActiveInHierarchy()) ShowAchievedStars(achievedStars);

    Velmo_AppDataManager::LEVEL_SESSIONS(Velmo_AppDataManager::LEVEL_SESSIONS() + 1);
}

Routine VelmoScreen_LevelWin::FlyCoinsToTheCounter() {
    // The coin images, dropped in by the screen's own show, leave for the
    // counter in turn and arrive as the credit lands.
    co_await WaitForSecondsRealtime(0.3);
    // Looked up after the wait, as the counter may have gone in the meantime; the coins then stay
    // where they are.
    const Velmo_CoinCounter* counter = coinCounter.Get();
    if (!counter) co_return;
    const Vector2 to = counter->CanvasMiddle();
    float delay = 0.0f;
    for (const Ref<UIImage>& image : image_coinsPrefabList) {
        UIImage* coin = image.Get();
        const UIRect* rect = coin ? coin->GetComponent<UIRect>() : nullptr;
        if (!rect) continue;
        const Vector2 from = rect->CanvasRect().Center();
        Transform& t = coin->GetTransform();
        // Both centres are in canvas space, and their difference is added to the local position. A
        // coin centred at (100, 200) with the counter at (400, 50) moves by (300, -150), its depth
        // unchanged.
        const Vector3 target = t.localPosition + Vector3(to.x - from.x, to.y - from.y, 0);
        Ref<SceneObject> flying(&coin->Owner());
        // The local target is turned into world space through the parent; without a parent the two
        // are the same. The tweens start together and each lasts 0.03 s longer than the one
        // before, so the first coin lands 0.65 s after Show and the fourth at 0.74 s, just before
        // the credit at 0.75 s. The callback holds a Ref, not a pointer, since the coin may be
        // destroyed during the flight.
        Tweens::Move(t, t.Parent() ? t.Parent()->TransformPoint(target) : target, 0.35f + delay)
            .SetRealTime(true)
            .OnComplete([flying] {
                if (SceneObject* o = flying.Get()) o->SetActive(false);
            });
        // Reached only for a coin that flies, so a missing image leaves no gap in the sequence.
        delay += 0.03f;
    }
}

// Waits in real time, so a time scale of zero does not hold the credit back.
Routine VelmoScreen_LevelWin::CreditCoinsAfterDelay() {
    co_await WaitForSecondsRealtime(0.75);
    CreditCoins();
}

void VelmoScreen_LevelWin::CreditCoins() {
    if (!coinCreditPending) return;
    // Lowered before the coins are added, so a further call finds nothing left to pay.
    coinCreditPending = false;
    coinCredit.Stop();
    Velmo_AppDataManager::AddCoins(coinsGained);
}

void VelmoScreen_LevelWin::OnDisable() {
    // Leaving the screen in any way (a scene load included) ends its routines.
    CreditCoins();
}

// Does nothing if OnDisable has already paid; otherwise it settles a credit still pending when the
// screen is destroyed.
void VelmoScreen_LevelWin::OnDestroy() {
    CreditCoins();
}

// Leaves currentSelectedLevel as it is and loads through SceneManager directly, so a restart asks
// for no interstitial.
void VelmoScreen_LevelWin::Button_RestartClicked() {
    const Velmo_AppDataManager* data = Velmo_AppDataManager::Instance.Get();
    CreditCoins();
    if (data) SceneManager::LoadScene(data->SCENE_GAMEPLAY);
    ButtonFeedback();
}

void VelmoScreen_LevelWin::Button_NextLevelClicked() {
    const Velmo_AppDataManager* data = Velmo_AppDataManager::Instance.Get();
    CreditCoins();
    Time::SetTimeScale(1.0f);
    if (data) {
        Velmo_LevelsManager* levels = Velmo_LevelsManager::Instance.Get();
        // The selection is replaced before the star check, which must look at the level about to
        // be played and not the one just won. It stays selected even when the player is sent home.
        if (levels) levels->currentSelectedLevel = levels->GetNextLevel(data->currentGameMode);
        // A day that waits for more stars: home, where Play says how many.
        const bool waits = levels && levels->WaitsForStars(
                                         levels->GetLevelIndex(levels->currentSelectedLevel.get()));
        LoadScene(waits ? data->SCENE_MAIN : data->SCENE_GAMEPLAY);
    }
    ButtonFeedback();
}

void VelmoScreen_LevelWin::Button_HomeClicked() {
    const Velmo_AppDataManager* data = Velmo_AppDataManager::Instance.Get();
    CreditCoins();
    Time::SetTimeScale(1.0f);
    if (data) LoadScene(data->SCENE_MAIN);
    ButtonFeedback();
}

void VelmoScreen_LevelWin::Button_DoubleCoinsClicked() {}

void VelmoScreen_LevelWin::LoadScene(std::string sceneName) {
    SceneManager::LoadScene(std::move(sceneName));
    if (AdsManager* ads = AdsManager::Instance.Get()) ads->ShowInterstitial();
}

void VelmoScreen_LevelWin::CoinsAnimation() {
    stopCoinsAnimation = StartRoutine(ActivateInTurn(image_coinsPrefabList));
}

void VelmoScreen_LevelWin::CoinsAnimation_Double() {
    stopCoinsAnimation = StartRoutine(ActivateInTurn(image_coinsPrefabListDouble));
}

// Takes the list by value: the routine is suspended between images, and its own copy stays valid
// whatever happens to the caller's vector. Images appear a little over 0.1 s apart, one frame plus
// the wait.
Routine VelmoScreen_LevelWin::ActivateInTurn(std::vector<Ref<UIImage>> images) {
    for (const Ref<UIImage>& image : images) {
        co_await NextFrame();
        if (UIImage* coin = image.Get()) coin->Owner().SetActive(true);
        co_await WaitForSecondsRealtime(0.1);
    }
}

void VelmoScreen_LevelWin::ShowAchievedStars(int achieveStar) {
    StartRoutine(ShowStarsInTurn(achieveStar));
}

// With 3 stars asked for and 2 images, count is 2; zero or a negative number shows none. A star
// starts roughly every half second.
Routine VelmoScreen_LevelWin::ShowStarsInTurn(int achieveStar) {
    // Scene data may ask for more stars than it has images for.
    const int count = std::min(achieveStar, static_cast<int>(image_starFill.size()));
    for (int i = 0; i < count; ++i) {
        co_await NextFrame();
        if (UIImage* star = image_starFill[static_cast<size_t>(i)].Get()) {
            star->Owner().SetActive(true);
            // Grows from the authored scale to full size in 0.3 s, finished before the next star's
            // turn at 0.5 s.
            Tweens::Scale(star->Owner().transform, Vector3(1, 1, 1), 0.3f);
        }
        // Outside the image check, so an empty entry still has its sound and its pause.
        if (KQSoundManager* sounds = KQSoundManager::Instance.Get()) sounds->Play(SoundType::Star);
        co_await WaitForSecondsRealtime(0.5);
    }
}

void VelmoScreen_LevelWin::DestroyCoins() {
    if (UIImage* coin = coinsPrafab.Get()) Destroy(&coin->Owner());
}

// Ends the routine started last through either CoinsAnimation call. Images it has already switched
// on stay visible.
void VelmoScreen_LevelWin::StopCoinsMovement() {
    StopRoutine(stopCoinsAnimation);
}

// The strings are the names scene data binds to, so renaming a member here means changing that
// data too. Run-time state such as coinsGained and the routine handles is left out.
void VelmoScreen_LevelWin::Reflect(TypeBuilder<VelmoScreen_LevelWin>& t) {
    t.Inherit("VelmoScreen")
        .Field("titleName", &VelmoScreen_LevelWin::titleName)
        .Field("text_currentLevel", &VelmoScreen_LevelWin::text_currentLevel)
        .Field("text_bestTime", &VelmoScreen_LevelWin::text_bestTime)
        .Field("text_currentTime", &VelmoScreen_LevelWin::text_currentTime)
        .Field("text_coinsGained", &VelmoScreen_LevelWin::text_coinsGained)
        .Field("text_coinsDoubled", &VelmoScreen_LevelWin::text_coinsDoubled)
        .Field("buttonNewRecord", &VelmoScreen_LevelWin::buttonNewRecord)
        .Field("buttonDoubleCoins", &VelmoScreen_LevelWin::buttonDoubleCoins)
        .Field("image_starFill", &VelmoScreen_LevelWin::image_starFill)
        .Field("image_coinsPrefabList", &VelmoScreen_LevelWin::image_coinsPrefabList)
        .Field("image_coinsPrefabListDouble", &VelmoScreen_LevelWin::image_coinsPrefabListDouble)
        .Field("coinCounter", &VelmoScreen_LevelWin::coinCounter)
        .Field("perfectBadge", &VelmoScreen_LevelWin::perfectBadge)
        .Op("Button_RestartClicked", &VelmoScreen_LevelWin::Button_RestartClicked)
        .Op("Button_NextLevelClicked", &VelmoScreen_LevelWin::Button_NextLevelClicked)
        .Op("Button_HomeClicked", &VelmoScreen_LevelWin::Button_HomeClicked)
        .Op("Button_DoubleCoinsClicked", &VelmoScreen_LevelWin::Button_DoubleCoinsClicked)
        .Op("LoadScene", &VelmoScreen_LevelWin::LoadScene)
        .Op("CoinsAnimation", &VelmoScreen_LevelWin::CoinsAnimation)
        .Op("CoinsAnimation_Double", &VelmoScreen_LevelWin::CoinsAnimation_Double)
        .Op("ShowAchievedStars", &VelmoScreen_LevelWin::ShowAchievedStars)
        .Op("DestroyCoins", &VelmoScreen_LevelWin::DestroyCoins)
        .Op("StopCoinsMovement", &VelmoScreen_LevelWin::StopCoinsMovement);
}

VELMO_REGISTER_COMPONENT(VelmoScreen_LevelWin);
