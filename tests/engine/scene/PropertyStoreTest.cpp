/*
 * Checks how a game object's property store turns named text into typed values and back. Most
 * tests bind names to variables or accessors, write text with SetByName, then read it back through
 * GetString or look at the bound target itself. Values sit under the ids that cNameRegistry gives
 * the names, so a test that wants the raw entry looks up the id first and passes it to
 * Values().Find. The last test leaves the store out and calls the scanning and formatting
 * functions directly.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/scene/GameObject.h"
#include "engine/core/NameRegistry.h"
#include "engine/scene/PropertyBinders.h"
#include "engine/scene/PropertyStore.h"
#include "tests/support/FreshProcessTest.h"

namespace {

class PropertyStoreTest : public test::FreshProcessTest {
protected:
    cGameObject object{"o", nullptr};
    // Refers into object, so object has to be declared, and therefore constructed, before it.
    cPropertyStore& store = object.Properties();
};

// Accessors of every form the binders take: free functions taking the
// object first, member functions, getters that fill or answer.
struct cTarget {
    int number = 0;
    bool flag = false;
    float scale = 0.0f;
    std::string label;
    wstring16 caption;
    cVector3 position;
    // Raised by SetNumber and by the road_load setter below, so a test can tell that a setter ran
    // even when it stores nothing.
    int setterCalls = 0;

    int GetNumber() const { return number; }
    void SetNumber(int v) { number = v; ++setterCalls; }
    bool GetFlag() const { return flag; }
    void SetFlag(bool v) { flag = v; }
    void GetLabel(std::string& out) const { out = label; }
    void SetLabel(const std::string& v) { label = v; }
    const wstring16& GetCaption() const { return caption; }
    void SetCaption(const wstring16& v) { caption = v; }

    // Static members have plain function types, so these stand for the free functions that take
    // the object first.
    static float GetScale(cTarget* t) { return t->scale; }
    static void SetScale(cTarget* t, float v) { t->scale = v; }
    static void GetLabelOf(cTarget* t, std::string& out) { out = t->label; }
    static void SetLabelOf(cTarget* t, const std::string& v) { t->label = v; }
    static void GetPosition(cTarget* t, cVector3& out) { out = t->position; }
    static void SetPosition(cTarget* t, const cVector3& v) { t->position = v; }
    static bool GetFlagOf(cTarget* t) { return t->flag; }
    static void SetFlagOf(cTarget* t, bool v) { t->flag = v; }
    static void GetCaptionOf(cTarget* t, wstring16& out) { out = t->caption; }
    static void SetCaptionOf(cTarget* t, const wstring16& v) { t->caption = v; }
};

} // namespace

TEST_F(PropertyStoreTest, ANameResolvesToItsBinderThenTheObjectThenText) {
    int maxLength = 0;
    store.BindIntMember("max_length", &maxLength);
    store.SetByName("max_length", "12");
    EXPECT_EQ(maxLength, 12);
    // "visible" is the object's own: handled, never stored.
    store.SetByName("visible", "false");
    EXPECT_FALSE(object.IsVisible());
    // Null means that no entry was made at all, which is stricter than an entry holding an empty
    // text.
    EXPECT_EQ(store.Values().Find(cNameRegistry::kVisible), nullptr);
    // Anything else is kept as text, event-like names included.
    store.SetByName("on_click", "do_something");
    EXPECT_EQ(store.GetString("on_click"), "do_something");
    // A null C string has to be accepted and reads back as the empty text.
    store.SetByNameCStr("note", nullptr);
    EXPECT_EQ(store.GetString("note"), "");
}

TEST_F(PropertyStoreTest, ReadingAnUnknownNameLeavesAnEmptyEntryThatAWriteFills) {
    // Filled beforehand, so that a read which finds nothing can be told from one that hands back
    // an empty text.
    std::string out = "kept";
    store.GetByName("tourists", out);
    EXPECT_EQ(out, "kept");
    int id = cNameRegistry::Instance()->GetId("tourists");
    // Find answers with a pointer to the slot, and the slot is itself a pointer that tests false
    // until something is written. The assert stops the test before a null slot pointer would be
    // dereferenced.
    ASSERT_NE(store.Values().Find(id), nullptr);
    EXPECT_FALSE(*store.Values().Find(id));
    // GetString gives an empty text for the empty slot, where GetByName left its output alone.
    EXPECT_EQ(store.GetString("tourists"), "");
    store.SetByName("tourists", "40");
    EXPECT_EQ(store.GetString("tourists"), "40");
}

TEST_F(PropertyStoreTest, BindingHandsAnEarlierTextToTheBoundMember) {
    store.SetByName("frames", "60 frames");
    // Written by id instead of by name: a text that arrived either way must reach a later binder.
    store.SetById(cNameRegistry::Instance()->GetId("speed"), "2.5");
    int frames = 0;
    float speed = 0.0f;
    store.BindIntMember("frames", &frames);
    store.BindFloatProperty("speed", &speed);
    EXPECT_EQ(frames, 60);
    EXPECT_FLOAT_EQ(speed, 2.5f);
    // Once bound, reads come from the member and not from the earlier text: "60 frames" was
    // scanned to 60 and reads "60", and 2.5 is printed with six decimals.
    EXPECT_EQ(store.GetString("frames"), "60");
    EXPECT_EQ(store.GetString("speed"), "2.500000");
}

TEST_F(PropertyStoreTest, MemberBindersReadAndWriteTheirTextForms) {
    int i = 0;
    bool b = false;
    float f = 0.0f;
    std::string s;
    uint32_t hex = 0;
    store.BindIntMember("i", &i);
    store.BindBool("b", &b);
    store.BindFloatProperty("f", &f);
    store.BindStringProperty("s", &s);
    store.BindHexMember("hex", &hex);
    // Numbers are taken from the start of the text and the rest is dropped, so "-3x" gives -3, and
    // a text with no number gives 0. Case matters for the bool: "true" sets it but "True" clears
    // it. Hex may carry a 0x prefix, leading zeros or leading spaces, and reads back in lower case
    // without any of them.
    struct Case {
        const char* name;
        const char* in;
        const char* out;
    } cases[] = {
        {"i", "42", "42"},
        {"i", "-3x", "-3"},
        {"i", "abc", "0"},
        {"b", "1", "true"},
        {"b", "true", "true"},
        {"b", "True", "false"},
        {"f", "0.5", "0.500000"},
        {"f", "1e3", "1000.000000"},
        {"f", "x", "0.000000"},
        {"s", "any text", "any text"},
        {"hex", "FF80A0C0", "ff80a0c0"},
        {"hex", "0x00ff", "ff"},
        {"hex", "0000000A", "a"},
        {"hex", "  1b", "1b"},
    };
    // The rows write to the same five variables in turn, so the order counts: the last hex row
    // leaves 0x1b for the checks below.
    for (const Case& c : cases) {
        store.SetByName(c.name, c.in);
        EXPECT_EQ(store.GetString(c.name), c.out) << c.name << " <- " << c.in;
    }
    EXPECT_EQ(hex, 0x1bu);
    // A text that does not scan keeps the word.
    for (const char* bad : {"", "zz", "-", " g1"}) {
        // Differs from the int and float binders, which fall to 0 on a text without a number.
        store.SetByName("hex", bad);
        EXPECT_EQ(hex, 0x1bu) << bad;
    }
}

TEST_F(PropertyStoreTest, MatrixIsTwelveFloatsWithTheLastColumnFixed) {
    cMatrix m;
    m.m14 = 5.0f; // replaced by the fixed column
    store.BindMatrix("local", &m);
    store.SetByName("local", "1 2 3  4 5 6\t7 8 9 10 11 12");
    // The twelve numbers fill three columns of each row, and the fourth column becomes 0, 0, 0, 1.
    // So 4 5 6 starts the second row and 10 11 12 ends up in m41 to m43.
    cMatrix expected(1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 1);
    EXPECT_EQ(m, expected);
    EXPECT_EQ(store.GetString("local"),
              "1.000000 2.000000 3.000000 4.000000 5.000000 6.000000 "
              "7.000000 8.000000 9.000000 10.000000 11.000000 12.000000");

    // Values the text does not give keep what they were.
    store.SetByName("local", "-1 -2 oops 9");
    // Scanning stops at "oops": the 9 behind it is not taken as the third value, and m13 keeps its
    // 3.
    EXPECT_EQ(m.m11, -1.0f);
    EXPECT_EQ(m.m12, -2.0f);
    EXPECT_EQ(m.m13, 3.0f);
    EXPECT_EQ(m.m43, 12.0f);

    // Typed access copies all sixteen floats.
    cMatrix typed = MatrixTranslation(7, 8, 9);
    cPropertyValuePtr* entry = store.Values().Find(cNameRegistry::Instance()->GetId("local"));
    ASSERT_TRUE(entry && *entry);
    (*entry)->SetValue(&typed);
    EXPECT_EQ(m, typed);
    cMatrix back;
    (*entry)->GetValue(&back);
    EXPECT_EQ(back, typed);
}

TEST_F(PropertyStoreTest, AccessorBindersUseTheirGettersAndSetters) {
    cTarget t;
    store.BindIntMethods("number", &t, &cTarget::GetNumber, &cTarget::SetNumber);
    store.BindBoolMethods("flag", &t, &cTarget::GetFlag, &cTarget::SetFlag);
    // Shares t.flag with the binder above, as label2 shares t.label and caption2 shares t.caption.
    // The later row of each pair therefore decides what the target holds after the table.
    store.BindBoolCallbacks("flag2", &t, &cTarget::GetFlagOf, &cTarget::SetFlagOf);
    store.BindFloat("scale", &t, &cTarget::GetScale, &cTarget::SetScale);
    store.BindStringMethods("label", &t, &cTarget::GetLabel, &cTarget::SetLabel);
    store.BindStringCallbacks("label2", &t, &cTarget::GetLabelOf, &cTarget::SetLabelOf);
    store.BindWideText("caption", &t, &cTarget::GetCaption, &cTarget::SetCaption);
    store.BindWideTextCallbacks("caption2", &t, &cTarget::GetCaptionOf, &cTarget::SetCaptionOf);
    store.BindVectorCallbacks("position", &t, &cTarget::GetPosition, &cTarget::SetPosition);

    // A vector text that gives too few numbers sets the missing ones to zero, unlike the matrix,
    // which keeps them: after "1 2.5 -3", the text "4" leaves 4 0 0. Only rows that read back
    // through the same accessor pair are compared here.
    struct Case {
        const char* name;
        const char* in;
        const char* out;
    } cases[] = {
        {"number", "17 apples", "17"},
        {"flag", "true", "true"},
        {"flag2", "yes", "false"},
        {"scale", "0.25", "0.250000"},
        {"label", "hello", "hello"},
        {"label2", "world", "world"},
        {"caption", "Caf\xC3\xA9", "Caf\xC3\xA9"},
        {"caption2", "\xE2\x82\xAC 5", "\xE2\x82\xAC 5"},
        {"position", "1 2.5 -3", "1.000000 2.500000 -3.000000"},
        {"position", "4", "4.000000 0.000000 0.000000"},
        {"position", "", "0.000000 0.000000 0.000000"},
    };
    for (const Case& c : cases) {
        store.SetByName(c.name, c.in);
        EXPECT_EQ(store.GetString(c.name), c.out) << c.name << " <- " << c.in;
    }
    EXPECT_EQ(t.number, 17);
    // The three UTF-8 bytes E2 82 AC become the single 16-bit unit 20AC.
    EXPECT_EQ(t.caption, wstring16(u"\u20AC 5"));
    EXPECT_EQ(t.position, cVector3(0, 0, 0));

    // Typed access goes through the accessors too (the string kinds have none).
    int id = cNameRegistry::Instance()->GetId("number");
    int value = 99;
    (*store.Values().Find(id))->SetValue(&value);
    EXPECT_EQ(t.number, 99);
    int read = 0;
    (*store.Values().Find(id))->GetValue(&read);
    EXPECT_EQ(read, 99);
    wstring16 wide = u"typed";
    (*store.Values().Find(cNameRegistry::Instance()->GetId("caption")))->SetValue(&wide);
    EXPECT_EQ(t.caption, u"typed");
    std::string ignored = "untouched";
    (*store.Values().Find(cNameRegistry::Instance()->GetId("label")))->SetValue(&ignored);
    // Still the text that the label2 row wrote through the shared member.
    EXPECT_EQ(t.label, "world");
}

TEST_F(PropertyStoreTest, AMissingGetterOrSetterMakesThatSideDoNothing) {
    cTarget t;
    // Accepted and never stored: a setter that ignores the text, no getter.
    store.BindStringCallbacks("road_load", &t, nullptr, [](cTarget* target, const std::string&) { ++target->setterCalls; });
    store.SetByName("road_load", "cells.xml");
    EXPECT_EQ(t.setterCalls, 1);
    std::string out = "unchanged";
    store.GetByName("road_load", out);
    // Without a getter the output is not even cleared.
    EXPECT_EQ(out, "unchanged");

    store.BindIntMethods("readonly", &t, &cTarget::GetNumber, nullptr);
    // Set directly, because the bound name has no setter to go through.
    t.number = 5;
    store.SetByName("readonly", "8");
    EXPECT_EQ(t.number, 5);
    // The refused "8" is not kept as text either: the read goes to the getter and gives 5.
    EXPECT_EQ(store.GetString("readonly"), "5");

    std::string captured;
    // The callback holds captured by reference, so it must not run once this test body has ended.
    store.BindFunctionProperty("command", [&captured](const std::string& text) { captured = text; });
    store.SetByName("command", "go");
    EXPECT_EQ(captured, "go");
}

TEST(PropertyTextForms, FloatScanningFollowsTheCRuntime) {
    // The count is the number of values read before the text stops making sense: "1,2" ends at the
    // comma and gives one. Rows with a count of 0 expect the 7 that the array was filled with,
    // which shows that a failed scan writes nothing. "0x10" is read as a hexadecimal float, 16.
    struct Case {
        const char* text;
        int count;
        float first;
    } cases[] = {
        {"1.5 2", 2, 1.5f}, {"  -0.25", 1, -0.25f}, {"+3", 1, 3.0f}, {".5", 1, 0.5f},
        {"1e2x", 1, 100.0f}, {"abc", 0, 7.0f},   {"", 0, 7.0f},   {"--1", 0, 7.0f},
        {"1,2", 1, 1.0f},    {"0x10", 1, 16.0f},
    };
    for (const Case& c : cases) {
        float v[2] = {7.0f, 7.0f};
        EXPECT_EQ(ScanFloats(c.text, v, 2), c.count) << c.text;
        EXPECT_FLOAT_EQ(v[0], c.first) << c.text;
    }
    float big = 0.0f;
    // Too large for a float, yet counted as a value read; it becomes infinity instead of failing.
    EXPECT_EQ(ScanFloats("1e100", &big, 1), 1);
    EXPECT_TRUE(std::isinf(big));

    uint32_t word = 0;
    EXPECT_TRUE(ScanHex("123456789", word));
    // Nine digits do not fit in 32 bits. The result is held at the largest word, where cutting off
    // the top digit would have given 0x23456789.
    EXPECT_EQ(word, 0xFFFFFFFFu);
    // A minus sign followed by a digit is accepted, and -1 comes out as all ones; a lone "-" was
    // refused above.
    EXPECT_TRUE(ScanHex("-1", word));
    EXPECT_EQ(word, 0xFFFFFFFFu);
    // Zero still needs one digit; stripping all leading zeros would leave an empty text.
    EXPECT_EQ(HexToText(0), "0");
    EXPECT_EQ(HexToText(0xDEADBEEF), "deadbeef");
}
