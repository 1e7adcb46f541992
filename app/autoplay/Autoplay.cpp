#include "app/autoplay/Autoplay.h"

#include <stdlib.h>

#include <algorithm>
#include <cmath>

#include "app/autoplay/MenuPilot.h"
#include "gameplay/Velmo_GameManager.h"
#include "platform/core/Debug.h"
#include "platform/core/PreferenceStore.h"
#include "platform/firstperson/FirstPersonLook.h"
#include "platform/firstperson/FirstPersonUse.h"
#include "platform/firstperson/NavRoute.h"
#include "platform/headless/VirtualClock.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/scene/Engine.h"
#include "platform/ui/UIText.h"
#include "progress/Velmo_AppDataManager.h"
#include "progress/Velmo_LevelsManager.h"
#include "tasks/Velmo_LevelHandler.h"
#include "tasks/Velmo_ParallelNeed.h"
#include "tasks/Velmo_PickableItem.h"
#include "tasks/Velmo_ReferenceManager.h"
#include "ui/VelmoScreenName.h"
#include "ui/VelmoScreen_LevelFailed.h"
#include "ui/Velmo_GUIManager.h"

namespace {

// The buttons that lead on from the menu scene's screens, in the order a
// player meets them; the first one that can be clicked now is.
// The day's gift is left for the player: the autopilot's run never changes the coins
// by the calendar.
constexpr const char* kMenuButtons[] = {"Button_Back", "Button_AgeConfirmClicked",
                                        "Button_LaterClicked", "Button_PlayClicked"};

// The item of the current task point is the one tagged "Usable" and shown.
bool IsTarget(const Velmo_PickableItem& item) {
    const SceneObject& o = item.Owner();
    return o.CompareTag("Usable") && o.ActiveInHierarchy();
}

const char* PaceName(AutoplayPace pace) {
    switch (pace) {
        case AutoplayPace::Human:
            return "human";
        case AutoplayPace::Newcomer:
            return "newcomer";
        default:
            return "regular";
    }
}

FirstPersonPilot::Pace PaceOf(AutoplayPace pace) {
    switch (pace) {
        case AutoplayPace::Human:
            return FirstPersonPilot::Pace::Human();
        case AutoplayPace::Newcomer:
            return FirstPersonPilot::Pace::Newcomer();
        default:
            return FirstPersonPilot::Pace::Regular();
    }
}

bool Within(const SceneObject* hit, const SceneObject& target) {
    for (const SceneObject* o = hit; o; o = o->Parent())
        if (o == &target) return true;
    return false;
}

// Whether the player sees `target` now: inside the view's middle (what a new
// player takes in without turning) and with nothing in front of it.
bool InView(const FirstPersonPilot::Player& p, const SceneObject& target) {
    if (!p.look) return false;
    const Transform& view = p.look->GetTransform();
    const Vector3 eye = view.Position();
    const Vector3 to = NavRoute::AimPoint(target) - eye;
    const float length = to.Magnitude();
    if (length < 1e-3f) return true;
    const float cosine = Vector3::Dot(view.Forward(), to) / length;
    if (cosine < std::cos(40.0f * Mathf::Deg2Rad)) return false;
    const auto hit = Physics::Current().Raycast(eye, to, length - 0.05f,
                                                Physics::kDefaultRaycastLayers, p.body, false);
    return !hit || Within(&hit->collider->Owner(), target);
}

}  // namespace

std::string LevelResult::Line() const {
    char buf[200];
    std::snprintf(buf, sizeof buf, "level %2d: %s  time %5.1f s of %3.0f s  stars %d  coins %d",
                  number, won ? "won " : "LOST", timeUsed, timeLimit, stars, coins);
    std::string line = buf;
    if (pace == AutoplayPace::Human || pace == AutoplayPace::Newcomer)
        line += std::string("  ") + PaceName(pace) + " pace";
    if (revives > 0)
        line += "  revived " + std::to_string(revives) + (revives == 1 ? " time" : " times");
    if (wrongUses > 0)
        line += "  " + std::to_string(wrongUses) +
                (wrongUses == 1 ? " wrong item" : " wrong items") + " used";
    return line;
}

