#pragma once
#include <string>

#include "engine/scene/GameWindow.h"
#include "game/shell/ScriptedScreen.h"

class cScriptInterface;

// The movie screen that scripts open with show_video: a modal window built
// from the scene "movie", whose movie player object "movie" plays the named
// movie with its subtitles (the XML resource named after the movie with
// "_subtitles"). A click does not skip it. When the movie's clip stops
// playing (also when the movie could not be opened) the window closes once,
// calls the script back and deletes itself.
//
// Main thread only.
class cMovieForm : public cGameWindow {
public:
    static constexpr const char* kSceneName = "movie";
    static constexpr const char* kPlayerName = "movie";
    static constexpr const char* kBackdropName = "dark";
    static constexpr const char* kClipName = "movie_oteli_v1";
    static constexpr const char* kSubtitleSuffix = "_subtitles";
    // In front of every other screen.
    static constexpr float kDepth = -1500.0f;

    cMovieForm(const std::string& movieName, cScriptInterface* script, const std::string& callback,
               cGameObject* parent);
    ~cMovieForm() override;

    // Shows the window and starts the movie.
    void Show() override;
    // Closes when the movie has stopped, while appearing or working.
    void Update(float dt) override;
    // Closes and calls the script back, the first time only.
    void Close() override;

    cGameObject* GetPlayer() const { return m_player; }

private:
    cScriptCallback m_callback;
    cGameObject* m_player = nullptr;
    bool m_closing = false;
};
