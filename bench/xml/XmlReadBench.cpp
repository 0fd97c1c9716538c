// Reading a generated XML document of a few megabytes into the tree, against
// pugixml parsing the same bytes. BM_XmlRatio times both on every iteration
// and reports our time over pugixml's as the counter "ratio".
#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <chrono>
#include <string>

#include "engine/core/MemoryStream.h"
#include "engine/core/XmlDocument.h"

namespace {

// Shaped like the game's data: catalogues of elements with several
// attributes, some text, comments and entities, nested a few levels.
const std::string& Document() {
    static const std::string doc = [] {
        std::string d = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- generated catalogue -->\n<buildings>\n";
        for (int i = 0; i < 12000; ++i) {
            const std::string n = std::to_string(i);
            d += "\t<building id=\"b" + n + "\" type=\"hotel\" cost=\"" + std::to_string(i * 37 % 5000) +
                 "\" width=\"3\" height=\"2\" caption=\"Hotel &quot;" + n + "&quot;\">\n";
            d += "\t\t<level index=\"1\" time=\"12.5\" workers=\"2\" material=\"wood\"/>\n";
            d += "\t\t<level index=\"2\" time=\"20.0\" workers=\"3\" material=\"stone\"/>\n";
            d += "\t\t<description>A fine place to stay &amp; rest, number " + n + "</description>\n";
            d += "\t</building>\n";
        }
        d += "</buildings>\n";
        return d;
    }();
    return doc;
}

double OursOnce(const std::string& text) {
    const auto t0 = std::chrono::steady_clock::now();
    cMemoryStream stream(text.data(), static_cast<uint32_t>(text.size()));
    cXmlDocument doc("");
    if (!doc.Load(stream))
        std::abort();
    benchmark::DoNotOptimize(doc.GetRoot().GetFirstChild());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double PugiOnce(const std::string& text) {
    const auto t0 = std::chrono::steady_clock::now();
    pugi::xml_document doc;
    if (!doc.load_buffer(text.data(), text.size()))
        std::abort();
    benchmark::DoNotOptimize(doc.first_child());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_XmlRead_Pugixml(benchmark::State& state) {
    const std::string& text = Document();
    for (auto _ : state)
        PugiOnce(text);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void BM_XmlRead_Ours(benchmark::State& state) {
    const std::string& text = Document();
    for (auto _ : state)
        OursOnce(text);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void BM_XmlRatio(benchmark::State& state) {
    const std::string& text = Document();
    double ours = 0, pugi = 0;
    for (auto _ : state) {
        pugi += PugiOnce(text);
        ours += OursOnce(text);
    }
    state.counters["ratio"] = pugi > 0 ? ours / pugi : 0;
    state.counters["MB"] = static_cast<double>(text.size()) / (1024.0 * 1024.0);
}

} // namespace

BENCHMARK(BM_XmlRead_Pugixml)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlRead_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlRatio)->Unit(benchmark::kMillisecond);
