#pragma once
#include <string>
#include <vector>

// Input played into the running game at given frames, for test runs that
// drive it as a player would: the script's text in PELLORIN_TEST_MOUSE, or
// in the file PELLORIN_TEST_INPUT names (the file wins). The events go
// into SDL's queue, so they reach the game along the same road as the
// player's own: the window, the input manager, the scene camera's pick ray.
//
// The script: steps separated by ";" or new lines, each "FRAME move X Y",
// "FRAME down" or "FRAME up" (the left button, where the pointer is),
// "FRAME keydown KEY" or "FRAME keyup KEY" (KEY one of enter, escape,
// backspace, f1, f7, f9), "FRAME text WORD" (WORD typed, no blanks) or
// "FRAME close" (the window's close button). A line starting with "#" is
// a comment. X and
// Y are points of the 1024 x 768 design screen, y downwards as on the
// window. A step is queued during the update of its frame (counted from 1)
// and is seen by the input of the next one.
class cInputScript {
public:
    static constexpr const char* kVariable = "PELLORIN_TEST_MOUSE";
    static constexpr const char* kFileVariable = "PELLORIN_TEST_INPUT";
    static constexpr size_t kMaxFileSize = 1 << 20;
    // Frames and points beyond these are refused.
    static constexpr long kMaxFrame = 1000000;
    static constexpr float kMaxPoint = 100000.0f;

    enum class eKind { kMove, kDown, kUp, kKeyDown, kKeyUp, kText, kClose };
    struct sStep {
        long frame = 0;
        eKind kind = eKind::kMove;
        float x = 0.0f;
        float y = 0.0f;
        int key = 0;      // the DirectInput code of a key step
        std::string text; // what a text step types
        bool operator==(const sStep&) const = default;
    };

    // The DirectInput code of a key the script may name, or 0; and back
    // ("" for a code it cannot name).
    static int KeyCode(const std::string& name);
    static std::string KeyName(int code);

    // The script the environment gives, or "" (with the reason in error
    // when the file cannot be read or is too large).
    static std::string Requested(std::string* error = nullptr);

    // Replaces the steps by the text's, in frame order (steps of one frame
    // keep theirs). False, keeping no steps, with the line's fault in error.
    bool Parse(const std::string& text, std::string* error);
    const std::vector<sStep>& GetSteps() const { return m_steps; }

    // Queues every step due by this frame that has not been queued yet.
    void Play(long frame);

private:
    std::vector<sStep> m_steps;
    size_t m_next = 0;
    int m_pixelX = 0;
    int m_pixelY = 0;
};
