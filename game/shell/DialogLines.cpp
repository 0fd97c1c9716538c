/*
 * Turns the dialogs of an XML document into lists of lines keyed by dialog name. ReadDialogs finds
 * the group and walks its container, ReadDialogLine builds each line, and SplitDialogCommand takes
 * command texts apart. A missing group or container travels on as null, so the loops end before
 * they start.
 */
#include "game/shell/DialogLines.h"

#include "engine/core/XmlNode.h"

namespace {

std::string DialogAttribute(const cXmlNode* node, const char* name) {
    std::string value;
    GetXmlAttribute(value, node, name, std::string());
    return value;
}

// The next sibling element (attributes are kept in their own list).
const cXmlNode* FirstDialogElement(const cXmlNode* parent) { return parent ? parent->GetFirstChild() : nullptr; }

const cXmlNode* FindDialogGroup(const cXmlNode* root) {
    if (!root || root->m_name != "group")
        return nullptr;
    for (const cXmlNode* child = FirstDialogElement(root); child; child = child->GetNext())
        if (child->m_name == "group" && DialogAttribute(child, "name") == "dialogs")
            return child;
    return nullptr;
}

cDialogLine ReadDialogLine(const cXmlNode* node) {
    cDialogLine line;
    line.name = DialogAttribute(node, "name");
    // Trimmed before IsCommand compares it, so " command " still makes a command line.
    TrimString(line.name);
    const std::string text = DialogAttribute(node, "text");
    if (!line.IsCommand()) {
        line.text = ToWide(text);
        return line;
    }
    std::string argument;
    SplitDialogCommand(text, line.command, argument);
    line.text = ToWide(argument);
    return line;
}

} // namespace

void SplitDialogCommand(const std::string& text, std::string& command, std::string& argument) {
    // Both results are cleared before text is read, so neither may be the same string as text.
    command.clear();
    argument.clear();
    if (text.empty() || text[0] != '@') {
        argument = text;
        return;
    }
    // The search skips the leading "@": "@wait@2@3" gives the word "wait" and the argument "2@3".
    const size_t at = text.find('@', 1);
    if (at == std::string::npos) {
        command = text.substr(1);
        return;
    }
    command = text.substr(1, at - 1);
    argument = text.substr(at + 1);
}

void ReadDialogs(const cXmlNode* root, cDialogMap& out) {
    const cXmlNode* group = FindDialogGroup(root);
    const cXmlNode* container = FirstDialogElement(group);
    for (const cXmlNode* dialog = FirstDialogElement(container); dialog; dialog = dialog->GetNext()) {
        // The lookup creates the entry, so a dialog without lines is still listed, with an empty
        // list.
        std::vector<cDialogLine>& lines = out[DialogAttribute(dialog, "name")];
        for (const cXmlNode* node = FirstDialogElement(dialog); node; node = node->GetNext())
            lines.push_back(ReadDialogLine(node));
    }
}
