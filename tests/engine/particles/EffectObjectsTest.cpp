// The effect object types in a scene file on a real device (llvmpipe
// through the offscreen SDL driver) with sound into an OpenAL loopback
// device: a "psystem" and an "emitter" draw their particles, a
// "sound_control" starts its sounds as its motion passes their times; and
// the property routing and clip answers of the three types.
#include <gtest/gtest.h>

#include <string>

#include "engine/particles/GameEmitter.h"
#include "engine/particles/GameParticleSystem.h"
#include "engine/particles/ParticleEngines.h"
#include "engine/scene/GameSoundControl.h"
#include "engine/scene/SceneResource.h"
#include "engine/sound/SoundManager.h"
#include "engine/sound/SoundPlayer.h"
#include "tests/engine/scene/DrawFixture.h"
#include "tests/engine/sound/SoundTestSupport.h"
#include "tools/emitter/EmitterText.h"
#include "tools/psys/PsysText.h"
#include "tools/scenec/SampleContent.h"
#include "engine/scene/GameForm.h"
#include "engine/render/ResourceTexture.h"
#include <filesystem>

namespace {

// A motion track whose key time runs 0 .. 1.
const char kModels[] = R"(
mesh quad xyz,diffuse,tex1
part tile
quad 0 0 16 16 uv 0 0 1 1

motion slide
key 0 move 0 0 0
key 1 move 0 0 0
)";

// Green squares of 12 that stay where they are born, a burst a tenth of a second.
const char kGlow[] = "count 1\ninterval 0.1\nwindow 0 100\nlife 100 0\nsize 12 0\n"
                     "key 0 0 1 0 1\nmode play 10 loop\nmode short 0.5\n";
// One red square of 10.
const char kDot[] = "clip dot\nlayer\nemitter emit_rate event 0.01 1 10 0\nemitter life curve 0 100\n"
                    "emitter size curve 0 10\nparticle color particle_curve 0 1 0 0 1\n";

// The last three numbers of each "local" are the position, so the effects stand at (16, 24) and
// (46, 24), where the drawing test probes. There is deliberately no sound3: sound4 comes after the
// gap and must not be read, which leaves two entries.
const char kScene[] = R"(<effects>
  <psystem name="glow" particles="glow" local="1 0 0 0 1 0 0 0 1 16 24 0"/>
  <emitter name="dot" emitter="dot" sim_over_parent="0" local="1 0 0 0 1 0 0 0 1 46 24 0"/>
  <sound_control name="sounds" motion="m.slide" sound1="0.25,click" sound2="0.75,boom,loop" sound4="0.9,click">
    <add_motion name="go" first="0" last="1" length="1"/>
  </sound_control>
</effects>)";

// The two pitches differ so that each sound's level can be measured separately in the mixed
// output.
constexpr double kClickHz = 440.0, kBoomHz = 660.0;

