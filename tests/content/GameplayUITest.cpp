// The gameplay scene's screens and managers as the content authors them
// (content/prefabs/GameplayCanvas.json and GameplayManagers.json), loaded
// through the test scene GameplayUITest and pressed through hit-testing, the
// way a player's click lands.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TestWorld.h"
#include "app/autoplay/MenuPilot.h"
#include "gameplay/Velmo_GameManager.h"
#include "platform/input/Input.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEmitter.h"
#include "platform/scene/PlayerSettings.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UIText.h"
#include "progress/Velmo_AppDataManager.h"
#include "services/GameSettings.h"
#include "services/KQSoundManager.h"
#include "tasks/Velmo_GlowMaterial.h"
#include "ui/VelmoScreen_GameplayHUD.h"
#include "ui/Velmo_Captions.h"
#include "ui/Velmo_GUIManager.h"

namespace {

// Loads the authored gameplay screens into a new world for each test and checks what a player sees
// and can press. Load runs before the test body, and again where a test needs a clean start. It
// ends with both singletons present, which Gui and Game then dereference unchecked. Tests act
// through MenuPilot, fed keys or direct calls on the managers, step the world so that the change
// takes effect, then read the result from the managers or by object path.
class GameplayUITest : public ::testing::Test {
protected:
    GameplayUITest() : world(TestWorld::Options{.realContent = true}) {}

    void SetUp() override { Load(); }

    void Load() {
        std::vector<ContentError> errors;
        // A fatal assert ends only Load itself; when that happens under SetUp, gtest skips the
        // test body, so it does not run without its managers.
        ASSERT_TRUE(world.LoadScene("GameplayUITest", &errors))
            << (errors.empty() ? "" : errors.front().ToString());
        world.Frames(1);
        ASSERT_NE(Velmo_GUIManager::Instance.Get(), nullptr);
        ASSERT_NE(Velmo_GameManager::Instance.Get(), nullptr);
    }

    static Velmo_GUIManager& Gui() { return *Velmo_GUIManager::Instance.Get(); }
    static Velmo_GameManager& Game() { return *Velmo_GameManager::Instance.Get(); }

    SceneObject* Find(const std::string& path) { return world.FindPath(path); }
    // A path that leads to no object counts as inactive, so a false result alone does not show
    // that the object exists.
    bool Active(const std::string& path) {
        SceneObject* o = Find(path);
        return o && o->ActiveInHierarchy();
    }
    std::string Text(const std::string& path) {
        SceneObject* o = Find(path);
        const UIText* t = o ? o->GetComponent<UIText>() : nullptr;
        return t ? t->text : "<no text at " + path + ">";
    }

    // The button whose click calls `op`, when one is on screen and a click at
    // its middle reaches it; else null.
    static UIButton* Clickable(const std::string& op) {
        UIButton* b = MenuPilot::FindButtonCalling(op);
        const UIRect* r = b ? b->GetComponent<UIRect>() : nullptr;
        if (!r || !r->GetCanvas()) return nullptr;
        // CanvasRect is in canvas units while the hit test takes a screen point, hence the scale:
        // a middle of (100, 50) at a factor of 2 is tested at (200, 100).
        const Vector2 middle = r->CanvasRect().Center() * r->GetCanvas()->ScaleFactor();
        return Canvas::FindInteractableAtScreen(middle) == b ? b : nullptr;
    }

