// Laying out and building a 2,000-character paragraph through the text
// renderer (tokens, wrapping at a 600-pixel box, centred lines, batches by
// font texture, bounds, the vertex buffer's lock) against a baseline that
// does only the least any text drawing must: look each character's glyph
// up in a hash map and write its quad, pen moving along one line. Both use
// the same glyphs of a font of printable ASCII and Latin-1 on one page and
// write into memory they keep between runs.
//
// BM_BuildOverBaseline alternates rounds of each, times them in the
// thread's processor time and reports the median of the per-round ratios.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/support/Ratio.h"
#include "engine/core/Singleton.h"
#include "engine/render/DirectXGraphics.h"
#include "engine/render/ResourceFont.h"
#include "engine/render/ResourceTexture.h"
#include "engine/render/TextRenderer.h"
#include "engine/resources/ResourceManager.h"
#include "platform/gfx/GfxDisplay.h"
#include "tools/texfix/TextureFixtures.h"

namespace {

constexpr int kCharacters = 2000;
constexpr int kPage = 256;

// The font: every code of 32..126 and 160..255 in cells of 16 x 20 on one
// 256 x 256 page, 5 to 11 texels wide, one texel of space each side.
cFontData MakeFont() {
    cFontData font;
    font.textureNames = {"bench_page"};
    font.height = 20;
    font.space = 5;
    int cell = 0;
    for (uint32_t c = 32; c < 256; ++c) {
        if (c > 126 && c < 160)
            continue;
        FontGlyph g;
        g.rectLeft = (cell % 16) * 16;
        g.rectTop = (cell / 16) * 20;
        g.rectRight = g.rectLeft + 5 + static_cast<int>(c % 7);
        g.rectBottom = g.rectTop + 19;
        g.left = 1.0f;
        g.right = 1.0f;
        font.glyphs.Set(c, g);
        ++cell;
    }
    return font;
}

// Words of 2 to 10 letters (a few capitals and accented ones) with
// punctuation, one blank between words: kCharacters in all.
std::u16string MakeParagraph() {
    std::u16string text;
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    while (text.size() < kCharacters) {
        const uint32_t length = 2 + next(9);
        for (uint32_t i = 0; i < length; ++i) {
            const uint32_t pick = next(40);
            text += pick < 2 ? static_cast<char16_t>(0xE9 + pick) : static_cast<char16_t>((i == 0 && pick < 6 ? 'A' : 'a') + next(26));
        }
        if (next(8) == 0)
            text += next(2) ? u',' : u'.';
        text += u' ';
    }
    text.resize(kCharacters);
    return text;
}

struct Bench {
    void* window = nullptr;
    std::string folder;
    cResourceFont* font = nullptr;
    cTextMesh* mesh = nullptr;
    std::u16string paragraph = MakeParagraph();
    // The baseline's glyphs, page size and output.
    std::unordered_map<char16_t, FontGlyph> glyphs;
    std::vector<cTextVertex> vertices;
    // Texel to texture coordinate factors, as the renderer keeps per page.
    float invWidth = 1.0f / kPage, invHeight = 1.0f / kPage;

    Bench() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        window = GfxCreateHiddenWindow(64, 48);
        cDirectXGraphics* g = cDirectXGraphics::Instance();
        g->SetDesktop(1920, 1080, GfxRect{0, 0, 1920, 1080});
        g->SetDisplayModeHandler([](int, int, int, int, bool) {});
        cVideoSettings s;
        s.width = 64;
        s.height = 48;
        s.window = true;
        g->CreateDevice(s, window);

        char pattern[] = "/tmp/pellorin-bench-XXXXXX";
        folder = mkdtemp(pattern);
        std::filesystem::create_directories(folder + "/data");
        std::ofstream(folder + "/data/bench_page.png", std::ios::binary)
            << texfix::WritePng(texfix::MakeSolid(kPage, kPage, 0xFFFFFFFFu));
        std::filesystem::current_path(folder);
        cResourceManager::Instance()->AddResourceFile("data");

