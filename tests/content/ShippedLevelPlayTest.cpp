// A shipped level, paused and lost: the countdown stands still for as long as
// the pause screen is up and runs on after Resume; a level left to time out
// fails, is revived through a rewarded video of the simulated network, and is
// then won by the autopilot; each task done is marked by a chime, a tick in
// place of the instruction, sparkles where its item was and a light haptic,
// the HUD counts the tasks, and the baby giggles or coos unless she is upset. (The adverts on
// the way: ShippedAdvertPlayTest.)

#include <gtest/gtest.h>

#include "TestWorld.h"
#include "app/autoplay/Autoplay.h"
#include "app/autoplay/MenuPilot.h"
#include "gameplay/Velmo_GameManager.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/PreferenceStore.h"
#include "platform/firstperson/FirstPersonLook.h"
#include "platform/firstperson/FirstPersonUse.h"
#include "platform/firstperson/NavRoute.h"
#include "platform/input/Input.h"
#include "platform/render/ParticleEmitter.h"
#include "platform/scene/Haptics.h"
#include "platform/scene/PlayerSettings.h"
#include "platform/scene/StringTable.h"
#include "platform/ui/UIText.h"
#include "progress/Velmo_LevelsManager.h"
#include "services/GameSettings.h"
#include "tasks/Velmo_BabyController.h"
#include "tasks/Velmo_LevelHandler.h"
#include "tasks/Velmo_ParallelNeed.h"
#include "ui/VelmoScreenName.h"
#include "ui/Velmo_Captions.h"
#include "ui/Velmo_GUIManager.h"

namespace {

TEST(ShippedLevelPlay, TheTimerStandsStillBetweenPauseAndResume) {
    TestWorld world(TestWorld::Options{.realContent = true});
    ASSERT_TRUE(world.LoadScene("GamePlay"));
    world.RunFor(2.0);
    Velmo_GameManager* game = Velmo_GameManager::Instance.Get();
    ASSERT_NE(game, nullptr);
    const float before = game->timer;
    ASSERT_GT(before, 5.0f);

    ASSERT_TRUE(MenuPilot::Press("Button_PauseClicked"));
    world.Frames(1);
    ASSERT_EQ(Velmo_GUIManager::Instance->currentScreenName(), VelmoScreenName::Pause);
    world.RunFor(10.0);
    EXPECT_EQ(game->timer, before) << "ten seconds behind the pause screen cost nothing";

    ASSERT_TRUE(MenuPilot::Press("Button_ResumeClicked"));
    world.RunFor(3.0);
    EXPECT_LE(game->timer, before - 2.0f);
    EXPECT_GE(game->timer, before - 4.0f);
}

TEST(ShippedLevelPlay, ALevelLeftToTimeOutFailsIsRevivedByAVideoAndThenWon) {
    TestWorld world(TestWorld::Options{.realContent = true});
    ASSERT_TRUE(world.LoadScene("GamePlay"));
    world.Frames(1);
    Velmo_GameManager* game = Velmo_GameManager::Instance.Get();
    ASSERT_NE(game, nullptr);
    const float limit = game->selectedLevel->levelTime;
    world.RunFor(limit + 2.0);  // the countdown, then the 1.5 s before the screen
    ASSERT_TRUE(game->IsLevelFailed());
    ASSERT_EQ(Velmo_GUIManager::Instance->currentScreenName(), VelmoScreenName::Lose);

    ASSERT_TRUE(MenuPilot::Press("Button_WatchVideoClicked"));
    // The simulated network fills after a second; its viewer watches to the end.
    for (int i = 0; i < 60 * 40 && game->IsLevelFailed(); ++i) world.Frames(1);
    ASSERT_FALSE(game->IsLevelFailed()) << "no reward came";
    EXPECT_EQ(Velmo_GUIManager::Instance->currentScreenName(), VelmoScreenName::Hud);
    EXPECT_GE(game->timer, limit - 2.0f) << "the revive restarts the countdown from the full time";

    Autoplay pilot(world.engine(), 1, 600.0, nullptr);
    while (pilot.BeforeFrame()) world.Frames(1);
    ASSERT_EQ(pilot.Results().size(), 1u) << pilot.Failure();
    EXPECT_TRUE(pilot.Results()[0].won);
}

TEST(ShippedLevelPlay, EachTaskDoneChimesTicksSparklesBuzzesAndIsCounted) {
    TestWorld world(TestWorld::Options{.realContent = true});
    ASSERT_TRUE(world.LoadScene("GamePlay"));
    world.Frames(1);
    Velmo_LevelHandler* tasks = Velmo_LevelHandler::Instance.Get();
    ASSERT_NE(tasks, nullptr);
    SceneObject* tick = world.FindPath("GameplayCanvas/Hud/Content/TaskDone");
    SceneObject* instruction = world.FindPath("GameplayCanvas/Hud/Content/Instruction");
    SceneObject* burstObject = world.FindPath("GameplayManagers/TaskDoneBurst");
    ASSERT_TRUE(tick && instruction && burstObject);
    const ParticleEmitter* burst = burstObject->GetComponent<ParticleEmitter>();
    ASSERT_NE(burst, nullptr);
    EXPECT_FALSE(burst->IsAlive()) << "nothing sparkles before a task is done";

    SceneObject* countObject = world.FindPath("GameplayCanvas/Hud/Content/TaskCount/Text");
    const UIText* count = countObject ? countObject->GetComponent<UIText>() : nullptr;
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->text, "TASK 1/" + std::to_string(tasks->totalPointNumber));

