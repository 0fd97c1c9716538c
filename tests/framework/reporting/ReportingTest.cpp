/*
 * Exercises the reporting service end to end, from XML event tables through token, id, text and
 * name reports to the events handed to an analytics listener. A fixture writes two tables into a
 * temporary folder, rebuilds the services and feeds the reporting service a clock that the tests
 * advance by hand. Sent events collect in one list, which a test empties before looking at the
 * next step. The later tests drive the same service from achievements, profile switches and scene
 * updates, and check that play time survives a restart. A run has to be started before the service
 * is used, since that step makes the tables available.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/BinaryStream.h"
#include "engine/core/Config.h"
#include "engine/core/MemoryStream.h"
#include "engine/core/XmlDocument.h"
#include "engine/resources/ResourceManager.h"
#include "engine/scene/SceneManager.h"
#include "framework/profile/Achievements.h"
#include "framework/profile/Profile.h"
#include "framework/profile/ProfileDataRegistry.h"
#include "framework/profile/ProfileManager.h"
#include "framework/reporting/EventTables.h"
#include "framework/reporting/ReportEvent.h"
#include "framework/reporting/ReportingAPI.h"
#include "framework/reporting/ReportingTimer.h"
#include "tests/support/FreshProcessTest.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

namespace {

using Sent = std::vector<sSentEvent>;

// The irregular entries are deliberate: a repeated id, values without ids, empty names and an
// event whose id is -1. Optional is written both as "1" and as "true", and both spellings must let
// an event go out with that parameter unset. A parameter with no value_type, such as "button",
// counts as listed.
constexpr const char* kEngineTable = R"(<events>
  <event id="1000008" name="played @N@ minutes">
    <param name="minutes" value_type="listed"><value id="1000050" val="@N@"/></param>
  </event>
  <event id="1000012" name="achievement">
    <param name="under 30 min" value_type="generic" optional="1"/>
    <param name="under 60 min" value_type="generic" optional="1"/>
  </event>
  <event id="1000013" name="achievement value"/>
  <event id="1000020" name="menu">
    <param name="button">
      <value id="1000038" val="profile closed"/>
      <value id="1000022" val="play"/>
      <value val="first without id"/>
      <value val="second without id"/>
    </param>
    <param name="where @place@" value_type="generic" optional="true"/>
  </event>
  <event id="1000020" name="menu again"/>
  <event id="1000030" name="level won">
    <param name="level" value_type="generic"/>
    <param name="score" value_type="generic"/>
    <param name="" value_type="generic"/>
  </event>
  <event id="1000031" name="level time" timed="true"><param name="level" value_type="generic"/></event>
  <event id="1000032" name="tutorial">
    <param name="steps" value_type="timed_sequence"><value id="1000060" val="10"/><value val="20"/></param>
  </event>
  <event name=""><param name="x"><value id="1000070" val="v"/></param></event>
  <event id="-1" name="minus one"><param name="a" value_type="generic"/></event>
</events>)";

// The element names differ from the engine table (e and p instead of event and param), yet the
// entries must still be read. Id 1000008 is repeated here to show that the engine table's
// description wins.
constexpr const char* kGameTable = R"(<game><e id="1000040" name="score @who@ @who@"><p name="who" value_type="generic"/></e>
  <e id="1000008" name="not the first"/></game>)";

// The analytics service over tables of its own, the run's time set by the
// test and every event the sink would send recorded.
class ReportingTest : public test::FreshProcessTest {
protected:
    void SetUp() override {
        FreshProcessTest::SetUp();
        // The listener is installed before the first run starts, so nothing sent during start-up
        // is missed. The call hands back the earlier listener, which is kept for TearDown.
        previous = SetAnalyticsListener([this](const sSentEvent& event) { sent.push_back(event); });
        test::MakeDirs(dir / "tables");
        test::WriteFile(dir / "tables/flurry_engine_events.xml", kEngineTable);
        test::WriteFile(dir / "tables/flurry_game_events.xml", kGameTable);
        StartRun();
    }
    void TearDown() override {
        // The installed lambda holds a pointer to this fixture, so it must be replaced before the
        // fixture is destroyed.
        SetAnalyticsListener(previous);
        FreshProcessTest::TearDown();
    }

    // A new run of the program: fresh services, the run's clock at 0.
    ReportingAPI* StartRun() {
        // Destroying the services invalidates pointers a test got from an earlier Instance() call;
        // they have to be fetched again. The temporary folder and the list of sent events belong
        // to the fixture and carry over into the new run.
        SingletoneBase::DestroyAll();
        runTime = 0.0;
        cConfig::Instance()->SetString(cConfig::kEngineDirectory, dir.Path());
        cProfileDataRegistry::Instance()->SetDisplayModeApplier([] {});
        {
            // "tables" is a relative path, so it is added while the temporary folder is the
            // current one; the block's end puts the old folder back. This comes before the first
            // use of the service, because the tests read its tables without any loading call of
            // their own.
            test::ScopedCurrentDir here(dir.Path());
            EXPECT_TRUE(cResourceManager::Instance()->AddResourceFile("tables"));
        }
        ReportingAPI* reporting = ReportingAPI::Instance();
        // The lambda reads the member at each call, so a test moves the clock simply by assigning
        // runTime, in seconds. A rebuilt service needs it installed again.
        reporting->SetRunTimeSource([this] { return runTime; });
        return reporting;
    }
    // Swapping leaves the recorded list empty, so each comparison covers only what was sent since
    // the previous call.
    Sent Take() {
        Sent out;
        out.swap(sent);
        return out;
    }

    test::TempDir dir;
    AnalyticsListener previous;
    Sent sent;
    double runTime = 0.0;
};

TEST_F(ReportingTest, TablesAreReadAsTheyDescribe) {
    const sEventTables& tables = ReportingAPI::Instance()->GetTables();
    std::vector<int> ids;
    for (const auto& [id, event] : tables.events)
        ids.push_back(id);
    EXPECT_EQ(ids, (std::vector<int>{-1, 1000008, 1000012, 1000013, 1000020, 1000030, 1000031, 1000032, 1000040}));
    // The first description of an id counts, across the two tables too.
    EXPECT_EQ(tables.events.at(1000020).name, "menu");
    EXPECT_EQ(tables.events.at(1000008).name, "played @N@ minutes");
    // A parameter without a name is left out.
    EXPECT_EQ(tables.events.at(1000030).params.size(), 2u);
    const sParamDescription& button = tables.events.at(1000020).params[0];
    EXPECT_EQ(button.type, eParamValueType::kListed);
    EXPECT_FALSE(button.optional);
    EXPECT_EQ(button.values, (std::vector<std::string>{"profile closed", "play", "first without id",
                                                       "second without id"}));
    EXPECT_TRUE(tables.events.at(1000031).timed);
    // Values without an id share one token: the first keeps it. An event
    // without a name is left out; its tokens stay.
    EXPECT_EQ(tables.tokens.at(1000039), (sTokenTarget{1000020, 2}));
    EXPECT_EQ(tables.tokens.at(1000022), (sTokenTarget{1000020, 1}));
    EXPECT_EQ(tables.tokens.at(1000070), (sTokenTarget{0, 0}));
    // Six tokens: 1000050, 1000038, 1000022, 1000039, 1000060 and 1000070. The second value
    // without an id under "button" and the "20" of the tutorial both fall on 1000039, which is
    // already taken, and so add nothing.
    EXPECT_EQ(tables.tokens.size(), 6u);

    // Names are matched with regard to case: "Generic" is not "generic" and falls back to listed,
    // as does an empty name.
    struct Case {
        const char* name;
        eParamValueType type;
    } types[] = {{"generic", eParamValueType::kGeneric},       {"timed_single", eParamValueType::kTimedSingle},
                 {"timed_sequence", eParamValueType::kTimedSequence}, {"Generic", eParamValueType::kListed},
                 {"", eParamValueType::kListed},               {"listed", eParamValueType::kListed}};
    for (const Case& c : types)
        EXPECT_EQ(ParamValueTypeFromName(c.name), c.type) << c.name;
}

// What each way of reporting hands to the sink; events that fail their
// checks are dropped.
TEST_F(ReportingTest, ReportsReachTheSinkOnlyWhenComplete) {
    ReportingAPI* reporting = ReportingAPI::Instance();
    // "N" replaces @N@ in the event's name as well as in its value, giving "played 5 minutes" with
    // minutes "5". The reports take the map by pointer, so it has to outlive the cases below.
    const ReportingAPI::ParamMap minutes{{"N", "5"}};
    // An empty expected list means the report was dropped. For 1000030 the text fills only
    // "level", and the missing "score" stops the event. Text is refused for a listed parameter
    // even when it equals one of the listed values, as "play" does. The timed event is dropped on
    // this path although its one parameter is filled.
    struct Case {
        const char* what;
        std::function<void()> report;
        Sent expected;
    } cases[] = {
        {"token", [&] { reporting->Report(1000022, nullptr); }, {{"menu", {{"button", "play"}}, false, false}}},
        {"token with substitution", [&] { reporting->Report(1000050, &minutes); },
         {{"played 5 minutes", {{"minutes", "5"}}, false, false}}},
        {"token without an id of its own", [&] { reporting->Report(1000039, nullptr); },
         {{"menu", {{"button", "first without id"}}, false, false}}},
        {"unknown token", [&] { reporting->Report(999, nullptr); }, {}},
        {"id without parameters", [&] { reporting->ReportById(1000013); }, {{"achievement value", {}, false, false}}},
        {"unknown id", [&] { reporting->ReportById(4242); }, {}},
        {"required parameters missing", [&] { reporting->ReportById(1000030); }, {}},
        {"one required parameter missing", [&] { reporting->ReportWithText(1000030, "peak"); }, {}},
        {"text into a listed parameter", [&] { reporting->ReportWithText(1000020, "play"); }, {}},
        {"text", [&] { reporting->ReportWithText(1000040, "Bob"); },
         {{"score @who@ @who@", {{"who", "Bob"}}, false, false}}},
        {"an event of the tables whose id is -1", [&] { reporting->ReportWithText(-1, "x"); },
         {{"minus one", {{"a", "x"}}, false, false}}},
        {"by name", [&] { reporting->ReportByName("newsletter", "email", "yes"); },
         {{"newsletter", {{"email", "yes"}}, false, false}}},
        {"timed event", [&] { reporting->ReportWithText(1000031, "peak"); }, {}},
        {"timed sequence", [&] { reporting->ReportById(1000032); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::LogCapture log;
        c.report();
        EXPECT_EQ(Take(), c.expected);
        // The comparison with a bool demands exactly one such line for the unknown token and none
        // for the other cases. The log capture is made anew for each case, so counts do not add
        // up.
        EXPECT_EQ(log.Count("Try to report invalide token 999"), std::string(c.what) == "unknown token");
    }
}

TEST_F(ReportingTest, EventsSetParametersOnlyWhereTheirKindAllows) {
    {
        cReportEvent menu(1000020);
        // The menu event has two parameters, and its button has four values, so list positions 0
        // to 3 are valid and 4 is refused. Events from the tables take parameters by position
        // only, not by name.
        EXPECT_FALSE(menu.SetParamText(0, "listed only"));
        EXPECT_FALSE(menu.SetParamFromList(0, 4));
        EXPECT_FALSE(menu.SetParamFromList(0, -1));
        EXPECT_FALSE(menu.SetParamText(2, "beyond"));
        EXPECT_FALSE(menu.SetParamText(-1, "before"));
        EXPECT_FALSE(menu.SetNamedParam("button", "named only"));
        // Setting a parameter again replaces its value: position 3 is "second without id", then
        // position 1 makes it "play".
        EXPECT_TRUE(menu.SetParamFromList(0, 3));
        EXPECT_TRUE(menu.SetParamFromList(0, 1));
        EXPECT_TRUE(menu.SetParamText(1, "at @place@ and @place@"));
        // The first "@place@" of each string: the value, the name, both names.
        menu.Substitute("place", "home");
        EXPECT_EQ(menu.GetValues(), (ReportValues{{"button", "play"}, {"where home", "at home and @place@"}}));
    }
    // Nothing called Send; leaving the block destroyed the event, and that is what sent it, once,
    // with the substituted texts.
    EXPECT_EQ(Take(), (Sent{{"menu", {{"button", "play"}, {"where home", "at home and @place@"}}, false, false}}));
    {
        // An event made from a bare name has no described parameters, so positions are refused and
        // names accepted. Setting "a" twice keeps the last value, and a second Send is refused
        // while the event runs.
        cReportEvent named("free");
        EXPECT_FALSE(named.SetParamText(0, "x"));
        EXPECT_TRUE(named.SetNamedParam("a", "1"));
        EXPECT_TRUE(named.SetNamedParam("a", "2"));
        EXPECT_TRUE(named.Send(true));
        EXPECT_FALSE(named.Send(true));
        EXPECT_EQ(named.GetState(), cReportEvent::eState::kRunning);
    }
    // A timed event sent by name is ended by its destruction.
    EXPECT_EQ(Take(), (Sent{{"free", {{"a", "2"}}, true, false}, {"free", {}, false, true}}));
    cReportEvent sequence(1000032);
    // The listed values of a timed sequence become its thresholds as integers, in table order.
    EXPECT_EQ(sequence.GetThresholds(), (std::deque<int>{10, 20}));
}

TEST_F(ReportingTest, ATimedEventRunsUntilItIsEnded) {
    cReportEvent level(1000031, "peak");
    // Ending is refused until the event has been sent.
    EXPECT_FALSE(level.EndTimed(false));
    // The table marks this event as timed, so it starts running even though false is passed here.
    ASSERT_TRUE(level.Send(false));
    EXPECT_EQ(level.GetState(), cReportEvent::eState::kRunning);
    // Sending hands the values over and empties them, which is why the end event below carries
    // none.
    EXPECT_TRUE(level.GetValues().empty());
    ASSERT_TRUE(level.EndTimed(false));
    EXPECT_EQ(level.GetState(), cReportEvent::eState::kEnded);
    EXPECT_FALSE(level.Send(false));
    EXPECT_EQ(Take(), (Sent{{"level time", {{"level", "peak"}}, true, false}, {"level time", {}, false, true}}));
}

// The framework's reporters reach the tables through the service.
TEST_F(ReportingTest, AchievementsAndProfileSwitchesAreReported) {
    // 40 minutes lies past the 30-minute bound and within the 60-minute one, so the achievement
    // goes into "under 60 min". The other parameter stays unset, which its optional mark allows.
    runTime = 40 * 60;
    cAchievements::Instance()->SetProgress("summit", 100.0f);
    EXPECT_EQ(Take(), (Sent{{"achievement", {{"under 60 min", "summit"}}, false, false}}));

    struct cPlainProfile : cProfile {
        bool Write(cStream&) override { return true; }
        bool Read(cStream&, int32_t) override { return true; }
    };
    cProfileManager* profiles = cProfileManager::Instance();
    ASSERT_TRUE(profiles->Init([] { return std::make_unique<cPlainProfile>(); }, nullptr, 10, 0));
    ASSERT_TRUE(profiles->CreateProfile(u"Bob"));
    ASSERT_TRUE(profiles->CreateProfile(u"Ann"));
    ASSERT_TRUE(profiles->SelectProfile(u"Bob", true));
    // Discards whatever the setup and the first selection sent, so that only the switch from Bob
    // to Ann is compared.
    Take();
    ASSERT_TRUE(profiles->SelectProfile(u"Ann", true));
    EXPECT_EQ(Take(), (Sent{{"menu", {{"button", "profile closed"}}, false, false}}));
}

// The milestone is the next one ahead, not the last one passed. Below ten minutes it is the whole
// minutes plus one: 599.9 s is 9 minutes, giving 10. From there it is the next multiple of ten:
// 600 s gives 20, and 1199 s still does. Negative time counts as the start.
TEST_F(ReportingTest, MilestonesCountMinutesThenTenMinutes) {
    struct Case {
        double seconds;
        int milestone;
    } cases[] = {{0, 1}, {59.9, 1}, {60, 2}, {599.9, 10}, {600, 20}, {1199, 20}, {1200, 30}, {-5, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(ReportingAPI::MilestoneAt(c.seconds), c.milestone) << c.seconds;
}

// Play time stored in the global profile: the play time of the block is
// what was stored plus the run's time since it was read.
TEST_F(ReportingTest, PlayTimeMilestonesFireAsTheTimerSeesThem) {
    ReportingAPI* reporting = ReportingAPI::Instance();
    cMemoryStream stored;
    ASSERT_TRUE(StreamWriteFloat(stored, 590.0f));
    // Reading begins at the stream's current position, so it is wound back after the write.
    stored.Seek(0, cStream::kBegin);
    ASSERT_TRUE(reporting->Read(u"", stored, 0));
    EXPECT_EQ(reporting->GetCurrentMilestone(), 10);
    cSceneManager::Instance()->Update(0.0f); // places the timer
    ASSERT_NE(reporting->GetTimer(), nullptr);
    std::vector<std::string> reported;
    // With 590 s stored, 600 s is reached at second 10 and 1200 s at second 610. The clock stands
    // at 621 when the loop ends, which the last check relies on.
    for (runTime = 0; runTime <= 620; runTime += 1) {
        cSceneManager::Instance()->Update(0.0f);
        for (const sSentEvent& event : Take())
            reported.push_back(std::to_string(static_cast<int>(runTime)) + ": " + event.name);
    }
    EXPECT_EQ(reported, (std::vector<std::string>{"10: played 10 minutes", "610: played 20 minutes"}));

    // A value no play time has is refused and changes nothing.
    cMemoryStream bad;
    ASSERT_TRUE(StreamWriteFloat(bad, -1.0f));
    bad.Seek(0, cStream::kBegin);
    EXPECT_FALSE(reporting->Read(u"", bad, 0));
    EXPECT_NEAR(reporting->GetPlayTime(), 590.0 + 621.0, 0.5);
}

// Across runs, through "profiles.data": each milestone is reported once,
// although the program ends long after the list was last written by a
// profile operation, and a list read again in a run counts no time twice.
TEST_F(ReportingTest, PlayTimeMilestonesFireOnceEachAcrossASaveAndReload) {
    struct cPlainProfile : cProfile {
        bool Write(cStream&) override { return true; }
        bool Read(cStream&, int32_t) override { return true; }
    };
    // Used once per run, since a restart destroys the profile manager and the new one has to be
    // initialised again.
    const auto startProfiles = [] {
        cProfileManager* profiles = cProfileManager::Instance();
        EXPECT_TRUE(profiles->Init([] { return std::make_unique<cPlainProfile>(); }, nullptr, 10, 0));
        return profiles;
    };
    std::vector<std::string> reported;
    // Leaves the clock one second past the limit, so the next call goes on without repeating a
    // second. Other events, such as those from profile switches, are filtered out.
    const auto play = [&](double until) {
        for (; runTime <= until; runTime += 1) {
            cSceneManager::Instance()->Update(0.0f);
            for (const sSentEvent& event : Take())
                if (event.name.starts_with("played"))
                    reported.push_back(event.name);
        }
    };
    cProfileManager* profiles = startProfiles();
    ASSERT_TRUE(profiles->CreateProfile(u"Bob"));
    ASSERT_TRUE(profiles->SelectProfile(u"Bob", true)); // writes the list: the timer starts
    play(150);
    // The list read again in the same run keeps the play time as it was.
    const double before = ReportingAPI::Instance()->GetPlayTime();
    profiles->LoadProfileList();
    EXPECT_NEAR(ReportingAPI::Instance()->GetPlayTime(), before, 1.0);
    play(170);

    // Quit without writing anything more, and start again.
    ReportingAPI* reporting = StartRun();
    startProfiles();
    // Initialising the profiles alone has brought the stored play time back: milestone 3 means at
    // least 120 s and under 180 s.
    EXPECT_EQ(reporting->GetCurrentMilestone(), 3);
    play(200);
    // After 200 more seconds the sixth minute is not reached, so less than 160 s was carried over
    // although the first run went on to about 170 s. Minutes 1 and 2 come from the first run, 3 to
    // 5 from the second.
    EXPECT_EQ(reported, (std::vector<std::string>{"played 1 minutes", "played 2 minutes", "played 3 minutes",
                                                  "played 4 minutes", "played 5 minutes"}));
}

} // namespace
