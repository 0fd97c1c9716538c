// Keyframe motions of scene objects played from tracks of a mesh scene:
// where the keys put the object at a given time, how motions play, loop,
// stop and report their end, and what malformed key lists give.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Delegate.h"
#include "engine/core/Singleton.h"
#include "engine/resources/ResourceManager.h"
#include "engine/scene/CollisionShape.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/MotionPlayer.h"
#include "engine/scene/SceneManager.h"
#include "tests/support/TestSupport.h"
#include "tools/gscene/GSceneBuilder.h"

namespace {

// Tracks of "mo". Only x moves on most of them, so a case is one number.
const char* const kTracks = R"(
motion line
key 0 move 0 0 0
key 1 move 10 0 0
key 3 move 30 0 0

motion late
key 1 move 10 0 0
key 3 move 30 0 0

# Two keys at time 1: the position jumps there.
motion step
key 0 move 0 0 0
key 1 move 10 0 0
key 1 move 20 0 0
key 2 move 30 0 0

# The equal pair ends the track.
motion tail
key 0 move 0 0 0
key 1 move 10 0 0
key 1 move 20 0 0

motion jumbled
key 0 move 0 0 0
key 2 move 20 0 0
key 1 move 10 0 0

motion empty

# A quarter turn about z, scale keys added to the captured scale, colours.
motion spin
key 0 turn 0 0 0 1 scale 0 0 0 color 1 1 1 1
key 1 turn 0 0 0.70710678 0.70710678 scale 1 1 1 color 0 0.5 1 0.5

motion tint
key 0 color 1 0 0 1
key 2 color 0 0 1 0
)";

// Counts end events without looking at which object sent them, so ends is the sum over all objects
// bound to one counter. The delegate refers to this instance, so a counter has to outlive the
// objects bound to it.
class cEndCounter {
public:
    void OnEnd(cGameObject*) { ++ends; }
    cDelegatePtr Delegate() { return MakeDelegate(this, &cEndCounter::OnEnd); }
    int ends = 0;
};

class MotionPlayerTest : public ::testing::Test {
protected:
    // Starts from fresh singletons and writes both scene files before their directory is
    // registered, so the resource manager has them to find. A failed ASSERT leaves SetUp early.
    void SetUp() override {
        SingletoneBase::DestroyAll();
        test::MakeDirs(m_dir / "data");
        gscenefix::cGSceneBuilder builder;
        std::string error;
        ASSERT_TRUE(gscenefix::BuildFromText(kTracks, builder, &error)) << error;
        ASSERT_TRUE(builder.WriteFile(m_dir / "data/mo.gscene", &error)) << error;
        // A file whose only track has the file's name.
        gscenefix::cGSceneBuilder wave;
        ASSERT_TRUE(gscenefix::BuildFromText("motion wave\nkey 0 move 0 0 0\nkey 1 move 8 0 0\n", wave, &error));
        ASSERT_TRUE(wave.WriteFile(m_dir / "data/wave.gscene", &error)) << error;
        manager = cSceneManager::Instance();
        // The path is relative and resolves inside the temporary directory because m_cwd has
        // already made that the current one.
        ASSERT_TRUE(cResourceManager::Instance()->AddResourceFile("data"));
    }
    // The factories are set on the classes rather than on a singleton, so destroying the
    // singletons is followed by clearing them separately; otherwise one could carry over into the
    // next test.
    void TearDown() override {
        SingletoneBase::DestroyAll();
        cMotionPlayerBase::SetFactory(nullptr);
        cCollisionShape::SetFactory(nullptr);
    }

