// The frame statistics overlay on a hidden window's device with the
// block-glyph font: its figures over frame sequences timed by the caller's
// clock, its line with the frame's counters and the device's texture
// memory, and that line drawn over whatever the frame holds.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/render/DirectXGraphics.h"
#include "engine/render/RenderStats.h"
#include "engine/render/TextRenderer.h"
#include "engine/resources/ResourceManager.h"
#include "platform/gfx/GfxDevice.h"
#include "tests/support/LogCapture.h"
#include "tests/support/FontFixture.h"
#include "tests/support/RenderTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

// Wide enough that the line wraps only once in the overlay's box.
constexpr int kStatsWidth = 320;
constexpr int kStatsHeight = 64;

// A run of frames of one length, each an update followed by a draw.
struct Frames {
    int count;
    float seconds;
};

struct Figures {
    float framesPerSecond, lowest, highest;
};

class RenderStatsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_device = std::make_unique<test::HiddenDevice>(kStatsWidth, kStatsHeight);
        ASSERT_TRUE(m_device->IsReady());
        m_log = std::make_unique<test::LogCapture>();
        g = cDirectXGraphics::Instance();
        test::WriteFixtureFont(m_dir / "data");
        ASSERT_TRUE(cResourceManager::Instance()->AddResourceFile("data"));
        cTextRenderer::Instance()->Text().AddFont(0, "fx");
        stats = std::make_unique<cRenderStats>(static_cast<float>(kStatsWidth), static_cast<float>(kStatsHeight), 1.0f,
                                               2000.0f, cVector3(0, 0, 0));
    }
    void TearDown() override {
        stats.reset();
        m_log.reset();
        m_device.reset();
    }

    void Play(const std::vector<Frames>& runs) {
        for (const Frames& run : runs)
            for (int i = 0; i < run.count; ++i) {
                stats->Update(run.seconds);
                g->BeginFrame();
                stats->Draw();
                g->EndFrame();
            }
    }
    Figures Now() const {
        return {stats->GetFramesPerSecond(), stats->GetLowestRate(), stats->GetHighestRate()};
    }

    test::TempDir m_dir;
    test::ScopedCurrentDir m_cwd{m_dir.Path()};
    std::unique_ptr<test::HiddenDevice> m_device;
    std::unique_ptr<test::LogCapture> m_log;
    cDirectXGraphics* g = nullptr;
    std::unique_ptr<cRenderStats> stats;
};

} // namespace

