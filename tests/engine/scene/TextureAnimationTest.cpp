// Flip-books: the "texanim" reader's checks, the clip timing of the
// texture-animation visual, and its frames drawn on a real device (llvmpipe
// through the offscreen SDL driver) and read back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "engine/render/DirectXIndexBuffer.h"
#include "engine/render/DirectXVertexBuffer.h"
#include "engine/render/ResourceTextureAnimation.h"
#include "engine/resources/ResourceManager.h"
#include "engine/scene/GameTextureAnimation.h"
#include "engine/scene/ModelHandle.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/TextureAnimationVisual.h"
#include "tests/engine/scene/DrawFixture.h"
#include "tests/support/TestSupport.h"
#include "tools/texanim/FlipBookWriter.h"
#include "tools/texfix/TextureFixtures.h"

namespace {

using texanimfix::cFlipBookWriter;
using texanimfix::Quad;

// Clip times are sums of float steps such as 0.2f and 0.07f, which binary can't hold exactly, so
// they are compared within this margin, far below the smallest step used.
constexpr float kEps = 1e-5f;

// Byte offsets in a file of V vertices, I indices and F frames.
size_t IndicesAt(uint32_t v) { return 2 + 4 + 20 * size_t(v) + 4; }
// Points at the first frame record, just past the frame count. With the sample's 12 vertices and
// 18 indices, IndicesAt gives 2 + 4 + 240 + 4 = 250 and this gives 250 + 36 + 4 = 290.
size_t FramesAt(uint32_t v, uint32_t i) { return IndicesAt(v) + 2 * size_t(i) + 4; }
// Points at the clip count itself, not past it as the two offsets above do. Frame records take 44
// bytes each, so the sample's three put it at 290 + 132 = 422.
size_t ClipsAt(uint32_t v, uint32_t i, uint32_t f) { return FramesAt(v, i) + 44 * size_t(f); }

// Overwrites four bytes in place through memcpy, since the offsets need not be aligned. There is
// no range check: at + 4 must not pass the end of the string.
void PutU32(std::string& bytes, size_t at, uint32_t value) { std::memcpy(&bytes[at], &value, 4); }
void PutF32(std::string& bytes, size_t at, float value) { std::memcpy(&bytes[at], &value, 4); }

// Writes a sample flip-book and its textures to disk but leaves opening the folder to each test.
// That gap is where a test adds, damages or removes files before anything is loaded.
class TextureAnimationTest : public DrawFixture {
protected:
    void SetUp() override {
        DrawFixture::SetUp();
        test::MakeDirs(m_dir / "data/anim");
        for (const auto& [name, png] : texanimfix::SampleTextures())
            Put(name + ".png", png);
        // The frame quads are sized from the canvas, so tests can compare bounds with kWidth and
        // read back pixels at fixed places.
        m_sample = texanimfix::SampleFlipBook(kWidth, kHeight);
        Put("flipbook.texanim", m_sample.Bytes());
    }
    void Put(const std::string& name, const std::string& bytes) { test::WriteFile(m_dir / ("data/anim/" + name), bytes); }
    // Call it once the test's files are in place. A failed ASSERT in here leaves only this helper,
    // and the test itself runs on.
    void OpenData() { ASSERT_TRUE(cResourceManager::Instance()->AddResourceFile("data")); }

    // A texture-animation object under the scene camera showing the resource.
    cGameTextureAnimation* MakeObject(const std::string& source, const std::string& name = "anim") {
        // The cast gives null both when nothing was created and when the object is of another
        // type. EXPECT is used because ASSERT can't stand in a function that returns a value, so
        // callers check the pointer themselves.
        auto* object = dynamic_cast<cGameTextureAnimation*>(manager->CreateObject("texture_animation", name, camera));
        EXPECT_NE(object, nullptr);
        if (object)
            object->Properties().SetByName("source", source);
        return object;
    }