SceneObject* Autoplay::FindTarget() {
    if (itemsScene != engine.SceneLoadCount()) {
        itemsScene = engine.SceneLoadCount();
        items.clear();
        for (Velmo_PickableItem* item : FindObjectsOfType<Velmo_PickableItem>(true))
            items.emplace_back(item);
    }
    // What the level asks for now, as its highlight and instruction show it
    // (the threshold to walk onto has no item kind of its own).
    if (const Velmo_LevelHandler* tasks = Velmo_LevelHandler::Instance.Get())
        if (SceneObject* current = tasks->CurrentItem();
            current && current->CompareTag("Usable") && current->ActiveInHierarchy())
            return current;
    Velmo_PickableItem* found = nullptr;
    for (const Ref<Velmo_PickableItem>& r : items) {
        Velmo_PickableItem* item = r.Get();
        if (!item || item->Engine_().destroyed || !IsTarget(*item)) continue;
        if (found) {
            // Two at once: the first in the scene's order, as a search would find it.
            for (Velmo_PickableItem* first : FindObjectsOfType<Velmo_PickableItem>())
                if (IsTarget(*first)) return &first->Owner();
        }
        found = item;
    }
    return found ? &found->Owner() : nullptr;
}

Autoplay::Autoplay(Engine& e, int levels, double timeoutSeconds, std::FILE* output,
                   AutoplayPace playPace, AutoplayTrial playTrial)
    : engine(e),
      levelsToPlay(levels),
      timeout(timeoutSeconds),
      out(output),
      pace(playPace),
      trial(playTrial),
      failedLoadsAtStart(e.FailedSceneLoadCount()) {
    pilot.pace = PaceOf(pace);
}

Autoplay Autoplay::ForLevel(Engine& engine, int level, AutoplayPace pace, AutoplayTrial trial,
                            std::FILE* out) {
    // The menu's Play button starts the stored next level.
    if (level > 0) engine.Prefs().SetInt("NextEASYLevel", level - 1);
    // A guard against a run that never ends: an hour a level, much more than any needs,
    // and a day a level for the trial that waits out the whole limit at every task point.
    const double perLevel = trial == AutoplayTrial::TimeOut ? 86400.0 : 3600.0;
    return Autoplay(engine, level > 0 ? 1 : 0, perLevel * (level > 0 ? 1 : 100), out, pace, trial);
}

int Autoplay::Report() const {
    if (!failure.empty()) std::fprintf(out, "autoplay stopped: %s\n", failure.c_str());
    int won = 0;
    for (const LevelResult& r : results) won += r.won ? 1 : 0;
    const std::string at = pace == AutoplayPace::Regular
                               ? std::string()
                               : std::string(" at the ") + PaceName(pace) + " pace";
    std::fprintf(out, "%d of %zu levels won%s\n", won, results.size(), at.c_str());
    return AllWon() ? 0 : 1;
}

void Autoplay::PrintComparison(std::FILE* out, const std::vector<std::vector<LevelResult>>& runs) {
    std::fprintf(out, "paces compared: task points, limit, and the time left at each pace\n");
    std::string head = "level  points  limit";
    size_t rows = 0;
    for (const std::vector<LevelResult>& run : runs) {
        char cell[48];
        std::snprintf(cell, sizeof cell, "   %-15s",
                      run.empty() ? "?" : PaceName(run.front().pace));
        head += cell;
        rows = std::max(rows, run.size());
    }
    while (!head.empty() && head.back() == ' ') head.pop_back();
    std::fprintf(out, "%s\n", head.c_str());
    for (size_t i = 0; i < rows; ++i) {
        const LevelResult* any = nullptr;
        for (const std::vector<LevelResult>& run : runs)
            if (!any && i < run.size()) any = &run[i];
        char cell[64];
        std::snprintf(cell, sizeof cell, "%5d  %6d  %3.0f s", any->number, any->steps,
                      any->timeLimit);
        std::string row = cell;
        for (const std::vector<LevelResult>& run : runs) {
            if (i >= run.size()) {
                std::snprintf(cell, sizeof cell, "   %-15s", "not played");
            } else {
                const LevelResult& r = run[i];
                const std::string stars(static_cast<size_t>(std::clamp(r.stars, 0, 3)), '*');
                if (r.won)
                    std::snprintf(cell, sizeof cell, "   %3.0f s %3.0f %% %-3s",
                                  r.timeLimit - r.timeUsed, r.ShareLeft() * 100.0f, stars.c_str());
                else
                    std::snprintf(cell, sizeof cell, "   %-15s", "LOST");
            }
            row += cell;
        }
        while (!row.empty() && row.back() == ' ') row.pop_back();
        std::fprintf(out, "%s\n", row.c_str());
    }
}