TEST_F(RenderStatsTest, FiguresOfOneSecondWindowsOverRecordedFrames) {
    const struct {
        const char* what;
        std::vector<Frames> first;  // up to the update that closes the first window
        Figures afterFirst;
        std::vector<Frames> second; // up to the update that closes the second
        Figures afterSecond;
    } cases[] = {
        // The window closes on its 64th update, after 63 draws; later
        // windows hold 64.
        {"steady 64 a second", {{64, 1.0f / 64}}, {63, 64, 64}, {{64, 1.0f / 64}}, {64, 64, 64}},
        // A slow stretch: the frame whose update closes a window is drawn,
        // with its time, in the next one.
        {"30 then 15 a second",
         {{16, 1.0f / 32}, {8, 1.0f / 16}},
         {23, 16, 32},
         {{64, 1.0f / 64}},
         {64, 16, 64}},
        {"one long frame", {{1, 1.0f}}, {0, 0, 0}, {{4, 0.25f}}, {4, 1, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        stats = std::make_unique<cRenderStats>(float(kStatsWidth), float(kStatsHeight), 1.0f, 2000.0f, cVector3(0, 0, 0));
        Play(c.first);
        const Figures one = Now();
        EXPECT_FLOAT_EQ(one.framesPerSecond, c.afterFirst.framesPerSecond);
        if (c.afterFirst.lowest > 0) {
            EXPECT_FLOAT_EQ(one.lowest, c.afterFirst.lowest);
            EXPECT_FLOAT_EQ(one.highest, c.afterFirst.highest);
        }
        EXPECT_FLOAT_EQ(stats->GetWindowTime(), 0.0f);
        Play(c.second);
        const Figures two = Now();
        EXPECT_FLOAT_EQ(two.framesPerSecond, c.afterSecond.framesPerSecond);
        EXPECT_FLOAT_EQ(two.lowest, c.afterSecond.lowest);
        EXPECT_FLOAT_EQ(two.highest, c.afterSecond.highest);
    }
}

// A zero-length step (the first after the timer was reset) and draws with
// no step at all (the window inactive) are no frames: no endless highest
// rate, no frames beyond those the clock saw.
TEST_F(RenderStatsTest, DrawsWithoutTimeAreNoFrames) {
    const struct {
        const char* what;
        std::vector<Frames> frames;
        Figures after;
    } cases[] = {
        {"a zero-length frame", {{64, 1.0f / 64}, {1, 0.0f}, {64, 1.0f / 64}}, {64, 64, 64}},
        {"a denormal step", {{64, 1.0f / 64}, {1, 1e-45f}, {64, 1.0f / 64}}, {64, 64, 64}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        stats = std::make_unique<cRenderStats>(float(kStatsWidth), float(kStatsHeight), 1.0f, 2000.0f, cVector3(0, 0, 0));
        Play(c.frames);
        EXPECT_FLOAT_EQ(stats->GetFramesPerSecond(), c.after.framesPerSecond);
        EXPECT_FLOAT_EQ(stats->GetLowestRate(), c.after.lowest);
        EXPECT_FLOAT_EQ(stats->GetHighestRate(), c.after.highest);
        EXPECT_EQ(stats->FormatLine(0, 0, 0, 0).find("inf"), std::string::npos) << stats->FormatLine(0, 0, 0, 0);
    }

    // Inactive: the game draws now and then without stepping its clock.
    stats = std::make_unique<cRenderStats>(float(kStatsWidth), float(kStatsHeight), 1.0f, 2000.0f, cVector3(0, 0, 0));
    Play({{64, 1.0f / 64}});
    for (int i = 0; i < 200; ++i) {
        g->BeginFrame();
        stats->Draw();
        g->EndFrame();
    }
    Play({{64, 1.0f / 64}});
    EXPECT_FLOAT_EQ(stats->GetFramesPerSecond(), 64.0f);
    EXPECT_FLOAT_EQ(stats->GetHighestRate(), 64.0f);
}

TEST_F(RenderStatsTest, BeforeTheFirstSecondTheStartValuesAreShown) {
    Play({{10, 0.05f}});
    EXPECT_EQ(stats->GetFramesPerSecond(), 0.0f);
    EXPECT_EQ(stats->GetFramesInWindow(), 10);
    EXPECT_EQ(stats->FormatLine(1200, 35, 512u << 20, 3u << 20),
              "FPS=0.00 (85070591730234615865843651857942052864.00 - 0.00), tri: 1200, dip: 35 \n 512 \n 3");
}

TEST_F(RenderStatsTest, ALongStepClosesOneWindowAndLeavesTheRestForTheNext) {
    Play({{3, 0.25f}});
    stats->Update(2.5f);
    EXPECT_FLOAT_EQ(stats->GetFramesPerSecond(), 3.0f / 3.25f);
    EXPECT_FLOAT_EQ(stats->GetWindowTime(), 2.25f);
    stats->Update(0.0f);
    EXPECT_FLOAT_EQ(stats->GetFramesPerSecond(), 0.0f);
    EXPECT_FLOAT_EQ(stats->GetWindowTime(), 1.25f);
    stats->Update(0.0f);
    EXPECT_FLOAT_EQ(stats->GetWindowTime(), 0.25f);
}

TEST_F(RenderStatsTest, TheLineIsDrawnOverTheFrameWithTheFramesCounters) {
    cGraphicsTextBase& text = cTextRenderer::Instance()->Text();
    const cTextBox box{1, 2, 3, 4};
    text.SetBox(box);
    g->BeginFrame();
    // Nothing that tests depth can pass over this frame any more.
    g->Clear(GFXCLEAR_ZBUFFER, 0, 0.0f, 0);
    g->SetDepthTest(true);
    g->SetLighting(true);
    // Something drawn before the overlay: two glyphs, one batch.
    const float red[4] = {1, 0, 0, 1};
    text.SetFont(0);
    text.DrawTextF(0, red, "AB");
    stats->Draw();
    std::vector<uint32_t> pixels;
    ASSERT_TRUE(g->GetDevice()->ReadPixels(nullptr, 0, 0, kStatsWidth, kStatsHeight, pixels));
    g->EndFrame();

    const uint32_t memory = g->GetDevice()->GetAvailableTextureMem();
    EXPECT_EQ(stats->GetLastLine(), stats->FormatLine(4, 1, memory, 0));
    EXPECT_NE(stats->GetLastLine().find("tri: 4, dip: 1 \n " + std::to_string(memory >> 20) + " \n 0"),
              std::string::npos)
        << stats->GetLastLine();
    EXPECT_TRUE(g->GetDepthTest());
    EXPECT_TRUE(g->GetLighting());
    EXPECT_EQ(text.GetBox().x1, box.x1);
    EXPECT_EQ(text.GetBox().y1, box.y1);

    // White glyph blocks on the lower rows (the block's last line at the
    // bottom, y up), none on the rows above its four lines.
    auto whiteInRows = [&](int fromRow, int toRow) {
        int n = 0;
        for (int row = fromRow; row < toRow; ++row)
            for (int x = 0; x < kStatsWidth; ++x)
                n += (pixels[static_cast<size_t>(row) * kStatsWidth + x] & 0xFFFFFF) == 0xFFFFFF;
        return n;
    };
    EXPECT_GT(whiteInRows(kStatsHeight - 32, kStatsHeight), 200);
    EXPECT_EQ(whiteInRows(0, kStatsHeight - 34), 0);
}