    // Kept after SetUp so that tests can ask for its vertex and index counts and turn it into
    // bytes again for damaging.
    cFlipBookWriter m_sample;
};

TEST_F(TextureAnimationTest, TheSampleLoadsWithSummedClipTimes) {
    OpenData();
    cResourcePtr<cResourceTextureAnimation> book("flipbook");
    ASSERT_TRUE(book);
    ASSERT_EQ(book->GetFrames().size(), 3u);
    // The index one past the last frame answers null, so a caller can look up a frame without
    // checking the range first.
    EXPECT_EQ(book->GetFrame(3), nullptr);
    EXPECT_EQ(book->GetFrame(2)->textureIndex, 2u);
    // The third frame covers only the left half of the canvas. The drawing and picking test relies
    // on this to tell it from the two full-width frames.
    EXPECT_EQ(book->GetFrame(2)->bounds.max.x, kWidth / 2);
    EXPECT_EQ(book->GetVertexBuffer()->GetCount(), 12u);
    EXPECT_EQ(book->GetIndexBuffer()->GetCount(), 18u);
    EXPECT_EQ(book->GetTextureNames(), (std::vector<std::string>{"flip_red", "flip_green", "flip_blue"}));
    const TexAnimClip* cycle = book->FindClip("cycle");
    ASSERT_NE(cycle, nullptr);
    EXPECT_TRUE(cycle->loop);
    ASSERT_EQ(cycle->entries.size(), 3u);
    // End times are running sums of the entry durations 0.125, 0.25 and 0.375: 0.125, then 0.375,
    // then 0.75. The last one equals the clip's total.
    EXPECT_FLOAT_EQ(cycle->entries[0].endTime, 0.125f);
    EXPECT_FLOAT_EQ(cycle->entries[1].endTime, 0.375f);
    EXPECT_FLOAT_EQ(cycle->entries[2].endTime, 0.75f);
    EXPECT_FLOAT_EQ(cycle->totalDuration, 0.75f);
    EXPECT_FALSE(book->FindClip("once")->loop);
}

TEST_F(TextureAnimationTest, AClipNamedTwiceKeepsItsLaterRecord) {
    cFlipBookWriter book;
    // Gives both clips a valid frame 0 to refer to. No picture is written for texture "t", and the
    // book must load all the same.
    book.AddFrame({Quad{0, 0, 1, 1}}, book.AddTexture("t"));
    // The two records differ in loop flag, entry count and length, so a mixture would show: merged
    // entries would number 3 and last 1.25 instead of 1 and 0.25.
    book.AddClip("a", true, {{0, 0.5f}, {0, 0.5f}});
    book.AddClip("a", false, {{0, 0.25f}});
    Put("twice.texanim", book.Bytes());
    OpenData();
    cResourcePtr<cResourceTextureAnimation> twice("twice");
    ASSERT_TRUE(twice && twice->FindClip("a"));
    EXPECT_FALSE(twice->FindClip("a")->loop);
    EXPECT_EQ(twice->FindClip("a")->entries.size(), 1u);
    EXPECT_FLOAT_EQ(twice->FindClip("a")->totalDuration, 0.25f);
}

// Every count, run and index the file gives is checked; a bad file loads
// nothing and says why.
TEST_F(TextureAnimationTest, DamagedFilesLoadEmptyWithALogLine) {
    const std::string good = m_sample.Bytes();
    // The counts come from the writer, so the offsets below follow the sample if its geometry
    // changes. The frame count is the exception: it is the literal 3 in the ClipsAt call.
    const uint32_t v = m_sample.GetVertexCount(), i = m_sample.GetIndexCount();
    const size_t frames = FramesAt(v, i), clips = ClipsAt(v, i, 3);
    // The first clip is "cycle": name length, 5 bytes of name, loop, count, then entries.
    const size_t firstEntry = clips + 4 + 4 + 5 + 1 + 4;
    // Each row damages one field. Within a frame record, offset 8 is the first index, 12 the index
    // count and 16 the texture. Several values sit just past the limit: a run of 19 out of 18
    // indices, texture 3 and frame 3 out of three, vertex 12 out of 12. The start 0xFFFFFFFA is 6
    // below 2^32, so adding a run of 6 in 32 bits would wrap to 0 and look valid.
    struct Case {
        // Also the file name, so it must differ from row to row.
        const char* name;
        const char* reason;
        // A plain function pointer, so the lambdas can't capture anything. The offsets and the
        // vertex count are handed in instead.
        void (*damage)(std::string&, size_t frames, size_t firstEntry, uint32_t v);
    } cases[] = {
        {"version", "version", [](std::string& b, size_t, size_t, uint32_t) { b[0] = 1; }},
        {"vertices", "vertex count", [](std::string& b, size_t, size_t, uint32_t) { PutU32(b, 2, 0x10000000); }},
        {"index", "addresses no vertex",
         [](std::string& b, size_t, size_t, uint32_t v) { std::memcpy(&b[IndicesAt(v) + 2], &v, 2); }},
        {"run", "run past the index list", [](std::string& b, size_t f, size_t, uint32_t) { PutU32(b, f + 12, 19); }},
        {"start", "run past the index list",
         [](std::string& b, size_t f, size_t, uint32_t) { PutU32(b, f + 8, 0xFFFFFFFA); }},
        {"texture", "texture past", [](std::string& b, size_t f, size_t, uint32_t) { PutU32(b, f + 44 + 16, 3); }},
        {"entryframe", "frame past", [](std::string& b, size_t, size_t e, uint32_t) { PutU32(b, e, 3); }},
        {"negative", "not a time", [](std::string& b, size_t, size_t e, uint32_t) { PutF32(b, e + 4, -0.5f); }},
        {"nan", "not a time",
         [](std::string& b, size_t, size_t e, uint32_t) { PutF32(b, e + 4, std::numeric_limits<float>::quiet_NaN()); }},
        {"clips", "clip count", [](std::string& b, size_t, size_t e, uint32_t) { PutU32(b, e - 4 - 1 - 5 - 4 - 4, 1u << 30); }},
        {"names", "texture names", [](std::string& b, size_t, size_t, uint32_t) { b.resize(b.size() - 1); }},
    };
    for (const Case& c : cases) {
        // A fresh copy for each row keeps the damages from adding up, so the logged reason can
        // only come from this row's field.
        std::string bytes = good;
        c.damage(bytes, frames, firstEntry, v);
        Put(std::string(c.name) + ".texanim", bytes);
    }
    OpenData();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, lines from earlier rows would spoil the count of exactly one below.
        m_log->Clear();
        cResourcePtr<cResourceTextureAnimation> book(c.name);
        // The pointer is set even for a damaged file: the resource exists but is empty. Code that
        // uses one has to look at its contents, not just at the pointer.
        ASSERT_TRUE(book);
        EXPECT_TRUE(book->GetFrames().empty());
        EXPECT_TRUE(book->GetClips().empty());
        EXPECT_TRUE(book->GetTextureNames().empty());
        EXPECT_EQ(book->GetVertexBuffer()->GetCount(), 0u);
        // ASSERT rather than EXPECT, because the message of the next check reads lines.back(),
        // which needs at least one line.
        ASSERT_EQ(m_log->Count("is damaged"), 1);
        EXPECT_TRUE(m_log->Contains(c.reason)) << m_log->lines.back();
    }
}

