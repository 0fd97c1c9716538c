// The input script a test run hands the game through its environment: a
// script is taken whole or refused whole, and what is taken is in frame
// order, within the bounds, and reads back the same from its own text.
#include <cstddef>
#include <cstdint>
#include <cmath>
#include <sstream>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "game/shell/InputScript.h"

namespace {

// Turns a step back into the text form Parse reads: the frame, a word for the kind, then its
// argument if it has one. Nine significant digits bring any 32-bit float back exactly, which the
// stream's default of six would not, and the final comparison of steps depends on that.
std::string Write(const cInputScript::sStep& step) {
    std::ostringstream out;
    out.precision(9);
    out << step.frame << ' ';
    switch (step.kind) {
    case cInputScript::eKind::kMove: out << "move " << step.x << ' ' << step.y; break;
    case cInputScript::eKind::kDown: out << "down"; break;
    case cInputScript::eKind::kUp: out << "up"; break;
    case cInputScript::eKind::kKeyDown: out << "keydown " << cInputScript::KeyName(step.key); break;
    case cInputScript::eKind::kKeyUp: out << "keyup " << cInputScript::KeyName(step.key); break;
    case cInputScript::eKind::kText: out << "text " << step.text; break;
    case cInputScript::eKind::kClose: out << "close"; break;
    }
    return out.str();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QuietFuzzLog();
    const std::string text(reinterpret_cast<const char*>(data), size);
    cInputScript script;
    std::string error;
    if (!script.Parse(text, &error)) {
        FuzzRequire(script.GetSteps().empty() && !error.empty());
        return 0;
    }
    std::string again;
    long previous = 0;
    for (const cInputScript::sStep& step : script.GetSteps()) {
        // Equal frames pass, so several steps may share one; only going backwards fails.
        FuzzRequire(step.frame >= previous && step.frame >= 1 && step.frame <= cInputScript::kMaxFrame);
        // Both coordinates are checked for every kind of step, not just moves.
        FuzzRequire(std::isfinite(step.x) && std::fabs(step.x) <= cInputScript::kMaxPoint);
        FuzzRequire(std::isfinite(step.y) && std::fabs(step.y) <= cInputScript::kMaxPoint);
        const bool isKey = step.kind == cInputScript::eKind::kKeyDown || step.kind == cInputScript::eKind::kKeyUp;
        // A key without a name would be written as a bare "keydown ", with nothing to read back.
        FuzzRequire(!isKey || !cInputScript::KeyName(step.key).empty());
        FuzzRequire(step.kind != cInputScript::eKind::kText || (!step.text.empty() && step.text.size() < 32));
        previous = step.frame;
        // Each step ends in a semicolon, the last one too: a move to 3, 4 on frame 5 becomes "5
        // move 3 4;".
        again += Write(step) + ";";
    }
    cInputScript copy;
    FuzzRequire(copy.Parse(again, &error));
    FuzzRequire(copy.GetSteps() == script.GetSteps());
    return 0;
}
