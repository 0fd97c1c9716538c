#pragma once
#include <string>

#include "game/level/GameSide.h"

class cGameApplication;

// What the level asks of the game shell, answered by the running game: the
// player's research, the levels map's descriptions and level start, the
// transition form, the story screens and the player's saved progress.
// Installed as the game side's shell while the application lives.
// Main thread only.
class cShellSide : public iShell {
public:
    explicit cShellSide(cGameApplication& app) : m_app(app) {}

    bool IsResearched(const std::string& requirement) const override;
    std::string GetSpecialBuildingText(const std::string& building) const override;
    const cLocationDesc* FindLocation(const std::string& name) const override;
    bool IsDialogRunning() const override;
    cGameForm* GetTransitionForm() override;
    void RunLevel(const std::string& location) override;
    void SaveProfile() override;
    cGameForm* CreateQuestDialogForm(const std::string& scene) override;

private:
    cGameApplication& m_app;
};
