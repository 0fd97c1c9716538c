/*
 * Plays movies and reads subtitles from a folder of resources written for each test. The fixture
 * clears the singletons, writes the files, registers the resource types, opens the folder and
 * loads the texts, after which tests refer to resources by name without extension. A fake sound
 * reads its position from the fixture, so a test steers the clock by setting that position, then
 * calls Update and DecodeFrame and checks the time and the frame shown. Further tests cover
 * subtitle parsing, selection and fading, the clip table of the visual and the texts of the sample
 * movie.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/MemoryStream.h"
#include "engine/core/Singleton.h"
#include "engine/movie/MovieInstance.h"
#include "engine/movie/MovieVisual.h"
#include "engine/movie/Subtitles.h"
#include "engine/resources/ResourceManager.h"
#include "engine/resources/XmlResource.h"
#include "engine/text/TextManager.h"
#include "tests/engine/movie/MovieTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

using namespace movietest;

namespace {

// Subtitles name a phrase by its inner group and its own name: movie\first finds "The lifts open
// at nine". There is no phrase called absent, which gives the tests a key without a text.
const char* const kTexts = R"(<?xml version="1.0" encoding="utf-8"?>
<group>
  <group name="texts">
    <group name="common">
      <group>
        <group name="movie">
          <phrase name="first" text="The lifts open at nine"/>
          <phrase name="second" text="Mind the gap"/>
        </group>
      </group>
    </group>
  </group>
</group>
)";

// The same three entries in both subtitle forms; the third key is missing.
const char* const kSrt = "1\r\n00:00:00,500 --> 00:00:01,300\r\nmovie\\first\r\n\r\n"
                         "2\n00:00:02,000 --> 00:00:04,000\nmovie\\second\n\n"
                         "3\n00:00:05,000 --> 00:00:06,000\nmovie\\absent\n";
// The raw string needs no doubled backslash in its keys. The third entry has another element name
// and must be read all the same, so entries are recognised without regard to that name.
const char* const kXml = R"(<subtitles>
  <line start="0.5" end="1.3" title="movie\first"/>
  <line start="2" end="4" title="movie\second"/>
  <other start="5" end="6.0" title="movie\absent"/>
</subtitles>
)";

// A sound whose position the test sets.
class FakeAudio : public cMovieAudio {
public:
    // Both pointers are borrowed from the fixture and read again on each call, so a value the test
    // sets later is heard at once. The fixture has to outlive the sound.
    explicit FakeAudio(float* position, bool* playing) : m_position(position), m_playing(playing) {}
    bool IsPlaying() override { return *m_playing; }
    float GetPosition() override { return *m_position; }

private:
    float* m_position;
    bool* m_playing;
};

// Movies, texts and subtitles in a folder of resources, the way the game opens them.
class MoviePlayback : public testing::Test {
protected:
    void SetUp() override {
        // Starts from nothing, so that resources and texts of an earlier test cannot answer for
        // this one.
        SingletoneBase::DestroyAll();
        moviefix::MovieSpec silent;
        silent.audioSeconds = 0.0;
        test::MakeDirs(m_dir / "movies");
        test::WriteFile(m_dir / "movies/intro.ogv", StandardMovie());
        // Opening "intro" plays this movie along with it, as the source of the frame's alpha.
        test::WriteFile(m_dir / "movies/intro_alpha.ogv", AlphaMovie());
        test::WriteFile(m_dir / "movies/quiet.ogv", moviefix::MakeMovie(silent));
        test::WriteFile(m_dir / "movies/strings.xml", kTexts);
        test::WriteFile(m_dir / "movies/intro_subtitles.xml", kXml);
        test::WriteFile(m_dir / "movies/intro_lines.srt", kSrt);
        cResourceManager* resources = cResourceManager::Instance();
        TextManager::Instance();
        // The types are registered before the folder is opened, because the files become resources
        // at that moment.
        resources->RegisterType<cOgvResource>({"ogv"});
        RegisterSubtitleResourceType();
        // The folder is named relative to the current directory, which is switched only until
        // SetUp returns.
        test::ScopedCurrentDir here(m_dir.Path());
        ASSERT_TRUE(resources->AddResourceFile("movies"));
        cResourcePtr<cXmlResource> strings("strings");
        // The texts have to be in place before a test reads subtitles, since an entry receives its
        // localised text when it is read.
        ASSERT_TRUE(TextManager::Instance()->Load(strings.Get(), "en"));
    }
    void TearDown() override { SingletoneBase::DestroyAll(); }

    // An instance that hears the fake sound.
    void Hear(cMovieInstance& instance) {
        // Has to be called before Open, which is when the instance asks for its sound. The count
        // lets a test tell whether a sound was asked for at all.
        instance.SetAudioMaker([this](const std::string&) {
            ++m_audiosMade;
            return std::make_unique<FakeAudio>(&m_position, &m_playing);
        });
    }

    test::TempDir m_dir;
    // The state of the fake sound: tests write it, and each FakeAudio reads it through its
    // pointers.
    float m_position = 0.0f;
    bool m_playing = true;
    int m_audiosMade = 0;
};

TEST_F(MoviePlayback, ThePictureFollowsTheSoundPosition) {
    cMovieInstance instance;
    Hear(instance);
    instance.Open("intro", true);
    ASSERT_EQ(m_audiosMade, 1);
    MemoryTarget target(128, 96);
    // Frame n is due until (n + 1) / 10 s.
    struct Step {
        const char* what;
        float dt, sound;
        double clock;
        int64_t frame;
    };
    // The clock becomes the larger of its own value plus dt and the sound position. In the third
    // row 0.05 + 0.05 is behind the sound's 0.35, so the clock jumps there; in the fourth 0.35 +
    // 0.1 = 0.45 is ahead of 0.36 and stands. It therefore does not run backwards when the sound
    // lags.
    const Step steps[] = {
        {"start", 0.0f, 0.0f, 0.0, 0},
        {"half a frame later", 0.05f, 0.02f, 0.05, 0},
        {"the sound runs ahead: the picture jumps", 0.05f, 0.35f, 0.35, 3},
        {"the sound lags: the picture keeps its pace", 0.1f, 0.36f, 0.45, 4},
        {"no time passed, the sound still behind", 0.0f, 0.40f, 0.45, 4},
        {"a long stall of the frames", 0.0f, 1.23f, 1.23, 12},
        {"the frame clock alone", 0.5f, 1.24f, 1.73, 17},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        m_position = s.sound;
        instance.Update(s.dt);
        instance.DecodeFrame(target);
        EXPECT_NEAR(instance.GetTime(), s.clock, 1e-5);
        ASSERT_NE(instance.GetVideoStream(), nullptr);
        EXPECT_EQ(instance.GetVideoStream()->GetShownFrame(), s.frame);
        // The frame number alone could be right over a stale picture, so this also looks 8 pixels
        // into the white square at the place it has in that frame.
        EXPECT_EQ(Channel(target.At(moviefix::MarkerX(static_cast<int>(s.frame), 128) + 8, 72), 16), 255)
            << "the square of the frame shown";
    }
    EXPECT_TRUE(instance.IsPlaying());
}

TEST_F(MoviePlayback, TheMovieEndsWhenPictureAndSoundHaveEnded) {
    cMovieInstance instance;
    Hear(instance);
    instance.Open("intro", true);
    MemoryTarget target(128, 96);
    // Thirty steps of 0.1 s pass the end of the 2 s picture. The sound position stays at 0, so the
    // frame clock alone carries the movie there.
    for (int i = 0; i < 30; ++i) {
        instance.Update(0.1f);
        instance.DecodeFrame(target);
    }
    EXPECT_TRUE(instance.IsPlaying()) << "the sound still plays";
    m_playing = false;
    EXPECT_FALSE(instance.IsPlaying());
    // It stays on its last frame.
    EXPECT_EQ(instance.GetVideoStream()->GetShownFrame(), 19);
}

TEST_F(MoviePlayback, AnAlphaMovieFollowsTheMainClockIntoTheAlphaOfTheFrame) {
    cMovieInstance instance;
    Hear(instance);
    instance.Open("intro", true);
    MemoryTarget target(128, 96);
    // The clock goes to 0.05, jumps to 0.3, runs on to 0.35 while the sound stands still, and
    // jumps to 0.9. The alpha movie has to keep up through both kinds of step.
    for (float sound : {0.0f, 0.3f, 0.3f, 0.9f}) {
        SCOPED_TRACE(sound);
        m_position = sound;
        instance.Update(0.05f);
        instance.DecodeFrame(target);
        EXPECT_GE(instance.GetAlphaTime(), instance.GetTime());
    }
    // Alpha from the ramp's luma 16, 80, 160, 235; colour from the bars.
    struct Probe {
        uint32_t x;
        int alpha, red;
    };
    // Luma 80 gives (80 - 16) x 255 / 219 = 74 and luma 160 gives 167, both truncated. The
    // expected reds belong to the black, white, red and blue bars, so the colour must survive the
    // writing of alpha.
    for (const Probe& p : {Probe{16, 0, 0}, Probe{48, 74, 255}, Probe{80, 167, 254}, Probe{112, 255, 0}}) {
        SCOPED_TRACE(p.x);
        const uint32_t pixel = target.At(p.x, 20);
        EXPECT_NEAR(Channel(pixel, 24), p.alpha, 8);
        EXPECT_NEAR(Channel(pixel, 16), p.red, 8);
    }
}

TEST_F(MoviePlayback, AMovieWithoutSoundRunsOnItsOwnClock) {
    cMovieInstance instance;
    Hear(instance);
    instance.Open("quiet", true);
    EXPECT_EQ(m_audiosMade, 0) << "no sound track, no source";
    MemoryTarget target(128, 96);
    // One step passes over several frames: 0.42 s lies in frame 4, which is shown from 0.4 to 0.5.
    instance.Update(0.42f);
    instance.DecodeFrame(target);
    EXPECT_NEAR(instance.GetTime(), 0.42, 1e-6);
    EXPECT_EQ(instance.GetVideoStream()->GetShownFrame(), 4);
    // Stopping keeps a silent movie's references and its last frame.
    instance.Stop();
    EXPECT_TRUE(instance.HasVideo());
    EXPECT_FALSE(instance.IsPlaying());
}

TEST_F(MoviePlayback, UnknownMoviesLeaveThePlayerIdle) {
    cMovieInstance instance;
    Hear(instance);
    instance.Open("missing", true);
    EXPECT_FALSE(instance.IsPlaying());
    EXPECT_FALSE(instance.HasVideo());
    EXPECT_EQ(instance.GetTime(), 0.0);
    MemoryTarget target(4, 4);
    instance.DecodeFrame(target);
    // With no movie open, a decode leaves the target untouched and does not even lock it.
    EXPECT_EQ(target.locks, 0);
}

TEST_F(MoviePlayback, TheMovieIsAlsoASoundUnderItsOwnName) {
    cSoundHandle sound("intro");
    ASSERT_TRUE(sound);
    EXPECT_NE(sound->GetReader(), nullptr);
    EXPECT_STREQ(sound->GetTypeName(), "ogv");
    cSoundHandle quiet("quiet");
    ASSERT_TRUE(quiet);
    // The handle is valid although there is nothing to play, so code that takes a movie as a sound
    // has to check the reader as well.
    EXPECT_EQ(quiet->GetReader(), nullptr) << "a movie without sound has no reader";
}

// Subtitles.

TEST_F(MoviePlayback, BothSubtitleFormsGiveTheSameLocalisedEntries) {
    cResourcePtr<cSubtitleResource> srt("intro_lines");
    ASSERT_TRUE(srt);
    cResourcePtr<cXmlResource> xml("intro_subtitles");
    ASSERT_TRUE(xml);
    const std::vector<cSubtitleEntry> fromXml = ReadXmlSubtitles(xml->GetDocument().GetRoot());
    // This is a reference into the resource, which 'srt' keeps alive for the comparison.
    const std::vector<cSubtitleEntry>& fromSrt = srt->GetEntries();
    ASSERT_EQ(fromSrt.size(), 3u);
    ASSERT_EQ(fromXml.size(), 3u);
    // A key without a text leaves an empty string in its entry. The entry itself stays, so the
    // count is still three.
    const std::u16string texts[] = {u"The lifts open at nine", u"Mind the gap", u""};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(fromSrt[i].start, fromXml[i].start);
        EXPECT_FLOAT_EQ(fromSrt[i].end, fromXml[i].end);
        EXPECT_EQ(fromSrt[i].text, texts[i]);
        EXPECT_EQ(fromXml[i].text, texts[i]);
    }
}

TEST_F(MoviePlayback, SubtitleSelectionAndFade) {
    const std::vector<cSubtitleEntry> entries = {
        {1.0f, 3.0f, u"a"}, {2.5f, 3.3f, u"overlapped"}, {4.0f, 4.8f, u"short"}};
    struct Case {
        const char* what;
        float t;
        int entry; // -1: none
        float opacity;
    };
    // Opacity rises over the first 0.5 s of an entry and falls over its last 0.5 s. At 2.8 the
    // first entry has 0.2 s left, giving 0.2 / 0.5 = 0.4. The 0.8 s entry is too short to reach
    // full opacity and peaks at 0.4 / 0.5 = 0.8. Start and end both belong to the entry, and with
    // none chosen the opacity is 1.
    const Case cases[] = {
        {"before the first", 0.5f, -1, 1.0f},
        {"at the first's start", 1.0f, 0, 0.0f},
        {"fading in", 1.25f, 0, 0.5f},
        {"inside", 2.0f, 0, 1.0f},
        {"overlap: the first in order", 2.8f, 0, 0.4f},
        {"after the first: the second", 3.1f, 1, 0.4f},
        {"between", 3.6f, -1, 1.0f},
        {"middle of a 0.8 s entry", 4.4f, 2, 0.8f},
        {"at the last's end", 4.8f, 2, 0.0f},
        {"after the last", 9.0f, -1, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const cSubtitleChoice choice = SelectSubtitle(entries, c.t);
        // The choice points into the list it was given and holds no copy, so the list must stay
        // alive and unchanged while the choice is used.
        EXPECT_EQ(choice.entry, c.entry < 0 ? nullptr : &entries[static_cast<size_t>(c.entry)]);
        EXPECT_NEAR(choice.opacity, c.opacity, 1e-5);
    }
}

TEST_F(MoviePlayback, TheInstanceSelectsTheSubtitleAtItsClock) {
    cMovieInstance instance;
    Hear(instance);
    cResourcePtr<cXmlResource> xml("intro_subtitles");
    // Set before Open, which has to leave the subtitles in place.
    instance.SetSubtitles(ReadXmlSubtitles(xml->GetDocument().GetRoot()));
    instance.Open("intro", true);
    instance.Update(0.2f);
    EXPECT_EQ(instance.GetSubtitle().entry, nullptr);
    // The clock is now 0.2 + 0.55 = 0.75, which is 0.25 s into the entry that starts at 0.5, so it
    // is half faded in.
    instance.Update(0.55f);
    ASSERT_NE(instance.GetSubtitle().entry, nullptr);
    EXPECT_EQ(instance.GetSubtitle().entry->text, u"The lifts open at nine");
    EXPECT_NEAR(instance.GetSubtitle().opacity, 0.5f, 1e-5);
}

TEST(SubtitleText, TimingLinesAndBlockRules) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::pair<float, float>> times;
    };
    const std::string block = "1\n00:00:01,500 --> 00:00:04,000\nk\n\n";
    // The "hours" row is 3600 + 2 x 60 + 3.004 seconds, and has no blank line at its end: the end
    // of the input closes a block too. Where a block has no text, or a second blank line follows
    // one, reading stops, and the good block behind it gives no entry.
    const Case cases[] = {
        {"plain", block, {{1.5f, 4.0f}}},
        {"hours", "7\n01:02:03,004 --> 01:02:05,000\nk\n", {{3723.004f, 3725.0f}}},
        {"signature", "\xEF\xBB\xBF" + block, {{1.5f, 4.0f}}},
        {"two blank lines end it", "1\n00:00:01,000 --> 00:00:02,000\nk\n\n\n" + block, {{1.0f, 2.0f}}},
        {"no text line drops the block", "1\n00:00:01,000 --> 00:00:02,000\n\n" + block, {}},
        {"seconds only", "1\n5,250 --> 6,000\nk\n", {{5.25f, 6.0f}}},
        {"too short", "1\n", {}},
        {"empty timing line", "1\n\nk\n", {}},
        {"multi-line text", "1\n00:00:01,000 --> 00:00:02,000\nmovie\\multi\nsecond line\n\n" + block,
         {{1.0f, 2.0f}, {1.5f, 4.0f}}},
    };
    // No texts are loaded, as only the times are compared. The manager is created because parsing
    // looks up each key.
    TextManager::Instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cSubtitleResource resource("s", cResourceSource());
        cMemoryStream stream(c.text.data(), static_cast<uint32_t>(c.text.size()));
        resource.Parse(stream);
        ASSERT_EQ(resource.GetEntries().size(), c.times.size());
        for (size_t i = 0; i < c.times.size(); ++i) {
            // The tolerance allows for the coarse steps of a float near 3723, about 0.00024 apart.
            EXPECT_NEAR(resource.GetEntries()[i].start, c.times[i].first, 1e-3);
            EXPECT_NEAR(resource.GetEntries()[i].end, c.times[i].second, 1e-3);
        }
    }
    SingletoneBase::DestroyAll();
}

TEST(SubtitleXml, TimesThatAreNoNumberLeaveTheirEntryOut) {
    // Five of the seven rows have a time that is infinite, not a number or too large for a float,
    // whose limit is near 3.4e38. The first and the last row must survive with bad ones between
    // them.
    const char* const lines[][3] = {
        {"0.5", "2", "kept"}, {"inf", "3", "endless start"}, {"1", "nan", "no end"}, {"-inf", "1", "minus"},
        {"1e40", "2", "beyond a float"}, {"2", "INF", "capital"}, {"2", "4", "also kept"},
    };
    cXmlNode root("subtitles");
    for (const auto& line : lines) {
        cXmlNode* entry = root.AddChild("subtitle");
        entry->AddAttribute("start")->m_value = line[0];
        entry->AddAttribute("end")->m_value = line[1];
        entry->AddAttribute("title")->m_value = line[2];
    }
    test::LogCapture log;
    TextManager::Instance();
    const std::vector<cSubtitleEntry> entries = ReadXmlSubtitles(root);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].start, 0.5f);
    EXPECT_EQ(entries[1].start, 2.0f);
    // One line for each entry left out, so none disappears silently.
    EXPECT_EQ(log.Count("is not at a time; left out"), 5);
    // The message quotes the attributes as they were written, which lets an author find the entry
    // in the file.
    EXPECT_TRUE(log.Contains("Subtitles: \"no end\" from \"1\" to \"nan\" is not at a time; left out"));
    SingletoneBase::DestroyAll();
}

// The visual's clip table: only "movie_" clips with a duration start the movie.
TEST_F(MoviePlayback, OnlyRegisteredMovieClipsStartTheMovie) {
    cMovieVisual visual;
    visual.SetVideoName("missing");
    visual.SetClipDuration("movie", 2.0f);
    visual.SetClipDuration("intro", 2.0f);
    EXPECT_FALSE(visual.HasClip("movie"));
    EXPECT_FALSE(visual.HasClip("intro"));
    visual.PlayClip("movie");
    EXPECT_EQ(visual.GetClipName(), "");
    // The prefix alone is not enough: no duration was set for this clip, so the request is ignored
    // and no clip becomes current.
    visual.PlayClip("movie_never_given");
    EXPECT_EQ(visual.GetClipName(), "");
    visual.SetClipDuration("movie_intro", 2.0f);
    visual.PlayClip("movie_intro");
    EXPECT_EQ(visual.GetClipName(), "movie_intro");
    // The clip becomes current because its name and duration are in order. Whether it plays
    // depends on the movie, and "missing" names none.
    EXPECT_TRUE(visual.IsCurrentClip("movie_intro"));
    EXPECT_FALSE(visual.IsPlayingClip("movie_intro")) << "a name that names no movie leaves the visual idle";
}

} // namespace

namespace {

// The sample movie's subtitles have their texts in every language of the game.
TEST(SampleMovieSubtitles, EveryLineHasItsTextInEveryLanguage) {
    for (const char* language : {"en", "de", "ru", "el"}) {
        SCOPED_TRACE(language);
        // Each language starts with new singletons, so a text loaded for the one before cannot
        // fill a gap in this one.
        SingletoneBase::DestroyAll();
        test::TempDir dir;
        test::MakeDirs(dir / "sample");
        test::WriteFile(dir / "sample/texts.xml", test::ReadFile(test::SourceDir() + "/data/texts/texts.xml"));
        // German ships in its own folder, whose texts the game loads over the shared ones.
        test::WriteFile(dir / "sample/texts_de.xml",
                        test::ReadFile(test::SourceDir() + "/localization.de/texts_de.xml"));
        test::WriteFile(dir / "sample/intro_subtitles.xml",
                        test::ReadFile(test::SourceDir() + "/data/movies/intro_subtitles.xml"));
        TextManager::Instance();
        {
            test::ScopedCurrentDir here(dir.Path());
            ASSERT_TRUE(cResourceManager::Instance()->AddResourceFile("sample"));
        }
        // For German only its own file is loaded here, so that file has to contain the subtitle
        // texts itself and cannot borrow them from the shared one.
        cResourcePtr<cXmlResource> texts(std::string(language) == "de" ? "texts_de" : "texts");
        ASSERT_TRUE(TextManager::Instance()->Load(texts.Get(), language));
        cResourcePtr<cXmlResource> subtitles("intro_subtitles");
        ASSERT_TRUE(subtitles);
        const std::vector<cSubtitleEntry> entries = ReadXmlSubtitles(subtitles->GetDocument().GetRoot());
        ASSERT_EQ(entries.size(), 2u);
        for (const cSubtitleEntry& entry : entries) {
            // An empty text is what a missing key leaves behind, so this check finds a line that
            // was not translated.
            EXPECT_FALSE(entry.text.empty());
            EXPECT_LT(entry.start, entry.end);
        }
    }
    // Clears what the last language left, since these tests have no fixture to do it.
    SingletoneBase::DestroyAll();
}

} // namespace