    Autoplay pilot(world.engine(), 1, 600.0, nullptr);
    AudioSystem::Get().ClearHistory();
    Haptics::Get().ClearRequests();
    int tasksSeen = 0;
    int point = tasks->arrayIndex;
    bool sawComplete = false;
    Vector3 itemAt;
    while (pilot.BeforeFrame()) {
        if (const SceneObject* item = tasks->CurrentItem()) itemAt = NavRoute::AimPoint(*item);
        world.Frames(1);
        const bool last = Velmo_GameManager::Instance->isLevelComplete;
        const bool done = tasks->arrayIndex > point || (last && !sawComplete);
        point = tasks->arrayIndex;
        sawComplete = last;
        if (!done) continue;
        ++tasksSeen;
        SCOPED_TRACE("task " + std::to_string(tasksSeen));
        world.Frames(1);  // the HUD sees the task done at its next update
        EXPECT_TRUE(tick->ActiveInHierarchy());
        EXPECT_FALSE(instruction->ActiveInHierarchy());
        int fresh = 0;  // earlier bursts may still be fading elsewhere
        for (const Particle& p : burst->Particles())
            if (p.age < 0.05f && (p.position - itemAt).Magnitude() < 0.3f) ++fresh;
        EXPECT_GE(fresh, 30) << "sparkles start at the item";
        bool chimed = false, babyAnswered = false;
        for (const auto& r : AudioSystem::Get().History()) {
            chimed = chimed || r.clip == "task_done";
            babyAnswered = babyAnswered || r.clip == "baby_laugh" || r.clip == "baby_coo";
        }
        EXPECT_TRUE(chimed);
        // The first level's baby is cross until the cartoons are on, then she giggles.
        EXPECT_EQ(babyAnswered, last);
        AudioSystem::Get().ClearHistory();
        bool buzzed = false;
        for (const Haptics::Record& h : Haptics::Get().Requests())
            buzzed = buzzed || h.type == HapticType::LightImpact;
        EXPECT_TRUE(buzzed);
        Haptics::Get().ClearRequests();
        if (!last) {
            EXPECT_EQ(count->text, "TASK " + std::to_string(tasksSeen + 1) + "/" +
                                       std::to_string(tasks->totalPointNumber));
        }
        if (last) break;
    }
    EXPECT_EQ(tasksSeen, tasks->totalPointNumber);
    world.RunFor(1.0);
    EXPECT_FALSE(instruction->ActiveInHierarchy()) << "the last instruction leaves for good";
}

