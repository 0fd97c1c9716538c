// Particle systems without a device: psys files read back what the writer
// made and refuse damaged ones; a particle's life (position under gravity,
// growing in and shrinking out, colour over its life); the rules of bursts,
// modes and looping, with the generator seeded.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/MemoryStream.h"
#include "engine/core/Random.h"
#include "engine/core/Singleton.h"
#include "engine/particles/ParticleSystem.h"
#include "tools/psys/PsysText.h"

namespace {

// Systems are made from short text descriptions that pass through the writer and the file reader,
// so each test also exercises the file form. The tests then advance a system with chosen time
// steps and read its particles, quads and play state back. The fixture owns the definitions and
// systems through pointers, so references it has returned stay valid when more are added. Systems
// are dropped before the definitions they were made from, and the generator is seeded ahead of
// each fixture test, which makes random launches repeatable. The two file tests at the end need no
// fixture, since they work on definitions alone.
class ParticleSystemFixture : public ::testing::Test {
protected:
    void SetUp() override {
        SingletoneBase::DestroyAll();
        SeedRand(2024);
    }
    // Systems go first because they were built from the definitions, and both go before the
    // singletons are destroyed. Reordering this could leave a system alive without something it
    // refers to.
    void TearDown() override {
        m_systems.clear();
        m_defs.clear();
        SingletoneBase::DestroyAll();
        SeedRand(1);
    }

    // Read from the bytes the writer makes of the description, as a file would be.
    const cParticleSystemDef& Def(const std::string& text) {
        // The EXPECT checks do not stop the function, so a bad description is reported with its
        // message and a definition is still returned.
        std::string bytes, error;
        EXPECT_TRUE(psysfix::WriteFromText(text, bytes, &error)) << error;
        cMemoryStream stream(bytes.data(), static_cast<uint32_t>(bytes.size()));
        m_defs.push_back(std::make_unique<cParticleSystemDef>());
        EXPECT_TRUE(m_defs.back()->Read(stream, error)) << error;
        return *m_defs.back();
    }
    // Places the emitter at (100, 50), which is why expected positions carry these offsets.
    // Passing a mode name that the description lacks gives a system that is not playing.
    cParticleSystem& System(const std::string& text, const char* mode = "play") {
        m_systems.push_back(std::make_unique<cParticleSystem>(Def(text)));
        cParticleSystem& s = *m_systems.back();
        s.SetTransform(MatrixTranslation(100, 50, 0));
        s.SetMode(mode);
        return s;
    }

    std::vector<std::unique_ptr<cParticleSystemDef>> m_defs;
    std::vector<std::unique_ptr<cParticleSystem>> m_systems;
};

// The centre of a particle's quad and its half edge.
struct Placed {
    float x, y, h;
};
// Corners 0 and 2 lie on a diagonal, so their mean is the centre. The half edge is taken from x
// alone and holds for a quad that has not turned; a spinning particle needs its corners checked
// one by one.
Placed Place(const cParticle& p) {
    const cParticleVertex& a = p.m_quad.corners[0];
    const cParticleVertex& c = p.m_quad.corners[2];
    return {(a.x + c.x) / 2, (a.y + c.y) / 2, (c.x - a.x) / 2};
}

// One particle thrown straight up at 10 per second, falling at 50 per
// second squared, growing over its first half second and shrinking over its
// last, red to green to transparent blue over its 2 seconds.
const char kOne[] = R"(count 1
interval 0.01
window 0 0
life 2 0
speed 1 0
size 20 0
gravity 0 -0.5 0
grow 0.5
shrink 0.5
key 0 1 0 0 1
key 0.5 0 1 0 1
key 1 0 0 1 0
mode play 10 loop
)";

} // namespace

