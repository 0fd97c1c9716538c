#pragma once
#include <atomic>
#include <string>
#include <vector>

#include "engine/scene/GameForm.h"

class cResourceTexture;

// One logo of the chain shown before the loading screen: its name (also
// the form's and the scene resource's) and a texture to put on its "logo"
// object (empty: the scene's own).
struct sLogoRecord {
    std::string name;
    std::string texture;
};

// The publisher's logo, then the studio's: "studio_logo" alone, or
// "studio_logo_splash" followed by "portal_logo" when the resource files
// hold a texture named "splash". The chain shows the list back to front.
std::vector<sLogoRecord> BuildLogoList();

// A logo form built from the scene of its name, lying 1000 units in front
// of the loading screen. When it starts to disappear it shows the next form
// of the chain; once closed it tells that form ("logo_end" becomes "true")
// and closes any open message box. A click ends it early, 0.3 s after it was
// made at the soonest, fading out from the point the fade-in had reached.
//
// How long a logo stays: as long as its scene's "working" clip or motion
// plays; a scene without one keeps the logo until it is clicked, and an
// empty or missing scene ends it as soon as it works.
//
// Main thread, apart from IsShown, which the loader thread reads.
class cGameLogo : public cGameForm {
public:
    static constexpr float kSkipDelay = 0.3f;
    static constexpr const char* kLogoEndProperty = "logo_end";

    // Builds the form from its scene and queues it under the scene camera.
    cGameLogo(const sLogoRecord& record, cGameForm* next);
    ~cGameLogo() override;

    // The texture of the "logo" object's first material; null logs and
    // keeps the scene's.
    void SetTexture(cResourceTexture* texture);

    bool OnInput() override;
    void Update(float dt) override;
    void SelectState(int state) override;

    // Visible (appearing, working or disappearing); safe from any thread.
    bool IsShown() const { return m_shown.load(); }
    cGameForm* GetNext() const { return m_next; }
    // The loading screen forgets its logos' way back to it when it goes first.
    void ForgetNext() { m_next = nullptr; }
    float GetSkipDelay() const { return m_skipDelay; }

private:
    void SkipToFadeOut();

    cGameForm* m_next;
    float m_skipDelay = kSkipDelay;
    std::atomic<bool> m_shown{false};
};