TEST_F(TextureAnimationTest, EveryShortenedFileIsRefused) {
    const std::string good = m_sample.Bytes();
    // Cuts at every length from 0, the empty file, to one byte short of the whole. Wherever the
    // data stops, inside a count, a record or a name, the reader has to notice it.
    for (size_t n = 0; n < good.size(); ++n)
        Put("cut" + std::to_string(n) + ".texanim", good.substr(0, n));
    OpenData();
    for (size_t n = 0; n < good.size(); ++n) {
        cResourcePtr<cResourceTextureAnimation> book("cut" + std::to_string(n));
        ASSERT_TRUE(book) << n;
        EXPECT_TRUE(book->GetFrames().empty() && book->GetTextureNames().empty()) << n;
    }
}

// One scenario of clip control on one object, checked step by step.
struct Step {
    // The operation decides what value means: seconds to advance for kUpdate, the clip time for
    // kSetTime, the new total length for kRetime, and nonzero for looped with kLoop. The others
    // ignore it.
    enum Op { kPlay, kUpdate, kSetTime, kRetime, kLoop, kPause, kResume } op;
    float value = 0.0f;
    int times = 1; // kUpdate: how many updates of value
    // After the step:
    uint32_t entry = 0;
    // Entry and frame are separate numbers. In "once", entry 0 shows frame 1 and entry 1 shows
    // frame 0, so mixing them up fails there although "cycle" would hide it.
    uint32_t frame = 0;
    // The defaults describe "cycle" just after it starts, which is why a bare kPlay step needs no
    // expected values.
    bool playing = true;
    float clipTime = 0.0f; // GetClipTime
};

