// The graphics object's arithmetic and bookkeeping that needs no device.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/render/Aspect.h"
#include "engine/core/Config.h"
#include "engine/render/DeviceResource.h"
#include "engine/render/DirectXGraphics.h"
#include "engine/render/DirectXIndexBuffer.h"
#include "engine/render/DirectXTexture.h"
#include "engine/render/DirectXVertexBuffer.h"
#include "engine/core/Singleton.h"

namespace {
// Checks the graphics object and its helpers through results that can be had with no device: mode
// and letterbox sizes, settings bound to config keys, interned state blocks, the render target
// pool, the device resource list and buffer layouts. Tests on the fixture start from a newly built
// graphics object whose display mode requests are caught by a handler and recorded, so a Reset
// that returns false can still be judged by what it asked for. The resource list is shared by the
// whole process, so its tests compare counts with one taken beforehand and use logging members to
// see the order of calls. Buffer tests read back counts, capacities, strides and offsets after
// resizing or changing format.
class GraphicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Singletons left by an earlier test would bring their settings along, so they go before
        // the graphics object is made.
        SingletoneBase::DestroyAll();
        g = cDirectXGraphics::Instance();
        // The handler writes into this fixture's vector; TearDown destroys the graphics object
        // while the fixture still exists.
        g->SetDisplayModeHandler([this](int x, int y, int w, int h, bool full) {
            modes.push_back({x, y, w, h, full});
        });
    }
    void TearDown() override { SingletoneBase::DestroyAll(); }

    struct Mode { int x, y, w, h; bool full; };
    cDirectXGraphics* g = nullptr;
    // Requests pile up over the cases of a test, so a case looks at back() after its own Reset.
    std::vector<Mode> modes;
};

cVideoSettings Video(int w, int h, bool window, bool widescreen) {
    cVideoSettings s;
    s.width = w;
    s.height = h;
    s.window = window;
    s.widescreen = widescreen;
    return s;
}
} // namespace

// The candidates met here are 5:4, 4:3, 8:5, 5:3 and 16:9. A ratio between two goes to the closer:
// 1.5 is 0.1 from 8:5 but 0.167 from 4:3. One beyond the ends takes the end class, as 2.4 takes
// 16:9 and 1.0 takes 5:4.
TEST(Aspect, MatchesNearestStandardClass) {
    struct Case { float ratio; int n, d; } cases[] = {
        {1.3333334f, 4, 3}, {1.7777778f, 16, 9}, {1.6f, 8, 5}, {1.5f, 8, 5}, {1.25f, 5, 4},
        {2.4f, 16, 9}, {1366.0f / 768.0f, 16, 9}, {1.0f, 5, 4}, {1.65f, 5, 3},
    };
    for (const Case& c : cases) {
        cAspect a;
        MatchAspect(c.ratio, a);
        EXPECT_EQ(a.numerator, c.n) << c.ratio;
        EXPECT_EQ(a.denominator, c.d) << c.ratio;
        EXPECT_EQ(a.ratio, c.ratio); // the exact ratio is kept for letterboxing
    }
}

