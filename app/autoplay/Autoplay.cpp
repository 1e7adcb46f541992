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
#include "platform/scene/Engine.h"
#include "platform/ui/UIText.h"
#include "progress/Velmo_LevelsManager.h"
#include "tasks/Velmo_LevelHandler.h"
#include "tasks/Velmo_PickableItem.h"
#include "tasks/Velmo_ReferenceManager.h"
#include "ui/VelmoScreenName.h"
#include "ui/Velmo_GUIManager.h"

namespace {

// The buttons that lead on from the menu scene's screens, in the order a
// player meets them; the first one that can be clicked now is.
constexpr const char* kMenuButtons[] = {"Button_Back", "Button_AgeConfirmClicked",
                                        "Button_PlayClicked"};

// The item of the current task point is the one tagged "Usable" and shown.
bool IsTarget(const Velmo_PickableItem& item) {
    const SceneObject& o = item.Owner();
    return o.CompareTag("Usable") && o.ActiveInHierarchy();
}

}  // namespace

std::string LevelResult::Line() const {
    char buf[200];
    std::snprintf(buf, sizeof buf, "level %2d: %s  time %5.1f s of %3.0f s  stars %d  coins %d%s",
                  number, won ? "won " : "LOST", timeUsed, timeLimit, stars, coins,
                  humanPace ? "  human pace" : "");
    return buf;
}

SceneObject* Autoplay::FindTarget() {
    if (itemsScene != engine.SceneLoadCount()) {
        itemsScene = engine.SceneLoadCount();
        items.clear();
        for (Velmo_PickableItem* item : FindObjectsOfType<Velmo_PickableItem>(true))
            items.emplace_back(item);
    }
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

Autoplay::Autoplay(Engine& e, int levels, double timeoutSeconds, std::FILE* output, bool human)
    : engine(e),
      levelsToPlay(levels),
      timeout(timeoutSeconds),
      out(output),
      humanPace(human),
      failedLoadsAtStart(e.FailedSceneLoadCount()) {
    pilot.pace = human ? FirstPersonPilot::Pace::Human() : FirstPersonPilot::Pace::Regular();
}

Autoplay Autoplay::ForLevel(Engine& engine, int level, AutoplayPace pace, std::FILE* out) {
    // The menu's Play button starts the stored next level.
    if (level > 0) engine.Prefs().SetInt("NextEASYLevel", level - 1);
    return Autoplay(engine, level > 0 ? 1 : 0, 3600.0, out, pace == AutoplayPace::Human);
}

int Autoplay::Report() const {
    if (!failure.empty()) std::fprintf(out, "autoplay stopped: %s\n", failure.c_str());
    int won = 0;
    for (const LevelResult& r : results) won += r.won ? 1 : 0;
    std::fprintf(out, "%d of %zu levels won%s\n", won, results.size(),
                 humanPace ? " at the human pace" : "");
    return AllWon() ? 0 : 1;
}

void Autoplay::PrintComparison(std::FILE* out, const std::vector<LevelResult>& regular,
                               const std::vector<LevelResult>& human) {
    std::fprintf(out, "paces compared: time used and share of the limit left\n");
    const size_t rows = std::max(regular.size(), human.size());
    for (size_t i = 0; i < rows; ++i) {
        const LevelResult* a = i < regular.size() ? &regular[i] : nullptr;
        const LevelResult* b = i < human.size() ? &human[i] : nullptr;
        const LevelResult& any = a ? *a : *b;
        std::string row = "  " + std::to_string(any.number) + (any.number < 10 ? " " : "");
        char cell[64];
        for (const LevelResult* r : {a, b}) {
            if (!r)
                std::snprintf(cell, sizeof cell, "   %-7s not played       ",
                              r == a ? "regular" : "human");
            else
                std::snprintf(cell, sizeof cell, "   %-7s %5.1f s %s %3.0f %% left",
                              r->humanPace ? "human" : "regular", r->timeUsed,
                              r->won ? "won " : "LOST", r->ShareLeft() * 100.0f);
            row += cell;
        }
        std::snprintf(cell, sizeof cell, "   of %3.0f s", any.timeLimit);
        row += cell;
        std::fprintf(out, "%s\n", row.c_str());
    }
}

bool Autoplay::AllWon() const {
    if (results.empty() || !failure.empty()) return false;
    for (const LevelResult& r : results)
        if (!r.won) return false;
    return true;
}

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
    pilot.Release();
    const bool shown = screen == VelmoScreenName::Win || screen == VelmoScreenName::Lose;
    if (shown && !recordedThisLevel) {
        recordedThisLevel = true;
        if (!RecordResult(gm, screen == VelmoScreenName::Win)) return false;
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
    r.coins = gm.EarnedCoins();
    r.stars = gm.EarnedStars();
    r.humanPace = humanPace;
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
    Velmo_ReferenceManager* refs = Velmo_ReferenceManager::Instance.Get();
    SceneObject* body = refs ? refs->player.Get() : nullptr;
    if (!target || !body) {
        pilot.Release();  // between tasks: a progress bar runs, or an item waits hidden
        return;
    }
    FirstPersonPilot::Player p{body, nullptr, body->GetComponent<FirstPersonUse>()};
    if (p.use && p.use->view) p.look = p.use->view->GetComponent<FirstPersonLook>();
    pilot.Drive(p, *target);
}