// Level 1's remote is small: a press with the crosshair a few degrees off it still takes it.
TEST(ShippedLevelPlay, TheRemoteIsUsedWithTheCrosshairJustOffIt) {
    TestWorld world(TestWorld::Options{.realContent = true});
    ASSERT_TRUE(world.LoadScene("GamePlay"));
    world.Frames(1);
    Velmo_LevelHandler* tasks = Velmo_LevelHandler::Instance.Get();
    FirstPersonUse* use = Engine::Current().FindObjectOfType<FirstPersonUse>();
    const FirstPersonLook* look = Engine::Current().FindObjectOfType<FirstPersonLook>();
    ASSERT_TRUE(tasks && use && look);
    SceneObject* remote = tasks->CurrentItem();
    ASSERT_NE(remote, nullptr);
    ASSERT_EQ(remote->name, "Remote");
    // The human-paced pilot walks up and aims; it rests its aim before it presses.
    Autoplay pilot(world.engine(), 1, 600.0, nullptr, AutoplayPace::Human);
    for (int frame = 0; frame < 60 * 30 && use->Aimed() != remote; ++frame) {
        ASSERT_TRUE(pilot.BeforeFrame());
        world.Frames(1);
    }
    ASSERT_EQ(use->Aimed(), remote);
    // Off it by a few degrees: the ray misses it, the press takes it.
    const float perDegree = 1.0f / (look->sensitivity * Input::Current().mouseAxisPerPixel);
    Input::Current().FeedMouseMotion({0, 0}, {0, 4.0f * perDegree});
    world.Frames(1);
    ASSERT_NE(use->Aimed(), remote);
    ASSERT_EQ(tasks->CurrentItem(), remote);
    Input::Current().FeedKeyDown(KeyCode::E);
    world.Frames(1);
    Input::Current().FeedKeyUp(KeyCode::E);
    world.Frames(1);
    EXPECT_NE(tasks->CurrentItem(), remote);
}

// "Done!" and "Nothing to use here" never stand together, whichever comes first.
TEST(ShippedLevelPlay, TheTickAndTheMissNoteNeverShowTogether) {
    TestWorld world(TestWorld::Options{.realContent = true});
    ASSERT_TRUE(world.LoadScene("GamePlay"));
    world.Frames(1);
    SceneObject* tick = world.FindPath("GameplayCanvas/Hud/Content/TaskDone");
    SceneObject* note = world.FindPath("GameplayCanvas/Hud/Content/Instruction/NothingHere");
    ASSERT_TRUE(tick && note);
    auto press = [&] {
        Input::Current().FeedKeyDown(KeyCode::E);
        world.Frames(1);
        Input::Current().FeedKeyUp(KeyCode::E);
        world.Frames(1);
    };
    auto heard = [](const char* clip) {
        bool found = false;
        for (const auto& r : AudioSystem::Get().History()) found = found || r.clip == clip;
        AudioSystem::Get().ClearHistory();
        return found;
    };
    // At the start the view rests on the wall above the TV: a press reaches nothing.
    world.RunFor(1.0);
    AudioSystem::Get().ClearHistory();
    press();
    EXPECT_TRUE(note->ActiveInHierarchy());
    EXPECT_TRUE(heard("nothing_here"));

    // The first task done while the note is up: the tick alone.
    Autoplay pilot(world.engine(), 1, 600.0, nullptr);
    Velmo_LevelHandler* tasks = Velmo_LevelHandler::Instance.Get();
    const int first = tasks->arrayIndex;
    while (pilot.BeforeFrame() && tasks->arrayIndex == first) {
        note->SetActive(true);  // as if each press on the way had missed
        world.Frames(1);
    }
    world.Frames(1);
    ASSERT_TRUE(tick->ActiveInHierarchy());
    EXPECT_FALSE(note->ActiveSelf());

    // A miss while the tick is up only sounds; the note does not come back after it. (The
    // next item, the TV, is right ahead: out of the way for this press.)
    SceneObject* next = tasks->CurrentItem();
    ASSERT_NE(next, nullptr);
    next->tag = "Untagged";
    press();
    next->tag = "Usable";
    EXPECT_TRUE(heard("nothing_here"));
    EXPECT_FALSE(note->ActiveSelf());
    world.RunFor(1.0);
    EXPECT_FALSE(tick->ActiveInHierarchy());
    EXPECT_FALSE(note->ActiveInHierarchy());
}

}  // namespace

