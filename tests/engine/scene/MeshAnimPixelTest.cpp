// One animated model of each kind drawn at two times and read back.
#include <algorithm>

#include "tests/engine/scene/MeshAnimFixture.h"
#include "tools/texfix/TextureFixtures.h"

namespace {

// In pixels with y up (the window is 64 x 48): a morphed quad that moves
// right along the top, a texture-frame quad in the middle and a skinned
// quad that moves right along the bottom.
const char* const kAnimated = R"(
mesh slide xyz,tex1
part white
quad 4 34 20 46
keys 0 1
morph position
frame 4 34 0  4 46 0  20 46 0  20 34 0
frame 40 34 0  40 46 0  56 46 0  56 34 0
clip go 0 1 1

mesh flag xyz,tex1
part checker
quad 24 18 40 30 uv 0 0 0.5 0.5
frames 0.5 0.5 4 2
clip cycle 0 4 1

mesh arm xyz,tex1
part white
quad 4 2 20 14
keys 0 1 2 3
node 1 0
bone all weights 0 1  1 1  2 1  3 1
channel 1
pose move 0 0 0
pose move 0 0 0
pose move 36 0 0
pose move 36 0 0
clip left 0 1 1
clip right 2 3 1
)";

constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kYellow = 0xFFFFFF00u;
constexpr uint32_t kCyan = 0xFF00FFFFu;
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGreen = 0xFF00FF00u;

int ChannelDistance(uint32_t a, uint32_t b) {
    int d = 0;
    for (int shift : {0, 8, 16})
        d = std::max(d, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
    return d;
}

class MeshAnimPixelTest : public MeshAnimFixture {
protected:
    void SetUp() override {
        MeshAnimFixture::SetUp();
        // 2 x 2 texels: red, green on top; blue, white below.
        cImage checker = texfix::MakeSolid(2, 2, kRed);
        const uint32_t others[3] = {kGreen, 0xFF0000FFu, 0xFFFFFFFFu};
        for (uint32_t i = 1; i < 4; ++i)
            std::memcpy(checker.Row(i / 2) + 4 * (i % 2), &others[i - 1], 4);
        Put("checker.png", texfix::WritePng(checker));
        Put("white.png", texfix::WritePng(texfix::MakeSolid(2, 2, 0xFFFFFFFFu)));
        Open(kAnimated);
        for (auto [model, name] : {std::pair{&slide, "anim.slide"}, {&flag, "anim.flag"}, {&arm, "anim.arm"}}) {
            model->SetModel(name, true);
            ASSERT_NE(model->GetController(), nullptr) << name;
        }
    }
    void TearDown() override {
        // Materials hold textures: they go before the resource manager does.
        for (cModelInstance* m : {&slide, &flag, &arm})
            m->SetModel("", true);
        MeshAnimFixture::TearDown();
    }

    std::vector<uint32_t> DrawAll() {
        g->BeginFrame();
        g->Clear(GFXCLEAR_TARGET | GFXCLEAR_ZBUFFER, kBlack, 1.0f, 0);
        test::UsePixelSpace(kWidth, kHeight);
        g->SetWorldMatrix(cMatrix());
        const float yellow[4] = {1, 1, 0, 1}, white[4] = {1, 1, 1, 1}, cyan[4] = {0, 1, 1, 1};
        slide.Draw(yellow);
        flag.Draw(white);
        arm.Draw(cyan);
        return ReadBack();
    }

    struct Probe {
        int x, row; // row 0 at the top
        uint32_t expected;
    };
    void Expect(const std::vector<uint32_t>& pixels, std::initializer_list<Probe> probes) {
        for (const Probe& p : probes) {
            const uint32_t got = pixels[p.row * kWidth + p.x];
            EXPECT_LE(ChannelDistance(got, p.expected), 3)
                << "pixel (" << p.x << ", " << p.row << ") is 0x" << std::hex << got << ", expected 0x" << p.expected;
        }
    }

    cModelInstance slide, flag, arm;
};

TEST_F(MeshAnimPixelTest, EachKindShowsItsPoseAtTwoTimes) {
    ASSERT_TRUE(slide.GetController()->Play(0, Params("go")));
    ASSERT_TRUE(flag.GetController()->Play(0, Params("cycle")));
    ASSERT_TRUE(arm.GetController()->Play(0, Params("left")));
    for (cModelInstance* m : {&slide, &flag, &arm})
        m->GetController()->Update(0.0f);
    Expect(DrawAll(), {{12, 8, kYellow}, {48, 8, kBlack},   // morph: first key frame
                       {32, 24, kRed},                      // frame 0: the top-left texel
                       {12, 40, kCyan}, {48, 40, kBlack}}); // skin: "left"

    ASSERT_TRUE(arm.GetController()->Play(0, Params("right")));
    slide.GetController()->Update(1.0f);
    flag.GetController()->Update(0.3f);
    arm.GetController()->Update(0.1f);
    Expect(DrawAll(), {{12, 8, kBlack}, {48, 8, kYellow},   // morph: last key frame
                       {32, 24, kGreen},                    // frame 1: the top-right texel
                       {12, 40, kBlack}, {48, 40, kCyan}}); // skin: "right"
}

} // namespace
