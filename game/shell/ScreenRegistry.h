#pragma once
#include <map>
#include <string>

class cGameApplication;
class cGameForm;

// The game's screens other than the main menu, built when one is first
// asked for instead of all before the menu: the menu comes up without paying
// for the map or the level's panel. The application asks for the next group
// while the screen before it stands still (the map's under the main menu,
// the level's under the map), so the frame that shows a screen seldom builds
// it; an ask before that builds it at once. Screens that know each
// other come together (the levels map with the global panel, the research
// lab and the technologies screen; the level's panel with the award window,
// the award room and the results window), so each arrives connected. A
// screen reaches the application at once and the scene's tree through the
// scene manager's re-parent queue, as the handlers that ask may run while
// the tree is walked.
// Threads: main thread only.
class cScreenRegistry {
public:
    explicit cScreenRegistry(cGameApplication* app) : m_app(app) {}

    // The screen of the name, built (with its companions) on the first ask;
    // later asks answer the same object. Null, with a log line, for a name
    // no screen has or a screen whose building failed.
    cGameForm* Get(const std::string& name);
    // Whether the screen of the name was built already; never builds.
    bool IsBuilt(const std::string& name) const { return m_screens.count(name) != 0; }
    // Every name Get builds a screen for.
    static bool IsScreenName(const std::string& name);

private:
    void BuildMapScreens();
    void BuildLevelScreens();
    void BuildAwardScreens();
    void Arrive(cGameForm* form);

    cGameApplication* m_app;
    std::map<std::string, cGameForm*> m_screens;
};