// A run without results does not count as won, and neither does one that was stopped after winning
// its levels.
bool Autoplay::AllWon() const {
    if (results.empty() || !failure.empty()) return false;
    for (const LevelResult& r : results)
        if (!r.won) return false;
    return true;
}

// The first reason is kept if this is called again. A noted reason makes AllWon false, so this is
// for runs that stop early, not for reaching the wanted number of levels.
void Autoplay::Finish(std::string why) {
    pilot.Release();
    if (failure.empty()) failure = std::move(why);
    done = true;
}

bool Autoplay::BeforeFrame() {
    if (done) return false;
    if (engine.Time().unscaledTime > timeout) {
        Finish("the run took longer than " + std::to_string(static_cast<int>(timeout)) + " s");
        return false;
    }
    if (engine.App().quitRequested) {
        Finish("the game quit");
        return false;
    }
    // A refused scene stays refused: pressing Play again would only repeat its errors.
    if (engine.FailedSceneLoadCount() != failedLoadsAtStart) {
        Finish("a scene could not be loaded (its errors are listed above)");
        return false;
    }
    if (clickCooldown > 0) --clickCooldown;
    if (!Application::IsFocused()) {
        // A full-screen advert has the player's attention until it closes.
        pilot.Release();
        return true;
    }
    if (engine.ActiveSceneName() == "MainMenu") return InMenu();
    if (engine.ActiveSceneName() == "GamePlay") return InLevel();
    return true;
}

bool Autoplay::InMenu() {
    if (clickCooldown > 0) return true;
    // Play showed the level select: the next level's day waits for more stars.
    if (const Velmo_GUIManager* gui = Velmo_GUIManager::Instance.Get();
        gui && gui->currentScreenName() == VelmoScreenName::LevelSelect) {
        Velmo_LevelsManager* levels = Velmo_LevelsManager::Instance.Get();
        const int next = engine.Prefs().GetInt("NextEASYLevel", 0);
        Finish("level " + std::to_string(next + 1) + " waits for more stars (" +
               std::to_string(levels ? levels->TotalStars() : 0) + " earned)");
        return false;
    }
    for (const char* op : kMenuButtons) {
        if (MenuPilot::Press(op)) {
            clickCooldown = 30;  // let the screen change before looking again
            break;
        }
    }
    return true;
}

bool Autoplay::InLevel() {
    Velmo_GameManager* gm = Velmo_GameManager::Instance.Get();
    Velmo_GUIManager* gui = Velmo_GUIManager::Instance.Get();
    if (!gm || !gui) return true;
    if (levelScene != engine.SceneLoadCount()) {
        levelScene = engine.SceneLoadCount();
        recordedThisLevel = false;
        levelStart = engine.Time().unscaledTime;
        lastInstruction.clear();
        timedOutPoint = wrongItemsPoint = -1;
        revives = wrongUses = 0;
    }
    const VelmoScreenName screen = gui->currentScreenName();
    if (screen == VelmoScreenName::Win || screen == VelmoScreenName::Lose || gm->IsLevelFailed())
        return AtLevelEnd(*gm, screen);
    if (screen == VelmoScreenName::Pause) {
        if (clickCooldown == 0 && MenuPilot::Press("Button_ResumeClicked")) clickCooldown = 30;
        return true;
    }

    // A new instruction is read first: at the human pace the player stands still for it.
    if (const UIText* instruction = gm->instructionText.Get();
        instruction && instruction->text != lastInstruction) {
        lastInstruction = instruction->text;
        readUntil = engine.Time().unscaledTime + pilot.pace.readSeconds;
    }
    if (engine.Time().unscaledTime < readUntil) {
        pilot.Release();
        return true;
    }
    WalkToTarget();
    return true;
}

