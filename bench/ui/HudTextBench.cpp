// The texts the level's and the map's panels write every frame, over 600
// frames (ten seconds): the two tourist counters, the level clock, the
// medal's target time and the map panel's time left until ten million
// (worked out from a float that changes every frame). Each is a real text
// object; after the writes of a frame every text visual is made ready to
// draw, so a text whose characters were written again rebuilds its mesh.
//
// Ours: the display's shown texts (cShownText, SetTimeText through it),
// which write only when the characters change. Baseline: "text" written on
// every object every frame. Same objects, same values, same font.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/HiddenDevice.h"
#include "bench/support/Ratio.h"
#include "engine/render/TextRenderer.h"
#include "engine/resources/ResourceManager.h"
#include "engine/scene/GameText.h"
#include "engine/scene/SceneManager.h"
#include "game/ui/ShownText.h"
#include "game/ui/TimeText.h"
#include "tools/gscene/GSceneBuilder.h"
#include "tools/texfix/TextureFixtures.h"

namespace {

constexpr int kFrames = 600;
constexpr float kStep = 1.0f / 60.0f;

// Digits, ':' and '/', 10 x 16 cells on one 128 x 32 page.
std::string FontResource() {
    std::string xml = "<?xml version=\"1.0\"?>\n<resources><resource name=\"hud\" type=\"font\" space=\"4\">"
                      "<texture name=\"hud_page\"/>";
    const std::string chars = "0123456789:/-+";
    for (size_t i = 0; i < chars.size(); ++i) {
        const int l = static_cast<int>(i % 12) * 10, t = static_cast<int>(i / 12) * 16;
        xml += "<symbol char=\"" + std::to_string(chars[i]) + "\" rect=\"" + std::to_string(l) + " " +
               std::to_string(t) + " " + std::to_string(l + 8) + " " + std::to_string(t + 15) +
               "\" left=\"1\" right=\"1\" tex_id=\"0\"/>";
    }
    return xml + "</resource></resources>\n";
}

struct Hud {
    std::vector<cGameText*> texts; // tourists x2, clock, goal, ten-million time

    Hud() {
        bench::HiddenDevice(256, 256);
        char pattern[] = "/tmp/pellorin-hudbench-XXXXXX";
        const std::string folder = mkdtemp(pattern);
        std::filesystem::create_directories(folder + "/data/models");
        std::ofstream(folder + "/data/hud_page.png", std::ios::binary)
            << texfix::WritePng(texfix::MakeSolid(128, 32, 0xFFFFFFFFu));
        std::ofstream(folder + "/data/fonts.resource") << FontResource();
        gscenefix::cGSceneBuilder builder;
        std::string error;
        if (!gscenefix::BuildFromText("mesh line\nquad 0 0 120 20\n", builder, &error) ||
            !builder.WriteFile(folder + "/data/models/m.gscene", &error))
            std::abort();
        std::filesystem::current_path(folder);
        cResourceManager::Instance()->AddResourceFile("data");
        cTextRenderer::Instance()->Text().AddFont(0, "hud");
        cGameObject* root = cSceneManager::Instance()->GetRoot();
        for (const char* name : {"tourist", "tourist_big", "cur_time", "goal_time", "ten_million"}) {
            auto* text = static_cast<cGameText*>(cSceneManager::Instance()->CreateObject("text", name, root));
            text->SetModel("m.line"); // the layout box
            text->Properties().SetByName("font_id", "0");
            texts.push_back(text);
        }
        if (!cTextRenderer::Instance()->Text().GetFont(0))
            std::abort();
    }

    void Prepare() {
        for (cGameText* text : texts)
            text->GetTextVisual().Prepare();
    }
};

// The values of frame i: 37 tourists, the clock from 61 s, a gold target
// of 150 s, and the ten-million countdown from a float income curve.
struct Frame {
    int tourists = 37;
    float clock, goal = 150.0f, tenMillion;
    explicit Frame(int i) : clock(61.0f + kStep * static_cast<float>(i)), tenMillion(2500.0f - 1.37f * kStep * static_cast<float>(i)) {}
};

void BM_ShownTextsOverWritingEveryFrame(benchmark::State& state) {
    static Hud hud;
    std::vector<cShownText> shown;
    for (cGameText* text : hud.texts)
        shown.emplace_back(text);
    const auto ours = [&] {
        for (int i = 0; i < kFrames; ++i) {
            const Frame f(i);
            shown[0].SetInt(f.tourists);
            shown[1].SetInt(f.tourists);
            SetTimeText(f.clock, shown[2]);
            SetTimeText(f.goal, shown[3]);
            SetTimeText(f.tenMillion, shown[4]);
            hud.Prepare();
        }
    };
    const auto base = [&] {
        for (int i = 0; i < kFrames; ++i) {
            const Frame f(i);
            hud.texts[0]->Properties().SetByName("text", std::to_string(f.tourists));
            hud.texts[1]->Properties().SetByName("text", std::to_string(f.tourists));
            SetTimeText(f.clock, hud.texts[2]);
            SetTimeText(f.goal, hud.texts[3]);
            SetTimeText(f.tenMillion, hud.texts[4]);
            hud.Prepare();
        }
        // The shown texts' memory of what they wrote is out of date now.
        for (cShownText& s : shown)
            s.Forget();
    };
    bench::RunRatio(state, bench::cRatio("ui: panel texts, 600 frames (5 texts)", bench::kNoTarget, "ms"), 1, ours,
                    base);
}
BENCHMARK(BM_ShownTextsOverWritingEveryFrame)->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace
