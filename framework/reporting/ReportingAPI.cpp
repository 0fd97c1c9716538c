/*
 * Turns tokens, ids and names into short-lived cReportEvent objects, whose destruction sends them,
 * and keeps the player's total play time. The constructor registers the profile block, loads the
 * tables and connects the reporters; the destructor undoes the registration and the connections.
 * Play time is a stored base plus the run time since that base was read. The first successful Read
 * or Write starts the milestones and puts a timer in the scene, which then drives UpdatePlayTime.
 */
#include "framework/reporting/ReportingAPI.h"

#include <algorithm>

#include "engine/application/Win32Application.h"
#include "engine/core/BinaryStream.h"
#include "engine/core/Log.h"
#include "engine/resources/Resource.h"
#include "engine/resources/XmlResource.h"
#include "engine/scene/SceneManager.h"
#include "framework/profile/Achievements.h"
#include "framework/profile/ProfileDataRegistry.h"
#include "framework/profile/ProfileManager.h"
#include "framework/reporting/ReportEvent.h"
#include "framework/reporting/ReportingTimer.h"

ReportingAPI::ReportingAPI() {
    cProfileDataRegistry::RegisterGlobal(cProfileDataRegistry::kPlayTimeBlock, this, kBlockVersion);
    LoadEventTables();
    ConnectReporters();
}

ReportingAPI::~ReportingAPI() {
    cProfileDataRegistry::Forget(this);
    // InstanceIfCreated keeps teardown from creating a singleton just to disconnect from it.
    if (cAchievements* achievements = cAchievements::InstanceIfCreated()) {
        achievements->SetEventSink(nullptr);
        achievements->SetPlayTimeSource(nullptr);
    }
    if (cProfileManager* profiles = cProfileManager::InstanceIfCreated())
        profiles->SetTokenReporter(nullptr);
}

// The framework's own reporters cannot see this library; they are handed
// functions that reach it while it exists.
void ReportingAPI::ConnectReporters() {
    cAchievements* achievements = cAchievements::Instance();
    achievements->SetEventSink([](uint32_t eventId, int parameter, const std::string& text) {
        if (!InstanceIfCreated())
            return;
        // The event is sent as this function returns, after its parameter is set. If the text is
        // refused, the event itself stays valid and still goes out when its required parameters
        // allow.
        cReportEvent event(static_cast<int>(eventId));
        if (parameter != cAchievements::kNoParameter)
            event.SetParamText(parameter, text);
    });
    achievements->SetPlayTimeSource([] {
        const ReportingAPI* reporting = InstanceIfCreated();
        return reporting ? reporting->GetPlayTime() : 0.0;
    });
    cProfileManager::Instance()->SetTokenReporter([](int token) {
        if (ReportingAPI* reporting = InstanceIfCreated())
            reporting->Report(token, nullptr);
    });
}

void ReportingAPI::LoadEventTables() {
    // Starting from empty tables drops whatever AddEventTable added earlier.
    m_tables = sEventTables();
    for (const char* name : {kEngineEventsResource, kGameEventsResource}) {
        if (!ResourceRegistry<cXmlResource>::GetMap().count(name)) {
            LOG_MSG("Analytics event table \"%s\" is not there; its events are not reported", name);
            continue;
        }
        cResourcePtr<cXmlResource> table(name);
        if (table)
            ReadEventTable(table->GetDocument().GetRoot(), m_tables);
    }
}

bool ReportingAPI::GetDescription(int eventId, sEventDescription& out) const {
    const auto found = m_tables.events.find(eventId);
    if (found == m_tables.events.end())
        return false;
    // The caller gets a copy, so Substitute on one event leaves the table's marks in place for the
    // next.
    out = found->second;
    return true;
}

void ReportingAPI::Report(int token, const ParamMap* params) {
    const auto found = m_tables.tokens.find(token);
    if (found == m_tables.tokens.end()) {
        LOG_ERR("Try to report invalide token %d", token);
        return;
    }
    // The token's value goes into parameter 0. If the event has no parameters or the index is
    // outside its list, the event is invalid and nothing is sent.
    cReportEvent event(found->second.eventId, found->second.valueIndex);
    if (params)
        for (const auto& [name, value] : *params)
            event.Substitute(name, value);
}