    // An object at base with a player of the track and one motion "m".
    cGameObject* Moving(const std::string& track, float first, float last, float length, bool loop,
                        const cMatrix& base = cMatrix()) {
        // The caller owns the returned object and deletes it. The base matrix is set here, before
        // any Play, because motions build on the pose the object had when captured.
        auto* object = new cGameObject("o", manager->GetRoot());
        object->GetTransform().SetLocalMatrix(base);
        object->Motion().SetMotion("mo." + track);
        cMotionPlayerBase* player = object->Motion().GetPlayer();
        // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a
        // value; the null check below then keeps the test from crashing.
        EXPECT_NE(player, nullptr);
        if (player)
            player->AddMotion("m", first, last, length, loop);
        object->BindEvent(cGameObject::kMotionEndEvent, m_ends.Delegate());
        return object;
    }
    // Translation sits in the fourth row of the matrix, so m41 is the x position.
    static float X(const cGameObject* o) { return o->GetTransform().GetLocalMatrix().m41; }

    test::TempDir m_dir;
    // Declared after m_dir because its initializer reads m_dir's path; being destroyed in reverse
    // order, it also goes before the directory object does.
    test::ScopedCurrentDir m_cwd{m_dir.Path()};
    cSceneManager* manager = nullptr;
    cEndCounter m_ends;
};

} // namespace

