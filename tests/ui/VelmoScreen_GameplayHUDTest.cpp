// The gameplay HUD: level label, countdown refresh, pause button, low-time
// alert and the start label, in the gameplay scene with its real managers.

#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "ui/GameplayScreensRig.h"

namespace {

constexpr double kFrame = 1.0 / 64;

VelmoScreen_GameplayHUD& Hud() {
    return GameplayScreensRig::Must(VelmoScreen_GameplayHUD::Instance.Get());
}

TEST(VelmoScreen_GameplayHUD, LevelLabelIsTheLevelNumberOrFreeMode) {
    GameplayScreensRig rig;
    struct Case {
        std::shared_ptr<Velmo_Level> level;
        const char* label;
    } cases[] = {{rig.levels->easyLevels.At(0), "LEVEL: 01"},
                 {rig.levels->easyLevels.At(4), "LEVEL: 05"},
                 {rig.levels->easyLevels.At(11), "LEVEL: 12"},
                 {rig.levels->freeLevels.At(0), "Free Mode"}};
    for (const Case& c : cases) {
        rig.Play(c.level);
        EXPECT_EQ(rig.Text("Hud/Content/LevelNumber"), c.label);
        EXPECT_FALSE(rig.Obj("TopBar").ActiveSelf()) << c.label;  // hidden under the HUD
    }
}

TEST(VelmoScreen_GameplayHUD, CountdownTextFollowsTheTimerAndPauseFreezesIt) {
    GameplayScreensRig rig;
    rig.Play(0);
    // Refreshed every real second, so it lags the countdown by up to a second.
    auto lagsAtMostASecond = [&rig] {
        const std::string& shown = rig.Text("Hud/Content/Timer");
        const float timer = rig.gm().timer;
        return shown == Velmo_GameManager::FormatToTimeString(timer) ||
               shown == Velmo_GameManager::FormatToTimeString(timer + 1.0f);
    };
    for (int second = 0; second < 3; ++second) {
        rig.world().RunFor(1.0);
        EXPECT_TRUE(lagsAtMostASecond()) << rig.Text("Hud/Content/Timer");
    }
    ASSERT_EQ(rig.gm().timer, 56.0f);

    rig.BabyVoice().Play();
    GameplayScreensRig::Sounds();
    GameplayScreensRig::TakeHaptics();
    rig.Click("Hud/Content/Pause");
    EXPECT_TRUE(rig.gm().isPaused);
    EXPECT_EQ(rig.Screen(), VelmoScreenName::Pause);
    EXPECT_FALSE(rig.BabyVoice().IsPlaying());
    EXPECT_EQ(GameplayScreensRig::Sounds(), std::vector<std::string>{"button"});
    EXPECT_EQ(GameplayScreensRig::TakeHaptics(), std::vector<HapticType>{HapticType::MediumImpact});

    // The refresh goes on under the pause screen; the value no longer moves.
    rig.world().RunFor(1.0);
    for (int second = 0; second < 3; ++second) {
        rig.Get<UIText>("Hud/Content/Timer").SetText("");
        rig.world().RunFor(1.0);
        EXPECT_EQ(rig.Text("Hud/Content/Timer"), "00:00:56") << second;
    }
    EXPECT_EQ(rig.gm().timer, 56.0f);
}

// The desktop sends this message by name to the scene's active objects when
// the window loses or regains its focus.
TEST(VelmoScreen_GameplayHUD, GoingToTheBackgroundPausesARunningLevelOnly) {
    GameplayScreensRig rig;
    rig.Play(0);
    auto send = [&rig](bool pause) {
        rig.Obj("Hud").SendMessage("OnApplicationPause", Value(pause));
        rig.world().Frames(1);
    };
    send(false);
    EXPECT_FALSE(rig.gm().isPaused);
    GameplayScreensRig::Sounds();
    send(true);
    EXPECT_TRUE(rig.gm().isPaused);
    EXPECT_EQ(rig.Screen(), VelmoScreenName::Pause);
    EXPECT_TRUE(GameplayScreensRig::Sounds().empty()) << "no click without a click";
    send(false);
    EXPECT_TRUE(rig.gm().isPaused) << "the player resumes";
    EXPECT_EQ(rig.Screen(), VelmoScreenName::Pause);
    const int depth = rig.gui().StackDepth();
    send(true);
    EXPECT_EQ(rig.gui().StackDepth(), depth) << "a second loss opens nothing more";

    // A finished level stays on its way to the win screen.
    rig.Play(0);
    rig.gm().LevelCompleted();
    send(true);
    EXPECT_FALSE(rig.gm().isPaused);
    EXPECT_NE(rig.Screen(), VelmoScreenName::Pause);
}

TEST(VelmoScreen_GameplayHUD, LowTimeAlertBlinksAndSoundsOnlyWithTheSoundOn) {
    for (const float volume : {1.0f, 0.0f}) {
        SCOPED_TRACE(volume);
        GameplayScreensRig rig;
        rig.sounds->SOUND_VOLUME(volume);
        rig.Play(0);
        UIText& timer = rig.Get<UIText>("Hud/Content/Timer");
        rig.gm().timer = 21.0f;
        rig.world().RunFor(1.0);
        EXPECT_FALSE(rig.Alarm().IsPlaying());  // 20 s left: not yet
        rig.world().RunFor(1.0);                // 19 s left: the alert starts now
        EXPECT_EQ(rig.Alarm().IsPlaying(), volume > 0.0f);

        // Black for the first half of each second, red for the second half.
        const Color expected[] = {Color::Black(), Color(1, 0, 0, 1), Color::Black(),
                                  Color(1, 0, 0, 1)};
        rig.world().RunFor(0.25);
        for (const Color& c : expected) {
            EXPECT_EQ(timer.color, c);
            rig.world().RunFor(0.5);
        }

        // The time runs out on a red beat: the alarm stops and the countdown is black again,
        // through the failed screen and after a revive.
        rig.world().RunFor(0.5);
        ASSERT_EQ(timer.color, Color(1, 0, 0, 1));
        rig.gm().timer = 1.0f;
        rig.world().RunFor(0.6);
        ASSERT_TRUE(rig.gm().IsLevelFailed());
        EXPECT_FALSE(rig.Alarm().IsPlaying());
        for (int quarter = 0; quarter < 8; ++quarter) {
            rig.world().RunFor(0.25);
            EXPECT_EQ(timer.color, Color::Black()) << quarter;
        }
        rig.gm().ReviveGame();
        rig.world().RunFor(1.0);
        EXPECT_EQ(timer.color, Color::Black());
    }
}

TEST(VelmoScreen_GameplayHUD, StopEndsEveryBlinkingChain) {
    GameplayScreensRig rig;
    rig.Play(0);
    UIText& timer = rig.Get<UIText>("Hud/Content/Timer");
    // Three chains out of step, as a countdown paused at 19 s starts them.
    for (int i = 0; i < 3; ++i) {
        Hud().StartTimerAlert();
        rig.world().RunFor(0.3);
    }
    Hud().StopTimerAlert();
    EXPECT_FALSE(rig.Alarm().IsPlaying());
    timer.color = Color::White();
    rig.world().RunFor(3.0);
    EXPECT_EQ(timer.color, Color::White());
}

TEST(VelmoScreen_GameplayHUD, StartLabelHidesAfterHalfASecondOfGameTime) {
    GameplayScreensRig rig;
    rig.Play(0);
    rig.world().RunFor(0.5 - 2 * kFrame);
    EXPECT_TRUE(rig.Obj("Hud/Content/Go").ActiveSelf());
    rig.world().RunFor(2 * kFrame);
    EXPECT_FALSE(rig.Obj("Hud/Content/Go").ActiveSelf());

    rig.Play(0);
    for (int frame = 0; frame < 128; ++frame) {  // 2 s of real time, the game frozen
        Time::SetTimeScale(0.0f);
        rig.world().Frames(1);
    }
    EXPECT_TRUE(rig.Obj("Hud/Content/Go").ActiveSelf());
    Time::SetTimeScale(1.0f);
    rig.world().RunFor(0.5);
    EXPECT_FALSE(rig.Obj("Hud/Content/Go").ActiveSelf());
}

}  // namespace