TEST_F(GraphicsTest, BackBufferRectAndLetterbox) {
    struct Case {
        int desktopW, desktopH;
        GfxRect work;
        GfxRect frame; // the window manager's frame around a window (left, top, right, bottom)
        // In full screen the widescreen flag picks bars over stretching; the windowed rows leave
        // it false and still get bars when the shape differs from the design screen.
        cVideoSettings request;
        // A window is centred with its frame, then the position moves in by the left and top
        // frame. For 1024 x 768 in {1, 24, 1, 5} the outside is 1026 x 797, so on 1280 x 800 x is
        // 127 + 1 = 128 and y is 1 + 24 = 25.
        int width, height, x, y;         // resulting back buffer and window position
        // Sizes round down at each step. A work height of 780 less 24 + 5 of frame leaves 751; 751
        // * 4 / 3 gives a width of 1001, and 1001 * 3 / 4 gives a picture height of 750, one row
        // less than the window.
        uint32_t vpW, vpH;               // main viewport
        // Half of what the picture leaves over, rounded down: (1920 - 1440) / 2 = 240 at the
        // sides, while the single spare row of 751 against 750 gives 0.
        int boxX, boxY;                  // letterbox offset
    } cases[] = {
        // Full screen keeps the requested aspect with bars; stretching fills the desktop.
        {1920, 1080, {0, 0, 1920, 1040}, {}, Video(1024, 768, false, true), 1920, 1080, 0, 0, 1440, 1080, 240, 0},
        {1920, 1080, {0, 0, 1920, 1040}, {}, Video(1024, 768, false, false), 1920, 1080, 0, 0, 1920, 1080, 0, 0},
        {1280, 1024, {0, 0, 1280, 1000}, {}, Video(1280, 720, false, true), 1280, 1024, 0, 0, 1280, 720, 0, 152},
        {1280, 800, {0, 0, 1280, 800}, {}, Video(1024, 768, false, true), 1280, 800, 0, 0, 1066, 800, 107, 0},
        // A window that fits keeps its size and is centred in the work area.
        {1280, 1024, {0, 30, 1280, 1024}, {}, Video(1024, 768, true, false), 1024, 768, 128, 143, 1024, 768, 0, 0},
        // With its frame: a 1024 x 768 window just fits on a 1280 x 800 screen.
        {1280, 800, {0, 0, 1280, 800}, {1, 24, 1, 5}, Video(1024, 768, true, false), 1024, 768, 128, 25, 1024, 768, 0, 0},
        // Too large with its frame: the largest of the design aspect that fits, the
        // picture in it with the bar its rounding leaves.
        {1280, 800, {0, 0, 1280, 780}, {1, 24, 1, 5}, Video(1024, 768, true, false), 1001, 751, 139, 24, 1001, 750, 0, 0},
        {1366, 768, {0, 0, 1366, 728}, {}, Video(1920, 1080, true, false), 970, 728, 198, 0, 970, 727, 0, 0},
        // A window of another shape shows the design screen with bars beside it.
        {1920, 1080, {0, 0, 1920, 1040}, {}, Video(1280, 720, true, false), 1280, 720, 320, 160, 960, 720, 160, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.request.width << " x " << c.request.height << " on " << c.work.right
                                        << " x " << c.work.bottom << (c.request.window ? " windowed" : " full screen"));
        g->SetDesktop(c.desktopW, c.desktopH, c.work);
        // One graphics object serves all the rows, so an empty frame is set too; otherwise the
        // frame of an earlier row would still count.
        g->SetWindowFrame(c.frame);
        g->SetVirtualScreen(GfxRect{0, 0, 1024, 768});
        EXPECT_FALSE(g->Reset(c.request)); // no device: the mode is computed, nothing applied
        ASSERT_FALSE(modes.empty());
        const Mode& m = modes.back();
        EXPECT_EQ(m.w, c.width);
        EXPECT_EQ(m.h, c.height);
        EXPECT_EQ(m.full, !c.request.window);
        // The position is compared for windows only; for full screen the size and the flag are
        // what matter.
        if (c.request.window) {
            EXPECT_EQ(m.x, c.x);
            EXPECT_EQ(m.y, c.y);
        }
        EXPECT_EQ(g->GetMainViewport().width, c.vpW);
        EXPECT_EQ(g->GetMainViewport().height, c.vpH);
        EXPECT_EQ(g->GetLetterboxX(), c.boxX);
        EXPECT_EQ(g->GetLetterboxY(), c.boxY);
        // The screen viewport has to start where the letterbox offset says, or drawing would be
        // shifted against the bars.
        GfxViewport screen = g->GetScreenViewport();
        EXPECT_EQ(screen.x, static_cast<uint32_t>(c.boxX));
        EXPECT_EQ(screen.y, static_cast<uint32_t>(c.boxY));
    }
}

