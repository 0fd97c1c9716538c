#pragma once
#include <string>

#include "engine/scene/ButtonServices.h"

// The framework behind the engine's api buttons: analytics reports, the
// link table and the rating prompt. Install() puts one in place for the
// run; the object removes itself when destroyed. Main thread only.
class cFrameworkButtonServices : public cButtonServices {
public:
    cFrameworkButtonServices();
    ~cFrameworkButtonServices() override;

    void Report(int eventId) override;
    void ReportWithText(int eventId, const std::string& parameters) override;
    void OpenLink(int linkId) override;
    bool TryShowRatePrompt(const std::string& text, const cDelegatePtr& done, int level) override;
    bool IsRatePromptDisabled() override;
};
