#pragma once
#include <string>

#include "engine/core/Delegate.h"

// What buttons ask of the application framework above the engine:
// analytics reports, opening a link and the rating prompt. The framework
// installs its implementation at start-up; until then (and in programs
// without a framework) a default that does nothing and answers false
// stands in. Main thread only.
class cButtonServices {
public:
    virtual ~cButtonServices() = default;

    // One analytics event of that id without parameters.
    virtual void Report(int /*eventId*/) {}
    // One analytics event whose parameters are name@value pairs joined by "@".
    virtual void ReportWithText(int /*eventId*/, const std::string& /*parameters*/) {}
    // Opens the URL of the link table's entry.
    virtual void OpenLink(int /*linkId*/) {}
    // Asks the rating prompt to show (level -1: not for a level); it keeps
    // done and invokes it (argument 0) once the player has answered. False
    // when it does not show.
    virtual bool TryShowRatePrompt(const std::string& /*text*/, const cDelegatePtr& /*done*/, int /*level*/) {
        return false;
    }
    // The player switched rating prompts off for good.
    virtual bool IsRatePromptDisabled() { return false; }

    // Never null.
    static cButtonServices* Get();
    // The caller keeps ownership and removes its object (null) before it goes.
    static void Install(cButtonServices* services);
};
