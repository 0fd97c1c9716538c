// The dialogs as the "strings" document gives them: which elements count,
// how command texts split, and what a damaged or odd document yields.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/MemoryStream.h"
#include "engine/core/XmlDocument.h"
#include "game/shell/DialogLines.h"

namespace {

// The stream and the document end with this function, so the returned map has to hold its lines
// without relying on either.
cDialogMap DialogsOf(const std::string& xml) {
    cMemoryStream stream(xml.data(), static_cast<uint32_t>(xml.size()));
    cXmlDocument document(stream);
    cDialogMap dialogs;
    ReadDialogs(&document.GetRoot(), dialogs);
    return dialogs;
}

// "name|command|text" per line, blank-separated.
std::string Lines(const cDialogMap& dialogs, const std::string& name) {
    // A missing dialog gives "(none)" and a dialog without lines gives "", so the tests can tell
    // the two apart.
    auto it = dialogs.find(name);
    if (it == dialogs.end())
        return "(none)";
    std::string out;
    for (const cDialogLine& line : it->second)
        out += (out.empty() ? "" : " ") + line.name + "|" + line.command + "|" + ToUtf8(line.text);
    return out;
}

} // namespace

// A leading @ opens the command word and the next @ ends it; whatever follows is the argument,
// further @ included, as in "a@b". Without a leading @ the whole text is the argument.
TEST(DialogLines, CommandTextsSplitIntoWordAndArgument) {
    struct sCase {
        const char* text;
        const char* command;
        const char* argument;
    };
    const sCase cases[] = {
        {"@music@track02", "music", "track02"}, {"@wait@", "wait", ""},
        {"@wait_click", "wait_click", ""},      {"@@spin", "", "spin"},
        {"spin", "", "spin"},                   {"", "", ""},
        {"@sound@a@b", "sound", "a@b"},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.text);
        // Filled beforehand to show that both results are overwritten even when they come out
        // empty.
        std::string command = "old", argument = "old";
        SplitDialogCommand(c.text, command, argument);
        EXPECT_EQ(command, c.command);
        EXPECT_EQ(argument, c.argument);
    }
}

TEST(DialogLines, OnlyTheFirstContainerOfTheDialogsGroupIsRead) {
    const cDialogMap dialogs = DialogsOf(R"(<group>
      <group name="texts"><list><d name="hidden"><l name="a" text="x"/></d></list></group>
      <group name=" dialogs"><list><d name="spaced"><l name="a" text="x"/></d></list></group>
      <group name="dialogs">
        <list>
          <d name="intro"><l name=" ann " text="Hej ö"/><l name=" command " text="@sound@bell"/></d>
          <anything name=" pad "><l text="quiet"/></anything>
          <d name="intro"><l name="command" text="plain"/></d>
        </list>
        <list><d name="late"><l name="a" text="x"/></d></list>
      </group>
      <group name="dialogs"><list><d name="second"><l name="a" text="x"/></d></list></group>
    </group>)");
    // Only "intro" and " pad " count. Element tags play no part, since <anything> makes a dialog
    // too. A line named "command" has its text split, so "plain" gives an empty command and
    // "plain" as its text.
    EXPECT_EQ(dialogs.size(), 2u);
    // Speaker names are trimmed; a second element of a name appends.
    EXPECT_EQ(Lines(dialogs, "intro"), "ann||Hej \xC3\xB6 command|sound|bell command||plain");
    // Dialog names are kept as written.
    EXPECT_EQ(Lines(dialogs, " pad "), "||quiet");
    // "pad" is absent because the name is stored with its blanks.
    for (const char* absent : {"hidden", "spaced", "late", "second", "pad"})
        EXPECT_EQ(Lines(dialogs, absent), "(none)") << absent;
}

// In turn: a root that is not a group, a dialogs group without a container, a root without groups,
// and text that does not parse.
TEST(DialogLines, DocumentsWithoutTheLayoutGiveNoDialogs) {
    const char* const documents[] = {
        "<strings><group name=\"dialogs\"><list><d name=\"a\"><l/></d></list></group></strings>",
        "<group><group name=\"dialogs\"/></group>",
        "<group/>",
        "not xml at all",
    };
    for (const char* xml : documents)
        EXPECT_TRUE(DialogsOf(xml).empty()) << xml;
    // A dialog without a name or lines is still stored, under the empty name.
    EXPECT_EQ(Lines(DialogsOf("<group><group name=\"dialogs\"><list><d/></list></group></group>"), ""), "");
}
