// The analytics event tables on arbitrary bytes: the document's events and
// tokens are read into a fresh service, then every token is reported, every
// event built and filled through each setter within and just past its
// parameters. What reaches the sink is checked against the tables: an event
// of the tables arrives only with every required parameter set.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/MemoryStream.h"
#include "engine/core/XmlDocument.h"
#include "framework/reporting/ReportEvent.h"
#include "framework/reporting/ReportingAPI.h"
#include "fuzz/FuzzSupport.h"

namespace {

// The table event whose sending is under way: a substitution can give an
// event the literal name of another one, so a sent event is known by who sent
// it, never by its name.
const sEventDescription* g_sending = nullptr;

bool HasValue(const ReportValues& values, const std::string& name) {
    for (const auto& value : values)
        if (value.first == name)
            return true;
    return false;
}

// An event of the tables arrives with its required parameters (a
// substitution may rename one, so only names without an at sign are checked;
// a timed event's values go with its start).
void CheckSent(const sSentEvent& sent) {
    if (sent.ended || sent.timed || !g_sending)
        return;
    for (const sParamDescription& param : g_sending->params)
        if (!param.optional && param.name.find('@') == std::string::npos)
            FuzzRequire(HasValue(sent.values, param.name));
}

void BuildEvents(const sEventTables& tables) {
    for (const auto& [id, event] : tables.events) {
        const int count = static_cast<int>(event.params.size());
        g_sending = &event;
        for (int i = -1; i <= count; ++i) {
            cReportEvent built(id);
            FuzzRequire(built.IsValid());
            const bool inRange = i >= 0 && i < count;
            const bool listed = inRange && event.params[i].type == eParamValueType::kListed;
            FuzzRequire(built.SetParamText(i, "text") == (inRange && !listed));
            const int values = inRange ? static_cast<int>(event.params[i].values.size()) : 0;
            FuzzRequire(built.SetParamFromList(i, values) == false);
            if (values > 0)
                FuzzRequire(built.SetParamFromList(i, values - 1));
            FuzzRequire(!built.SetNamedParam("free", "x"));
            built.Substitute("N", "7");
            if (event.timed && built.Send(false))
                built.EndTimed(i % 2 == 0);
        }
    }
    g_sending = nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QuietFuzzLog();
    cMemoryStream stream(data, static_cast<uint32_t>(size));
    cXmlDocument document;
    if (!document.Load(stream))
        return 0;
    ReportingAPI* reporting = ReportingAPI::Instance();
    reporting->LoadEventTables();
    reporting->AddEventTable(document.GetRoot());
    const sEventTables& tables = reporting->GetTables();
    SetAnalyticsListener(CheckSent);
    for (const auto& [token, target] : tables.tokens) {
        FuzzRequire(target.valueIndex >= 0);
        const auto event = tables.events.find(target.eventId);
        g_sending = event == tables.events.end() ? nullptr : &event->second;
        const ReportingAPI::ParamMap params{{"N", "3"}, {"who", "@N@"}};
        reporting->Report(token, &params);
    }
    g_sending = nullptr;
    BuildEvents(tables);
    SetAnalyticsListener(nullptr);
    return 0;
}
