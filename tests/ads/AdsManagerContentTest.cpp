// An ad start date that is not a calendar date is a content error: the scene
// is refused with the file, the field and the reason, and `velmo
// --check-content` reports it.

#include <gtest/gtest.h>

#include <fstream>

#include "AdsRig.h"
#include "VelmoRun.h"
#include "WasmSkip.h"

namespace {

// Loads one scene per date inside this process and checks which field gets the blame. February
// 2023 has 28 days, so day 29 is blamed on `days`, while the same day in 2024 loads. With month
// and year left out the date reads 0-0-1, and the error lands on `years`, not on `month`.
TEST(AdsManagerContent, TheStartDateMustBeACalendarDate) {
    struct Case {
        const char* date;
        const char* field;  // nullptr: the scene loads
        const char* text;
    } cases[] = {
        {R"("days": 29, "month": 2, "years": 2024)", nullptr, ""},
        {R"("days": 31, "month": 12, "years": 9999)", nullptr, ""},
        {R"("days": 29, "month": 2, "years": 2023)", "days", "2023-2-29 is not a calendar date"},
        {R"("days": 31, "month": 4, "years": 2024)", "days", "day 31 is not in the month"},
        {R"("days": 0, "month": 4, "years": 2024)", "days", "day 0"},
        {R"("days": 1, "month": 13, "years": 2024)", "month", "month must be from 1 to 12"},
        {R"("days": 1, "month": 1, "years": 0)", "years", "year must be from 1 to 9999"},
        {R"("days": 1)", "years", "0-0-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        // A new world for each date keeps a manager loaded by an accepted case out of the lookup
        // at the end.
        TestWorld world;
        world.WriteScene("Ads", AdsRig::Scene("", c.date));
        std::vector<ContentError> errors;
        const bool loaded = world.LoadScene("Ads", &errors);
        EXPECT_EQ(loaded, c.field == nullptr);
        if (!c.field) continue;
        // Must stop the test on a mismatch, since errors[0] is read next. One bad date gives one
        // error, even when several of its fields are wrong.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].file.find("Ads.json"), std::string::npos);
        EXPECT_EQ(errors[0].jsonPath, std::string("/objects/0/components/0/fields/") + c.field);
        EXPECT_NE(errors[0].message.find(c.text), std::string::npos) << errors[0].message;
        // A refused scene leaves no manager behind, not even one with default fields.
        EXPECT_EQ(world.engine().FindObjectOfType<AdsManager>(true), nullptr);
    }
}

// The same kind of error seen from outside: the child process reads the fixture folder and exits
// with 1. The wait's lower bound is exclusive, so 0 is refused.
TEST(AdsManagerContent, CheckContentReportsABadStartDateOrShowWait) {
    VELMO_SKIP_IN_WASM(kWasmNoProcesses);
    struct Case {
        const char* fields;
        const char* path;
        const char* text;
    } cases[] = {
        {R"("days": 30, "month": 2, "years": 2024)", "/objects/0/components/0/fields/days",
         "2024-2-30 is not a calendar date"},
        {R"("days": 1, "month": 2, "years": 2024, "showAnswerTimeout": 0)",
         "/objects/0/components/0/fields/showAnswerTimeout", "above 0 and at most 60, got 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        // It has to outlive the RunVelmo call, because its destructor deletes the folder the child
        // reads.
        TestWorld world;  // for its temporary folder
        world.WriteScene("Ads", AdsRig::Scene("", c.fields));
        const std::string dir = (world.Dir() / "content").string();
        const VelmoRun r = RunVelmo("--check-content --content " + dir);
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.out.find("FAIL"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(c.path), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(c.text), std::string::npos) << r.out;
    }
}

// Covers both spellings of --ads and the environment variable. Status 2 marks bad settings, unlike
// the 1 that bad content gives above.
TEST(AdsManagerContent, BadAdSettingsAreOneLineAndStatus2) {
    VELMO_SKIP_IN_WASM(kWasmNoProcesses);
    TestWorld world;
    // Keeps the child's preferences inside the temporary folder.
    const std::string prefs = " --prefs " + (world.Dir() / "prefs.json").string();
    struct Case {
        const char* env;
        const char* args;
        const char* text;
    } cases[] = {
        {"", "--ads first:fil=1", "bad value 'first:fil=1' for --ads: group 1"},
        {"", "--ads=second:fill=2", "probability from 0 to 1"},
        {"VELMO_ADS=bogus", "--headless --scene Empty --frames 1", "in $VELMO_ADS"},
    };
    for (const Case& c : cases) {
        const VelmoRun r = RunVelmo(std::string(c.args) + prefs, c.env);
        EXPECT_EQ(r.status, 2) << c.args << " -> " << r.out;
        EXPECT_NE(r.out.find(c.text), std::string::npos) << c.args << " -> " << r.out;
        // stderr is merged into the output, so a stray log line from either stream would fail this
        // count.
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << c.args << " -> " << r.out;
    }
    // The third case shows that this environment value alone ends with status 2, so status 0 here
    // means the option replaced it before it could be refused.
    const VelmoRun good =
        RunVelmo("--ads second:fill=0 --headless --scene Empty --frames 1 --quiet" + prefs,
                 "VELMO_ADS=bogus");
    EXPECT_EQ(good.status, 0) << "--ads wins over the environment: " << good.out;
}

}  // namespace