// The limit is exclusive: 800 x 600 forces full screen and 801 x 601 allows a window. 1024 x 600
// shows that too small a height is enough by itself.
TEST_F(GraphicsTest, SmallDesktopsAlwaysRunFullScreen) {
    struct Case { int w, h; bool windowed; } cases[] = {{800, 600, false}, {801, 601, true}, {1024, 600, false}};
    for (const Case& c : cases) {
        g->SetDesktop(c.w, c.h, GfxRect{0, 0, c.w, c.h});
        // The accessor gives a reference to the stored record, and Reset is handed that same
        // record. Forcing full screen must therefore change the current settings only, which the
        // last check of the loop confirms.
        g->GetConfiguredSettings() = Video(640, 480, true, false);
        g->Reset(g->GetConfiguredSettings());
        EXPECT_EQ(g->GetCurrentSettings().window, c.windowed) << c.w << "x" << c.h;
        EXPECT_EQ(modes.back().full, !c.windowed);
        EXPECT_TRUE(g->GetConfiguredSettings().window); // the user's choice is kept
    }
}

// The requested shape is compared with the desktop's: 1680 x 1050 is 1.6 and 1024 x 768 is 1.333,
// so that pair is not native.
TEST_F(GraphicsTest, NativeAspect) {
    struct Case { int dw, dh, w, h; bool native; } cases[] = {
        {1280, 1024, 1280, 1024, true}, {1680, 1050, 1024, 768, false}, {1366, 768, 1366, 768, true},
    };
    for (const Case& c : cases) {
        g->SetDesktop(c.dw, c.dh, GfxRect{0, 0, c.dw, c.dh});
        g->Reset(Video(c.w, c.h, false, true));
        EXPECT_EQ(g->IsNativeAspect(), c.native) << c.dw << "x" << c.dh;
    }
}

// No Reset is called here: text set on a key is converted and shows in the configured record at
// once.
TEST_F(GraphicsTest, VideoKeysAreBoundToTheSettings) {
    cConfig* config = cConfig::Instance();
    EXPECT_EQ(config->GetInt(cConfig::kVideoWidth), 1024); // the record's defaults became the keys' values
    EXPECT_FALSE(config->GetBool(cConfig::kVideoWindow));
    config->SetString(cConfig::kVideoWidth, "800");
    config->SetString(cConfig::kVideoWindow, "true");
    config->SetString(cConfig::kVideoSyncInterval, "1");
    EXPECT_EQ(g->GetConfiguredSettings().width, 800);
    EXPECT_TRUE(g->GetConfiguredSettings().window);
    EXPECT_EQ(g->GetConfiguredSettings().syncinterval, 1);
}

// Made without the fixture, whose SetUp would create the graphics object before the keys are given
// values. Height and widescreen were set early and must survive the binding; width was not, so it
// keeps its default of 1024.
TEST(GraphicsSettings, ValuesLoadedBeforeTheObjectReachTheRecord) {
    SingletoneBase::DestroyAll();
    cConfig* config = cConfig::Instance();
    config->SetString(cConfig::kVideoHeight, "600");
    config->SetString(cConfig::kVideoWidescreen, "true");
    cDirectXGraphics* g = cDirectXGraphics::Instance();
    EXPECT_EQ(g->GetConfiguredSettings().height, 600);
    EXPECT_TRUE(g->GetConfiguredSettings().widescreen);
    EXPECT_EQ(g->GetConfiguredSettings().width, 1024);
    SingletoneBase::DestroyAll(); // the graphics object goes first and unbinds its keys
}

