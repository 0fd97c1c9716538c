/*
 * Checks that trees built on one thread can be freed on another while both threads keep allocating
 * nodes. A producer parses documents and passes them through a locked queue; the main thread
 * compares each with a tree it parses itself from the same seed, then frees both.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engine/core/MemoryStream.h"
#include "engine/core/XmlDocument.h"
#include "tests/engine/core/XmlTreeDump.h"

namespace {

std::string Sample(int seed) {
    std::string text = "<list seed=\"" + std::to_string(seed) + "\">";
    // Seeds 0 to 59 give 300 to 359 items, so the trees differ in size as well as in text.
    for (int i = 0; i < 300 + seed % 200; ++i)
        text += "<item id=\"" + std::to_string(i) + "\" k=\"v\">t" + std::to_string(seed) + "</item>";
    return text + "</list>";
}

std::unique_ptr<cXmlDocument> Load(const std::string& text) {
    cMemoryStream s(text.data(), static_cast<uint32_t>(text.size()));
    auto doc = std::make_unique<cXmlDocument>("");
    EXPECT_TRUE(doc->Load(s));
    return doc;
}

} // namespace

TEST(XmlThreads, TreesBuiltOnOneThreadAndFreedOnAnother) {
    constexpr int kDocuments = 60;
    std::mutex lock;
    std::condition_variable ready;
    std::deque<std::pair<int, std::unique_ptr<cXmlDocument>>> queue;

    std::thread producer([&] {
        for (int i = 0; i < kDocuments; ++i) {
            // Parsing happens before the lock is taken, so both threads can build trees at the
            // same time.
            auto doc = Load(Sample(i));
            std::lock_guard<std::mutex> guard(lock);
            queue.emplace_back(i, std::move(doc));
            ready.notify_one();
        }
    });

    // The consumer checks each tree and frees it, while building and freeing
    // trees of its own in between.
    int checked = 0;
    while (checked < kDocuments) {
        std::unique_lock<std::mutex> guard(lock);
        ready.wait(guard, [&] { return !queue.empty(); });
        // The entry is moved out first, because pop_front destroys what is left in the queue.
        auto [seed, doc] = std::move(queue.front());
        queue.pop_front();
        guard.unlock();
        const std::string expected = DumpXml(Load(Sample(seed))->GetRoot());
        EXPECT_EQ(DumpXml(doc->GetRoot()), expected);
        doc.reset();
        ++checked;
    }
    producer.join();
}
