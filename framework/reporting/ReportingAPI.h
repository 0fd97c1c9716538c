#pragma once
#include <functional>
#include <map>
#include <string>

#include "engine/core/Singleton.h"
#include "framework/profile/ProfileDataBlock.h"
#include "framework/reporting/EventTables.h"

class cReportingTimer;

// Analytics reporting: the two event tables read at creation, reports by
// token, event id or free name (see cReportEvent), and the player's total
// play time, kept in data block 3 of the global profile, with its minute
// milestones reported as event 1000008.
//
// Milestones: N = 1..10 as each of the first ten minutes is completed, then
// N = 20, 30, ... every ten minutes. Each is reported once across runs:
// "profiles.data" is written right after a milestone is reported (the play
// time is only stored with that file), and a block read in the middle of a
// run counts the run's time from that read on, not twice.
//
// Creating it connects the framework's reporters (achievements, the profile
// manager's token) to it. Main thread only.
class ReportingAPI : public Singletone<ReportingAPI>, public cProfileDataBlock {
public:
    static constexpr const char* kEngineEventsResource = "flurry_engine_events";
    static constexpr const char* kGameEventsResource = "flurry_game_events";
    static constexpr int kPlayTimeEvent = 1000008;
    static constexpr uint32_t kBlockVersion = 0;

    using ParamMap = std::map<std::string, std::string>;
    // The time the current run has played, in seconds.
    using RunTimeSource = std::function<double()>;

    ~ReportingAPI() override;

    // By token: the token's event with its listed value, then "@name@" in
    // the event replaced by each parameter's text. An unknown token is
    // logged and nothing is sent.
    void Report(int token, const ParamMap* params);
    void ReportById(int eventId);
    void ReportWithText(int eventId, const std::string& text);
    void ReportByName(const std::string& eventName, const std::string& paramName, const std::string& value);

    bool GetDescription(int eventId, sEventDescription& out) const;
    const sEventTables& GetTables() const { return m_tables; }
    // Reads the tables again (from the resources, or one document's top
    // element added to what is there).
    void LoadEventTables();
    void AddEventTable(const cXmlNode& top) { ReadEventTable(top, m_tables); }

    // Stored play time plus the run's time since it was read.
    double GetPlayTime() const;
    // The milestone of a total play time in seconds: 1..10 in the first ten
    // minutes, then 20, 30, ...
    static int MilestoneAt(double seconds);
    int GetPlayTimeMilestone() const { return MilestoneAt(GetPlayTime()); }
    // The milestone whose end is reported next; 0 before the block was
    // first read or written.
    int GetCurrentMilestone() const { return m_currentMilestone; }
    // Once per frame (the "reporting_api" scene object calls it).
    void UpdatePlayTime();

    cReportingTimer* GetTimer() const { return m_timer; }
    // The timer tells when the scene deletes it.
    void ForgetTimer(cReportingTimer* timer);

    // Default: the application's total time.
    void SetRunTimeSource(RunTimeSource source) { m_runTime = std::move(source); }

    bool Read(const wstring16& profileName, cStream& stream, uint32_t blockVersion) override;
    bool Write(const wstring16& profileName, cStream& stream) override;
    void Reset(const wstring16& profileName) override;

private:
    friend class Singletone<ReportingAPI>;
    ReportingAPI();

    double RunTime() const;
    void StartMilestones();
    void ConnectReporters();

    float m_playTime = 0.0f;
    double m_runTimeAtRead = 0.0;
    sEventTables m_tables;
    cReportingTimer* m_timer = nullptr;
    int m_currentMilestone = 0;
    RunTimeSource m_runTime;
};
