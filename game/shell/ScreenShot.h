#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A copy of the back buffer, taken for test runs that ask for a picture of
// the last frame (PELLORIN_TEST_SCREENSHOT=path).
class cScreenShot {
public:
    static constexpr const char* kVariable = "PELLORIN_TEST_SCREENSHOT";

    // The path the environment asks for, or "".
    static std::string RequestedPath();

    // Reads the frame drawn so far (before it is presented).
    bool Capture();
    bool IsEmpty() const { return m_pixels.empty(); }
    // Writes the captured frame as an RGBA PNG through a temporary file;
    // false (logged) when nothing was captured or the file cannot be written.
    bool WritePng(const std::string& path) const;

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    const std::vector<uint32_t>& GetPixels() const { return m_pixels; }

private:
    std::vector<uint32_t> m_pixels; // 0xAARRGGBB, rows top first
    int m_width = 0;
    int m_height = 0;
};