// The mouse turns the view only while the level is played over the bare HUD;
// every screen above it, a pause, a failure and the HUD going away release it.
TEST(VelmoScreen_GameplayHUD, MouseIsCapturedExactlyWhileTheLevelIsPlayedOverTheBareHud) {
    for (const bool fullScreen : {false, true}) {
        SCOPED_TRACE(fullScreen ? "full-screen screens" : "pop-ups");
        GameplayScreensRig rig;
        GameplayScreensLayout layout;
        layout.pauseFullScreen = layout.loseFullScreen = fullScreen;
        rig.Play(0, layout);
        auto locked = [&rig] {
            rig.world().Frames(1);
            return Input::Current().Cursor().lockState == CursorLockMode::Locked;
        };
        EXPECT_TRUE(locked());
        EXPECT_FALSE(Input::Current().Cursor().visible);

        rig.Click("Hud/Content/Pause");
        EXPECT_FALSE(locked()) << "behind the pause screen";
        EXPECT_TRUE(Input::Current().Cursor().visible);
        rig.Click("Pause/Content/Resume");
        EXPECT_TRUE(locked()) << "captured again on resume";

        rig.gm().timer = 1.0f;
        rig.world().RunFor(1.0);
        EXPECT_FALSE(locked()) << "the time is up";
        rig.world().RunFor(2.0);
        ASSERT_EQ(rig.Screen(), VelmoScreenName::Lose);
        EXPECT_FALSE(locked()) << "behind the level-failed screen";
        rig.gm().ReviveGame();
        EXPECT_TRUE(locked()) << "a revive plays on";

        rig.world().engine().Destroy(&rig.Obj("Hud"));
        EXPECT_FALSE(locked()) << "no HUD, no level played";
    }
}

