#pragma once
#include "engine/scene/GameForm.h"

// A form that is modal while shown: showing puts it on top of the scene's
// modal stack, so only it and its subtree take input; closing takes it off
// at once, while its disappear phase still runs.
class cGameWindow : public cGameForm {
public:
    cGameWindow(const std::string& name, cGameObject* parent);
    ~cGameWindow() override;

    void Show() override;
    void Close() override;
};