void ReportingAPI::ReportById(int eventId) { cReportEvent event(eventId); }

void ReportingAPI::ReportWithText(int eventId, const std::string& text) { cReportEvent event(eventId, text); }

void ReportingAPI::ReportByName(const std::string& eventName, const std::string& paramName, const std::string& value) {
    cReportEvent event(eventName);
    event.SetNamedParam(paramName, value);
}

// --- play time -------------------------------------------------------------------

double ReportingAPI::RunTime() const {
    if (m_runTime)
        return m_runTime();
    const cWin32Application* app = cWin32Application::InstanceIfCreated();
    return app ? app->GetTotalTime() : 0.0;
}

// With 120 s stored, read at run time 10, a run time of 25 gives 135 s. A run clock that falls
// behind the read point adds nothing rather than taking time away.
double ReportingAPI::GetPlayTime() const { return m_playTime + std::max(0.0, RunTime() - m_runTimeAtRead); }

int ReportingAPI::MilestoneAt(double seconds) {
    const double t = std::max(0.0, seconds);
    if (t < 600.0)
        return static_cast<int>(t / 60.0) + 1;
    // From ten minutes on the steps are ten minutes wide: 599 s gives 10, 600 s gives 20, and 1200
    // s gives 30.
    return 10 * (1 + static_cast<int>(t / 600.0));
}

void ReportingAPI::StartMilestones() {
    // One timer at a time: the scene takes it over, and ForgetTimer clears the pointer on its
    // deletion, so a later call makes a new one.
    if (!m_timer) {
        m_timer = new cReportingTimer();
        cSceneManager* scene = cSceneManager::Instance();
        scene->QueueReparent(m_timer, scene->GetFormParent(), cDelegatePtr());
    }
    // Never back: a milestone reported stays reported.
    m_currentMilestone = std::max(m_currentMilestone, GetPlayTimeMilestone());
}

void ReportingAPI::ForgetTimer(cReportingTimer* timer) {
    if (m_timer == timer)
        m_timer = nullptr;
}

void ReportingAPI::UpdatePlayTime() {
    const int now = GetPlayTimeMilestone();
    // Zero means no block has been read or written yet, so there is no milestone to compare with.
    if (m_currentMilestone == 0 || now <= m_currentMilestone)
        return;
    {
        // The inner block ends the event's life, and so sends it, before the milestone moves on.
        // The number sent is the milestone just completed: passing from 3 to 4 reports N = 3.
        cReportEvent event(kPlayTimeEvent);
        event.SetParamFromList(0, 0);
        event.Substitute("N", IntToString(m_currentMilestone));
    }
    m_currentMilestone = now;
    // The play time reaches the disk only with the list: written now, the
    // milestone is not reported again by the next run.
    if (cProfileManager* profiles = cProfileManager::InstanceIfCreated())
        profiles->SaveProfileList();
}

bool ReportingAPI::Read(const wstring16& profileName, cStream& stream, uint32_t blockVersion) {
    (void)profileName;
    (void)blockVersion;
    float stored = 0.0f;
    // The negated comparison also rejects NaN, and the upper bound keeps the milestone within int.
    // A rejected value leaves the current count untouched.
    if (!StreamReadFloat(stream, stored) || !(stored >= 0.0f) || stored > 1.0e9f)
        return false;
    // A list read again in a run is never ahead of this run's own count:
    // the time since it was written is kept, and none is counted twice.
    const double counted = GetPlayTime();
    // The first read takes the stored time as it is. Later, with 300 s stored and 350 s counted,
    // 350 is kept.
    m_playTime = m_currentMilestone != 0 ? static_cast<float>(std::max<double>(stored, counted)) : stored;
    // The base and its read point move together; GetPlayTime had to be taken before this, while
    // both were still the old pair.
    m_runTimeAtRead = RunTime();
    StartMilestones();
    return true;
}

bool ReportingAPI::Write(const wstring16& profileName, cStream& stream) {
    (void)profileName;
    const bool written = StreamWriteFloat(stream, static_cast<float>(GetPlayTime()));
    // A new profile may be written before it is ever read, so writing starts the milestones too.
    StartMilestones();
    return written;
}

void ReportingAPI::Reset(const wstring16& profileName) {
    (void)profileName;
    m_playTime = 0.0f;
}