// The alert follows the Sound volume, keeps the normal colour while paused and
// ends for good once the last task is done.
TEST(VelmoScreen_GameplayHUD, LowTimeAlertFollowsTheVolumeHoldsWhilePausedAndEndsWithTheLevel) {
    GameplayScreensRig rig;
    rig.sounds->SOUND_VOLUME(0.4f);
    rig.Play(0);
    UIText& timer = rig.Get<UIText>("Hud/Content/Timer");
    rig.gm().timer = 20.0f;
    rig.world().RunFor(1.0);
    ASSERT_TRUE(rig.Alarm().IsPlaying());
    EXPECT_FLOAT_EQ(rig.Alarm().Volume(), 0.4f);

    rig.gm().isPaused = true;
    for (int quarter = 0; quarter < 8; ++quarter) {
        rig.world().RunFor(0.25);
        EXPECT_EQ(timer.color, Color::Black()) << quarter;
        EXPECT_FALSE(rig.Alarm().IsPlaying()) << quarter;
    }
    rig.gm().isPaused = false;
    rig.world().RunFor(1.0);
    EXPECT_TRUE(rig.Alarm().IsPlaying());

    rig.gm().LevelCompleted();
    rig.world().Frames(1);
    EXPECT_FALSE(rig.Alarm().IsPlaying());
    const Color atEnd = timer.color;
    Hud().StartTimerAlert();  // the countdown keeps ticking after a win
    for (int quarter = 0; quarter < 8; ++quarter) {
        rig.world().RunFor(0.25);
        EXPECT_EQ(timer.color, atEnd) << quarter;
        EXPECT_FALSE(rig.Alarm().IsPlaying()) << quarter;
    }
}