namespace {

// The baby's voice in the shipped house, with the player's captions on: a cry
// is captioned for as long as it goes on, a laugh for its moment, and both
// with the sound turned off too (a player who cannot hear it may well have).
TEST(ShippedLevelPlay, TheBabysVoiceIsCaptionedWhileThePlayerHasCaptionsOn) {
    TestWorld world(TestWorld::Options{.realContent = true});
    world.engine().Service<PlayerSettings>().Set(GameSetting::Captions, 1);
    world.engine().Prefs().SetFloat("SOUND_VOLUME", 0.0f);
    ASSERT_TRUE(world.LoadScene("GamePlay"));
    world.RunFor(4.0);  // past whatever the first point said
    Velmo_BabyController* baby = Velmo_BabyController::Instance.Get();
    Velmo_Captions* captions = Velmo_Captions::Instance.Get();
    ASSERT_TRUE(baby && captions);
    SceneObject* box = world.FindPath("GameplayCanvas/Captions/Panel/Box");
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->ActiveInHierarchy());

    baby->PlayBabySound("Cry");
    world.RunFor(10.0);
    EXPECT_TRUE(box->ActiveInHierarchy());
    EXPECT_EQ(captions->Shown(), "Baby crying");
    baby->StopBabySound();
    world.Frames(1);
    EXPECT_FALSE(box->ActiveInHierarchy());

    baby->PlayBabySound("Happy");
    world.Frames(1);
    EXPECT_EQ(captions->Shown(), "Baby laughing");
    world.RunFor(3.5);
    EXPECT_EQ(captions->Shown(), "");
}

// A call of the baby's on Day 3 shows on the HUD with its seconds while it
// stands, and leaves it when the autopilot has answered it.
TEST(ShippedLevelPlay, TheBabysCallShowsOnTheHudUntilItIsAnswered) {
    TestWorld world(TestWorld::Options{.realContent = true});
    ASSERT_TRUE(world.LoadScene("MainMenu"));
    world.Frames(2);
    Velmo_LevelsManager* levels = Velmo_LevelsManager::Instance.Get();
    ASSERT_NE(levels, nullptr);
    levels->currentSelectedLevel = levels->easyLevels.At(20);
    ASSERT_TRUE(world.LoadScene("GamePlay"));
    world.Frames(1);
    SceneObject* panel = world.FindPath("GameplayCanvas/Hud/Content/Need");
    SceneObject* text = world.FindPath("GameplayCanvas/Hud/Content/Need/Text");
    ASSERT_TRUE(panel && text);
    EXPECT_FALSE(panel->ActiveInHierarchy());

    Autoplay pilot(world.engine(), 1, 600.0, nullptr);
    bool seen = false, answered = false;
    while (pilot.BeforeFrame()) {
        world.Frames(1);
        const Velmo_ParallelNeed* call = Velmo_ParallelNeed::Calling();
        if (call && !seen) {
            seen = true;
            world.Frames(1);
            EXPECT_TRUE(panel->ActiveInHierarchy());
            const std::string shown = text->GetComponent<UIText>()->text;
            // The call's key, read in English.
            EXPECT_EQ(shown.rfind("♥ " + StringTable::Get().Text(call->instruction), 0), 0u)
                << shown;
            EXPECT_EQ(call->instruction.find(' '), std::string::npos) << call->instruction;
            EXPECT_NE(shown.find(" s"), std::string::npos) << shown;
        }
        if (seen && !call && !answered) {
            answered = true;
            world.Frames(1);
            EXPECT_FALSE(panel->ActiveInHierarchy()) << "answered: the HUD lets it go";
        }
    }
    EXPECT_TRUE(seen && answered);
    ASSERT_EQ(pilot.Results().size(), 1u) << pilot.Failure();
    EXPECT_TRUE(pilot.Results()[0].won);
    EXPECT_EQ(pilot.Results()[0].stars, 3) << "answered, it cost no star";
    EXPECT_GE(Velmo_GameManager::Instance->needBonusCoins, 1);
}

}  // namespace