TEST_F(MotionPlayerTest, KeysGiveThePoseAtTheMotionsPosition) {
    // The key time shown is first + (last - first) * played / length, and x follows from the keys
    // around it. "A segment of the keys" gives 1 + 2 * 0.5 / 1 = 2, so x is 20; "length stretches
    // the keys" gives 3 * 1 / 6 = 0.5, so x is 5.
    struct Case {
        const char* what;
        const char* track;
        // first and last are key times and may be reversed; length is in seconds of play. With a
        // length of zero or less the pose is that of the larger key time and nothing plays, even
        // when loop is set.
        float first, last, length;
        bool loop;
        float after; // seconds played
        // Expected x. At an equal pair the earlier listed key counts exactly at its time and the
        // later one after it: "step" gives 10 at time 1 and 25 at 1.5, halfway from 20 to 30. Past
        // the end the key listed last holds, so "jumbled" gives 10 at time 3, not 20.
        float x;
        bool playing;
    } cases[] = {
        {"at the first key", "line", 0, 3, 3, false, 0, 0, true},
        {"between keys", "line", 0, 3, 3, false, 2, 20, true},
        {"length stretches the keys", "line", 0, 3, 6, false, 1, 5, true},
        {"a segment of the keys", "line", 1, 3, 1, false, 0.5f, 20, true},
        {"before the first key holds it", "late", 0, 4, 4, false, 0.5f, 10, true},
        {"past the last key holds it", "line", 0, 5, 5, false, 4, 30, true},
        {"end of a motion that does not loop", "line", 0, 3, 3, false, 10, 30, false},
        {"looping wraps", "line", 0, 3, 3, true, 4, 10, true},
        {"looping over many rounds", "line", 0, 3, 3, true, 3 * 7 + 2, 20, true},
        {"reversed starts at the larger time", "line", 3, 0, 3, false, 0, 30, true},
        {"reversed runs backwards", "line", 3, 0, 3, false, 1, 20, true},
        {"reversed ends at the smaller time", "line", 3, 0, 3, false, 5, 0, false},
        {"reversed looping wraps", "line", 3, 0, 3, true, 4, 20, true},
        {"equal key times: before them", "step", 0, 2, 2, false, 0.5f, 5, true},
        {"equal key times: at them", "step", 0, 2, 2, false, 1, 10, true},
        {"equal key times: after them", "step", 0, 2, 2, false, 1.5f, 25, true},
        {"equal key times ending the track", "tail", 0, 2, 2, false, 1.5f, 20, true},
        {"keys out of order", "jumbled", 0, 2, 2, false, 1.5f, 15, true},
        {"keys out of order, past the falling pair", "jumbled", 0, 3, 3, false, 3, 10, false},
        {"no length shows the larger time", "line", 0, 3, 0, false, 0, 30, false},
        {"no length, reversed", "line", 3, 1, 0, true, 0, 30, false},
        {"a negative length is none", "line", 0, 3, -2, false, 1, 30, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cGameObject* o = Moving(c.track, c.first, c.last, c.length, c.loop);
        o->Motion().Play("m");
        // The whole time is played in one step, so looping has to wrap over several rounds at
        // once: 23 seconds of a 3 second loop leave 2, and x is 20.
        o->Update(c.after);
        EXPECT_NEAR(X(o), c.x, 1e-4f);
        EXPECT_EQ(o->Motion().IsPlaying(), c.playing);
        delete o;
    }
}

TEST_F(MotionPlayerTest, ChannelsRotateScaleAndTintOverTheCapturedPose) {
    // Scale 2 and a place of its own before the motion starts.
    cMatrix base = MatrixScaling(2, 2, 2);
    // A translation different from zero shows whether a track without move keys keeps the captured
    // one or resets it.
    base.m41 = 4;
    base.m42 = 6;
    cGameObject* o = Moving("spin", 0, 1, 1, false, base);
    o->Motion().Play("m");
    o->Update(0.5f);
    const cMatrix& m = o->GetTransform().GetLocalMatrix();
    // Half a quarter turn, scale 2 + 0.5; the translation is the base pose's.
    const float r = 2.5f * std::sqrt(0.5f);
    // The turn is 45 degrees at half time, so sine and cosine are both 0.7071 and each entry is
    // 2.5 * 0.7071 = 1.768 in size. The signs of m12 and m21 fix the direction of the turn.
    EXPECT_NEAR(m.m11, r, 1e-4f);
    EXPECT_NEAR(m.m12, r, 1e-4f);
    EXPECT_NEAR(m.m21, -r, 1e-4f);
    EXPECT_NEAR(m.m33, 2.5f, 1e-4f);
    EXPECT_NEAR(m.m41, 4.0f, 1e-4f);
    EXPECT_NEAR(m.m42, 6.0f, 1e-4f);
    const float* colour = o->GetTransform().GetColour();
    // Each colour channel is blended on its own between the two keys: green goes from 1 to 0.5 and
    // is 0.75 halfway, while blue is 1 in both keys and stays there.
    EXPECT_NEAR(colour[0], 0.5f, 1e-5f);
    EXPECT_NEAR(colour[1], 0.75f, 1e-5f);
    EXPECT_NEAR(colour[2], 1.0f, 1e-5f);
    EXPECT_NEAR(colour[3], 0.75f, 1e-5f);
    delete o;

    // Translation keys move the object in its captured frame; colour keys
    // alone leave the matrix as it was.
    base = MatrixRotationZ(3.14159265f / 2);
    // The assignment above replaced the whole matrix, so m42 is back at 0 and only x has an
    // offset.
    base.m41 = 100;
    o = Moving("line", 0, 3, 3, false, base);
    o->Motion().Play("m");
    o->Update(1);
    // After one second the key moves the object 10 along its own x axis. The captured quarter turn
    // points that axis along the parent's y, so x stays 100 and y becomes 10.
    EXPECT_NEAR(o->GetTransform().GetLocalMatrix().m41, 100.0f, 1e-3f);
    EXPECT_NEAR(o->GetTransform().GetLocalMatrix().m42, 10.0f, 1e-3f);
    delete o;

    o = Moving("tint", 0, 2, 2, false, base);
    o->Motion().Play("m");
    o->Update(1);
    // Compared exactly, without a tolerance: the matrix must be left untouched, as taking it apart
    // and rebuilding it could change the last digits.
    EXPECT_EQ(o->GetTransform().GetLocalMatrix(), base);
    EXPECT_NEAR(o->GetTransform().GetColour()[0], 0.5f, 1e-5f);
    EXPECT_NEAR(o->GetTransform().GetColour()[3], 0.5f, 1e-5f);
    delete o;

    // A track without keys plays in time and never moves the object.
    o = Moving("empty", 0, 1, 1, false, base);
    o->Motion().Play("m");
    EXPECT_TRUE(o->Motion().IsPlaying());
    o->Update(0.5f);
    EXPECT_FLOAT_EQ(o->Motion().GetMotionTime("m"), 0.5f);
    o->Update(1.0f);
    EXPECT_FALSE(o->Motion().IsPlaying());
    EXPECT_EQ(o->GetTransform().GetLocalMatrix(), base);
    // The counter is not reset in this test. The three objects before were deleted halfway through
    // their motions, so the single end belongs to the track without keys.
    EXPECT_EQ(m_ends.ends, 1);
    delete o;
}

TEST_F(MotionPlayerTest, PlayLoopStopAndTheEndEventOncePerEnd) {
    enum Op { kPlay, kUpdate, kStop, kResume, kSeek };
    // One operation and the state expected right after it. Only kUpdate and kSeek read value; the
    // other operations carry a 0 that is ignored.
    struct Step {
        Op op;
        float value;
        bool playing;
        // Seconds into the motion, not a key time: it counts up for reversed motions too, wraps
        // when looping (5 seconds of a 2 second loop give 1) and stops at the length.
        float time; // GetMotionTime
        // Total since the start of the case, not the ends of this step, so a repeated number means
        // that no further event came.
        int ends;
    };
    struct Case {
        const char* what;
        float first, last, length;
        bool loop;
        std::vector<Step> steps;
    } cases[] = {
        {"plays to its end, fires once, holds there",
         0, 3, 4, false,
         {{kPlay, 0, true, 0, 0}, {kUpdate, 1, true, 1, 0}, {kUpdate, 2.5f, true, 3.5f, 0},
          {kUpdate, 1, false, 4, 1}, {kUpdate, 1, false, 4, 1},
          // Resumed at its end, it stays there without a second end.
          {kResume, 0, true, 4, 1}, {kUpdate, 1, false, 4, 1},
          // Played again it starts over and ends again.
          {kPlay, 0, true, 0, 1}, {kUpdate, 9, false, 4, 2}}},
        {"a looping motion never ends and is not restarted by playing it",
         0, 3, 2, true,
         {{kPlay, 0, true, 0, 0}, {kUpdate, 5, true, 1, 0}, {kPlay, 0, true, 1, 0}, {kUpdate, 0.5f, true, 1.5f, 0}}},
        {"stop holds the position and resume goes on",
         0, 3, 3, false,
         {{kPlay, 0, true, 0, 0}, {kUpdate, 1, true, 1, 0}, {kStop, 0, false, 1, 0}, {kUpdate, 1, false, 1, 0},
          {kResume, 0, true, 1, 0}, {kUpdate, 1, true, 2, 0}}},
        {"seek moves a stopped motion without an end",
         0, 3, 3, false,
         {{kPlay, 0, true, 0, 0}, {kStop, 0, false, 0, 0}, {kSeek, 2, false, 2, 0}, {kSeek, 3, false, 3, 0},
          {kUpdate, 1, false, 3, 0}, {kSeek, 1, false, 1, 0}, {kResume, 0, true, 1, 0}, {kUpdate, 5, false, 3, 1}}},
        {"a reversed motion counts its time up",
         3, 0, 3, false,
         {{kPlay, 0, true, 0, 0}, {kUpdate, 1, true, 1, 0}, {kUpdate, 5, false, 3, 1}}},
        {"no length ends at once, reported by the next update",
         0, 3, 0, false,
         {{kPlay, 0, false, 0, 0}, {kUpdate, 0, false, 0, 1}, {kUpdate, 1, false, 0, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share the fixture's counter, so each begins from zero.
        m_ends.ends = 0;
        cGameObject* o = Moving("line", c.first, c.last, c.length, c.loop);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i));
            const Step& s = c.steps[i];
            switch (s.op) {
            case kPlay: o->Motion().Play("m"); break;
            case kUpdate: o->Update(s.value); break;
            case kStop: o->Motion().Stop(); break;
            case kResume: o->Motion().Resume(); break;
            case kSeek: o->Motion().SeekMotion("m", s.value); break;
            }
            // Checked after each step, because state and event can change at different steps: with
            // no length, playing is already false after Play, while the end is counted only at the
            // next Update, even one of 0 seconds.
            EXPECT_EQ(o->Motion().IsPlaying(), s.playing);
            EXPECT_NEAR(o->Motion().GetMotionTime("m"), s.time, 1e-5f);
            EXPECT_EQ(m_ends.ends, s.ends);
        }
        delete o;
    }
}

TEST_F(MotionPlayerTest, NamesMotionsAndLengths) {
    // Unknown names play nothing; a player without its track takes motions
    // but plays none.
    cGameObject* o = Moving("line", 0, 3, 3, false);
    o->Motion().Play("other");
    EXPECT_FALSE(o->Motion().IsPlaying());
    EXPECT_EQ(o->Motion().GetCurrentAnimationName(), "");
    // Three ways to have no track: a file without that track, a file that does not exist, and a
    // whole name whose file holds no track of the same name.
    for (const char* name : {"mo.missing", "nofile.line", "mo"}) {
        SCOPED_TRACE(name);
        auto* lost = new cGameObject("lost", manager->GetRoot());
        lost->Motion().SetMotion(name);
        // HasTrack is asked of the concrete player, so the cast also checks which type SetMotion
        // created.
        auto* player = dynamic_cast<cMotionPlayer*>(lost->Motion().GetPlayer());
        ASSERT_NE(player, nullptr);
        EXPECT_FALSE(player->HasTrack());
        player->AddMotion("m", 0, 1, 1, false);
        EXPECT_FLOAT_EQ(lost->Motion().GetMotionLength("m"), 1.0f);
        lost->Motion().Play("m");
        EXPECT_FALSE(lost->Motion().IsPlaying());
        delete lost;
    }

    // A later motion of the same name replaces the earlier; a new length is
    // taken up by a motion being played at its next step.
    cMotionPlayerBase* player = o->Motion().GetPlayer();
    // Replaces the 3 second "m" added by Moving. After 3 of now 6 seconds the key time is 1.5 and
    // x is 15; with the old length it would be 30.
    player->AddMotion("m", 0, 3, 6, false);
    o->Motion().Play("m");
    o->Update(3);
    EXPECT_NEAR(X(o), 15.0f, 1e-4f);
    o->Motion().SetMotionLength("m", 4);
    EXPECT_FLOAT_EQ(o->Motion().GetMotionLength("m"), 4.0f);
    // A step of 0 seconds is enough to apply the new length. The elapsed 3 seconds are kept rather
    // than the progress, so 3 / 4 gives 0.75, key time 2.25 and x 22.5.
    o->Update(0);
    EXPECT_NEAR(X(o), 22.5f, 1e-4f);
    EXPECT_FLOAT_EQ(o->Motion().GetMotionProgress("m"), 0.75f);
    EXPECT_FLOAT_EQ(o->Motion().GetMotionLength("nothing"), 0.0f);
    EXPECT_EQ(o->Motion().GetCurrentAnimationName(), "m");
    delete o;
}

TEST_F(MotionPlayerTest, AWholeNameIsBothTheResourceAndTheTrack) {
    auto* o = new cGameObject("o", manager->GetRoot());
    // Without a dot the name serves twice, for wave.gscene and for its track "wave". A quarter of
    // the way to 8 is 2.
    o->Motion().SetMotion("wave");
    auto* player = dynamic_cast<cMotionPlayer*>(o->Motion().GetPlayer());
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->HasTrack());
    player->AddMotion("go", 0, 1, 1, false);
    o->Motion().Play("go");
    o->Update(0.25f);
    EXPECT_NEAR(X(o), 2.0f, 1e-5f);
    delete o;
}
