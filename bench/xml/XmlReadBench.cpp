// Reading XML text into the engine's tree against pugixml parsing the same
// bytes. Each side pays what its caller pays: our document is loaded from a
// memory stream made from the bytes (a resource read hands the reader such a
// stream), pugixml copies the bytes into its own buffer; both trees are
// freed again. The main case is many documents of the size the game reads;
// the single large catalogue is the second case.
#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <cstdlib>
#include <string>
#include <vector>

#include "bench/support/Ratio.h"
#include "bench/xml/XmlSamples.h"
#include "engine/core/MemoryStream.h"
#include "engine/core/XmlDocument.h"

namespace {

const std::vector<std::string>& GameDocuments() {
    static const std::vector<std::string> docs = xmlsamples::GameDocuments(400);
    return docs;
}

const std::vector<std::string>& LargeDocument() {
    static const std::vector<std::string> docs = {xmlsamples::LargeCatalogue()};
    return docs;
}

void ReadOurs(const std::vector<std::string>& docs) {
    for (const std::string& text : docs) {
        cMemoryStream stream(text.data(), static_cast<uint32_t>(text.size()));
        cXmlDocument doc("");
        if (!doc.Load(stream))
            std::abort();
        benchmark::DoNotOptimize(doc.GetRoot().GetFirstChild());
    }
}

void ReadPugixml(const std::vector<std::string>& docs) {
    for (const std::string& text : docs) {
        pugi::xml_document doc;
        if (!doc.load_buffer(text.data(), text.size()))
            std::abort();
        benchmark::DoNotOptimize(doc.first_child());
    }
}

size_t Bytes(const std::vector<std::string>& docs) {
    size_t n = 0;
    for (const std::string& d : docs)
        n += d.size();
    return n;
}

void BM_XmlRead_GameDocuments(benchmark::State& state) {
    const auto& docs = GameDocuments();
    bench::RunRatio(state, "xml read: 400 documents of 9 KB vs pugixml", 3.0, 2, [&] { ReadOurs(docs); },
                    [&] { ReadPugixml(docs); });
    state.counters["KB_per_document"] = static_cast<double>(Bytes(docs)) / docs.size() / 1024.0;
}

void BM_XmlRead_LargeDocument(benchmark::State& state) {
    const auto& docs = LargeDocument();
    bench::RunRatio(state, "xml read: one 3.6 MB document vs pugixml", 3.0, 1, [&] { ReadOurs(docs); },
                    [&] { ReadPugixml(docs); });
    state.counters["MB"] = static_cast<double>(Bytes(docs)) / (1024.0 * 1024.0);
}

} // namespace

BENCHMARK(BM_XmlRead_GameDocuments)->Iterations(31)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlRead_LargeDocument)->Iterations(31)->Unit(benchmark::kMillisecond);