TEST_F(TextureAnimationTest, ClipTiming) {
    OpenData();
    // A sixteenth is exact in binary, so the entries of "cycle" end on exactly 2, 6 and 12 steps.
    // The time left then reaches 0 without rounding, which tests the boundary itself.
    const float dt = 0.0625f;
    struct Scenario {
        const char* what;
        const char* clip;
        // In the overshoot scenario, the first 0.2 ends entry 0, which lasts 0.125, and the extra
        // 0.075 is lost. Entry 1 starts with its full 0.25, so another 0.2 leaves 0.05 and it is
        // still shown. The clip time meanwhile adds up whole updates to 0.4, past entry 1's end
        // time of 0.375. Entry and clip time can therefore drift apart.
        std::vector<Step> steps;
    } scenarios[] = {
        {"an entry ends when its time left is no longer above 0; not looped it stops on its last frame",
         "cycle",
         {{Step::kLoop, 0},
          {Step::kPlay, 0, 1, 0, 0, true, 0},
          {Step::kUpdate, dt, 1, 0, 0, true, dt},
          {Step::kUpdate, dt, 1, 1, 1, true, 2 * dt},
          {Step::kUpdate, dt, 4, 2, 2, true, 6 * dt},
          {Step::kUpdate, dt, 5, 2, 2, true, 11 * dt},
          {Step::kUpdate, dt, 1, 2, 2, false, 0},
          {Step::kUpdate, dt, 3, 2, 2, false, 0}}},
        {"a looped clip starts again at entry 0 with its time at 0",
         "cycle",
         {{Step::kPlay}, {Step::kUpdate, dt, 11, 2, 2, true, 11 * dt}, {Step::kUpdate, dt, 1, 0, 0, true, 0}}},
        {"the overshoot of an update is dropped",
         "cycle",
         {{Step::kPlay}, {Step::kUpdate, 0.2f, 1, 1, 1, true, 0.2f}, {Step::kUpdate, 0.2f, 1, 1, 1, true, 0.4f}}},
        {"a retimed clip stretches every entry",
         "cycle",
         {{Step::kRetime, 1.5f},
          {Step::kPlay},
          {Step::kUpdate, dt, 3, 0, 0, true, 3 * dt},
          {Step::kUpdate, dt, 1, 1, 1, true, 4 * dt},
          {Step::kSetTime, 0.8f, 1, 2, 2, true, 0.8f}}},
        {"a time inside an entry shows it with the rest of its time",
         "cycle",
         {{Step::kPlay}, {Step::kSetTime, 0.3f, 1, 1, 1, true, 0.3f}, {Step::kUpdate, 0.07f, 1, 1, 1, true, 0.37f},
          {Step::kUpdate, 0.01f, 1, 2, 2, true, 0.38f}}},
        {"a time at an entry's end hands over to the next entry",
         "cycle",
         {{Step::kPlay}, {Step::kSetTime, 0.125f, 1, 1, 1, true, 0.125f}}},
        {"a clip that ends, set near its end, plays out its last moment",
         "once",
         {{Step::kPlay, 0, 1, 0, 1, true, 0},
          {Step::kSetTime, 0.19f, 1, 1, 0, true, 0.19f},
          {Step::kUpdate, 0.005f, 1, 1, 0, true, 0.195f},
          {Step::kUpdate, 0.006f, 1, 1, 0, false, 0}}},
        {"a clip that ends, set to its end (or past it), stays on its last frame",
         "once",
         {{Step::kPlay, 0, 1, 0, 1, true, 0}, {Step::kSetTime, 5.0f, 1, 1, 0, true, 0.2f}, {Step::kUpdate, dt, 1, 1, 0, false, 0}}},
        {"a looped clip set to its end starts again",
         "cycle",
         {{Step::kPlay}, {Step::kSetTime, 0.75f, 1, 0, 0, true, 0}}},
        {"a time before the start is the start",
         "cycle",
         {{Step::kPlay}, {Step::kUpdate, 0.2f, 1, 1, 1, true, 0.2f}, {Step::kSetTime, -1.0f, 1, 0, 0, true, 0}}},
        {"pause keeps the frame and reads time 0; resume goes on with the time left",
         "cycle",
         {{Step::kPlay},
          {Step::kUpdate, 0.1f, 1, 0, 0, true, 0.1f},
          {Step::kPause, 0, 1, 0, 0, false, 0},
          {Step::kUpdate, 1.0f, 1, 0, 0, false, 0},
          {Step::kResume, 0, 1, 0, 0, true, 0.1f},
          {Step::kUpdate, 0.02f, 1, 0, 0, true, 0.12f},
          {Step::kUpdate, 0.01f, 1, 1, 1, true, 0.13f}}},
    };
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.what);
        // Length and loop changes stay on the object, so every scenario needs a new one to start
        // from the file's own values.
        cGameTextureAnimation* object = MakeObject("flipbook");
        ASSERT_NE(object, nullptr);
        cTextureAnimationVisual& visual = object->GetAnimationVisual();
        for (size_t n = 0; n < s.steps.size(); ++n) {
            const Step& step = s.steps[n];
            SCOPED_TRACE("step " + std::to_string(n));
            switch (step.op) {
            case Step::kPlay: visual.PlayClip(s.clip); break;
            case Step::kUpdate:
                // Repeated updates can't be folded into one longer update: overshoot is dropped,
                // so a single update of 12 * dt would end entry 0 and go no further.
                for (int k = 0; k < step.times; ++k)
                    visual.Update(step.value);
                break;
            // Setting a time picks the entry and its remaining time. At 0.3 in "cycle", entry 1
            // has 0.075 left: 0.07 keeps it and a further 0.01 ends it. For "once", 5.0 is held to
            // the length of 0.2 and the clip still counts as playing until the next update stops
            // it.
            case Step::kSetTime: visual.SetClipTime(step.value); break;
            // Entries scale by new length over old. For 1.5 / 0.75 = 2 the end times become 0.25,
            // 0.75 and 1.5, so time 0.8 falls in entry 2.
            case Step::kRetime: visual.SetClipDuration(s.clip, step.value); break;
            case Step::kLoop: visual.SetClipLooped(s.clip, step.value != 0.0f); break;
            case Step::kPause: visual.Pause(); break;
            // The time left survives the pause. After 0.1 of entry 0 there is 0.025 left; the
            // update of 1.0 while paused takes nothing, then 0.02 leaves 0.005 and 0.01 moves on.
            case Step::kResume: visual.Resume(); break;
            }
            // In the tables these steps come before kPlay, so there is no current clip to check
            // yet.
            if (step.op == Step::kLoop || step.op == Step::kRetime)
                continue;
            EXPECT_EQ(visual.GetEntryIndex(), step.entry);
            EXPECT_EQ(visual.GetFrameIndex(), step.frame);
            EXPECT_EQ(visual.IsPlaying(), step.playing);
            EXPECT_NEAR(visual.GetClipTime(), step.clipTime, kEps);
            EXPECT_TRUE(visual.IsCurrentClip(s.clip));
        }
        delete object;
    }
}

