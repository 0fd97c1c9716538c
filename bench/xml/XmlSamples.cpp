/*
 * Builds XML text from a small seeded random generator instead of reading files, so repeated calls
 * give the same text. Three writers each append one root element to a string that already holds
 * the prologue, drawing from a generator passed by reference. Their loops test the length only
 * between elements, so a document ends a little above the requested size with its root still
 * closed.
 */
#include "bench/xml/XmlSamples.h"

#include <cstdint>

namespace xmlsamples {

namespace {

constexpr size_t kGameDocumentBytes = 9 * 1024;

// A xorshift generator: the state must start nonzero, since zero only ever yields zero and Pick
// would keep returning the first entry. Pick needs a non-empty list, as it divides by the size.
struct cRandom {
    uint32_t x;
    uint32_t Next() {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    }
    const char* Pick(const std::vector<const char*>& from) { return from[Next() % from.size()]; }
};

const std::vector<const char*> kKinds = {"hotel", "cafe", "lift", "shop", "rink", "slope", "chalet", "spa"};
const std::vector<const char*> kWords = {"snow", "guests", "warm", "evening", "queue", "ticket", "view",
                                         "mountain", "sunny", "crowded", "quiet", "season", "ski", "path"};

void Catalogue(cRandom& r, std::string& d, size_t bytes) {
    d += "<buildings version=\"3\">\n";
    for (int i = 0; d.size() < bytes; ++i) {
        const std::string n = std::to_string(r.Next() % 1000);
        d += "\t<building id=\"";
        d += r.Pick(kKinds);
        d += n + "\" cost=\"" + std::to_string(r.Next() % 5000) + "\" width=\"" + std::to_string(1 + r.Next() % 4) +
             "\" height=\"" + std::to_string(1 + r.Next() % 3) + "\" caption=\"" + r.Pick(kWords) + " &quot;" + n +
             "&quot;\">\n";
        // The limit is drawn again before each pass: level 1 always passes, level 2 when the draw
        // is 1 or 2, level 3 only on 2 and level 4 never, so a building gets one to three levels.
        for (int l = 1; l <= 1 + static_cast<int>(r.Next() % 3); ++l)
            d += "\t\t<level index=\"" + std::to_string(l) + "\" time=\"" + std::to_string(r.Next() % 40) +
                 ".5\" workers=\"" + std::to_string(r.Next() % 5) + "\" material=\"" + r.Pick(kWords) + "\"/>\n";
        if (i % 3 == 0)
            d += std::string("\t\t<!-- ") + r.Pick(kWords) + " " + r.Pick(kWords) + " -->\n";
        d += std::string("\t\t<description>A ") + r.Pick(kWords) + " place &amp; " + r.Pick(kWords) +
             " rest</description>\n\t</building>\n";
    }
    d += "</buildings>\n";
}

void Settings(cRandom& r, std::string& d, size_t bytes) {
    d += "<config>\n";
    while (d.size() < bytes) {
        d += std::string("\t<item id=\"") + r.Pick(kWords) + "." + r.Pick(kKinds) + "_" +
             std::to_string(r.Next() % 100) + "\" value=\"" + std::to_string(r.Next() % 10000) + "\"/>\n";
    }
    d += "</config>\n";
}

void Texts(cRandom& r, std::string& d, size_t bytes) {
    d += "<texts lang=\"en\">\n";
    while (d.size() < bytes) {
        d += std::string("\t<text key=\"") + r.Pick(kKinds) + "_" + std::to_string(r.Next() % 500) + "\">";
        // Counts down from 4 to 15 words, so w is 1 at the last word, which gets the full stop.
        for (int w = 4 + static_cast<int>(r.Next() % 12); w > 0; --w) {
            d += r.Pick(kWords);
            d += w > 1 ? " " : ".";
        }
        d += "</text>\n";
    }
    d += "</texts>\n";
}

} // namespace

std::vector<std::string> GameDocuments(int count) {
    std::vector<std::string> docs;
    cRandom r{2463534242u};
    // The generator carries on from one document to the next, so those of one shape differ; a
    // count of 400 gives 134 catalogues and 133 of each other shape.
    for (int i = 0; i < count; ++i) {
        std::string d = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
        switch (i % 3) {
        case 0: Catalogue(r, d, kGameDocumentBytes); break;
        case 1: Settings(r, d, kGameDocumentBytes); break;
        default: Texts(r, d, kGameDocumentBytes); break;
        }
        docs.push_back(std::move(d));
    }
    return docs;
}

std::string LargeCatalogue() {
    cRandom r{88172645u};
    std::string d = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- generated catalogue -->\n";
    Catalogue(r, d, 3600 * 1024);
    return d;
}

} // namespace xmlsamples
