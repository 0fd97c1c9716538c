#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/core/StringUtils.h"

class cXmlNode;

// One line of a scripted dialog: a speaker's line (name = the speaker object
// in the dialog's scene, text = what it says) or a command line (name
// "command", command = the word, text = its argument).
struct cDialogLine {
    static constexpr const char* kCommandName = "command";

    std::string name;
    std::string command;
    wstring16 text;

    bool IsCommand() const { return name == kCommandName; }
};

// Dialog name (bytewise, untrimmed) -> its lines in file order.
using cDialogMap = std::map<std::string, std::vector<cDialogLine>>;

// A command line's text "@word@argument" split into its word and argument:
// "@word" has an empty argument; a text without a leading "@" has an empty
// word and is all argument.
void SplitDialogCommand(const std::string& text, std::string& command, std::string& argument);

// Reads the dialogs out of the game's "strings" document, whose root is
// given: the first child "group" named "dialogs" of the root "group", its
// first child element as the container, one child of that per dialog
// (attribute "name") and one child per line (attributes "name" and "text").
// A dialog name seen twice appends to the same list. Anything missing reads
// as no dialogs; nothing is trusted beyond what is there.
void ReadDialogs(const cXmlNode* root, cDialogMap& out);