// Writes both effects, both tones and the scene to the test directory before opening the scene, so
// the tests can refer to them by bare names such as "glow", "dot" and "click".
class EffectObjectsTest : public DrawFixture {
protected:
    void SetUp() override {
        DrawFixture::SetUp();
        cSoundManager::Instance()->SetEffectVolume(100);
        RegisterParticleEngines();
        test::MakeDirs(m_dir / "data/effects");
        test::MakeDirs(m_dir / "data/sounds");
        std::string bytes, error;
        ASSERT_TRUE(psysfix::WriteFromText(kGlow, bytes, &error)) << error;
        test::WriteFile(m_dir / "data/effects/glow.psys", bytes);
        ASSERT_TRUE(emitterfix::WriteFromText(kDot, bytes, &error)) << error;
        test::WriteFile(m_dir / "data/effects/dot.emitter", bytes);
        WriteTone("click.wav", kClickHz);
        WriteTone("boom.wav", kBoomHz);
        test::WriteFile(m_dir / "data/effects.rscene", kScene);
        Open(kModels);
    }
    void WriteTone(const std::string& name, double hertz) {
        // Two seconds outlast the 0.8 s that the scene test renders, so the click, which does not
        // loop, is still playing at its last step.
        const auto tone = soundtest::Tone16(soundtest::kRate, 1, 2.0, hertz, 16000.0);
        test::WriteFile(m_dir / ("data/sounds/" + name), soundfix::MakeWav(soundfix::WavLayout(), soundtest::Bytes(tone)));
    }
    // Gives null when the scene resource is missing, so callers check the result before looking
    // for children.
    cGameObject* Load() {
        cResourcePtr<cSceneResource> scene("effects");
        EXPECT_TRUE(scene);
        return scene ? CreateObjectFromNode(scene->GetRoot(), camera) : nullptr;
    }
    // How loud each sound is in the next fifth of a second of output.
    std::pair<double, double> Levels() {
        // Both levels come from the same stretch of output. Each call moves the device on by 0.2
        // s, so measuring the tones in two calls would compare different moments.
        const std::vector<int16_t> out = m_sound.Play(0.2);
        return {soundtest::ToneAmplitude(out, 0, out.size(), kClickHz),
                soundtest::ToneAmplitude(out, 0, out.size(), kBoomHz)};
    }

    // As a member it is constructed before SetUp runs, so the loopback device is in place when
    // SetUp first asks for the sound manager.
    soundtest::LoopbackSound m_sound;
};

} // namespace

TEST_F(EffectObjectsTest, ASceneFileDrawsBothEffectsAndFiresItsSoundsOnTheMotion) {
    cGameObject* root = Load();
    ASSERT_NE(root, nullptr);
    auto* glow = dynamic_cast<cGameParticleSystem*>(root->FindChild("glow"));
    auto* dot = dynamic_cast<cGameEmitter*>(root->FindChild("dot"));
    auto* sounds = dynamic_cast<cGameSoundControl*>(root->FindChild("sounds"));
    ASSERT_TRUE(glow && dot && sounds);
    EXPECT_EQ(glow->GetSortKey(), 100);
    // The attribute is a count of levels and not a yes or no: "0" still switches the mode on, with
    // zero levels to climb, while "1" means the parent.
    EXPECT_TRUE(dot->GetEmitterVisual().IsSimulatedOverParent()) << "\"0\" is the object itself";
    EXPECT_EQ(dot->GetEmitterVisual().GetParentLevels(), 0);
    EXPECT_EQ(sounds->GetEntries().size(), 2u) << "reading stops at the first missing number";

    // Each name comes from the test data: "play" is a looping mode of the glow, "dot" is the
    // emitter's own clip and "go" is the motion added to the sound control.
    root->Animator().PlayClip("play");
    root->Animator().PlayClip("dot");
    root->Motion().Play("go");
    Frame(); // the first update only arms the objects
    EXPECT_TRUE(glow->GetParticleVisual().GetParticleSystem()->GetParticles().empty());
    EXPECT_EQ(dot->GetEmitterVisual().GetEmitter()->m_particleCount, 0);
    EXPECT_EQ(cSoundPlayer::Instance()->GetEffectCount(), 0u);

    cSoundHandle click("click"), boom("boom");
    struct Step {
        bool click, boom; // playing after the update
    };
    // Key time 0.2, 0.4 (passes 0.25), 0.6, 0.8 (passes 0.75).
    const Step steps[] = {{false, false}, {true, false}, {true, false}, {true, true}};
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        // The motion maps key times 0 to 1 onto one second, so a step of 0.2 s moves the key time
        // by 0.2. A sound starts in the step that passes its time: 0.25 falls in the second step
        // and 0.75 in the fourth.
        manager->Update(0.2f);
        EXPECT_EQ(cSoundPlayer::Instance()->IsEffectPlaying(click), steps[i].click);
        EXPECT_EQ(cSoundPlayer::Instance()->IsEffectPlaying(boom), steps[i].boom);
        const auto [clickLevel, boomLevel] = Levels();
        // True just when the click sounds alone. In silence both levels are near 0, and the added
        // 1 keeps faint noise from counting as a click. Once the boom joins in the fourth step,
        // the click is no longer ten times louder, so the result turns false again.
        EXPECT_EQ(clickLevel > 10 * boomLevel + 1, steps[i].click && !steps[i].boom) << clickLevel << " " << boomLevel;
        if (steps[i].boom) {
            EXPECT_GT(boomLevel, 1.0) << "the boom is heard";
        }
    }

    Frame();
    EXPECT_TRUE(Near(At(16, 24), {0, 255, 0})) << "the particle system";
    EXPECT_TRUE(Near(At(46, 24), {255, 0, 0})) << "the emitter";
    // These two points must stay black. The green square of 12 covers columns 10 to 22 and rows 18
    // to 30, and the red one of 10 covers columns 41 to 51, so (31, 24) lies between them and (16,
    // 34) just above the green one.
    EXPECT_TRUE(Near(At(31, 24), {0, 0, 0}));
    EXPECT_TRUE(Near(At(16, 34), {0, 0, 0}));
}

