#pragma once
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "framework/reporting/EventTables.h"

// A parameter's value as the event carries it: {name, value}.
using ReportValues = std::vector<std::pair<std::string, std::string>>;

// The sinks a finished event goes to. This game sends analytics nowhere:
// an event is built, checked and dropped. A listener (tests, diagnostics)
// sees what would have been sent.
void SendAnalyticsEvent(const std::string& name, const ReportValues& values, bool timed);
void EndAnalyticsEvent(const std::string& name, const ReportValues& values);

struct sSentEvent {
    std::string name;
    ReportValues values;
    bool timed = false;
    bool ended = false; // an EndAnalyticsEvent

    bool operator==(const sSentEvent&) const = default;
};
using AnalyticsListener = std::function<void(const sSentEvent& event)>;
// Installs the listener (empty: none); answers the one before.
AnalyticsListener SetAnalyticsListener(AnalyticsListener listener);

// One event being built, always a local object: its destruction sends it
// unless it is timed (then a running one is ended). Built from an event id
// of the tables (invalid when the id is unknown) or from a free name.
// Required parameters are checked when it is sent.
class cReportEvent {
public:
    enum class eState { kNew = 0, kSent = 1, kRunning = 2, kEnded = 3 };

    explicit cReportEvent(int eventId);
    // Parameter 0 takes the text.
    cReportEvent(int eventId, const std::string& text);
    // Parameter 0 takes its listed value of that index.
    cReportEvent(int eventId, int valueIndex);
    // An event outside the tables, with no parameters described.
    explicit cReportEvent(const std::string& name);
    ~cReportEvent();
    cReportEvent(const cReportEvent&) = delete;
    cReportEvent& operator=(const cReportEvent&) = delete;

    // A parameter that is not Listed takes free text (events of the tables).
    bool SetParamText(int index, const std::string& text);
    // A parameter takes one of its listed values (events of the tables).
    bool SetParamFromList(int index, int valueIndex);
    // Events built by name take any parameter.
    bool SetNamedParam(const std::string& name, const std::string& value);
    // Replaces the first "@name@" in every value's name and text, every
    // parameter's name and the name sent.
    void Substitute(const std::string& name, const std::string& text);

    // Checks the required parameters and hands the event to the sink once.
    // timed counts only for an event built by name.
    bool Send(bool timed);
    // Ends a running timed event; a reusable one can be sent again.
    bool EndTimed(bool reusable);

    bool IsValid() const { return m_valid; }
    eState GetState() const { return m_state; }
    const std::string& GetSendName() const { return m_sendName; }
    const ReportValues& GetValues() const { return m_values; }
    const std::deque<int>& GetThresholds() const { return m_thresholds; }

private:
    bool SetValue(const std::string& name, const std::string& value);
    bool HasTableEvent() const { return m_id != -1 && m_valid; }
    bool RequiredParamsSet() const;

    bool m_valid = false;
    int m_id = -1;
    bool m_timed = false;
    std::string m_tableName;
    std::vector<sParamDescription> m_params;
    std::string m_sendName;
    ReportValues m_values;
    eState m_state = eState::kNew;
    std::deque<int> m_thresholds;
    int m_timedParam = -1;
};
