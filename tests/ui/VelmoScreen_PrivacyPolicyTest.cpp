// The privacy screen's buttons: the visit stored, the time scale restored,
// the mode chosen, and where leaving it leads.

#include <gtest/gtest.h>

#include "platform/core/PreferenceStore.h"
#include "platform/scene/Engine.h"
#include "progress/Velmo_AppDataManager.h"
#include "ui/MenuRig.h"
#include "ui/Velmo_GUIManager.h"

namespace {

using json = nlohmann::json;
using Strings = std::vector<std::string>;

// Opens the privacy screen over a plain main screen and checks what a visit stores, which button
// it offers and where that button leads. Scene builds three screens, with the policy component
// added to the Privacy object because both buttons call it there. The choice between Accept and
// Close follows isPrivacyAccept in the app data, which must be set before the screen opens. The
// age check flag then decides whether leaving goes to the age screen or back to Main.
json Scene() {
    const char* kPolicy = "VelmoScreen_PrivacyPolicy";
    json privacy = MenuRig::Screen(
        "Privacy", "VelmoScreen_Plain", "PrivacyPolicy", true, false, json::object(),
        json::array({MenuRig::Button("Accept", "Privacy", kPolicy, "Button_Back"),
                     MenuRig::Button("Close", "Privacy", kPolicy, "Button_Back")}));
    privacy["components"].push_back({{"type", kPolicy},
                                     {"fields",
                                      {{"button_Accept", "Privacy/Content/Accept"},
                                       {"button_Close", "Privacy/Content/Close"}}}});
    return json::array({MenuRig::Screen("Main", "VelmoScreen_Plain", "Main", true, true), privacy,
                        MenuRig::Screen("Age", "VelmoScreen_Plain", "AgeChecker", true)});
}

class VelmoScreen_PrivacyPolicyTest : public ::testing::Test {
protected:
    void SetUp() override {
        rig.Load(Scene());
        // Drops what the load logged, so the tests see only their own events.
        rig.Events();
    }
    void OpenPrivacy() { rig.gui().OpenScreenExplicitly(VelmoScreenName::PrivacyPolicy); }
    bool Shown(const char* button) {
        return rig.At(std::string("Privacy/Content/") + button).ActiveSelf();
    }
    MenuRig rig;
};

}  // namespace

TEST_F(VelmoScreen_PrivacyPolicyTest, EachVisitIsStoredAndRunsAtNormalSpeed) {
    EXPECT_EQ(Velmo_AppDataManager::PRIVACY_POLICY_ID(), 0);
    Time::SetTimeScale(0.0f);
    OpenPrivacy();
    // The fallback of -1 differs from both 0 and 1, so a key that was never written cannot pass
    // for a stored visit.
    EXPECT_EQ(rig.world.engine().Prefs().GetInt("PRIVACY_POLICY_ID", -1), 1);
    EXPECT_EQ(Time::TimeScale(), 1.0f);
    EXPECT_TRUE(Shown("Accept"));
    EXPECT_FALSE(Shown("Close"));

    rig.gui().Back();
    // Frozen again before the second visit, to show that the time scale is restored on each
    // opening and not just the first.
    Time::SetTimeScale(0.0f);
    OpenPrivacy();
    EXPECT_EQ(Time::TimeScale(), 1.0f);
}

TEST_F(VelmoScreen_PrivacyPolicyTest, ReviewModeOffersCloseOnEveryVisit) {
    // The flag is set once, outside the loop, so the second visit also proves that showing the
    // screen does not reset it.
    rig.appData->isPrivacyAccept = false;
    for (int visit = 0; visit < 2; ++visit) {
        OpenPrivacy();
        EXPECT_FALSE(Shown("Accept"));
        EXPECT_TRUE(Shown("Close"));
        rig.gui().Back();
    }
}

TEST_F(VelmoScreen_PrivacyPolicyTest, WithTheAgeCheckDueBothButtonsLeadToIt) {
    for (const char* button : {"Accept", "Close"}) {
        SCOPED_TRACE(button);
        rig.Load(Scene());
        rig.Events();
        // Accept is shown when the flag is true and Close when it is false, so the flag is matched
        // to the button about to be clicked. It is set on both passes because app data survives a
        // reload.
        rig.appData->isPrivacyAccept = std::string(button) == "Accept";
        OpenPrivacy();
        rig.Events();
        rig.Click(std::string("Privacy/Content/") + button);
        EXPECT_EQ(rig.gui().currentScreenName(), VelmoScreenName::AgeChecker);
        EXPECT_EQ(rig.Events(), (Strings{"show:AgeChecker", "sound:click", "haptic:MediumImpact"}));
    }
}

TEST_F(VelmoScreen_PrivacyPolicyTest, WithoutTheAgeCheckItStepsBack) {
    // With the age check off, the same Accept click returns to the screen underneath, here Main.
    Velmo_AppDataManager::AgeShow(false);
    OpenPrivacy();
    rig.Events();
    rig.Click("Privacy/Content/Accept");
    EXPECT_EQ(rig.gui().currentScreenName(), VelmoScreenName::Main);
    EXPECT_EQ(rig.Events(), (Strings{"show:Main", "sound:click", "haptic:MediumImpact"}));
}