TEST_F(ParticleSystemFixture, OneParticlesLifeFollowsGravityGrowthAndItsColourCurve) {
    struct Row {
        int step;      // updates of 1/8 s
        float y;       // centre height above the emitter
        float h;       // half edge
        uint32_t argb; // colour of every corner
    };
    // y after n steps: (10 n - 6.25 n (n + 1) / 2) / 8 (speed then position);
    // size by the age before the step; colour at u = age / 2.
    const Row rows[] = {
        {1, 0.46875f, 0.0f, 0xFFDF2000u},    // just born: no size yet
        {3, -0.9375f, 5.0f, 0xFF9F6000u},    // half grown
        {4, -2.8125f, 7.5f, 0xFF7F8000u},    // halfway red to green
        {6, -8.90625f, 10.0f, 0xFF40BF00u},  // full size
        {8, -18.125f, 10.0f, 0xFF00FF00u},   // exactly on the green key
        {12, -45.9375f, 10.0f, 0x80008080u}, // green to transparent blue
        {14, -64.53125f, 7.5f, 0x400040BFu}, // shrinking
        {15, -75.0f, 5.0f, 0x200020DFu},
    };
    cParticleSystem& s = System(kOne);
    int step = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.step);
        // The rows share one system, so the step numbers must rise; the loop makes up the updates
        // between one row and the next.
        while (step < row.step) {
            s.Update(0.125f);
            ++step;
        }
        ASSERT_EQ(s.GetParticles().size(), 1u);
        const cParticle& p = s.GetParticles()[0];
        const Placed at = Place(p);
        EXPECT_NEAR(at.x, 100.0f, 1e-4f);
        EXPECT_NEAR(at.y, 50.0f + row.y, 1e-3f);
        EXPECT_NEAR(at.h, row.h, 1e-4f);
        // Each colour byte is compared by itself with a tolerance of 1, which allows for rounding.
        // Comparing whole words would not do: a difference of 1 in alpha is a difference of
        // 0x1000000 in the word.
        for (int c = 0; c < 4; ++c)
            for (int shift = 0; shift < 32; shift += 8)
                EXPECT_NEAR(int(p.m_quad.corners[c].argb >> shift & 0xFF), int(row.argb >> shift & 0xFF), 1)
                    << "corner " << c << " shift " << shift;
    }
    // The sixteenth step brings the age to 2, equal to the life, so reaching the life is enough to
    // die. No other particle follows, because the window of no length let a single burst through.
    s.Update(0.125f); // age 2: dead
    EXPECT_TRUE(s.GetParticles().empty());
}

TEST_F(ParticleSystemFixture, QuadsFaceTheCameraSpinAndTakeTheirTextureCorners) {
    // A quarter turn a second (half-turn factor 2, scale 1), no speed.
    cParticleSystem& s = System("count 1\ninterval 0.01\nwindow 0 0\nlife 10 0\nsize 2 0\nspin_period 2 0\n"
                                "spin_scale 1\nmode play 10 loop\n");
    s.Update(1.0f);
    ASSERT_EQ(s.GetParticles().size(), 1u);
    const cParticleQuad& q = s.GetParticles()[0].m_quad;
    // Corner 0 started at (-1, -1) and turned a quarter about +z.
    const float want[4][2] = {{1, -1}, {-1, -1}, {-1, 1}, {1, 1}};
    const float uv[4][2] = {{1, 1}, {1, 0}, {0, 0}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(q.corners[i].x, 100 + want[i][0], 1e-4f) << i;
        EXPECT_NEAR(q.corners[i].y, 50 + want[i][1], 1e-4f) << i;
        EXPECT_EQ(q.corners[i].u, uv[i][0]);
        EXPECT_EQ(q.corners[i].v, uv[i][1]);
        EXPECT_EQ(q.corners[i].argb, 0xFFFFFFFFu) << "no keys: white";
    }
}

