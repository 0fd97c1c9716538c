/*
 * Turns a text of timed steps into input events and queues them as the frames come. Requested
 * picks the text from the environment, Parse checks it and sorts it into a list by frame, and Play
 * walks that list once with the cursor m_next. Parsing is all or nothing: the first step that
 * fails leaves the list empty. The pixel position of the last move is kept between steps, because
 * button steps send their event there.
 */
#include "game/shell/InputScript.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/render/DirectXGraphics.h"
#include "platform/window/InputKeys.h"
#include "platform/window/SystemWindow.h"

namespace {

bool Fail(std::string* error, const std::string& reason) {
    if (error)
        *error = reason;
    return false;
}

// The keys a script may press, by name.
constexpr std::pair<const char*, int> kScriptKeys[] = {
    {"enter", kKeyEnter}, {"escape", kKeyEscape}, {"backspace", kKeyBackspace},
    {"f1", kKeyF1},       {"f7", kKeyF7},         {"f9", kKeyF9}};

bool ParseKeyStep(std::istringstream& words, const std::string& what, cInputScript::sStep& step) {
    std::string word;
    if (!(words >> word))
        return false;
    if (what == "text") {
        step.kind = cInputScript::eKind::kText;
        step.text = word;
        // At most 31 bytes pass. The count is of bytes, so letters encoded in several bytes use up
        // more of it.
        return word.size() < 32;
    }
    step.kind = what == "keydown" ? cInputScript::eKind::kKeyDown : cInputScript::eKind::kKeyUp;
    step.key = cInputScript::KeyCode(word);
    // KeyCode answers 0 for a name that is not in the table, which makes the whole step fail.
    return step.key != 0;
}

bool ParseStep(const std::string& text, cInputScript::sStep& step) {
    std::istringstream words(text);
    std::string what, rest;
    // Reading stops at a frame that is no number or does not fit a long, so the range is tested
    // only on a value really read. Frames count from 1, so "0 down" is refused.
    if (!(words >> step.frame >> what) || step.frame < 1 || step.frame > cInputScript::kMaxFrame)
        return false;
    if (what == "move") {
        step.kind = cInputScript::eKind::kMove;
        // The finite test is needed beside the limit: a comparison with NaN is false, so NaN would
        // pass the limit alone.
        if (!(words >> step.x >> step.y) || !std::isfinite(step.x) || !std::isfinite(step.y) ||
            std::fabs(step.x) > cInputScript::kMaxPoint || std::fabs(step.y) > cInputScript::kMaxPoint)
            return false;
    } else if (what == "keydown" || what == "keyup" || what == "text") {
        if (!ParseKeyStep(words, what, step))
            return false;
    } else if (what == "close") {
        step.kind = cInputScript::eKind::kClose;
    } else if (what == "down" || what == "up") {
        step.kind = what == "down" ? cInputScript::eKind::kDown : cInputScript::eKind::kUp;
    } else {
        return false;
    }
    // A word left over refuses the step, so "5 down 3" is an error and not a plain "5 down".
    return !(words >> rest);
}

} // namespace

int cInputScript::KeyCode(const std::string& name) {
    for (const auto& [keyName, code] : kScriptKeys)
        if (name == keyName)
            return code;
    return 0;
}

std::string cInputScript::KeyName(int code) {
    for (const auto& [keyName, keyCode] : kScriptKeys)
        if (code == keyCode)
            return keyName;
    return "";
}

std::string cInputScript::Requested(std::string* error) {
    const char* path = std::getenv(kFileVariable);
    // A file variable set to nothing counts as unset, and the script text variable is used
    // instead.
    if (!path || !*path) {
        const char* text = std::getenv(kVariable);
        return text ? text : "";
    }
    std::ifstream file(path, std::ios::binary);
    std::string text;
    if (file) {
        // Asks for one byte more than the limit, so a file that is too large shows itself without
        // being read whole: 1048576 bytes pass, 1048577 do not.
        text.resize(kMaxFileSize + 1);
        file.read(text.data(), static_cast<std::streamsize>(text.size()));
        text.resize(static_cast<size_t>(file.gcount()));
    }
    // A file shorter than the buffer ends with both the fail and the end-of-file flag set, which
    // is the normal case. Failure without end of file means it could not be opened or read.
    if (!file && !file.eof()) {
        if (error)
            *error = std::string("cannot read ") + path;
        return "";
    }
    if (text.size() > kMaxFileSize) {
        if (error)
            *error = std::string(path) + " is larger than " + std::to_string(kMaxFileSize) + " bytes";
        return "";
    }
    return text;
}

bool cInputScript::Parse(const std::string& text, std::string* error) {
    // Cleared before anything is parsed, so a failure leaves no old steps and a new script plays
    // from its start.
    m_steps.clear();
    m_next = 0;
    std::string normalised = text;
    // This happens before comments are recognised, so a ";" inside a comment ends it: "# wait; 5
    // down" holds a real step.
    std::replace(normalised.begin(), normalised.end(), ';', '\n');
    std::istringstream lines(normalised);
    std::string line;
    std::vector<sStep> steps;
    // The number counts blank and comment lines too, so in "1 down;;x" the faulty step is reported
    // as 3.
    for (int number = 1; std::getline(lines, line); ++number) {
        const size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#')
            continue;
        sStep step;
        if (!ParseStep(line, step))
            return Fail(error, "step " + std::to_string(number) + " is not understood: \"" + line + "\"");
        steps.push_back(step);
    }
    // The sort must be stable: "5 move 10 10" followed by "5 down" has to move before it presses.
    std::stable_sort(steps.begin(), steps.end(), [](const sStep& a, const sStep& b) { return a.frame < b.frame; });
    m_steps = std::move(steps);
    return true;
}

void cInputScript::Play(long frame) {
    // Takes steps of earlier frames as well, so a frame number that jumps ahead loses none of
    // them.
    for (; m_next < m_steps.size() && m_steps[m_next].frame <= frame; ++m_next) {
        const sStep& step = m_steps[m_next];
        if (step.kind == eKind::kMove) {
            // Design points onto the picture the device shows in the window.
            cDirectXGraphics* graphics = cDirectXGraphics::Instance();
            const GfxViewport picture = graphics->GetScreenViewport();
            const GfxRect& screen = graphics->GetVirtualScreen();
            // At least 1, so an empty virtual screen cannot cause a division by zero.
            const float width = static_cast<float>(std::max(1, screen.right - screen.left));
            const float height = static_cast<float>(std::max(1, screen.bottom - screen.top));
            // For a picture 512 pixels wide starting at pixel 100 and a screen 1024 wide from 0, x
            // = 256 gives 100 + 128 = 228. The picture is asked for at each move, so a changed
            // viewport is followed.
            m_pixelX = static_cast<int>(picture.x) + static_cast<int>((step.x - screen.left) * picture.width / width);
            m_pixelY = static_cast<int>(picture.y) + static_cast<int>((step.y - screen.top) * picture.height / height);
            PushMouseMotion(m_pixelX, m_pixelY);
        } else if (step.kind == eKind::kKeyDown || step.kind == eKind::kKeyUp) {
            PushKey(static_cast<unsigned char>(step.key), step.kind == eKind::kKeyDown);
        } else if (step.kind == eKind::kText) {
            PushText(step.text);
        } else if (step.kind == eKind::kClose) {
            PushWindowCloseRequest();
        } else {
            // Uses the pixel of the last move played, or 0, 0 when no move has come before it.
            PushMouseButton(0, step.kind == eKind::kDown, m_pixelX, m_pixelY);
        }
    }
}
