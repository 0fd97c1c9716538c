// Emitter files: what the writer makes reads back to the same bytes, and
// damaged or hostile files fail their read with a reason and leave nothing.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/BinaryStream.h"
#include "engine/core/MemoryStream.h"
#include "tests/engine/particles/EmitterTestSupport.h"

namespace {

// The length is passed along with the pointer, so zero bytes inside the file stay in the string
// and two files can be compared with ==.
std::string Bytes(const cMemoryStream& s) { return std::string(reinterpret_cast<const char*>(s.GetData()), s.Size()); }

bool ReadBytes(const std::string& bytes, cEmitterData& data, std::string& error) {
    cMemoryStream stream(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return data.Read(stream, error);
}

// A file of one layer whose first emitter controller the callback writes
// (the controller count, 1, is written before it).
std::string OneController(const std::function<void(cStream&)>& controller) {
    // The callback must write one whole controller: kind, mode, variant flag, key count, keys.
    // What follows it closes the file: a particle controller count of 0, the texture name, the
    // clip name and the loop flag.
    cMemoryStream s;
    StreamWriteUInt(s, 1);
    StreamWriteUInt(s, 1);
    controller(s);
    StreamWriteUInt(s, 0);
    StreamWriteString(s, "tex");
    StreamWriteString(s, "clip");
    StreamWriteBool(s, true);
    return Bytes(s);
}

// Writes the key count, then the floats as they come, so the list must hold whole pairs: {1, 1, 0,
// 2} gives a count of 2 and the keys (1, 1) and (0, 2).
void ScalarKeys(cStream& s, std::initializer_list<float> timesAndValues) {
    StreamWriteUInt(s, static_cast<uint32_t>(timesAndValues.size() / 2));
    for (float f : timesAndValues)
        StreamWriteFloat(s, f);
}

} // namespace

TEST_F(EmitterFixture, TheSamplesReadBackToTheirOwnBytes) {
    size_t count = 0;
    const emitterfix::Sample* samples = emitterfix::Samples(&count);
    // Without a least count, an empty sample table would let the loops below pass with nothing
    // checked.
    ASSERT_GE(count, 3u);
    for (size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(samples[i].name);
        std::string bytes, error;
        ASSERT_TRUE(emitterfix::WriteFromText(samples[i].text, bytes, &error)) << error;
        cEmitterData data;
        ASSERT_TRUE(ReadBytes(bytes, data, error)) << error;
        EXPECT_EQ(data.m_clipName, samples[i].name);
        cMemoryStream again;
        ASSERT_TRUE(data.Write(again));
        EXPECT_EQ(Bytes(again), bytes);
        // Every shorter file is cut inside something and fails.
        for (size_t n = 0; n < bytes.size(); ++n) {
            // Each cut reads into a fresh object, so layers found afterwards can only come from
            // this failed read.
            cEmitterData cut;
            std::string why;
            ASSERT_FALSE(ReadBytes(bytes.substr(0, n), cut, why)) << "cut at " << n;
            EXPECT_FALSE(why.empty());
            EXPECT_TRUE(cut.m_layers.empty());
        }
    }
}

TEST_F(EmitterFixture, BadFilesFailWithTheirReason) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* error;
    };
    auto controller = [](uint32_t kind, uint32_t mode, std::initializer_list<float> keys) {
        // Capturing the initializer_list copies only a reference to the caller's array. That holds
        // because OneController runs the callback before it returns, while the array still lives;
        // the callback must not be kept for later.
        return OneController([=](cStream& s) {
            StreamWriteUInt(s, kind);
            StreamWriteUInt(s, mode);
            StreamWriteBool(s, false);
            ScalarKeys(s, keys);
        });
    };
    // The 40 zero bytes let a read go on past the given words, so a case fails on its count and
    // not on a missing word. With {0, 50} there are no layers and the texture name claims 50 bytes
    // where 40 are left.
    auto counts = [](std::initializer_list<uint32_t> words) {
        cMemoryStream s;
        for (uint32_t w : words)
            StreamWriteUInt(s, w);
        return Bytes(s) + std::string(40, '\0');
    };
    std::string manyAlternatives;
    {
        cMemoryStream s;
        StreamWriteUInt(s, 1);
        StreamWriteUInt(s, 0);
        // One more than fits: a variant index is a byte and 255 marks a controller that is no
        // alternative, which leaves 0 to 254. The emitter count before this is 0, so these are
        // particle controllers.
        StreamWriteUInt(s, 256);
        for (int i = 0; i < 256; ++i) {
            StreamWriteUInt(s, kParamSize);
            StreamWriteUInt(s, kModeParticleCurve);
            StreamWriteBool(s, true);
            ScalarKeys(s, {0, 1});
        }
        StreamWriteUInt(s, 0);
        StreamWriteUInt(s, 0);
        StreamWriteBool(s, false);
        manyAlternatives = Bytes(s);
    }
    // Each error is a fragment to be found in the message. For 65 layers the file gets 65 * 8 more
    // zero bytes, two zero counts per layer, so the count fits the file's size and only the limit
    // of 64 refuses it.
    const Case cases[] = {
        {"an empty file", "", "layer count"},
        {"more layers than bytes", counts({0xFFFFFFFFu}), "layer count"},
        {"more layers than an effect may have", counts({65}) + std::string(65 * 8, '\0'), "above 64"},
        {"more controllers than bytes", counts({1, 0x10000000u}), "emitter controller count"},
        {"more keys than bytes", OneController([](cStream& s) {
             StreamWriteUInt(s, kParamSize);
             StreamWriteUInt(s, kModeCurve);
             StreamWriteBool(s, false);
             // Promises 1000 keys and writes none; only the short end of the file follows.
             StreamWriteUInt(s, 1000);
         }),
         "key count"},
        {"a kind past the last", controller(21, 0, {0, 1}), "no controller of kind 21 in mode 0"},
        {"a mode past the last", controller(0, 9, {0, 1}), "no controller of kind 0 in mode 9"},
        {"keys that go back", controller(kParamSize, kModeCurve, {1, 1, 0, 2}), "layer 0, emitter controller 0: key 1"},
        {"an empty curve", controller(kParamSize, kModeCurve, {}), "at least 1"},
        {"a texture name longer than the file", counts({0, 50}), "cut short"},
        {"more alternatives of a kind than a byte holds", manyAlternatives, "more than 255 alternatives of kind 7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cEmitterData data;
        std::string error;
        EXPECT_FALSE(ReadBytes(c.bytes, data, error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_TRUE(data.m_layers.empty());
    }
    // A good controller in the same frame reads.
    cEmitterData good;
    std::string error;
    EXPECT_TRUE(ReadBytes(controller(kParamSize, kModeCurve, {0, 1, 2, 3}), good, error)) << error;
    ASSERT_EQ(good.m_layers.size(), 1u);
    // The keys are (0, 1) and (2, 3), so the length is the last key's time, 2.
    EXPECT_EQ(good.m_layers[0]->GetLength(), 2.0f);
    EXPECT_EQ(good.m_textureName, "tex");
    EXPECT_EQ(good.m_clipName, "clip");
    EXPECT_TRUE(good.m_loop);
}

TEST(EmitterText, WriterRefusesWhatTheReaderWouldRefuse) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"emitter size curve 0 1\n", "line 1: a controller outside a layer"},
        {"layer\nemitter size sideways 0 1\n", "line 2: unknown kind \"size\" or mode \"sideways\""},
        {"layer\nemitter offset curve 0 1 2\n", "line 2: keys need a time and 3 value(s) each"},
        {"layer\n\n# nothing\nparticle color curve 1 1 1 1 1 0 1 1 1 1\n", "line 4: key 1 goes back in time"},
        {"layer\nparticle size curve_pair_fresh 0 1\n", "line 2: mode 2 needs at least 2 keys"},
        {"clip\n", "line 1: \"clip\" takes one name"},
        {"layer\nemitter size curve 0 x\n", "line 2: \"x\" is not a number"},
    };
    for (const Case& c : cases) {
        cEmitterData data;
        std::string error;
        EXPECT_FALSE(emitterfix::BuildFromText(c.text, data, &error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
    // A plain TEST has no fixture to clean up after it, so singletons created on the way are
    // destroyed here.
    SingletoneBase::DestroyAll();
}
