// The panel as the player sees it on the offscreen device: the tabs of the
// pages that offer something, the build buttons of the first page, nothing
// where a tab is hidden. PELLORIN_UI_SHOT=<file.png> keeps the picture.
#include <cstdlib>
#include <cstring>

#include "engine/image/Image.h"
#include "tests/game/ui/PanelFixture.h"
#include "tools/texfix/TextureFixtures.h"

namespace {

using PanelPicture = PanelFixture;

TEST_F(PanelPicture, TabsAndBuildButtonsOfTheFirstPage) {
    cBuildingManager::Instance()->MakeAvailable("hotel_button_0");
    ShowPanel();
    panel->UpdateHierarchy(true, true);
    Frame();
    if (const char* shot = std::getenv("PELLORIN_UI_SHOT")) {
        cImage image;
        ASSERT_TRUE(image.Allocate(kWidth, kHeight, kPixelA8R8G8B8));
        for (int y = 0; y < kHeight; ++y)
            std::memcpy(image.Row(static_cast<uint32_t>(y)), &m_pixels[static_cast<size_t>(y * kWidth)], 4 * kWidth);
        test::WriteFile(shot, texfix::WritePng(image));
    }
    const Rgb tab{0x20, 0x60, 0xA0}, button{0x30, 0xA0, 0x40}, strip{0x40, 0x40, 0x40}, black{0, 0, 0};
    struct sProbe {
        const char* what;
        int x, y;
        Rgb want;
    };
    const sProbe probes[] = {
        {"tab 0 (hotels)", 10, 5, tab},
        {"no tab 1: no rating building is offered", 30, 5, black},
        {"no tab 2: the income button names no kind", 50, 5, black},
        {"the offered hotel's button", 12, 24, button},
        {"the hotel not offered leaves the strip bare", 36, 24, strip},
        {"the strip above the buttons", 30, 40, strip},
    };
    for (const sProbe& p : probes)
        EXPECT_TRUE(Near(At(p.x, p.y), p.want)) << p.what;
}

} // namespace