TEST_F(EffectObjectsTest, SoundTextsParseAsTimeNameAndLoop) {
    struct Case {
        const char* text;
        float time;
        bool loop;
        bool sound;
    };
    // Blanks before "loop" are skipped, but a blank after the name is kept, so "click " finds no
    // sound. The word "loop" must be in lower case. Without a comma nothing is read and the time
    // stays 0, whereas an unknown sound name still keeps its time of 1.5.
    const Case cases[] = {
        {"0.5,click", 0.5f, false, true},
        {"1.0, click , loop", 1.0f, true, false}, // the space before the comma stays in the name
        {"2,click,loop", 2.0f, true, true},
        {"2,click,Loop", 2.0f, false, true},
        {"no comma", 0.0f, false, false},
        {"1.5,nothing", 1.5f, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const cGameSoundControl::Entry e = cGameSoundControl::ParseEntry(c.text);
        // Exact comparison works because 0.5, 1, 1.5 and 2 have exact binary values.
        EXPECT_EQ(e.time, c.time);
        EXPECT_EQ(e.loop, c.loop);
        EXPECT_EQ(bool(e.sound), c.sound);
    }
}

// Follows both visuals through one life: no resource, a loaded one, clip control, and then a name
// that finds nothing. The steps build on each other, so their order matters.
TEST_F(EffectObjectsTest, PropertiesRouteToTheVisualsAndClipsAnswerByEngine) {
    auto* ps = dynamic_cast<cGameParticleSystem*>(manager->CreateObject("psystem", "ps", camera));
    auto* em = dynamic_cast<cGameEmitter*>(manager->CreateObject("emitter", "em", camera));
    ASSERT_TRUE(ps && em);
    cParticleSystemVisual& pv = ps->GetParticleVisual();
    cEmitterVisual& ev = em->GetEmitterVisual();

    // Without a resource every answer is empty.
    EXPECT_EQ(pv.GetParticleSystem(), nullptr);
    EXPECT_EQ(pv.GetClipDuration(), 0.0f);
    EXPECT_FALSE(ev.IsPlaying());
    EXPECT_EQ(ev.GetClipName(), "");

    ps->Properties().SetByName("mode", "Parent");
    EXPECT_FALSE(pv.GetUseParentModel()) << "only \"parent\" exactly";
    ps->Properties().SetByName("mode", "parent");
    EXPECT_TRUE(pv.GetUseParentModel());
    ps->Properties().SetByName("particles", "glow");
    ASSERT_NE(pv.GetParticleSystem(), nullptr);
    // "short" is the glow's mode of half a second without "loop", which is where the two answers
    // below come from.
    ps->Animator().PlayClip("short");
    EXPECT_TRUE(pv.IsPlaying());
    EXPECT_FALSE(pv.IsClipLooped());
    EXPECT_EQ(pv.GetClipDuration(), 0.5f);
    // The particle system ignores the clip name in these setters and changes whatever is playing.
    // The emitter below differs: it accepts its own clip name and leaves its duration alone for
    // another.
    pv.SetClipLooped("any name", true);
    EXPECT_TRUE(pv.IsClipLooped());
    pv.SetClipDuration("any name", 3.0f);
    EXPECT_EQ(pv.GetClipTime(), 3.0f) << "duration and remaining time together";
    // Pausing a looping system does not stop it at once. It clears the loop and lets the system
    // run out, which is why it still counts as playing although it no longer reports a clip name.
    // The emitter's Pause further down stops immediately.
    pv.Pause(); // looping: one more duration
    EXPECT_FALSE(pv.IsClipLooped());
    EXPECT_TRUE(pv.IsPlaying());
    EXPECT_FALSE(pv.IsCurrentClip("short"));
    EXPECT_EQ(pv.GetClipName(), "");

    em->Properties().SetByName("emitter", "dot");
    ASSERT_NE(ev.GetEmitter(), nullptr);
    // No shader property has been set yet, so this is the default that "glass" then replaces.
    EXPECT_EQ(ev.GetShader(), "color");
    em->Properties().SetByName("shader", "glass");
    EXPECT_EQ(ev.GetShader(), "glass");
    ev.PlayClip("other");
    EXPECT_FALSE(ev.IsPlaying()) << "only its own clip name starts it";
    EXPECT_FALSE(ev.IsCurrentClip("other"));
    ev.PlayClip("dot");
    EXPECT_TRUE(ev.IsPlayingClip("dot"));
    // The new duration is taken as a multiple of the emitter's own length, so the check differs
    // from the starting value whatever that length is.
    const float length = ev.GetEmitter()->m_length;
    ev.SetClipDuration("dot", 4 * length);
    EXPECT_FLOAT_EQ(ev.GetClipDuration(), 4 * length);
    ev.SetClipDuration("other", 1.0f);
    EXPECT_FLOAT_EQ(ev.GetClipDuration(), 4 * length);
    ev.Pause();
    EXPECT_FALSE(ev.IsPlaying());

    // A name nothing answers to leaves no engine, and nothing is drawn.
    em->Properties().SetByName("emitter", "missing");
    ps->Properties().SetByName("particles", "missing");
    // Both visuals held a working engine until now, so null here shows that a failed lookup drops
    // the old one instead of keeping it.
    EXPECT_EQ(ev.GetEmitter(), nullptr);
    EXPECT_EQ(pv.GetParticleSystem(), nullptr);
    EXPECT_FALSE(ev.Draw());
    EXPECT_FALSE(pv.Draw());
}

TEST_F(EffectObjectsTest, AnEmitterOverItsParentMovesWithIt) {
    cGameObject* holder = manager->CreateObject("object", "holder", camera);
    auto* em = dynamic_cast<cGameEmitter*>(manager->CreateObject("emitter", "em", holder));
    ASSERT_TRUE(holder && em);
    em->Properties().SetByName("emitter", "dot");
    em->Properties().SetByName("sim_over_parent", "1");
    // Called after the properties are set, so that it finds the emitter and the parent level
    // already in place.
    em->OnCreated();
    em->GetTransform().SetLocalMatrix(MatrixTranslation(4, 0, 0));
    // With the emitter 4 to the right of its holder, the particle is born at column 10 + 4 = 14 on
    // the screen.
    holder->GetTransform().SetLocalMatrix(MatrixTranslation(10, 24, 0));
    em->Animator().PlayClip("dot");
    Frame();
    manager->Update(0.05f);
    // The particle is born in the holder's space; moving the holder takes it along.
    holder->GetTransform().SetLocalMatrix(MatrixTranslation(40, 24, 0));
    Frame();
    // The holder now stands at 40, so the particle must show at 40 + 4 = 44. The black probe at 14
    // matters as much: a particle simulated in world space would have stayed there.
    EXPECT_TRUE(Near(At(44, 24), {255, 0, 0}));
    EXPECT_TRUE(Near(At(14, 24), {0, 0, 0}));
}

TEST_F(EffectObjectsTest, TheFirstScreenSparklesOnceItAppears) {
    test::MakeDirs(m_dir / "sample/ui");
    // The scene is the project's own start screen, while the content it uses is generated beside
    // it. Both must be in the directory before it is registered and "start" is looked up.
    std::filesystem::copy_file(test::SourceDir() + "/data/ui/start.rscene", m_dir / "sample/ui/start.rscene");
    std::string error;
    ASSERT_TRUE(samplecontent::WriteSampleContent(test::SourceDir() + "/tools/scenec/sample", m_dir / "sample", &error))
        << error;
    ASSERT_TRUE(cResourceManager::Instance()->AddResourceFile("sample"));
    cResourcePtr<cSceneResource> scene("start");
    ASSERT_TRUE(scene);
    auto* form = new cGameForm("start", camera);
    form->BuildFromNode(scene->GetRoot());
    auto* sparkle = dynamic_cast<cGameParticleSystem*>(form->FindByPath("panel/sparkle"));
    ASSERT_NE(sparkle, nullptr);
    cParticleSystem* system = sparkle->GetParticleVisual().GetParticleSystem();
    ASSERT_NE(system, nullptr);
    EXPECT_TRUE(cResourcePtr<cResourceTexture>(system->GetDef().m_texture)) << "its texture is there";
    // Building the form must not start the effect; that is left to Show below.
    EXPECT_FALSE(system->IsPlaying());
    form->Show();
    // Twenty steps of 0.05 s give the effect one second to emit after the form is shown.
    for (int i = 0; i < 20; ++i)
        manager->Update(0.05f);
    EXPECT_TRUE(system->IsPlaying());
    EXPECT_TRUE(system->IsLooping());
    EXPECT_GT(system->GetParticles().size(), 5u);
}

TEST_F(EffectObjectsTest, OverItsParentsModelParticlesSpreadWithinTheShape) {
    cGameObject* holder = manager->CreateObject("geometry", "holder", camera);
    ASSERT_NE(holder, nullptr);
    holder->SetModel("m.quad");
    holder->GetTransform().SetLocalMatrix(MatrixTranslation(20, 10, 0));
    auto* ps = dynamic_cast<cGameParticleSystem*>(manager->CreateObject("psystem", "ps", holder));
    ASSERT_NE(ps, nullptr);
    ps->Properties().SetByName("mode", "parent");
    ps->Properties().SetByName("particles", "glow");
    Frame();
    ps->Animator().PlayClip("play");
    // At one particle every tenth of a second, 2 seconds yield about 20. With a life of 100 none
    // of them dies meanwhile, and asking for 15 leaves room for the start.
    for (int i = 0; i < 20; ++i)
        manager->Update(0.1f);
    const std::vector<cParticle>& particles = ps->GetParticleVisual().GetParticleSystem()->GetParticles();
    ASSERT_GE(particles.size(), 15u);
    // Each is born at the emitter plus an offset no longer than the way from
    // the shape's centre to where a ray towards it hit; a quad of 16 is
    // hit everywhere inside, so offsets reach up to its half diagonal.
    size_t moved = 0;
    for (const cParticle& p : particles) {
        // The particle system has no offset of its own, so subtracting the holder's position (20,
        // 10) leaves the distance from the emitter.
        const float dx = p.m_origin.x - 20, dy = p.m_origin.y - 10;
        // Half the diagonal of a 16 by 16 quad is the root of 8 * 8 + 8 * 8, about 11.314, so
        // 11.32 adds a little room for rounding.
        EXPECT_LE(std::hypot(dx, dy), 11.32f);
        EXPECT_EQ(p.m_velocity, cVector3()) << "speed 0";
        // The comparison adds 1 for each particle more than half a unit away from the emitter.
        moved += std::hypot(dx, dy) > 0.5f;
    }
    EXPECT_GT(moved, particles.size() / 2) << "spread over the shape, not all at the emitter";
}