#ifndef NDEBUG
// Frame calls belong to the main thread; a debug build stops at one made from
// any other, device or not.
TEST_F(GraphicsTest, FrameCallsFromAnotherThreadStop) {
    // The names double as the start of the message expected when the call is stopped, so they must
    // match the text the graphics object prints.
    const std::pair<const char*, std::function<void()>> calls[] = {
        {"BeginFrame", [this] { g->BeginFrame(); }},
        {"EndFrame", [this] { g->EndFrame(); }},
        {"Clear", [this] { g->Clear(0, 0, 1.0f, 0); }},
        {"DrawIndexed", [this] { g->DrawIndexed(0, 4, 0, 2); }},
        {"DrawQuads", [this] { g->DrawQuads(0, 1); }},
    };
    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        // The death check runs its statement in a child process, so the stop ends that child and
        // the test goes on with its own graphics object intact.
        EXPECT_DEATH(std::thread(call).join(), std::string(name) + " called off the main thread");
        call(); // on the main thread it runs (and without a device does nothing)
    }
}
#endif

TEST_F(GraphicsTest, StateBlocksAreInterned) {
    cBlendState a, b;
    a.srcBlend = GFXBLEND_ONE;
    b.destBlend = GFXBLEND_ZERO; // disabled blocks differ only in factors
    // Interned blocks are compared by address: equal contents must give the same pointer. Factors
    // have no effect while blending is off, so they are overwritten with one filler value before
    // the lookup, and these two blocks become one.
    const cBlendState* pa = g->GetBlendState(a);
    EXPECT_EQ(pa, g->GetBlendState(b));
    EXPECT_EQ(pa->srcBlend, 0xFFFFFFF);
    EXPECT_EQ(pa->alphaDestBlend, 0xFFFFFFF);
    // With blending on the factors count again, so the same two blocks must now part.
    a.enabled = b.enabled = true;
    EXPECT_NE(g->GetBlendState(a), g->GetBlendState(b));
    EXPECT_EQ(g->GetBlendState(a), g->GetBlendState(a));
    cSamplerState s1, s2;
    s1.filter = s2.filter = 2;
    EXPECT_EQ(g->GetSamplerState(s1), g->GetSamplerState(s2));
    s2.addressU = GFXTADDRESS_CLAMP;
    EXPECT_NE(g->GetSamplerState(s1), g->GetSamplerState(s2));
    cDepthState d1, d2;
    d2.zWrite = false;
    EXPECT_NE(g->GetDepthState(d1), g->GetDepthState(d2));
    // Without a device nothing is current yet.
    EXPECT_FALSE(g->GetDepthWrite());
    EXPECT_FALSE(g->GetScissorTest());
}

TEST_F(GraphicsTest, RenderTargetPoolIsReused) {
    // Popping an empty stack gives null and must leave it usable for the pushes that follow.
    EXPECT_EQ(g->PopRenderTarget(), nullptr);
    // A null push asks for a target from the pool, or a new one when the pool is empty. Popping
    // such a target puts it in the pool.
    g->PushRenderTarget(nullptr);
    g->PushRenderTarget(nullptr);
    g->PushRenderTarget(nullptr);
    EXPECT_EQ(g->GetRenderTargetStackSize(), 3u);
    EXPECT_TRUE(g->GetRenderTargetPool().empty());
    // Ends up as the target popped last, which is the one pushed first.
    cDirectXTexture* last = nullptr;
    for (int i = 0; i < 3; ++i)
        last = g->PopRenderTarget();
    EXPECT_EQ(g->GetRenderTargetPool().size(), 3u);
    EXPECT_EQ(g->GetRenderTarget(), nullptr);
    g->PushRenderTarget(nullptr);
    // The pool hands back the target returned most recently, so the next null push gets that one.
    EXPECT_EQ(g->GetRenderTarget(), last);
    cDirectXTexture own(4, 4, kPixelA8R8G8B8, cDirectXTexture::kRenderTarget);
    g->PushRenderTarget(&own);
    EXPECT_EQ(g->PopRenderTarget(), &own);
    EXPECT_EQ(g->GetRenderTarget(), last); // back to the pooled target below
    g->PopRenderTarget();
    EXPECT_EQ(g->GetRenderTargetPool().size(), 3u); // the own target never joins the pool
}

