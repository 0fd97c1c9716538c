/*
 * Tests property values from the single value up to the map that finds them by name. Binders read
 * and write a variable they point to, while a string value holds its own text. The map starts a
 * name as plain text, hands that text to a variable when one is bound, and from then on uses the
 * variable as the only copy. The map tests use a fixture that starts without a name registry,
 * since the map finds its entries by registry id.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

#include "engine/core/NameRegistry.h"
#include "engine/core/PropertyMap.h"
#include "engine/core/PropertyValue.h"
#include "tests/support/FreshProcessTest.h"

namespace {

using PropertyTest = test::FreshProcessTest;

} // namespace

TEST(PropertyValueText, BoolTakesOnlyOneAndTrue) {
    struct Case {
        const char* text;
        bool value;
    } cases[] = {
        {"1", true}, {"true", true}, {"True", false}, {"TRUE", false}, {"0", false},
        {"false", false}, {"", false}, {"yes", false}, {" true", false}, {"10", false},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected value, so a binder that wrote nothing would be
        // noticed.
        bool member = !c.value;
        cBoolBinder binder(&member);
        // For a bool the result of SetString is the value that was read, not a sign of success;
        // the int and float binders return true even for "abc".
        EXPECT_EQ(binder.SetString(c.text), c.value) << c.text;
        EXPECT_EQ(member, c.value) << c.text;
        EXPECT_EQ(binder.GetText(), c.value ? "true" : "false") << c.text;
    }
}

TEST(PropertyValueText, IntReadsLikeAtoiAndPrintsPercentI) {
    // Leading spaces and a sign are accepted and reading stops at the first character that does
    // not fit: "  -7x" gives -7 and "3.9" gives 3. Text without a number gives 0 and still
    // overwrites the member.
    struct Case {
        const char* text;
        int value;
        const char* printed;
    } cases[] = {
        {"42", 42, "42"},
        {"  -7x", -7, "-7"},
        {"+5", 5, "5"},
        {"abc", 0, "0"},
        {"", 0, "0"},
        {"3.9", 3, "3"},
        {"2147483647", INT_MAX, "2147483647"},
        {"-2147483648", INT_MIN, "-2147483648"},
        // Beyond the int range the number is clamped, never overflowed.
        {"99999999999999999999", INT_MAX, "2147483647"},
        {"-99999999999999999999", INT_MIN, "-2147483648"},
    };
    for (const Case& c : cases) {
        int member = 123;
        cIntBinder binder(&member);
        EXPECT_TRUE(binder.SetString(c.text)) << c.text;
        EXPECT_EQ(member, c.value) << c.text;
        EXPECT_EQ(binder.GetText(), c.printed) << c.text;
    }
}

TEST(PropertyValueText, FloatReadsLikeAtofAndPrintsSixDecimals) {
    // Printing uses the value and not the text that was read, so "1e3" comes back as
    // "1000.000000". Hexadecimal and "inf" are accepted as strtod does, and a number too small for
    // a float becomes 0.
    struct Case {
        const char* text;
        float value;
        const char* printed;
    } cases[] = {
        {"0.7", 0.7f, "0.700000"},
        {"1e3", 1000.0f, "1000.000000"},
        {" -2.5xyz", -2.5f, "-2.500000"},
        {"+.25", 0.25f, "0.250000"},
        {"abc", 0.0f, "0.000000"},
        {"", 0.0f, "0.000000"},
        {"0x10", 16.0f, "16.000000"},
        {"1e-50", 0.0f, "0.000000"},
        {"1e39", HUGE_VALF, "inf"},  // beyond float: an infinity, not undefined behaviour
        {"-1e400", -HUGE_VALF, "-inf"},
        {"inf", HUGE_VALF, "inf"},
    };
    for (const Case& c : cases) {
        float member = 9.0f;
        cFloatBinder binder(&member);
        EXPECT_TRUE(binder.SetString(c.text)) << c.text;
        EXPECT_EQ(member, c.value) << c.text;
        EXPECT_EQ(binder.GetText(), c.printed) << c.text;
    }
    // Kept out of the table because NaN is not equal to itself and the comparison there would
    // fail.
    float member = 0.0f;
    cFloatBinder binder(&member);
    binder.SetString("nan");
    EXPECT_TRUE(std::isnan(member));
}

TEST(PropertyValueText, StringKindsKeepTheTextAsIs) {
    std::string member;
    cStringBinder binder(&member);
    cStringValue value;
    for (const char* text : {"", "  spaced  ", "Caf\xc3\xa9", "true"}) {
        EXPECT_TRUE(binder.SetString(text));
        EXPECT_TRUE(value.SetString(text));
        EXPECT_EQ(member, text);
        EXPECT_EQ(binder.GetText(), text);
        EXPECT_EQ(value.GetText(), text);
    }
}

// SetValue and GetValue take an untyped address, so the caller must pass a pointer to the very
// type of the binder.
TEST(PropertyValueTyped, BindersCopyTheirTypeTextValuesIgnoreIt) {
    bool b = false;
    int i = 0;
    float f = 0.0f;
    cBoolBinder bb(&b);
    cIntBinder ib(&i);
    cFloatBinder fb(&f);
    const bool bIn = true;
    const int iIn = -12;
    const float fIn = 2.5f;
    bb.SetValue(&bIn);
    ib.SetValue(&iIn);
    fb.SetValue(&fIn);
    EXPECT_EQ(b, true);
    EXPECT_EQ(i, -12);
    EXPECT_EQ(f, 2.5f);
    bool bOut = false;
    int iOut = 0;
    float fOut = 0.0f;
    bb.GetValue(&bOut);
    ib.GetValue(&iOut);
    fb.GetValue(&fOut);
    EXPECT_EQ(bOut, true);
    EXPECT_EQ(iOut, -12);
    EXPECT_EQ(fOut, 2.5f);

    // A string value does nothing with such an address: the -12 is not taken over, and the 5 is
    // not overwritten.
    cStringValue text("kept");
    int untouched = 5;
    text.SetValue(&iIn);
    text.GetValue(&untouched);
    EXPECT_EQ(text.GetText(), "kept");
    EXPECT_EQ(untouched, 5);
}

TEST_F(PropertyTest, ReadingAnUnsetNameLeavesTheOutputAsItWas) {
    cPropertyMap map;
    std::string out = "before";
    EXPECT_FALSE(map.GetString("never_set", out));
    EXPECT_EQ(out, "before");
    // An empty entry answers the same way.
    map.Entry(cNameRegistry::Instance()->GetId("empty_entry"));
    EXPECT_FALSE(map.GetString("empty_entry", out));
    EXPECT_EQ(out, "before");
}

TEST_F(PropertyTest, UnboundNamesHoldPlainText) {
    cPropertyMap map;
    EXPECT_TRUE(map.SetString("caption", "Hello"));
    std::string out;
    EXPECT_TRUE(map.GetString("caption", out));
    EXPECT_EQ(out, "Hello");
    // An empty entry left by a read takes a text value on the next write.
    const int id = cNameRegistry::Instance()->GetId("later");
    // Creates the entry without a value, as looking up a name does; the write that follows has to
    // fill it.
    map.Entry(id);
    map.SetString("later", "now");
    EXPECT_TRUE(map.GetStringById(id, out));
    EXPECT_EQ(out, "now");
}

TEST_F(PropertyTest, TextWrittenBeforeBindingReachesTheMember) {
    cPropertyMap map;
    map.SetString("video.window", "true");
    map.SetString("video.width", "800");
    map.SetString("music_volume", "0.5");
    map.SetString("title", "Resort");
    // These starting values differ from the texts set above, so each check shows that binding
    // wrote to the member.
    bool window = false;
    int width = 1024;
    float music = 0.7f;
    std::string title = "none";
    map.BindBool("video.window", &window);
    map.BindInt("video.width", &width);
    map.BindFloat("music_volume", &music);
    map.BindString("title", &title);
    EXPECT_TRUE(window);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(music, 0.5f);
    EXPECT_EQ(title, "Resort");

    // From now on the name and the member are one value.
    map.SetString("video.width", "1280");
    EXPECT_EQ(width, 1280);
    // The member is changed behind the map's back. The read still gives 640 because the text is
    // made from the member each time and not stored.
    width = 640;
    std::string out;
    map.GetString("video.width", out);
    EXPECT_EQ(out, "640");
    // The text was set as "0.5"; it comes back with six decimals because only the float was kept.
    map.GetString("music_volume", out);
    EXPECT_EQ(out, "0.500000");
}

TEST_F(PropertyTest, BindingAnUnsetNameKeepsTheMembersValue) {
    cPropertyMap map;
    int bpp = 32;
    // No text waits under this name, so there is nothing to apply and the 32 stays. With a text
    // set before, the text would win.
    map.BindInt("video.bpp", &bpp);
    EXPECT_EQ(bpp, 32);
    std::string out;
    EXPECT_TRUE(map.GetString("video.bpp", out));
    EXPECT_EQ(out, "32");
}

TEST_F(PropertyTest, RebindingHandsTheCurrentValueOnAndUnbindKeepsTheText) {
    cPropertyMap map;
    int first = 7;
    int second = 0;
    map.BindInt("level", &first);
    // The name already has a value, the 7 read through the first binder. It is written to the new
    // member and replaces its 0.
    map.BindInt("level", &second);
    EXPECT_EQ(second, 7);
    map.SetString("level", "9");
    EXPECT_EQ(second, 9);
    EXPECT_EQ(first, 7); // the replaced binder no longer writes

    // Cuts the link to the member but not the name: the next write is held as plain text, and
    // second stays at 9.
    map.Unbind("level");
    map.SetString("level", "11");
    EXPECT_EQ(second, 9);
    std::string out;
    map.GetString("level", out);
    EXPECT_EQ(out, "11");
}

TEST_F(PropertyTest, InstallingTheSameValueAgainKeepsIt) {
    cPropertyMap map;
    cPropertyValuePtr value(new cStringValue("same"));
    map.Install("twice", value);
    // The map already holds this object. Letting go of the old value must not destroy the one
    // being installed.
    map.Install("twice", value);
    std::string out;
    map.GetString("twice", out);
    EXPECT_EQ(out, "same");
    // One reference is the local pointer and one the map's. A count of 3 would mean the second
    // Install kept an extra one.
    EXPECT_EQ(value.UseCount(), 2);
}