TEST_F(TextureAnimationTest, ClipChangesStayWithTheirObject) {
    OpenData();
    cGameTextureAnimation* first = MakeObject("flipbook", "first");
    cGameTextureAnimation* second = MakeObject("flipbook", "second");
    ASSERT_TRUE(first && second);
    first->GetAnimationVisual().SetClipDuration("cycle", 1.5f);
    first->GetAnimationVisual().SetClipLooped("cycle", false);
    first->GetAnimationVisual().PlayClip("cycle");
    second->GetAnimationVisual().PlayClip("cycle");
    EXPECT_FLOAT_EQ(first->GetAnimationVisual().GetClipDuration(), 1.5f);
    EXPECT_FALSE(first->GetAnimationVisual().IsClipLooped());
    // Doubling the clip from 0.75 to 1.5 doubles entry 1 from 0.25 to 0.5.
    EXPECT_FLOAT_EQ(first->GetAnimationVisual().FindClip("cycle")->entries[1].duration, 0.5f);
    EXPECT_FLOAT_EQ(second->GetAnimationVisual().GetClipDuration(), 0.75f);
    EXPECT_TRUE(second->GetAnimationVisual().IsClipLooped());
    // The shared resource keeps its own length too, so the change lives in the first visual alone
    // and objects made later start from the file's values.
    EXPECT_FLOAT_EQ(cResourcePtr<cResourceTextureAnimation>("flipbook")->FindClip("cycle")->totalDuration, 0.75f);

    // Without a current clip, or for a missing or empty one, nothing happens.
    cTextureAnimationVisual& idle = second->GetAnimationVisual();
    idle.SetModel("flipbook");
    idle.PlayClip("nothere");
    idle.SetClipTime(0.5f);
    EXPECT_FALSE(idle.IsPlaying());
    EXPECT_EQ(idle.GetClipName(), "");
    EXPECT_EQ(idle.GetClipDuration(), 0.0f);
    // A name with no file gives a null resource, unlike a damaged file, which gives an empty one.
    // The hit box and Draw have to cope with the null.
    idle.SetModel("nothere");
    EXPECT_EQ(idle.GetResource(), nullptr);
    EXPECT_TRUE(idle.GetHitBox().IsEmpty());
    EXPECT_FALSE(idle.Draw());
}