bool Autoplay::AtLevelEnd(Velmo_GameManager& gm, VelmoScreenName screen) {
    if (screen == VelmoScreenName::Lose) return OnLoseScreen(gm);
    pilot.Release();
    if (screen == VelmoScreenName::Win && !recordedThisLevel) {
        recordedThisLevel = true;
        if (!RecordResult(gm, true)) return false;
        clickCooldown = 60;  // the coins are credited after 0.75 s; a player reads the screen
    }
    if (screen == VelmoScreenName::Win && clickCooldown == 0 &&
        MenuPilot::Press("Button_NextLevelClicked"))
        clickCooldown = 60;
    return true;
}

bool Autoplay::RecordResult(Velmo_GameManager& gm, bool won) {
    LevelResult r;
    Velmo_LevelsManager* levels = Velmo_LevelsManager::Instance.Get();
    r.number = (levels ? levels->easyLevels.IndexOf(gm.selectedLevel.get()) : -1) + 1;
    r.won = won;
    r.timeLimit = gm.selectedLevel ? gm.selectedLevel->levelTime : 0.0f;
    r.timeUsed = r.timeLimit - gm.timer;
    if (won) {
        r.coins = gm.EarnedCoins();
        r.stars = gm.EarnedStars();
    }
    r.pace = pace;
    r.revives = revives;
    r.wrongUses = wrongUses;
    if (const Velmo_LevelHandler* tasks = Velmo_LevelHandler::Instance.Get())
        r.steps = tasks->totalPointNumber;
    results.push_back(r);
    if (out) {
        std::fprintf(out, "%s\n", r.Line().c_str());
        std::fflush(out);
    }
    if (!r.won) {
        Finish("level " + std::to_string(r.number) + " was lost");
        return false;
    }
    const int total = levels ? levels->easyLevels.Count() : 0;
    const int wanted = levelsToPlay > 0 ? levelsToPlay : total;
    if (static_cast<int>(results.size()) >= wanted) {
        done = true;
        return false;
    }
    return true;
}

void Autoplay::WalkToTarget() {
    // The target stays the target while it is tagged and shown; only then is it looked for again.
    SceneObject* target = currentTarget.Get();
    if (!target || !target->CompareTag("Usable") || !target->ActiveInHierarchy()) {
        // Between tasks (a progress bar runs) there is none for a while: look a few times a second.
        if (searchCooldown > 0) {
            --searchCooldown;
            target = nullptr;
        } else {
            target = FindTarget();
            currentTarget = target;
            if (!target) searchCooldown = 6;
        }
    }
    // The baby's call comes first: it waits only a short while.
    if (Velmo_ParallelNeed* need = Velmo_ParallelNeed::Calling()) target = &need->Owner();
    Velmo_ReferenceManager* refs = Velmo_ReferenceManager::Instance.Get();
    SceneObject* body = refs ? refs->player.Get() : nullptr;
    if (!target || !body) {
        pilot.Release();  // between tasks: a progress bar runs, or an item waits hidden
        return;
    }
    FirstPersonPilot::Player p{body, nullptr, body->GetComponent<FirstPersonUse>()};
    if (p.use && p.use->view) p.look = p.use->view->GetComponent<FirstPersonLook>();
    if (BeforeWalking(p, *target)) return;
    // A volume on the layer use rays pass is walked into, not aimed at.
    if (const Collider* volume = target->GetComponent<Collider>();
        volume && volume->isTrigger && target->layer == Physics::kIgnoreRaycastLayer)
        pilot.WalkInto(p, *target);
    else
        pilot.Drive(p, *target);
}

