/*
 * Runs a timed side request as a small state machine: Waiting, then Calling, then Answered or
 * Ignored, with no way back. Update drives it frame by frame, reading the level sequencer's index
 * to learn when to begin and the game manager to learn whether time may pass, while PickUpItem
 * lets a use cut the wait short. State changes happen in Call and End, which switch the look, the
 * collider, the tag and the HUD line along with it, so a new transition should go through them
 * too. The outcome is left as counters on the game manager.
 */
#include "tasks/Velmo_ParallelNeed.h"

#include <algorithm>
#include <cmath>

#include "ads/AdsManager.h"
#include "gameplay/Velmo_GameManager.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/StringTable.h"
#include "platform/scene/TypeBuilder.h"
#include "services/KQSoundManager.h"
#include "services/KQVibrationsManager.h"
#include "tasks/Velmo_GlowMaterial.h"
#include "tasks/Velmo_LevelHandler.h"
#include "ui/VelmoScreen_GameplayHUD.h"

// Non-owning pointers to the enabled instances. OnEnable adds and OnDisable removes, and that
// pairing is what keeps Calling() from reading a need that is gone.
std::vector<Velmo_ParallelNeed*> Velmo_ParallelNeed::live;

VELMO_REGISTER_COMPONENT(Velmo_ParallelNeed);

namespace {
void PlaySound(int kind) {
    if (KQSoundManager* sounds = KQSoundManager::Instance.Get()) sounds->Play(kind);
}
}  // namespace

void Velmo_ParallelNeed::Reflect(TypeBuilder<Velmo_ParallelNeed>& t) {
    using N = Velmo_ParallelNeed;
    t.Field("afterPoint", &N::afterPoint)
        .Field("delaySeconds", &N::delaySeconds)
        .Field("seconds", &N::seconds)
        .Field("bonusCoins", &N::bonusCoins)
        .Field("instruction", &N::instruction)
        .Op("PickUpItem", &N::PickUpItem);
}

void Velmo_ParallelNeed::Validate(LoadContext& ctx, const std::string& jsonPath) const {
    const std::string at = jsonPath + "/fields/";
    if (afterPoint < 0)
        ctx.Error(at + "afterPoint",
                  "expected a task point from 0, got " + std::to_string(afterPoint));
    // The comparison is negated so that NaN is refused as well: NaN > 0 is false, whereas a test
    // for seconds <= 0 would let it through.
    if (!(seconds > 0.0f) || !std::isfinite(seconds))
        ctx.Error(at + "seconds", "expected a wait above 0 seconds");
    if (!(delaySeconds >= 0.0f) || !std::isfinite(delaySeconds))
        ctx.Error(at + "delaySeconds", "expected 0 seconds or more");
    if (bonusCoins < 0)
        ctx.Error(at + "bonusCoins", "expected 0 coins or more, got " + std::to_string(bonusCoins));
    if (instruction.empty()) ctx.Error(at + "instruction", "expected what the baby wants");
    // A key of the string table, or a text with a space shown as it is written.
    if (StringTable& strings = StringTable::Get();
        strings.Loaded() && StringTable::LooksLikeKey(instruction) && !strings.Has(instruction))
        ctx.Error(
            at + "instruction",
            "no text for \"" + instruction + "\" in " +
                (strings.Folder() / (std::string(StringTable::kBaseLanguage) + ".json")).string());
    const Collider* body = Owner().GetComponent<Collider>();
    if (!body)
        ctx.Error(jsonPath, "a Velmo_ParallelNeed needs a collider on its object to be used by");
    else if (body->isTrigger)
        ctx.Error(jsonPath,
                  "a Velmo_ParallelNeed's collider must be solid: a trigger tagged \"Usable\" "
                  "wins the level when walked into");
    if (Owner().ChildCount() == 0)
        ctx.Error(jsonPath, "a Velmo_ParallelNeed needs a first child: its look while it calls");
    // It waits for a point of the level it belongs to.
    for (const SceneObject* o = Owner().Parent(); o; o = o->Parent())
        if (const Velmo_LevelHandler* level = o->GetComponent<Velmo_LevelHandler>()) {
            // Points count from 0, so a level of 5 points accepts 0 to 4. The nearest ancestor
            // holding a handler decides, and the search stops there.
            if (afterPoint >= level->totalPointNumber)
                ctx.Error(at + "afterPoint", "expected one of the level's task points, 0 to " +
                                                 std::to_string(level->totalPointNumber - 1) +
                                                 ", got " + std::to_string(afterPoint));
            return;
        }
    ctx.Error(jsonPath, "a Velmo_ParallelNeed belongs under a level's Velmo_LevelHandler");
}

Velmo_ParallelNeed* Velmo_ParallelNeed::Calling() {
    for (Velmo_ParallelNeed* need : live)
        if (need->state == State::Calling) return need;
    return nullptr;
}