TEST_F(ParticleSystemFixture, BurstsFollowTheIntervalTheWindowAndTheMode) {
    struct Case {
        const char* name;
        const char* text;
        std::vector<size_t> live; // after each update of 1/8 s
        bool playingAtEnd;
    };
    // Added to each description so that no particle dies during the few updates: the live count is
    // then the total spawned so far.
    const char* const kLong = "life 100 0\n";
    // An interval must pass before its burst, so 0.25 gives nothing at 1/8 s and 3 particles at
    // 2/8 s. A start at 0.3 is passed by the third update, from 0.25 to 0.375. With a looping mode
    // of 0.5 s the time is back at 0 after the fourth update, so the seventh passes 0.3 again.
    const Case cases[] = {
        {"a burst every quarter second", "count 3\ninterval 0.25\nwindow 0 100\nmode play 10 loop\n",
         {0, 3, 3, 6, 6, 9}, true},
        {"no count, no particles", "count 0\ninterval 0.1\nwindow 0 100\nmode play 10 loop\n", {0, 0, 0}, true},
        {"a negative count spawns nothing", "count -4\ninterval 0.1\nwindow 0 100\nmode play 10 loop\n", {0, 0, 0},
         true},
        {"an interval of 0 bursts every update", "count 1\ninterval 0\nwindow 0 100\nmode play 10 loop\n",
         {1, 2, 3}, true},
        {"a negative interval too", "count 1\ninterval -1\nwindow 0 100\nmode play 10 loop\n", {1, 2}, true},
        {"a window of no length: only the update that passes its start",
         "count 1\ninterval 0.01\nwindow 0.3 0\nmode play 10 loop\n", {0, 0, 1, 1, 1}, true},
        {"a looping mode wraps its time and meets the window again",
         "count 1\ninterval 0.01\nwindow 0.3 0\nmode play 0.5 loop\n", {0, 0, 1, 1, 1, 1, 2, 2}, true},
        {"a mode shorter than the life never emits, then stops",
         "count 5\ninterval 0.01\nwindow 0 100\nmode play 0.25\n", {0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cParticleSystem& s = System(std::string(c.text) + kLong);
        for (size_t i = 0; i < c.live.size(); ++i) {
            s.Update(0.125f);
            EXPECT_EQ(s.GetParticles().size(), c.live[i]) << "update " << i;
        }
        EXPECT_EQ(s.IsPlaying(), c.playingAtEnd);
    }
}

// Follows one system through an unknown mode, a plain one and a looping one. SetMode while another
// mode plays replaces it and starts its time anew.
TEST_F(ParticleSystemFixture, ModesStartStopAndLoopingEndsAfterOneMoreDuration) {
    cParticleSystem& s = System("count 1\ninterval 0.1\nwindow 0 100\nlife 0.2 0\nmode play 1 loop\nmode once 2\n",
                                "none");
    EXPECT_FALSE(s.IsPlaying()) << "an unknown mode starts nothing";
    s.Update(0.5f);
    EXPECT_TRUE(s.GetParticles().empty());

    s.SetMode("once");
    EXPECT_TRUE(s.IsPlaying());
    EXPECT_FALSE(s.IsLooping());
    EXPECT_EQ(s.GetDuration(), 2.0f);
    s.StopLooping(); // not looping: nothing changes
    EXPECT_EQ(s.GetRemainingTime(), 2.0f);

    s.SetMode("play");
    // Two half seconds use up the whole duration of 1. A mode without looping would stop here;
    // this one begins again.
    s.Update(0.5f);
    s.Update(0.5f);
    EXPECT_TRUE(s.IsPlaying()) << "looping runs on";
    s.StopLooping();
    EXPECT_FALSE(s.IsLooping());
    // StopLooping leaves one full duration from this point. After 0.5 s half of it remains, and
    // the next 0.75 s runs past the end, which stops the system.
    EXPECT_EQ(s.GetRemainingTime(), 1.0f);
    s.Update(0.5f);
    EXPECT_TRUE(s.IsPlaying());
    s.Update(0.75f);
    EXPECT_FALSE(s.IsPlaying()) << "one more duration, then it stops";
    EXPECT_TRUE(s.GetParticles().empty()) << "and its particles go with it";
}

TEST_F(ParticleSystemFixture, ColourCurvesWithoutKeysOneKeyOrEqualTimesAreDefined) {
    struct Case {
        const char* name;
        const char* keys;
        uint32_t after; // after updates of 1/4 s and 0.3 s of a 1 s life (u = 0.55)
    };
    // At u = 0.55 the single key at 0.9 still lies ahead, yet its colour is used already. Where
    // two keys share the time 0.5, that time has been passed, so the later one counts, and equal
    // times do not lead to a division by a zero span.
    const Case cases[] = {
        {"no keys stay white", "", 0xFFFFFFFFu},
        {"one key from the first update on", "key 0.9 1 0 0 1\n", 0xFFFF0000u},
        {"past the last key: the last one", "key 0 0 0 1 1\nkey 0.25 0 1 0 1\n", 0xFF00FF00u},
        {"equal times jump to the later key", "key 0 1 0 0 1\nkey 0.5 1 0 0 1\nkey 0.5 0 0 1 1\nkey 1 0 0 1 1\n",
         0xFF0000FFu},
        {"all keys at one time", "key 0.5 1 0 0 1\nkey 0.5 0 1 0 1\n", 0xFF00FF00u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cParticleSystem& s =
            System(std::string("count 1\ninterval 0.01\nwindow 0 0\nlife 1 0\nmode play 10 loop\n") + c.keys);
        s.Update(0.25f);
        // The step in which a particle is born counts towards its age, so the two updates give
        // 0.25 + 0.3 = 0.55 of a life of 1.
        s.Update(0.3f);
        ASSERT_EQ(s.GetParticles().size(), 1u);
        EXPECT_EQ(s.GetParticles()[0].m_quad.corners[3].argb, c.after);
    }
}

TEST_F(ParticleSystemFixture, LaunchesSpreadByTheSeededGeneratorAndFollowTheEmitter) {
    const char kSpread[] = "count 50\ninterval 0.01\nwindow 0 0\nlife 2 0.5\nspeed 1 0.5\nsize 4 0.5\n"
                           "polar 1.5 1\nazimuth 0 3.14159\nmode play 10 loop\n";
    // Seeds before the system is made, so that draws made on creation and draws made in the update
    // repeat alike. It returns two numbers per particle, hence 100 for 50 particles.
    auto Run = [&](unsigned seed) {
        SeedRand(seed);
        cParticleSystem& s = System(kSpread);
        s.Update(0.125f);
        std::vector<float> out;
        for (const cParticle& p : s.GetParticles()) {
            out.push_back(p.m_life);
            out.push_back(p.m_quad.corners[0].y);
            // A resting emitter never throws downward.
            EXPECT_GE(p.m_velocity.y, 0.0f);
            // The second number on the life line is a relative spread: 2 * (1 - 0.5) = 1 and 2 *
            // (1 + 0.5) = 3 are the bounds.
            EXPECT_GE(p.m_life, 1.0f);
            EXPECT_LE(p.m_life, 3.0f);
        }
        return out;
    };
    const std::vector<float> first = Run(7);
    EXPECT_EQ(first.size(), 100u);
    EXPECT_EQ(Run(7), first) << "the same seed repeats the run";
    EXPECT_NE(Run(8), first);

    // A moving emitter adds the direction of its motion to every launch.
    cParticleSystem& s = System("count 20\ninterval 0.01\nwindow 0 100\nlife 9 0\nspeed 1 0\npolar 0 3\n"
                                "mode play 10 loop\n");
    s.Update(0.125f);
    // The system learns of its motion from two transforms in a row, so the first update has to
    // come before the move. From y = 50 to 20 the direction points down.
    s.SetTransform(MatrixTranslation(100, 20, 0)); // moved down by 30
    s.Update(0.125f);
    size_t downward = 0;
    for (const cParticle& p : s.GetParticles())
        downward += p.m_velocity.y < 0.0f;
    // 20 per update, although a step of 0.125 is longer than twelve intervals of 0.01: an update
    // makes one burst at most.
    EXPECT_EQ(s.GetParticles().size(), 40u);
    EXPECT_GT(downward, 15u) << "the second burst follows the motion downward";
}

TEST_F(ParticleSystemFixture, PreSizingIsBoundedWhateverTheFileSays) {
    struct Case {
        const char* text;
        size_t most;
    };
    // The bound is worked out from count, interval and life as the file gives them. In the third
    // case 100000 particles every 0.001 s for 100 s would be 10 billion, so the cap applies.
    // Negative counts and lives must give 0 and not wrap round to a huge unsigned size.
    const Case cases[] = {
        {"count 10\ninterval 0.5\nlife 2 0.5\n", 50},
        {"count 10\ninterval 0\nlife 2 0\n", 10},
        {"count 100000\ninterval 0.001\nlife 100 0\n", cParticleSystem::kMaxParticles},
        {"count -3\ninterval 0.5\nlife 2 0\n", 0},
        {"count 1\ninterval 0.5\nlife -2 0\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(System(c.text).GetMaxParticles(), c.most);
    }
}

TEST(ParticleSystemFile, ReadsWhatTheWriterMadeAndRefusesDamagedFiles) {
    cParticleSystemDef def;
    std::string error;
    ASSERT_TRUE(psysfix::BuildFromText("count 3\ninterval 0.2\ngravity 0 -1 0.5\ntexture dot\n"
                                       "key 0 1 1 1 1\nkey 1 0 0 0 0\nmode play 2 loop\nmode once 1\n",
                                       def, &error))
        << error;
    def.m_unused2[3] = 7.5f; // unused words survive a round trip too
    const std::string bytes = psysfix::WriteDef(def);
    // 144 bytes of fixed fields, then the texture name with its length (4 + 3), the key count and
    // two keys of five floats, the mode count and two modes. A mode takes a name length, four
    // letters, a duration and one byte for looping, 13 bytes; the total is 225.
    ASSERT_EQ(bytes.size(), 144u + 4 + 3 + 4 + 2 * 20 + 4 + (4 + 4 + 4 + 1) + (4 + 4 + 4 + 1));
    {
        cMemoryStream stream(bytes.data(), static_cast<uint32_t>(bytes.size()));
        cParticleSystemDef back;
        ASSERT_TRUE(back.Read(stream, error)) << error;
        EXPECT_EQ(psysfix::Describe(back), psysfix::Describe(def));
        EXPECT_EQ(back.m_unused2[3], 7.5f);
        EXPECT_EQ(back.m_gravity[2], 0.5f);
        ASSERT_EQ(back.m_modes.size(), 2u);
        EXPECT_TRUE(back.m_modes[0].loop);
        EXPECT_EQ(back.m_modes[1].name, "once");
    }
    // Cut anywhere: refused, and nothing is left behind.
    for (size_t size = 0; size < bytes.size(); ++size) {
        // Tries each length from 0 to one byte short of the whole. A cut near the end happens
        // after the fixed fields were read, so the count of 0 checks that these are undone as well
        // as the lists.
        cMemoryStream stream(bytes.data(), static_cast<uint32_t>(size));
        cParticleSystemDef cut;
        error.clear();
        EXPECT_FALSE(cut.Read(stream, error)) << size;
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(cut.m_keys.empty() && cut.m_modes.empty() && cut.m_texture.empty() && cut.m_count == 0) << size;
    }
    // Counts far beyond the bytes left are refused before anything is made.
    struct Claim {
        size_t offset;
        const char* what;
    };
    // The offsets follow the layout above: the texture length at 144, the key count at 151 after
    // the three letters of the name, and the mode count at 195 after 40 bytes of keys. They depend
    // on this very description and move if its texture or keys change.
    const Claim claims[] = {{144, "texture"}, {144 + 4 + 3, "colour key"}, {144 + 4 + 3 + 4 + 40, "mode"}};
    for (const Claim& c : claims) {
        std::string bad = bytes;
        // Stored low byte first, these bytes are 0x7FFFFFFF, the largest positive signed value, so
        // a test for negative numbers alone would let it through. Multiplied by the size of a key
        // it no longer fits in 32 bits.
        bad.replace(c.offset, 4, "\xff\xff\xff\x7f", 4);
        cMemoryStream stream(bad.data(), static_cast<uint32_t>(bad.size()));
        cParticleSystemDef back;
        error.clear();
        EXPECT_FALSE(back.Read(stream, error)) << c.what;
        EXPECT_NE(error.find(c.what), std::string::npos) << error;
    }
}

TEST(ParticleSystemFile, TheWriterRefusesBadLinesWithTheirNumber) {
    // Lines are counted from 1. The cases are a missing second number, a mode without duration, a
    // last word other than loop, one number too many, and an unknown word after a comment line.
    const std::pair<const char*, const char*> cases[] = {
        {"count 1\nlife 2\n", "line 2"},
        {"mode play\n", "line 1"},
        {"mode play 1 forever\n", "loop"},
        {"size 1 2 3\n", "line 1"},
        {"# fine\nsparkle 1\n", "unknown statement"},
    };
    for (const auto& [text, want] : cases) {
        cParticleSystemDef def;
        std::string error;
        EXPECT_FALSE(psysfix::BuildFromText(text, def, &error)) << text;
        EXPECT_NE(error.find(want), std::string::npos) << error;
    }
}
