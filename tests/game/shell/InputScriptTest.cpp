/*
 * Checks how the text of an input script becomes a list of steps, and where that text is taken
 * from. The first test gives Parse good and bad text and compares the steps by value. The second
 * points the environment variables at a script file, passes what Requested returns on to Parse,
 * then takes the file away in stages. The environment belongs to the whole process, so each
 * variable is set before the call that reads it, and both are unset at the end.
 */
#include <gtest/gtest.h>
#include <cstdlib>

#include <string>
#include <vector>

#include "game/shell/InputScript.h"
#include "tests/support/TestSupport.h"

using Step = cInputScript::sStep;
using Kind = cInputScript::eKind;

TEST(InputScript, StepsAreReadInFrameOrderAndABadStepRefusesTheWholeScript) {
    cInputScript script;
    std::string error;
    // Semicolons and line ends both part steps, and the blank line gives none. The sort must be
    // stable: "9 up" is written first but comes last, while the two steps of frame 3 keep their
    // written order, move before down.
    ASSERT_TRUE(script.Parse("9 up; 3 move 512 464.5\n  \n3 down;", &error)) << error;
    EXPECT_EQ(script.GetSteps(), (std::vector<Step>{{3, Kind::kMove, 512, 464.5f, 0, ""},
                                                      {3, Kind::kDown, 0, 0, 0, ""},
                                                      {9, Kind::kUp, 0, 0, 0, ""}}));
    ASSERT_TRUE(script.Parse("4 text Mia; 5 keydown enter; 6 keyup f1", &error)) << error;
    Step typed{4, Kind::kText, 0, 0, 0, ""};
    typed.text = "Mia";
    Step enter{5, Kind::kKeyDown, 0, 0, 0, ""};
    // The key's name is turned into its numeric code, which is what the step carries; text stays
    // empty.
    enter.key = 0x1C;
    Step f1{6, Kind::kKeyUp, 0, 0, 0, ""};
    f1.key = 0x3B;
    EXPECT_EQ(script.GetSteps(), (std::vector<Step>{typed, enter, f1}));
    const struct {
        const char* text;
        const char* says;
    } bad[] = {
        {"0 down", "step 1"},         {"2 down; 4 hop", "step 2"},  {"5 move 1", "step 1"},
        {"1 up now", "step 1"},       {"down", "step 1"},           {"1 move 0 200000", "step 1"},
        {"2000000 down", "step 1"},
        {"1 keydown", "step 1"},      {"1 keyup space", "step 1"},  {"1 text", "step 1"},
        {"1 text a b", "step 1"},
    };
    // The script still holds three steps from the last good text, so the first bad one must clear
    // them. Steps are counted from 1: "2 down; 4 hop" blames step 2, and its good first step is
    // not kept.
    for (const auto& c : bad) {
        SCOPED_TRACE(c.text);
        EXPECT_FALSE(script.Parse(c.text, &error));
        EXPECT_TRUE(script.GetSteps().empty());
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

TEST(InputScript, AFileScriptWinsOverTheVariableAndMayCloseTheWindow) {
    test::TempDir dir;
    const std::string path = dir / "road.txt";
    // Lines starting with #, indented or not, give no step: six lines make four steps.
    test::WriteFile(path, "# logos, then the menu\n20 move 60 598\n25 down\n27 up\n  # the window's close button\n90 close\n");
    setenv(cInputScript::kVariable, "1 down", 1);
    setenv(cInputScript::kFileVariable, path.c_str(), 1);
    std::string error;
    const std::string text = cInputScript::Requested(&error);
    cInputScript script;
    ASSERT_TRUE(script.Parse(text, &error)) << error;
    ASSERT_EQ(script.GetSteps().size(), 4u);
    EXPECT_EQ(script.GetSteps().back(), (Step{90, Kind::kClose, 0, 0, 0, ""}));

    // A file that is not there, or too large, gives no script and says why.
    setenv(cInputScript::kFileVariable, (dir / "missing.txt").c_str(), 1);
    EXPECT_EQ(cInputScript::Requested(&error), "");
    EXPECT_NE(error.find("missing.txt"), std::string::npos) << error;
    // One byte over the limit is enough to be refused.
    test::WriteFile(path, std::string(cInputScript::kMaxFileSize + 1, '#'));
    setenv(cInputScript::kFileVariable, path.c_str(), 1);
    // Emptied so that the message checked below can only come from the next call.
    error.clear();
    EXPECT_EQ(cInputScript::Requested(&error), "");
    EXPECT_NE(error.find("larger"), std::string::npos) << error;
    unsetenv(cInputScript::kFileVariable);
    // With the file variable gone, the other variable's text comes back unchanged.
    EXPECT_EQ(cInputScript::Requested(&error), "1 down");
    unsetenv(cInputScript::kVariable);
}
