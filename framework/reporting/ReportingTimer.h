#pragma once
#include "engine/scene/GameObject.h"

// The invisible "reporting_api" object under the scene camera that gives the
// analytics service its per-frame look at the play time.
class cReportingTimer : public cGameObject {
public:
    static constexpr const char* kName = "reporting_api";

    cReportingTimer();
    ~cReportingTimer() override;
    void Update(float dt) override;
};