void Autoplay::SetStep(double seconds) {
    if (!fastClock) return;
    if (normalStep == 0.0) normalStep = fastClock->Step();
    if (fastClock->Step() != seconds) fastClock->SetStep(seconds);
}

bool Autoplay::OnLoseScreen(Velmo_GameManager& game) {
    pilot.Release();
    if (normalStep > 0.0) SetStep(normalStep);
    if (trial != AutoplayTrial::TimeOut) {
        if (!recordedThisLevel) {
            recordedThisLevel = true;
            RecordResult(game, false);
        }
        return false;
    }
    // The clock ran out at this point; the level goes on once it is revived.
    if (const Velmo_LevelHandler* tasks = Velmo_LevelHandler::Instance.Get();
        tasks && tasks->arrayIndex != timedOutPoint) {
        timedOutPoint = tasks->arrayIndex;
        ++revives;
    }
    // A player who wants the level back pays for the revive while the coins last,
    // then watches the video for it.
    if (clickCooldown == 0) {
        const bool affordable =
            Velmo_AppDataManager::COINS() >= VelmoScreen_LevelFailed::ReviveCost();
        if ((affordable && MenuPilot::Press("Button_ReviveCoinsClicked")) ||
            MenuPilot::Press("Button_WatchVideoClicked"))
            clickCooldown = 120;
    }
    return true;
}

bool Autoplay::BeforeWalking(const FirstPersonPilot::Player& p, SceneObject& target) {
    const Velmo_LevelHandler* tasks = Velmo_LevelHandler::Instance.Get();
    const int point = tasks ? tasks->arrayIndex : -1;
    if (trial == AutoplayTrial::TimeOut && point != timedOutPoint) {
        // Stand still until the clock runs out at this point, in long frames.
        pilot.Release();
        SetStep(0.5);
        return true;
    }
    if (pilot.pace.looksRound && lookedRoundFor.Get() != &target) {
        lookedRoundFor = &target;
        if (!InView(p, target)) pilot.StartLookRound();
    }
    if (pilot.LookRound(p)) return true;
    if (trial == AutoplayTrial::WrongItems) {
        if (point != wrongItemsPoint) {
            wrongItemsPoint = point;
            triedAtPoint.clear();
            wrongItem = nullptr;
        }
        SceneObject* other = wrongItem.Get();
        const double now = engine.Time().unscaledTime;
        if (!other) {
            other = WrongItemInReach(p, target);
            if (!other) return false;
            wrongItem = other;
            wrongItemSince = now;
            triedAtPoint.push_back(other);
        }
        // Pressed, or given up on after a few seconds (something stands in front of it).
        if (pilot.Drive(p, *other)) {
            ++wrongUses;
            wrongItem = nullptr;
        } else if (now - wrongItemSince > 3.0) {
            wrongItem = nullptr;
        }
        return true;
    }
    return false;
}

SceneObject* Autoplay::WrongItemInReach(const FirstPersonPilot::Player& p,
                                        const SceneObject& target) {
    if (!p.look || !p.use) return nullptr;
    const Vector3 eye = p.look->GetTransform().Position();
    for (const Ref<Velmo_PickableItem>& r : items) {
        Velmo_PickableItem* item = r.Get();
        if (!item || item->Engine_().destroyed) continue;
        SceneObject& o = item->Owner();
        if (&o == &target || !o.ActiveInHierarchy() || o.layer == Physics::kIgnoreRaycastLayer)
            continue;
        if (std::find(triedAtPoint.begin(), triedAtPoint.end(), &o) != triedAtPoint.end()) continue;
        const Vector3 to = NavRoute::AimPoint(o) - eye;
        if (to.Magnitude() > p.use->reach * 0.8f) continue;
        const auto hit = Physics::Current().Raycast(eye, to, to.Magnitude() - 0.05f,
                                                    Physics::kDefaultRaycastLayers, p.body, false);
        if (hit && !Within(&hit->collider->Owner(), o)) continue;
        return &o;
    }
    return nullptr;
}
