/*
 * Builds an analytics event from its table description or from a free name, collects its values
 * and hands it to the installed listener, or drops it when there is none. Setters fill m_values,
 * Substitute then fills in "@name@" marks, and Send checks the required parameters and moves the
 * state on from kNew. An untimed event goes out in the destructor, so callers set and substitute
 * before the object leaves scope. A timed one needs an explicit Send and runs until EndTimed or
 * destruction.
 */
#include "framework/reporting/ReportEvent.h"

#include <algorithm>

#include "engine/core/XmlNode.h"
#include "framework/reporting/ReportingAPI.h"

namespace {

AnalyticsListener& InstalledAnalyticsListener() {
    static AnalyticsListener listener;
    return listener;
}

void ReplaceFirst(std::string& text, const std::string& pattern, const std::string& with) {
    const size_t at = text.find(pattern);
    if (at != std::string::npos)
        text.replace(at, pattern.size(), with);
}

} // namespace

void SendAnalyticsEvent(const std::string& name, const ReportValues& values, bool timed) {
    // Calling a copy lets a listener replace itself through SetAnalyticsListener while it runs.
    if (const AnalyticsListener listener = InstalledAnalyticsListener())
        listener(sSentEvent{name, values, timed, false});
}

void EndAnalyticsEvent(const std::string& name, const ReportValues& values) {
    if (const AnalyticsListener listener = InstalledAnalyticsListener())
        listener(sSentEvent{name, values, false, true});
}

AnalyticsListener SetAnalyticsListener(AnalyticsListener listener) {
    return std::exchange(InstalledAnalyticsListener(), std::move(listener));
}

cReportEvent::cReportEvent(int eventId) : m_id(eventId) {
    sEventDescription description;
    m_valid = ReportingAPI::Instance()->GetDescription(eventId, description);
    if (!m_valid)
        return;
    m_timed = description.timed;
    m_tableName = description.name;
    m_params = std::move(description.params);
    m_sendName = m_tableName;
    // With several timed parameters the last one wins: each pass clears the thresholds of the one
    // before.
    for (size_t i = 0; i < m_params.size(); ++i) {
        if (!m_params[i].IsTimed())
            continue;
        m_thresholds.clear();
        for (const std::string& value : m_params[i].values)
            m_thresholds.push_back(cXmlNode::ParseInt(value));
        m_timedParam = static_cast<int>(i);
    }
}

cReportEvent::cReportEvent(int eventId, const std::string& text) : cReportEvent(eventId) {
    // A refused text makes the whole event invalid, so the destructor sends nothing. An unknown id
    // ends the same way, since SetParamText fails on it.
    m_valid = SetParamText(0, text);
}

cReportEvent::cReportEvent(int eventId, int valueIndex) : cReportEvent(eventId) {
    m_valid = SetParamFromList(0, valueIndex);
}

// m_id stays -1, which marks an event built by name: Send skips the required check and
// SetNamedParam is open to it.
cReportEvent::cReportEvent(const std::string& name) : m_valid(true), m_sendName(name) {}

cReportEvent::~cReportEvent() {
    const bool sequence = m_timedParam >= 0 && m_params[m_timedParam].type == eParamValueType::kTimedSequence;
    // A timed event or timed sequence that was never started is dropped silently here.
    if (m_state == eState::kNew && !m_timed && !sequence)
        Send(false);
    else if (m_state == eState::kRunning)
        EndTimed(true);
}

bool cReportEvent::SetValue(const std::string& name, const std::string& value) {
    const auto found = std::find_if(m_values.begin(), m_values.end(), [&](const auto& v) { return v.first == name; });
    if (found != m_values.end())
        found->second = value;
    else
        m_values.emplace_back(name, value);
    return true;
}

bool cReportEvent::SetParamText(int index, const std::string& text) {
    // Listed parameters refuse free text; they are set through SetParamFromList, which keeps them
    // to the table's values.
    if (!HasTableEvent() || index < 0 || index >= static_cast<int>(m_params.size()) ||
        m_params[index].type == eParamValueType::kListed)
        return false;
    return SetValue(m_params[index].name, text);
}

bool cReportEvent::SetParamFromList(int index, int valueIndex) {
    if (!HasTableEvent() || index < 0 || index >= static_cast<int>(m_params.size()))
        return false;
    const std::vector<std::string>& values = m_params[index].values;
    if (valueIndex < 0 || valueIndex >= static_cast<int>(values.size()))
        return false;
    return SetValue(m_params[index].name, values[valueIndex]);
}

bool cReportEvent::SetNamedParam(const std::string& name, const std::string& value) {
    return m_id == -1 && m_valid && SetValue(name, value);
}

void cReportEvent::Substitute(const std::string& name, const std::string& text) {
    const std::string pattern = "@" + name + "@";
    for (auto& [valueName, value] : m_values) {
        ReplaceFirst(valueName, pattern, text);
        ReplaceFirst(value, pattern, text);
    }
    // Parameter names change along with the value names, because RequiredParamsSet matches the two
    // by text. With N = "5", "time_@N@" becomes "time_5" in both.
    for (sParamDescription& param : m_params)
        ReplaceFirst(param.name, pattern, text);
    ReplaceFirst(m_sendName, pattern, text);
}

bool cReportEvent::RequiredParamsSet() const {
    for (const sParamDescription& param : m_params) {
        if (param.optional)
            continue;
        if (std::none_of(m_values.begin(), m_values.end(), [&](const auto& v) { return v.first == param.name; }))
            return false;
    }
    return true;
}

bool cReportEvent::Send(bool timed) {
    if (m_id == -1)
        m_timed = timed;
    else if (!RequiredParamsSet())
        m_valid = false;
    if (!m_valid || m_state != eState::kNew)
        return false;
    m_state = m_timed ? eState::kRunning : eState::kSent;
    SendAnalyticsEvent(m_sendName, m_values, m_timed);
    // The start has carried these values; the end event then carries just what is set while it
    // runs.
    if (m_timed)
        m_values.clear();
    return true;
}

bool cReportEvent::EndTimed(bool reusable) {
    if (!m_valid || m_state != eState::kRunning)
        return false;
    // Back at kNew, a reusable event passes the state check in Send again.
    m_state = reusable ? eState::kNew : eState::kEnded;
    EndAnalyticsEvent(m_sendName, m_values);
    return true;
}