// Overrides whatever visibility the scene was authored with, so the object cannot be used before
// Call.
void Velmo_ParallelNeed::Awake() {
    ShowLook(false);
}

void Velmo_ParallelNeed::OnEnable() {
    live.push_back(this);
}

void Velmo_ParallelNeed::OnDisable() {
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    // With the component disabled no Update runs to take the line down, so it would stay on the
    // HUD.
    if (state == State::Calling)
        if (VelmoScreen_GameplayHUD* hud = VelmoScreen_GameplayHUD::Instance.Get()) hud->HideNeed();
}

bool Velmo_ParallelNeed::LevelClockRuns() {
    const Velmo_GameManager* game = Velmo_GameManager::Instance.Get();
    // With no game manager the clock counts as stopped: nothing is waited for and no call runs
    // out.
    if (!game || game->isPaused || game->IsLevelFailed() || game->isLevelComplete) return false;
    const AdsManager* ads = AdsManager::Instance.Get();
    return !(ads && ads->IsFullScreenAdShowing());
}

void Velmo_ParallelNeed::ShowLook(bool shown) {
    SceneObject& self = Owner();
    if (SceneObject* look = self.GetChild(0)) look->SetActive(shown);
    if (Collider* c = self.GetComponent<Collider>()) c->SetEnabled(shown);
    self.tag = shown ? "Usable" : "Untagged";
    self.layer = shown ? 0 : Physics::kIgnoreRaycastLayer;
    if (Velmo_GlowMaterial* glow = GetComponent<Velmo_GlowMaterial>()) {
        if (shown)
            glow->AddGlow();
        else
            glow->RemoveGlow();
    }
}

void Velmo_ParallelNeed::Update() {
    const Velmo_GameManager* game = Velmo_GameManager::Instance.Get();
    // Has to come before the clock test: LevelClockRuns is false on a completed level, so below it
    // an open call would never end. A need still Waiting is left alone and does not count as
    // missed.
    if (state == State::Calling && game && game->isLevelComplete) {
        End(State::Ignored);  // the level was done first: she was left waiting
        return;
    }
    if (!LevelClockRuns()) return;
    // Unscaled time ignores the game's time scale, so the clock test above is what holds the wait
    // during a pause.
    const float dt = Time::UnscaledDeltaTime();
    if (state == State::Waiting) {
        const Velmo_LevelHandler* tasks = Velmo_LevelHandler::Instance.Get();
        // Point k is being played once the sequencer's index has moved past it.
        if (!tasks || tasks->arrayIndex <= afterPoint) return;
        waited += dt;
        if (waited >= delaySeconds) Call();
        return;
    }
    if (state != State::Calling) return;
    left -= dt;
    if (left <= 0.0f) {
        End(State::Ignored);
        return;
    }
    // The HUD's line changes with the whole seconds, not every frame.
    const int whole = static_cast<int>(std::ceil(left));
    // With seconds at 20 the line starts at 20. At 19.4 left the ceiling is still 20 and nothing
    // is sent; at 18.9 it becomes 19 and the line is rewritten.
    if (whole == shownSeconds) return;
    shownSeconds = whole;
    if (VelmoScreen_GameplayHUD* hud = VelmoScreen_GameplayHUD::Instance.Get())
        hud->ShowNeed(instruction, left);
}

void Velmo_ParallelNeed::Call() {
    state = State::Calling;
    left = seconds;
    // Matches the line sent below, so Update stays quiet until the next whole second.
    shownSeconds = static_cast<int>(std::ceil(left));
    ShowLook(true);
    PlaySound(kSoundBabyCoo);
    if (KQVibrationsManager* haptics = KQVibrationsManager::Instance.Get()) haptics->SoftImpact();
    if (VelmoScreen_GameplayHUD* hud = VelmoScreen_GameplayHUD::Instance.Get())
        hud->ShowNeed(instruction, left);
}

void Velmo_ParallelNeed::PickUpItem() {
    // A use before the call or after its end is dropped, so the bonus is paid at most once.
    if (state == State::Calling) End(State::Answered);
}

// Expects Answered or Ignored; a state other than Answered is booked as a miss. Without a game
// manager the result is not counted, but the sound still plays.
void Velmo_ParallelNeed::End(State how) {
    state = how;
    ShowLook(false);
    if (VelmoScreen_GameplayHUD* hud = VelmoScreen_GameplayHUD::Instance.Get()) hud->HideNeed();
    Velmo_GameManager* game = Velmo_GameManager::Instance.Get();
    if (how == State::Answered) {
        if (game) game->needBonusCoins += bonusCoins;
        PlaySound(kSoundBabyGiggle);
        if (KQVibrationsManager* haptics = KQVibrationsManager::Instance.Get())
            haptics->LightImpact();
    } else {
        if (game) game->missedNeeds += 1;
        PlaySound(static_cast<int>(SoundType::Fail));
    }
}
