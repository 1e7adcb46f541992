/*
 * Checks that a script of steps split by semicolons, each a frame, an action and its values,
 * parses into a list sorted by frame, and that a bad script is refused with a message that tells
 * what was wrong. Only the parser runs here; no step is fed to an input.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input/InputScript.h"

TEST(InputScript, ReadsEveryActionInFrameOrder) {
    std::vector<InputStep> steps;
    std::string error;
    ASSERT_TRUE(
        InputScript::Parse("9 key E; 3 look 4 -2.5; 5 click 640 360;; 7 blur", steps, error))
        << error;
    // Four steps written, five read: the key tap at frame 9 becomes a KeyDown at 9 and a KeyUp at
    // 10, and the empty step between the two semicolons adds nothing.
    ASSERT_EQ(steps.size(), 5u);
    EXPECT_EQ(steps[0].kind, InputStep::Kind::Look);
    EXPECT_EQ(steps[0].y, -2.5f);
    EXPECT_EQ(steps[1].kind, InputStep::Kind::Click);
    EXPECT_EQ(steps[2].kind, InputStep::Kind::Blur);
    EXPECT_EQ(steps[3].key, KeyCode::E);
    EXPECT_EQ(steps[3].kind, InputStep::Kind::KeyDown);
    EXPECT_EQ(steps[4].kind, InputStep::Kind::KeyUp);
    EXPECT_EQ(steps[4].frame, 10);
}

TEST(InputScript, RefusesBadStepsNamingThem) {
    struct Case {
        const char* script;
        const char* message;
    } cases[] = {
        {"0 key W", "step 1 ('0 key W'): expected a frame number from 1 to 100000000"},
        // The release of a tapped key comes a frame later: a frame at the end of the
        // counter's range overflowed into a negative one.
        {"1 key W; 9223372036854775807 key W", "step 2"},
        {"100000001 mousedown", "expected a frame number from 1 to"},
        {"5 jump", "unknown action 'jump'"},
        {"5 key Hyper", "unknown key 'Hyper'"},
        {"5 click 1e7 3", "expected two numbers"},
        {"5 move 1", "'move' takes 2 values"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        std::vector<InputStep> steps;
        std::string error;
        EXPECT_FALSE(InputScript::Parse(c.script, steps, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    std::vector<InputStep> steps;
    std::string error;
    // The limit holds for the frame as written, so a tap on the last allowed frame still gets its
    // release one past it.
    EXPECT_TRUE(InputScript::Parse("100000000 key W", steps, error)) << error;
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[1].frame, 100000001);
}
