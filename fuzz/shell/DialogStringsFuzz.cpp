// The dialogs' texts from outside, as the dialog manager reads them: nothing
// faults, a second read of the same document gives the same dialogs, and
// every command line splits back into its own word and argument.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/MemoryStream.h"
#include "engine/core/XmlDocument.h"
#include "fuzz/FuzzSupport.h"
#include "game/shell/DialogLines.h"

namespace {

bool SameLines(const cDialogMap& a, const cDialogMap& b) {
    if (a.size() != b.size())
        return false;
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
        if (i->first != j->first || i->second.size() != j->second.size())
            return false;
        for (size_t n = 0; n < i->second.size(); ++n) {
            const cDialogLine& x = i->second[n];
            const cDialogLine& y = j->second[n];
            if (x.name != y.name || x.command != y.command || x.text != y.text)
                return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QuietFuzzLog();
    cMemoryStream input(data, static_cast<uint32_t>(size));
    cXmlDocument document(input);
    cDialogMap first, second;
    ReadDialogs(&document.GetRoot(), first);
    ReadDialogs(&document.GetRoot(), second);
    FuzzRequire(SameLines(first, second));
    for (const auto& [name, lines] : first) {
        for (const cDialogLine& line : lines) {
            FuzzRequire(line.IsCommand() || line.command.empty());
            if (!line.IsCommand() || line.command.find('@') != std::string::npos)
                continue;
            std::string command, argument;
            SplitDialogCommand("@" + line.command + "@" + ToUtf8(line.text), command, argument);
            FuzzRequire(command == line.command);
        }
    }
    return 0;
}
