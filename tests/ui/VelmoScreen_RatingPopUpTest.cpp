// The rating prompt through the rate manager: which choices open the store
// page, the star pictures, and what lasts while the prompt is closed.

#include <gtest/gtest.h>

#include "platform/ui/UIButton.h"
#include "platform/ui/UIImage.h"
#include "ui/KQRateManager.h"
#include "ui/MenuRig.h"
#include "ui/VelmoScreen_RatingPopUp.h"
#include "ui/Velmo_GUIManager.h"

namespace {

using json = nlohmann::json;
using Strings = std::vector<std::string>;

// Exercises the rating prompt from the button that opens it to the store link that may follow.
// Scene lays out the prompt's stars and buttons, plus a separate Rate object that carries the rate
// manager. A click on RateButton goes to the manager, which opens the prompt; a star click sets
// the count and the pictures, and Submit closes the prompt and opens the store page if the count
// is above three. The count outlasts a closing of the prompt, while the pictures do not. Tests
// read the outcome from the event log, the opened links and the star sprites.
const char* kPopUp = "VelmoScreen_RatingPopUp";
const char* kStorePage = "market://details?id=org.example.velmo";

// `gatedSubmit`: the prompt knows its Submit button, as the game's menu authors it.
json Scene(bool gatedSubmit = false) {
    json stars = json::array(), starPaths = json::array();
    for (int i = 1; i <= 5; ++i) {
        const std::string n = std::to_string(i);
        // Picture and button are separate objects: S3 shows the third star, while Star3 takes the
        // click and passes 3 to the prompt. The paths are gathered in ascending order, so the
        // first three entries are the ones filled for a count of 3.
        stars.push_back(MenuRig::Image("S" + n));
        starPaths.push_back("Rating/Content/S" + n);
        stars.push_back(MenuRig::Button("Star" + n, "Rating", kPopUp, "Button_StarClicked", i));
    }
    stars.push_back(MenuRig::Button("NotNow", "Rating", kPopUp, "Button_NotNowClicked"));
    stars.push_back(MenuRig::Button("Submit", "Rating", kPopUp, "Button_SubmitClicked"));
    // Both buttons sit on the main screen but target the Rate object, so they work while the
    // prompt is closed.
    json rate = MenuRig::Button("RateButton", "Rate", "KQRateManager", "RateGame");
    json review = MenuRig::Button("ReviewButton", "Rate", "iOSReviewRequest", "Request");
    return json::array(
        {MenuRig::Screen("Main", "VelmoScreen_Plain", "Main", true, true, json::object(),
                         json::array({rate, review})),
         MenuRig::Screen("Rating", kPopUp, "RatingPopUp", false, false,
                         gatedSubmit ? json{{"stars", starPaths},
                                            {"starEmpty", "star_empty"},
                                            {"starFull", "star_full"},
                                            {"button_submit", "Rating/Content/Submit"}}
                                     : json{{"stars", starPaths},
                                            {"starEmpty", "star_empty"},
                                            {"starFull", "star_full"}},
                         stars),
         {{"name", "Rate"},
          {"components",
           json::array({{{"type", "KQRateManager"}}, {{"type", "iOSReviewRequest"}}})}}});
}

class VelmoScreen_RatingPopUpTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The store link is built from this identifier, so it has to match the one in kStorePage.
        rig.world.engine().App().bundleIdentifier = "org.example.velmo";
        rig.Load(Scene());
        rig.Events();
    }
    void Rate() { rig.Click("Main/Content/RateButton"); }
    void Star(int n) { rig.Click("Rating/Content/Star" + std::to_string(n)); }
    void Submit() { rig.Click("Rating/Content/Submit"); }
    // Turns the five sprites into one string, so that a count of 3 reads as "***.." and a wrong
    // star shows up by its position. A sprite other than the full one counts as empty.
    std::string Pictures() {
        std::string out;
        for (int i = 1; i <= 5; ++i)
            out += rig.At("Rating/Content/S" + std::to_string(i)).GetComponent<UIImage>()->sprite ==
                           "star_full"
                       ? '*'
                       : '.';
        return out;
    }
    const std::vector<std::string>& Urls() { return rig.world.platform().openedUrls; }

    MenuRig rig;
};

}  // namespace

// The limit lies between 3 and 4, and both sides are tried. Choices replace each other and do not
// add up: 4 then 2 opens nothing, 2 then 4 opens the page. With no choice at all, Submit still
// closes the prompt here, because this scene leaves button_submit unset.
TEST(VelmoScreen_RatingPopUpChoices, OnlyMoreThanThreeStarsOpenTheStorePage) {
    const struct {
        std::vector<int> choices;
        bool opens;
    } cases[] = {{{}, false}, {{1}, false},    {{3}, false},  {{4}, true},
                 {{5}, true}, {{4, 2}, false}, {{2, 4}, true}};  // the last choice counts
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.choices));
        MenuRig rig;  // a freshly loaded scene: no stars chosen yet
        rig.world.engine().App().bundleIdentifier = "org.example.velmo";
        rig.Load(Scene());
        rig.Events();
        rig.Click("Main/Content/RateButton");
        EXPECT_EQ(rig.gui().currentScreenName(), VelmoScreenName::RatingPopUp);
        for (int n : c.choices) rig.Click("Rating/Content/Star" + std::to_string(n));
        rig.Click("Rating/Content/Submit");
        EXPECT_EQ(rig.gui().currentScreenName(), VelmoScreenName::Main);
        // The prompt plays no sound and gives no haptic; the page opens after it closed.
        Strings expected{"show:RatingPopUp", "show:Main"};
        // The link goes last because the prompt closes first, which logs the return to Main.
        if (c.opens) expected.push_back(std::string("url:") + kStorePage);
        EXPECT_EQ(rig.Events(), expected);
    }
}

