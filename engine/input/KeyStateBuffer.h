#pragma once
#include <cstddef>
#include <memory>

// The state of one input device over two updates: the current sample and
// the one before. An update swaps the two and refills the current one, so
// no copy is made and a change shows as a difference between them.
class cKeyStateBuffer {
public:
    static constexpr int kSize = 256;

    cKeyStateBuffer();
    cKeyStateBuffer(const cKeyStateBuffer&) = delete;
    cKeyStateBuffer& operator=(const cKeyStateBuffer&) = delete;

    unsigned char* Current() { return m_current; }
    const unsigned char* Current() const { return m_current; }
    const unsigned char* Previous() const { return m_previous; }

    // The previous sample becomes the current one's place to be refilled.
    void Swap();

    // Down now (held), down now and not before (pressed this update), up now
    // and down before (released this update). Out-of-range entries are never down.
    bool IsDown(int entry) const { return Valid(entry) && m_current[entry] != 0; }
    bool IsPressed(int entry) const {
        return Valid(entry) && m_current[entry] != 0 && m_current[entry] != m_previous[entry];
    }
    bool IsReleased(int entry) const {
        return Valid(entry) && m_current[entry] == 0 && m_previous[entry] != 0;
    }

private:
    static bool Valid(int entry) { return entry >= 0 && entry < kSize; }

    std::unique_ptr<unsigned char[]> m_first;
    std::unique_ptr<unsigned char[]> m_second;
    unsigned char* m_current;
    unsigned char* m_previous;
};
