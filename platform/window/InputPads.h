#pragma once
#include <array>
#include <vector>

// The state of one game controller as the engine reads it.
struct sPadState {
    static constexpr int kButtonCount = 32;
    // Stick position, -10..10, with the middle tenth of the travel read as 0.
    float x = 0.0f;
    float y = 0.0f;
    // 0x80 while a button is down.
    std::array<unsigned char, kButtonCount> buttons{};
};

// The attached game controllers, opened in the order the system lists them.
class cSdlPadReader {
public:
    static constexpr float kAxisRange = 10.0f;
    static constexpr float kDeadZone = 0.1f;

    cSdlPadReader() = default;
    ~cSdlPadReader();
    cSdlPadReader(const cSdlPadReader&) = delete;
    cSdlPadReader& operator=(const cSdlPadReader&) = delete;

    // Opens up to maxPads controllers; answers how many were opened.
    int Open(int maxPads);
    void Close();
    int GetCount() const { return static_cast<int>(m_pads.size()); }

    // The pad's current state; false (out untouched) when it cannot be read
    // now, e.g. after it was unplugged.
    bool Read(int index, sPadState& out);

    // A raw axis value (-32768..32767) on the engine's scale.
    static float ScaleAxis(int raw);

private:
    std::vector<void*> m_pads;
    bool m_subsystem = false;
};