TEST_F(VelmoScreen_RatingPopUpTest, StarsFillUpToTheChosenOne) {
    Rate();
    EXPECT_EQ(Pictures(), ".....");
    Star(3);
    EXPECT_EQ(Pictures(), "***..");
    Star(5);
    EXPECT_EQ(Pictures(), "*****");
    // Going from five stars to one shows that a choice also empties the stars above it.
    Star(1);
    EXPECT_EQ(Pictures(), "*....");
}

TEST_F(VelmoScreen_RatingPopUpTest, ReopeningEmptiesThePicturesButKeepsTheCount) {
    Rate();
    Star(4);
    rig.Click("Rating/Content/NotNow");
    EXPECT_EQ(rig.gui().currentScreenName(), VelmoScreenName::Main);
    EXPECT_TRUE(Urls().empty());

    // The pictures come back empty, yet the earlier 4 still counts: Submit without a new star
    // opens the store page.
    Rate();
    EXPECT_EQ(Pictures(), ".....");
    Submit();
    EXPECT_EQ(Urls(), Strings{kStorePage});
}

TEST_F(VelmoScreen_RatingPopUpTest, RateGameWhileOpenResetsWithoutASecondPrompt) {
    Rate();
    Star(5);
    const int depth = rig.gui().StackDepth();
    // Changed while the prompt is already open, so the new name in the link shows that the
    // identifier is not fixed when the scene loads or the prompt first opens.
    rig.world.engine().App().bundleIdentifier = "org.example.renamed";
    KQRateManager::Instance->RateGame();
    // An unchanged depth means the prompt was not pushed onto the screen stack a second time, so a
    // single Submit closes it. The five stars chosen earlier still count, although the pictures
    // were emptied.
    EXPECT_EQ(rig.gui().StackDepth(), depth);
    EXPECT_EQ(Pictures(), ".....");
    Submit();
    EXPECT_EQ(Urls(), Strings{"market://details?id=org.example.renamed"});
}

TEST_F(VelmoScreen_RatingPopUpTest, RateManagerOutlivesTheSceneAndLaterCopiesRemoveThemselves) {
    KQRateManager* first = KQRateManager::Instance.Get();
    ASSERT_NE(first, nullptr);
    // This scene brings a second Rate object with its own manager. The pointer taken above stays
    // usable only because the first manager survives the load and the newcomer is the one that
    // goes.
    rig.Load(Scene());
    EXPECT_EQ(KQRateManager::Instance.Get(), first);
    EXPECT_EQ(rig.world.engine().FindObjectsOfType<KQRateManager>(true).size(), 1u);
    // The first copy still opens the prompt of the new scene.
    first->RateGame();
    EXPECT_EQ(rig.gui().currentScreenName(), VelmoScreenName::RatingPopUp);
}

TEST_F(VelmoScreen_RatingPopUpTest, RateGameInASceneWithoutAPromptDoesNothing) {
    rig.Load(json::array({MenuRig::Screen("Main", "VelmoScreen_Plain", "Main", true, true)}));
    rig.Events();
    // The new scene has no Rate object, so this is the manager that came with the scene loaded in
    // SetUp.
    ASSERT_TRUE(KQRateManager::Instance);
    KQRateManager::Instance->RateGame();
    EXPECT_EQ(rig.gui().currentScreenName(), VelmoScreenName::Main);
    EXPECT_TRUE(rig.Events().empty());
}

TEST_F(VelmoScreen_RatingPopUpTest, NativeReviewRequestDoesNothing) {
    rig.Click("Main/Content/ReviewButton");
    EXPECT_TRUE(rig.Events().empty());
    EXPECT_TRUE(Urls().empty());
}

TEST(VelmoScreen_RatingPopUpSubmit, StaysOffUntilAStarIsChosenInThisShowing) {
    MenuRig rig;
    rig.world.engine().App().bundleIdentifier = "org.example.velmo";
    rig.Load(Scene(true));
    rig.Events();
    // The reference may be kept for the whole test because the scene is not loaded again; closing
    // and reopening the prompt leaves the button in place.
    const UIButton& submit = *rig.At("Rating/Content/Submit").GetComponent<UIButton>();
    rig.Click("Main/Content/RateButton");
    EXPECT_FALSE(submit.interactable);
    rig.Click("Rating/Content/Submit");
    EXPECT_TRUE(rig.At("Rating").ActiveSelf()) << "Submit without a star closes nothing";
    rig.Click("Rating/Content/Star5");
    EXPECT_TRUE(submit.interactable);
    rig.Click("Rating/Content/Submit");
    EXPECT_EQ(rig.world.platform().openedUrls.size(), 1u);
    // Reopened: the earlier five stars do not count until a star is chosen again.
    rig.Click("Main/Content/RateButton");
    // Without the gate the stored count of 5 would let Submit open the page again at once, as in
    // the tests with an ungated prompt.
    EXPECT_FALSE(submit.interactable);
}