namespace {
// A list member that notes its calls; its lost call may change the list.
struct Member : cDeviceResource {
    Member(std::vector<std::string>* log, std::string name) : log(log), name(std::move(name)) {}
    // The note is written before the callback runs, so whatever the callback triggers appears
    // after it in the log.
    void OnLostDevice() override {
        log->push_back("lost " + name);
        if (onLost)
            onLost();
    }
    void OnResetDevice() override { log->push_back("reset " + name); }
    std::vector<std::string>* log;
    std::string name;
    std::function<void()> onLost;
};
} // namespace

TEST(DeviceResources, ListKeepsOrderAndOneEntryEach) {
    std::vector<std::string> log;
    // Other resources may already be listed in this process, so counts are checked relative to
    // this one.
    const size_t before = GetDeviceResourceCount();
    {
        Member a(&log, "a"), b(&log, "b"), c(&log, "c");
        EXPECT_TRUE(RegisterDeviceResource(&a));
        EXPECT_TRUE(RegisterDeviceResource(&b));
        // A second registration is refused and leaves the member at its old place, as the order in
        // the log below shows.
        EXPECT_FALSE(RegisterDeviceResource(&a));
        EXPECT_TRUE(RegisterDeviceResource(&c));
        EXPECT_TRUE(UnregisterDeviceResource(&b));
        EXPECT_FALSE(UnregisterDeviceResource(&b));
        EXPECT_FALSE(IsDeviceResourceRegistered(&b));
        EXPECT_EQ(GetDeviceResourceCount(), before + 2);
        LoseDeviceResources();
        ResetDeviceResources();
        EXPECT_EQ(log, (std::vector<std::string>{"lost a", "lost c", "reset a", "reset c"}));

        // Joining again is joining at the end; the first and last can leave.
        log.clear();
        // The list goes from a, c to a, c, b, then c, b once a leaves, and c, b, a when it
        // returns.
        EXPECT_TRUE(RegisterDeviceResource(&b));
        EXPECT_TRUE(UnregisterDeviceResource(&a));
        EXPECT_TRUE(RegisterDeviceResource(&a));
        LoseDeviceResources();
        EXPECT_EQ(log, (std::vector<std::string>{"lost c", "lost b", "lost a"}));
        // Here a is the last entry and c the first, so both ends of the list are unlinked and b
        // alone remains. It is still listed when the scope closes.
        EXPECT_TRUE(UnregisterDeviceResource(&a));
        EXPECT_TRUE(UnregisterDeviceResource(&c));
        log.clear();
        LoseDeviceResources();
        EXPECT_EQ(log, (std::vector<std::string>{"lost b"}));
    }
    EXPECT_EQ(GetDeviceResourceCount(), before); // destructors leave the list
}

TEST(DeviceResources, CallbacksMayChangeTheListDuringAWalk) {
    // a, b and c are listed, d is not; b's lost call does what the case says.
    struct Case {
        const char* what;
        std::function<void(Member& a, Member& b, Member& c, Member& d)> duringB;
        // What one lost pass followed by one reset pass should write, including calls made from
        // inside b's callback.
        std::vector<std::string> log;
    } cases[] = {
        {"b leaves", [](Member&, Member& b, Member&, Member&) { UnregisterDeviceResource(&b); },
         {"lost a", "lost b", "lost c", "reset a", "reset c"}},
        {"b removes c, not called yet", [](Member&, Member&, Member& c, Member&) { UnregisterDeviceResource(&c); },
         {"lost a", "lost b", "reset a", "reset b"}},
        {"b removes a, called already", [](Member& a, Member&, Member&, Member&) { UnregisterDeviceResource(&a); },
         {"lost a", "lost b", "lost c", "reset b", "reset c"}},
        {"b adds d, called in the same pass",
         [](Member&, Member&, Member&, Member& d) { RegisterDeviceResource(&d); },
         {"lost a", "lost b", "lost c", "lost d", "reset a", "reset b", "reset c", "reset d"}},
        {"b runs a nested walk in which c leaves",
         [](Member&, Member&, Member& c, Member&) {
             // The nested reset pass reaches a, b and c before c leaves. The outer lost pass then
             // resumes after b and must find that c is gone, so "lost c" is missing and the final
             // reset pass names only a and b.
             ResetDeviceResources();
             UnregisterDeviceResource(&c);
         },
         {"lost a", "lost b", "reset a", "reset b", "reset c", "reset a", "reset b"}},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.what);
        const size_t before = GetDeviceResourceCount();
        std::vector<std::string> log;
        {
            Member a(&log, "a"), b(&log, "b"), c(&log, "c"), d(&log, "d");
            for (Member* m : {&a, &b, &c})
                ASSERT_TRUE(RegisterDeviceResource(m));
            // Only b gets a callback. It refers to the members by reference, so both walks take
            // place inside their scope.
            b.onLost = [&] { cs.duringB(a, b, c, d); };
            LoseDeviceResources();
            ResetDeviceResources();
        }
        EXPECT_EQ(log, cs.log);
        // Destroying the members takes out those still listed, d included when the callback added
        // it.
        EXPECT_EQ(GetDeviceResourceCount(), before);
    }
}