TEST_F(TextureAnimationTest, TheFramesDrawAndTheBoundsFollowThem) {
    OpenData();
    cGameTextureAnimation* object = MakeObject("flipbook");
    ASSERT_NE(object, nullptr);
    // The bounds are the first frame's as soon as the source is set.
    EXPECT_EQ(object->GetTransform().GetLocalBox().max.x, kWidth);
    cTextureAnimationVisual& visual = object->GetAnimationVisual();
    visual.PlayClip("cycle");
    struct Row {
        // Time since the previous row, not since the start: 0.125 ends entry 0, then 0.25 ends
        // entry 1.
        float advance;
        Rgb left, right;
        float boxRight;
    } rows[] = {
        {0.0f, {255, 0, 0}, {255, 0, 0}, kWidth},
        {0.125f, {0, 255, 0}, {0, 255, 0}, kWidth},
        {0.25f, {0, 0, 255}, {0, 0, 0}, kWidth / 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.advance);
        // The update comes before the drawing, as it moves the clip on and also carries the new
        // frame's bounds to the transform's local box.
        manager->Update(row.advance);
        Frame();
        EXPECT_TRUE(Near(At(8, 24), row.left));
        EXPECT_TRUE(Near(At(56, 24), row.right));
        EXPECT_EQ(object->GetTransform().GetLocalBox().max.x, row.boxRight);
    }
    // The owner's colour tints the frame.
    object->GetTransform().SetColour(1.0f, 1.0f, 1.0f, 0.5f);
    Frame();
    // Half-transparent blue over black gives 255 * 0.5, about 128. The wider tolerance leaves room
    // for rounding in the blend.
    EXPECT_TRUE(Near(At(8, 24), {0, 0, 128}, 4));

    // Picking answers with the frame's bounds.
    cModelHandle* handle = dynamic_cast<cModelHandle*>(object->GetTransform().GetCollisionShape());
    ASSERT_TRUE(handle);
    EXPECT_EQ(handle->GetShape(), &visual);
    // The third frame is still current, so its half-width bounds decide. Both rays cross z = 0 on
    // their way from -10 to 10: x = 8 lies inside the bounds and x = 56 to the right of them.
    EXPECT_TRUE(handle->IntersectsRay(cRay{cVector3(8, 24, -10), cVector3(0, 0, 20)}));
    EXPECT_FALSE(handle->IntersectsRay(cRay{cVector3(56, 24, -10), cVector3(0, 0, 20)}));
}

TEST_F(TextureAnimationTest, AFrameWhoseTextureIsMissingDrawsNothing) {
    // Has to happen before the data is opened and the source set, so that the texture is already
    // missing when the visual looks for it.
    std::filesystem::remove(m_dir / "data/anim/flip_green.png");
    OpenData();
    cGameTextureAnimation* object = MakeObject("flipbook");
    ASSERT_NE(object, nullptr);
    cTextureAnimationVisual& visual = object->GetAnimationVisual();
    // The missing texture keeps its place as a null entry. Dropping it would shift the later ones
    // and break the texture indices stored in the frames.
    ASSERT_EQ(visual.GetTextures().size(), 3u);
    EXPECT_EQ(visual.GetTextures()[1], nullptr);
    visual.PlayClip("once");
    Frame();
    EXPECT_TRUE(Near(At(32, 24), {0, 0, 0}));
    // "once" begins on frame 1, the green one, which can't be drawn. After 0.1 it goes on to frame
    // 0, and red shows that the failed frame stopped neither the clip nor later drawing.
    manager->Update(0.1f);
    Frame();
    EXPECT_TRUE(Near(At(32, 24), {255, 0, 0}));
}

} // namespace
