#include <gtest/gtest.h>

#include "engine/text/RightToLeftText.h"

TEST(RightToLeftTextTest, HebrewRunsAreReversedAndPutInReverseOrder) {
    // Alef, bet, gimel; the presentation form U+FB1D and U+FB40 are the ends of the second range.
    struct Case {
        const char16_t* text;
        const char16_t* shown;
    } cases[] = {
        {u"", u""},
        {u"abc", u"abc"},
        {u"a b 12.", u"a b 12."},
        {u"\u05D0\u05D1\u05D2", u"\u05D2\u05D1\u05D0"},
        // The Latin run keeps its trailing blank and goes after the Hebrew one.
        {u"ab \u05D0\u05D1", u"\u05D1\u05D0ab "},
        // Leading blanks form the first (left-to-right) run and end up last.
        {u"  \u05D0\u05D1", u"\u05D1\u05D0  "},
        // A blank inside a Hebrew run stays in it.
        {u"\u05D0 \u05D1x", u"x\u05D1 \u05D0"},
        {u"\uFB1D\uFB40a\u058F", u"a\u058F\uFB40\uFB1D"},
        // Just outside the ranges: left to right.
        {u"\u058F\u0600\uFB1C\uFB41", u"\u058F\u0600\uFB1C\uFB41"},
        // Three runs: the middle one stays in place, the outer ones swap.
        {u"\u05D0\u05D1ok\u05D2", u"\u05D2ok\u05D1\u05D0"},
        // Digits are a left-to-right run of their own; the blank before them
        // stays with the Hebrew letters.
        {u"\u05D0\u05D1 12", u"12 \u05D1\u05D0"},
        {u"Sam 7 \u05D0\u05D1\u05D2", u"\u05D2\u05D1\u05D0Sam 7 "},
        // Brackets count as left to right and are not mirrored; a blank
        // stays in the run it was typed in.
        {u"(\u05D0\u05D1)", u")\u05D1\u05D0("},
        {u"\u05D0 [x] \u05D1", u"\u05D1[x]  \u05D0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::u16string(c.text)));
        EXPECT_EQ(ReorderRightToLeftText(c.text), std::u16string(c.shown));
    }
}
