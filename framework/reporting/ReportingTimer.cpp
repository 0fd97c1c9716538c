/*
 * Passes each scene update on to ReportingAPI's play time check, and on destruction has it drop
 * its pointer to this object.
 */
#include "framework/reporting/ReportingTimer.h"

#include "framework/reporting/ReportingAPI.h"

cReportingTimer::cReportingTimer() : cGameObject(kName, nullptr) {}

cReportingTimer::~cReportingTimer() {
    if (ReportingAPI* reporting = ReportingAPI::InstanceIfCreated())
        reporting->ForgetTimer(this);
}

void cReportingTimer::Update(float dt) {
    cGameObject::Update(dt);
    if (ReportingAPI* reporting = ReportingAPI::InstanceIfCreated())
        reporting->UpdatePlayTime();
}