        const cFontData data = MakeFont();
        font = new cResourceFont("bench", cResourceSource());
        mesh = new cTextMesh();
        // The mesh's reference loads the font (from no bytes: empty); the
        // description made here replaces that.
        mesh->SetFont(font);
        font->SetDescription(data);
        mesh->SetFlags(cTextMesh::kAlignCentre);
        for (const cGlyphTable::Entry& e : data.glyphs.Entries())
            glyphs.emplace(static_cast<char16_t>(e.code), e.glyph);
        vertices.resize(paragraph.size() * 4);
    }

    // Everything goes before the program's exit handlers run.
    ~Bench() {
        delete mesh;
        delete font;
        SingletoneBase::DestroyAll();
        if (window)
            GfxDestroyWindow(window);
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    void Ours() { cTextRenderer::Instance()->Text().BuildText(*mesh, {0, 0, 600, 400}, paragraph, 0); }

    void Baseline() {
        float pen = 0.0f;
        cTextVertex* v = vertices.data();
        for (char16_t c : paragraph) {
            auto it = glyphs.find(c);
            if (it == glyphs.end())
                continue;
            const FontGlyph& g = it->second;
            const float x0 = pen + g.left, w = g.Width(), h = g.Height();
            const float u0 = static_cast<float>(g.rectLeft) * invWidth;
            const float u1 = static_cast<float>(g.rectRight) * invWidth;
            const float v0 = static_cast<float>(g.rectTop) * invHeight;
            const float v1 = (static_cast<float>(g.rectBottom) + 1.0f) * invHeight;
            v[0] = {x0, 0.0f, 0.0f, u0, v1};
            v[1] = {x0, h, 0.0f, u0, v0};
            v[2] = {x0 + w, h, 0.0f, u1, v0};
            v[3] = {x0 + w, 0.0f, 0.0f, u1, v1};
            v += 4;
            pen = x0 + w + g.right;
        }
        benchmark::DoNotOptimize(vertices.data());
        benchmark::ClobberMemory();
    }
};

Bench& TheBench() {
    static Bench bench;
    return bench;
}

uint32_t Drawable(const std::u16string& text) {
    return static_cast<uint32_t>(std::count_if(text.begin(), text.end(), [](char16_t c) { return c != u' '; }));
}

void BM_BuildText(benchmark::State& state) {
    Bench& b = TheBench();
    b.Ours();
    if (b.mesh->GetGlyphCount() != Drawable(b.paragraph)) {
        state.SkipWithError(("the text renderer built " + std::to_string(b.mesh->GetGlyphCount()) + " glyphs of " +
                             std::to_string(Drawable(b.paragraph)))
                                .c_str());
        return;
    }
    for (auto _ : state)
        b.Ours();
    state.counters["lines"] = static_cast<double>(b.mesh->GetBounds().max.y / 20.0f);
    state.SetItemsProcessed(state.iterations() * kCharacters);
}

void BM_HashAndQuadBaseline(benchmark::State& state) {
    Bench& b = TheBench();
    for (auto _ : state)
        b.Baseline();
    state.SetItemsProcessed(state.iterations() * kCharacters);
}

// The thread's processor time in seconds: other work on a shared machine
// does not count for either side.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BM_BuildOverBaseline(benchmark::State& state) {
    Bench& b = TheBench();
    constexpr int kPerRound = 100;
    for (int i = 0; i < kPerRound; ++i) { // both warm
        b.Ours();
        b.Baseline();
    }
    bench::cRatio ratio("text: 2,000-character paragraph built vs hash look-up and quad", 2.0, "us");
    // Each round times its sides in the other order than the round before,
    // so neither always runs on what the other left in the caches.
    auto timed = [&](auto side) {
        const double t0 = ThreadSeconds();
        for (int i = 0; i < kPerRound; ++i)
            side();
        return (ThreadSeconds() - t0) / kPerRound;
    };
    bool oursFirst = true;
    for (auto _ : state) {
        double ours = 0.0, base = 0.0;
        if (oursFirst) {
            ours = timed([&] { b.Ours(); });
            base = timed([&] { b.Baseline(); });
        } else {
            base = timed([&] { b.Baseline(); });
            ours = timed([&] { b.Ours(); });
        }
        oursFirst = !oursFirst;
        ratio.Add(ours, base);
    }
    ratio.Report(state);
}

} // namespace

BENCHMARK(BM_HashAndQuadBaseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildText)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildOverBaseline)->Iterations(60)->Unit(benchmark::kMillisecond);
