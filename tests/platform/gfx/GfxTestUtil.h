#pragma once
// A hidden window with a device, and helpers that draw pixel-aligned quads the
// way Direct3D code does (corners on half-pixel positions).
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/gfx/GfxDevice.h"

namespace gfxtest {

struct QuadVertex {
    float x, y, z;
    uint32_t color;
    float u, v;
};
constexpr uint32_t kQuadFvf = GFXFVF_XYZ | GFXFVF_DIFFUSE | GFXFVF_TEX1;

class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Projection mapping pixel coordinates of a width x height target (y down) to clip space.
    void SetPixelProjection(float width, float height);
    // Draws the pixel rectangle [x0, x1) x [y0, y1) with texture coordinates u0..u1, v0..v1.
    void DrawRect(float x0, float y0, float x1, float y1, uint32_t color, float u0 = 0, float v0 = 0, float u1 = 1,
                  float v1 = 1, float z = 0.5f);
    std::shared_ptr<cGfxTexture> MakeTexture(int width, int height, const std::vector<uint32_t>& argb,
                                             uint32_t usage = 0, uint32_t pool = GFXPOOL_MANAGED);
    uint32_t Pixel(int x, int y, const cGfxTexture* target = nullptr);
    std::vector<uint32_t> Read(int x, int y, int w, int h, const cGfxTexture* target = nullptr);
    // Lighting off and a stage 0 that passes the diffuse colour through.
    void PlainState();

    void* m_window = nullptr;
    std::unique_ptr<cGfxDevice> m_device;
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 48;
};

// Channel distance: the largest difference of the four 8-bit channels.
int ColorDistance(uint32_t a, uint32_t b);

} // namespace gfxtest

#define EXPECT_COLOR_NEAR(actual, expected, tolerance)                                                      \
    EXPECT_LE(::gfxtest::ColorDistance((actual), (expected)), (tolerance))                                 \
        << std::hex << "actual 0x" << (actual) << " expected 0x" << (expected) << std::dec
