#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/scene/GameObject.h"
#include "tests/support/LargePageAdvice.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace {

// Object types of three sizes, each filling its own members with a pattern
// that an overlapping neighbour would overwrite.
template <size_t kBytes>
class cPadded : public cGameObject {
public:
    cPadded(const std::string& name, cGameObject* parent) : cGameObject(name, parent) { Fill(); }
    void Fill() {
        for (size_t i = 0; i < kBytes; ++i)
            m_pad[i] = static_cast<unsigned char>(i * 7 + kBytes);
    }
    bool Intact() const {
        for (size_t i = 0; i < kBytes; ++i)
            if (m_pad[i] != static_cast<unsigned char>(i * 7 + kBytes))
                return false;
        return true;
    }

private:
    unsigned char m_pad[kBytes];
};

struct sLive {
    cGameObject* object;
    size_t size;
    bool (*intact)(const cGameObject*);
};

template <size_t kBytes>
sLive Make(cGameObject* parent, int n) {
    auto* o = new cPadded<kBytes>(std::string("o").append(std::to_string(n)), parent);
    return {o, sizeof(cPadded<kBytes>),
            [](const cGameObject* p) { return static_cast<const cPadded<kBytes>*>(p)->Intact(); }};
}

} // namespace

// Blocks freed by one size come back only for that size: objects of mixed
// sizes built, deleted and built again never share memory.
TEST(ObjectPool, MixedSizesBuiltAndDeletedNeverOverlap) {
    cGameObject root("root", nullptr);
    std::vector<sLive> live;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 300; ++i) {
            switch (i % 3) {
            case 0: live.push_back(Make<8>(&root, i)); break;
            case 1: live.push_back(Make<100>(&root, i)); break;
            default: live.push_back(Make<1000>(&root, i)); break;
            }
        }
        // Every other object goes; the next round reuses their blocks.
        std::vector<sLive> kept;
        for (size_t i = 0; i < live.size(); ++i) {
            if ((i + static_cast<size_t>(round)) % 2 == 0)
                delete live[i].object;
            else
                kept.push_back(live[i]);
        }
        live.swap(kept);
    }
    std::sort(live.begin(), live.end(), [](const sLive& a, const sLive& b) { return a.object < b.object; });
    for (size_t i = 0; i < live.size(); ++i) {
        EXPECT_TRUE(live[i].intact(live[i].object)) << i;
        if (i + 1 < live.size()) {
            EXPECT_LE(reinterpret_cast<uintptr_t>(live[i].object) + live[i].size,
                      reinterpret_cast<uintptr_t>(live[i + 1].object))
                << i;
        }
    }
    EXPECT_EQ(root.GetChildren().size(), live.size());
}

#if defined(__SANITIZE_ADDRESS__)
// Pooled memory must not hide a use after delete from the sanitizer.
TEST(ObjectPool, DeletedObjectsArePoisonedUntilReused) {
    auto* o = new cGameObject("gone", nullptr);
    const void* at = o;
    EXPECT_FALSE(__asan_address_is_poisoned(at));
    delete o;
    EXPECT_TRUE(__asan_address_is_poisoned(at));
    EXPECT_TRUE(__asan_address_is_poisoned(static_cast<const char*>(at) + sizeof(cGameObject) - 1));
}
#endif

namespace {

// In a process of its own (the arenas are process-wide): exits 0 when the
// chunk holding a small scene has no large-page advice (a large page is
// resident whole from its first touch), and the chunks of a scene that
// outgrew the first one, the first included, have it.
[[noreturn]] void LargePagesOnlyOnceTheSceneOutgrowsAChunk() {
    constexpr uintptr_t kChunk = 2u << 20;
    auto chunkOf = [](const void* p) { return reinterpret_cast<uintptr_t>(p) & ~(kChunk - 1); };
    auto* root = new cGameObject("root", nullptr);
    for (int i = 0; i < 100; ++i)
        new cGameObject(std::string("child").append(std::to_string(i)), root);
    if (test::AdvisedLargePages(root)) {
        std::fprintf(stderr, "a small scene's chunk was advised\n");
        std::_Exit(1);
    }
    cGameObject* last = root;
    while (chunkOf(last) == chunkOf(root))
        last = new cGameObject("more", root);
    const bool first = test::AdvisedLargePages(root), second = test::AdvisedLargePages(last);
    std::fprintf(stderr, "advice after growing: first chunk %d, second %d\n", first, second);
    std::_Exit(first && second ? 0 : 2);
}

} // namespace

TEST(ObjectPoolDeathTest, LargePagesOnlyOnceTheSceneOutgrowsAChunk) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(LargePagesOnlyOnceTheSceneOutgrowsAChunk(), ::testing::ExitedWithCode(0), "");
}
