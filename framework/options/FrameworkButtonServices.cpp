/*
 * Connects the engine's button services to the framework by forwarding each call to the reporting,
 * link or rating singleton. Constructing an object installs it at once, and it keeps no state of
 * its own.
 */
#include "framework/options/FrameworkButtonServices.h"

#include "framework/options/Links.h"
#include "framework/options/RatePrompt.h"
#include "framework/reporting/ReportingAPI.h"

cFrameworkButtonServices::cFrameworkButtonServices() { cButtonServices::Install(this); }

cFrameworkButtonServices::~cFrameworkButtonServices() {
    // If another object has been installed since, it stays in place when this one goes.
    if (cButtonServices::Get() == this)
        cButtonServices::Install(nullptr);
}

void cFrameworkButtonServices::Report(int eventId) { ReportingAPI::Instance()->Report(eventId, nullptr); }

void cFrameworkButtonServices::ReportWithText(int eventId, const std::string& parameters) {
    ReportingAPI::Instance()->ReportWithText(eventId, parameters);
}

void cFrameworkButtonServices::OpenLink(int linkId) { cLinks::Instance()->Open(linkId); }

// The text is ignored; only the delegate and the level reach the prompt.
bool cFrameworkButtonServices::TryShowRatePrompt(const std::string&, const cDelegatePtr& done, int level) {
    return cRatePromptState::Instance()->TryShow(done, level);
}

bool cFrameworkButtonServices::IsRatePromptDisabled() { return cRatePromptState::Instance()->IsDisabled(); }