// The capacities fit the count plus a tenth of it, rounded down, plus 2: 100 + 10 + 2 = 112, 113 +
// 11 + 2 = 126 and 10 + 1 + 2 = 13. A count that still fits, such as 105 in 112, leaves the
// capacity alone.
TEST(Buffers, GrowthRuleAndCapacities) {
    cDirectXIndexBuffer ib;
    ib.Resize(100);
    EXPECT_EQ(ib.GetCapacity(), 112u);
    ib.Resize(105);
    EXPECT_EQ(ib.GetCapacity(), 112u);
    ib.Resize(113);
    EXPECT_EQ(ib.GetCapacity(), 126u);
    const uint16_t six[6] = {0, 1, 2, 2, 3, 0};
    // Setting data sizes the buffer to exactly what is given, even when that is smaller than
    // before.
    ib.SetData(six, 6);
    EXPECT_EQ(ib.GetCapacity(), 6u);
    EXPECT_EQ(ib.GetCount(), 6u);

    cDirectXVertexBuffer vb(GFXFVF_XYZ | GFXFVF_DIFFUSE | GFXFVF_TEX1, nullptr, 0);
    // Three floats of position, four bytes of colour and two floats of texture coordinates: 12 + 4
    // + 8.
    EXPECT_EQ(vb.GetStride(), 24u);
    vb.Resize(10);
    EXPECT_EQ(vb.GetCapacity(), 13u);
    const size_t before = GetDeviceResourceCount();
    // Turning dynamic drops the contents and puts the buffer on the device resource list.
    // Repeating the call must not list it twice, and turning static takes it off.
    vb.SetDynamic(true);
    EXPECT_EQ(vb.GetCount(), 0u);
    EXPECT_EQ(vb.GetCapacity(), 0u);
    EXPECT_EQ(GetDeviceResourceCount(), before + 1);
    vb.SetDynamic(true);
    EXPECT_EQ(GetDeviceResourceCount(), before + 1);
    vb.SetDynamic(false);
    EXPECT_EQ(GetDeviceResourceCount(), before);
    vb.Resize(10);
    vb.SetFormat(GFXFVF_XYZ | GFXFVF_DIFFUSE | GFXFVF_TEX1, nullptr, 0); // same format: kept
    EXPECT_EQ(vb.GetCount(), 10u);
    // A different format drops the vertices, since their bytes were laid out for the old stride.
    vb.SetFormat(GFXFVF_XYZ, nullptr, 0);
    EXPECT_EQ(vb.GetCount(), 0u);
    EXPECT_EQ(vb.GetStride(), 12u);
}