    TestWorld world;
};

constexpr const char* kHud = "GameplayCanvas/Hud/Content";

TEST_F(GameplayUITest, TheHudComesFirstAndLeavesTheMiddleOfTheViewToTheCrosshair) {
    EXPECT_EQ(Gui().currentScreenName(), VelmoScreenName::Hud);
    EXPECT_EQ(Gui().StackDepth(), 1);
    std::vector<VelmoScreenName> names;
    for (const auto& s : Gui().screens) names.push_back(s->screenName);
    EXPECT_EQ(names, (std::vector<VelmoScreenName>{VelmoScreenName::Hud, VelmoScreenName::Pause,
                                                   VelmoScreenName::Win, VelmoScreenName::Lose,
                                                   VelmoScreenName::InternetCheck}));
    // The selected level is the fifth, of 90 s: the countdown shows at once.
    EXPECT_EQ(Text(std::string(kHud) + "/LevelBadge/LevelNumber"), "LEVEL: 05");
    // Load has already run one frame, so a little less than 90 s is left and the fraction is
    // dropped: 89 whole seconds read as 1 min 29 s.
    EXPECT_EQ(Text(std::string(kHud) + "/TimerBox/Timer"), "00:01:29");
    EXPECT_TRUE(Active(std::string(kHud) + "/StartLabel"));

    // A timed task's bar, half way.
    Game().ShowProgressStatus();
    // 50.40 % after 56 frames is an average of 0.90 points a frame; the frame count and the
    // expected text must change together.
    world.Frames(56);
    EXPECT_EQ(Text(std::string(kHud) + "/Progress/Percent"), "50.40%");
    world.RunFor(0.5);
    EXPECT_FALSE(Active(std::string(kHud) + "/StartLabel"));

    // Nothing drawn but the crosshair lies in the middle fifth of the view,
    // where the player aims; nothing there takes a click either.
    const UIRect::Box middle{1280 * 0.3f, 720 * 0.3f, 1280 * 0.4f, 720 * 0.4f};
    const Canvas* canvas = Find("GameplayCanvas")->GetComponent<Canvas>();
    int drawn = 0;
    for (const UIRect* r : canvas->DrawOrder()) {
        const std::string path = r->Owner().Path();
        const UIImage* image = r->GetComponent<UIImage>();
        const UIText* text = r->GetComponent<UIText>();
        const bool visible = (image && image->color.a > 0) || (text && !text->text.empty());
        if (!visible || path.starts_with(std::string(kHud) + "/Crosshair")) continue;
        ++drawn;
        const UIRect::Box b = r->CanvasRect();
        // Strict comparisons let a box touch the edge: the middle spans x 384 to 896, so a box
        // that ends at x = 384 does not overlap it.
        const bool overlaps = b.x < middle.x + middle.width && middle.x < b.x + b.width &&
                              b.y < middle.y + middle.height && middle.y < b.y + b.height;
        EXPECT_FALSE(overlaps) << path;
        if (image && !path.ends_with("/Pause")) {
            EXPECT_FALSE(image->raycastTarget) << path;
        }
    }
    // Keeps the loop above from passing on an empty or hidden HUD.
    EXPECT_GE(drawn, 8);
    EXPECT_TRUE(Active(std::string(kHud) + "/Crosshair"));
    // The scene transition's fade is clear once the scene is shown.
    EXPECT_EQ(Find("GameplayManagers/SceneTransition/Fade")->GetComponent<UIImage>()->color.a,
              0.0f);
    // Passed without the scale that Clickable applies, so this point, (640, 360), is the view's
    // middle for a canvas scale of 1.
    EXPECT_EQ(Canvas::FindInteractableAtScreen(middle.Center()), nullptr);
}

TEST_F(GameplayUITest, PauseButtonOpensThePauseOverTheHudAndResumeClosesIt) {
    ASSERT_TRUE(MenuPilot::Press("Button_PauseClicked"));
    EXPECT_EQ(Gui().currentScreenName(), VelmoScreenName::Pause);
    EXPECT_TRUE(Active("GameplayCanvas/Pause/Content/Card"));
    EXPECT_TRUE(Active(kHud));  // a pop-up: the HUD stays beneath
    EXPECT_TRUE(Game().isPaused);
    // Under the pause screen's backdrop the HUD's own button cannot be reached.
    EXPECT_NE(MenuPilot::FindButtonCalling("Button_PauseClicked"), nullptr);
    EXPECT_FALSE(MenuPilot::Press("Button_PauseClicked"));

    ASSERT_TRUE(MenuPilot::Press("Button_ResumeClicked"));
    EXPECT_EQ(Gui().currentScreenName(), VelmoScreenName::Hud);
    // A depth of one shows that Resume took the pause screen off the stack and did not open a
    // second HUD over it.
    EXPECT_EQ(Gui().StackDepth(), 1);
    EXPECT_FALSE(Active("GameplayCanvas/Pause"));
    EXPECT_FALSE(Game().isPaused);
    EXPECT_NE(Clickable("Button_PauseClicked"), nullptr);
}

TEST_F(GameplayUITest, EscapePausesAndResumesOnePressAtATime) {
    // Down and up are both fed before a frame runs, so this is a short tap. Two frames follow: a
    // tap acted on in each of them would open the pause and close it again.
    auto press = [this] {
        Input::Current().FeedKeyDown(KeyCode::Escape);
        Input::Current().FeedKeyUp(KeyCode::Escape);
        world.Frames(2);
    };
    press();
    EXPECT_EQ(Gui().currentScreenName(), VelmoScreenName::Pause)
        << "one press opens the pause only";
    EXPECT_TRUE(Game().isPaused);
    press();
    EXPECT_EQ(Gui().currentScreenName(), VelmoScreenName::Hud);
    EXPECT_FALSE(Game().isPaused);
}

TEST_F(GameplayUITest, EveryScreenOpenedByNameOffersItsButtonsAndCoversTheHud) {
    struct Case {
        VelmoScreenName name;
        std::string object;
        std::vector<std::string> buttons;
    };
    const std::vector<Case> cases = {
        {VelmoScreenName::Win,
         "Win",
         {"Button_RestartClicked", "Button_NextLevelClicked", "Button_HomeClicked"}},
        {VelmoScreenName::Lose,
         "Lose",
         {"Button_WatchVideoClicked", "Button_RestartClicked", "Button_HomeClicked"}},
        {VelmoScreenName::Pause,
         "Pause",
         {"Button_ResumeClicked", "Button_RestartClicked", "Button_HomeClicked"}},
        {VelmoScreenName::InternetCheck, "InternetCheck", {"Button_RetryClicked"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        Gui().OpenScreenExplicitly(c.name);
        world.Frames(1);
        ASSERT_EQ(Gui().currentScreenName(), c.name);
        const std::string prefix = "GameplayCanvas/" + c.object + "/Content/";
        for (const std::string& op : c.buttons) {
            SCOPED_TRACE(op);
            const UIButton* b = Clickable(op);
            ASSERT_NE(b, nullptr);
            // Restart and Home are on several screens, so the path shows that the button found
            // belongs to the screen just opened.
            EXPECT_TRUE(b->Owner().Path().starts_with(prefix)) << b->Owner().Path();
            // Big enough for a thumb.
            const UIRect::Box box = b->GetComponent<UIRect>()->CanvasRect();
            EXPECT_GE(box.width, 80.0f);
            EXPECT_GE(box.height, 64.0f);
        }
        EXPECT_EQ(Clickable("Button_PauseClicked"), nullptr);
        Gui().Back();
        world.Frames(1);
        ASSERT_EQ(Gui().currentScreenName(), VelmoScreenName::Hud);
    }
    // The screen has been closed again by now; Text reads an object whether or not it is active.
    EXPECT_TRUE(Text("GameplayCanvas/InternetCheck/Content/Card/Message")
                    .starts_with("Error. Check internet connection!"));
}

TEST_F(GameplayUITest, AWinShowsTheRunsStarsCoinsAndConfetti) {
    struct Case {
        float timeLeft;  // of 90 s
        int stars;
    };
    for (const Case c : {Case{40, 1}, Case{50, 2}, Case{80, 3}}) {
        SCOPED_TRACE(c.stars);
        Load();
        Game().timer = c.timeLeft;
        Game().LevelCompleted();
        world.RunFor(2.6);
        ASSERT_EQ(Gui().currentScreenName(), VelmoScreenName::Win);
        EXPECT_FALSE(Active(kHud));  // full screen
        EXPECT_TRUE(Active("GameplayManagers/Confetti"));
        EXPECT_TRUE(Find("GameplayManagers/Confetti")->GetComponent<ParticleEmitter>()->IsAlive());
        world.RunFor(1.5);
        const std::string card = "GameplayCanvas/Win/Content/Card";
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(Active(card + "/Stars/Star" + std::to_string(i) + "/Fill"), i < c.stars) << i;
        EXPECT_EQ(Text(card + "/Coins/Value"), std::to_string(Game().EarnedCoins()));
        // The coins dropped in on show flew into the balance, which counted them up.
        EXPECT_FALSE(Active(card + "/Coins/Coin4"));
        EXPECT_EQ(Text("GameplayCanvas/Win/Content/Coins/Text"),
                  "● " + std::to_string(Velmo_AppDataManager::COINS()));
        EXPECT_EQ(Active(card + "/Perfect"), c.stars == 3) << "Perfect! for three stars";
        EXPECT_EQ(Text(card + "/Header/Level"), "5");
        EXPECT_EQ(Text(card + "/Time/Value"), Velmo_GameManager::FormatToTimeString(c.timeLeft));
    }
}

}  // namespace

namespace {

// Captions, while the player has them on: the sound manager's captioned kinds
// for their moment, a held caption (the low-time alarm) until it stops, the two
// newest at once, in a box above the instruction.
TEST_F(GameplayUITest, CaptionsSayTheMeaningfulSoundsAboveTheInstructionWhileTheyAreOn) {
    const std::string box = "GameplayCanvas/Captions/Panel/Box";
    KQSoundManager& sounds = *KQSoundManager::Instance.Get();
    sounds.Play(11);  // the task-done chime, with captions off
    world.Frames(1);
    EXPECT_FALSE(Active(box));

    world.engine().Service<PlayerSettings>().Set(GameSetting::Captions, 1);
    sounds.Play(11);
    world.Frames(1);
    EXPECT_TRUE(Active(box));
    EXPECT_EQ(Text(box + "/Text"), "Chime: task done");
    sounds.Play(SoundType::BUTTON);  // a click means nothing to caption
    world.RunFor(3.1);
    EXPECT_FALSE(Active(box));

    VelmoScreen_GameplayHUD& hud = *VelmoScreen_GameplayHUD::Instance.Get();
    hud.StartTimerAlert();
    sounds.Play(10);
    sounds.Play(9);
    world.Frames(1);
    EXPECT_EQ(Text(box + "/Text"), "Microwave door\nFridge door");  // the two newest
    world.RunFor(3.1);
    EXPECT_EQ(Text(box + "/Text"), "Alarm: time is running out");
    // Clear of the instruction, and under nothing but the view.
    const UIRect::Box caption = Find(box)->GetComponent<UIRect>()->CanvasRect();
    const UIRect::Box instruction =
        Find(std::string(kHud) + "/Instruction")->GetComponent<UIRect>()->CanvasRect();
    EXPECT_LE(caption.y + caption.height, instruction.y);
    EXPECT_GT(caption.y, Canvas::kReferenceHeight / 2);
    hud.StopTimerAlert();
    world.Frames(1);
    EXPECT_FALSE(Active(box));

    // Shown with the HUD only: a full-screen result covers them.
    Velmo_Captions::Hold("baby", "Baby crying");
    Gui().OpenScreenExplicitly(VelmoScreenName::Win);
    world.RunFor(1.0);
    EXPECT_FALSE(Active(box));
}

// The player's high-contrast highlight: white bands, blinking far brighter and
// dimmer; with reduced motion it holds lit.
TEST_F(GameplayUITest, TheHighContrastHighlightTellsByPatternAndBrightnessAndHoldsStillOnRequest) {
    PlayerSettings& settings = world.engine().Service<PlayerSettings>();
    settings.Set(GameSetting::HighlightStyle, GameSetting::kHighlightHighContrast);
    auto item = [&](const std::string& name) {
        SceneObject* o = world.engine().CreateObject(name);
        o->AddComponent<MeshRenderer>()->materials = {Material{}};
        return o->AddComponent<Velmo_GlowMaterial>();
    };
    Velmo_GlowMaterial* glow = item("Item");
    world.Frames(1);
    glow->AddGlow();
    const MeshRenderer& renderer = *glow->GetComponent<MeshRenderer>();
    ASSERT_EQ(renderer.materials.size(), 2u);
    EXPECT_EQ(renderer.materials.back().mainTexture, "highlight_bands");
    std::vector<float> seen;
    for (int i = 0; i < 8; ++i) {
        world.RunFor(0.1);
        seen.push_back(renderer.materials.back().color.a);
    }
    EXPECT_NE(std::find(seen.begin(), seen.end(), Velmo_GlowMaterial::kClearBrightAlpha),
              seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), Velmo_GlowMaterial::kClearDimAlpha), seen.end());
    glow->RemoveGlow();
    EXPECT_EQ(renderer.materials.size(), 1u);

    settings.Set(PlayerSetting::ReduceMotion, 1);
    glow->AddGlow();
    world.RunFor(0.35);
    for (int i = 0; i < 8; ++i) {
        world.RunFor(0.1);
        EXPECT_FLOAT_EQ(renderer.materials.back().color.a, Velmo_GlowMaterial::kClearBrightAlpha);
    }

    // The yellow glow stays the one a fresh store shows.
    settings.Reset(GameSetting::HighlightStyle);
    EXPECT_EQ(Game().HighlightMaterial(), Game().glowMaterial);
}

}  // namespace