TEST(Buffers, ElementOffsets) {
    cDirectXVertexBuffer fvf(GFXFVF_XYZ | GFXFVF_DIFFUSE | GFXFVF_TEX1, nullptr, 0);
    // A component the format lacks gives the stride, here 24 for the normal, so a caller can tell
    // it from a real offset.
    struct Case { uint32_t component, offset; } fvfCases[] = {
        {0x100, 16}, {GFXFVF_DIFFUSE, 12}, {GFXFVF_XYZ, 0}, {GFXFVF_NORMAL, 24}, {0x200, 24},
    };
    for (const Case& c : fvfCases)
        EXPECT_EQ(fvf.GetElementOffset(c.component), c.offset) << std::hex << c.component;
    const GfxVertexElement elements[] = {
        {0, 0, GFXDECLTYPE_FLOAT3, 0, GFXDECLUSAGE_POSITION, 0},
        {0, 12, GFXDECLTYPE_FLOAT3, 0, GFXDECLUSAGE_NORMAL, 0},
        {0, 24, GFXDECLTYPE_FLOAT4, 0, GFXDECLUSAGE_BLENDWEIGHT, 0},
        {0, 40, GFXDECLTYPE_UBYTE4, 0, GFXDECLUSAGE_BLENDINDICES, 0},
        {0, 44, GFXDECLTYPE_FLOAT2, 0, GFXDECLUSAGE_TEXCOORD, 0},
        {0, 52, GFXDECLTYPE_FLOAT2, 0, GFXDECLUSAGE_TEXCOORD, 1},
        GFXDECL_END,
    };
    // The count of 7 includes the end marker. The stride is the end of the furthest element: 52 +
    // 8 = 60.
    cDirectXVertexBuffer decl(cDirectXVertexBuffer::kDeclarationFvf, elements, 7);
    EXPECT_EQ(decl.GetStride(), 60u);
    // 0x100 finds texture coordinate set 0 and 0x200 set 1. There is no third set and no colour,
    // so 0x300 and the diffuse component give the stride of 60.
    struct Case2 { uint32_t component, offset; } declCases[] = {
        {GFXFVF_XYZ, 0}, {GFXFVF_NORMAL, 12}, {0x100, 44}, {0x200, 52}, {0x300, 60}, {GFXFVF_DIFFUSE, 60},
    };
    for (const Case2& c : declCases)
        EXPECT_EQ(decl.GetElementOffset(c.component), c.offset) << std::hex << c.component;
}

TEST(Buffers, ADifferentDeclarationIsHonoured) {
    const GfxVertexElement a[] = {{0, 0, GFXDECLTYPE_FLOAT3, 0, GFXDECLUSAGE_POSITION, 0},
                                  {0, 12, GFXDECLTYPE_FLOAT2, 0, GFXDECLUSAGE_TEXCOORD, 0}, GFXDECL_END};
    const GfxVertexElement b[] = {{0, 0, GFXDECLTYPE_FLOAT3, 0, GFXDECLUSAGE_POSITION, 0},
                                  {0, 12, GFXDECLTYPE_FLOAT3, 0, GFXDECLUSAGE_NORMAL, 0},
                                  {0, 24, GFXDECLTYPE_FLOAT2, 0, GFXDECLUSAGE_TEXCOORD, 0}, GFXDECL_END};
    cDirectXVertexBuffer vb(cDirectXVertexBuffer::kDeclarationFvf, a, 3);
    vb.Resize(4);
    vb.SetFormat(cDirectXVertexBuffer::kDeclarationFvf, a, 3); // the same elements: nothing changes
    EXPECT_EQ(vb.GetCount(), 4u);
    // The format code is the same for both declarations, so the change can only be seen by
    // comparing the elements themselves.
    vb.SetFormat(cDirectXVertexBuffer::kDeclarationFvf, b, 4);
    EXPECT_EQ(vb.GetStride(), 32u);
    // Four entries were passed and three are kept: the end marker is not stored.
    EXPECT_EQ(vb.GetElements().size(), 3u);
    EXPECT_EQ(vb.GetElementOffset(GFXFVF_NORMAL), 12u);
    EXPECT_EQ(vb.GetCount(), 0u);
}
