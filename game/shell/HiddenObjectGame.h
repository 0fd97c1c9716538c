#pragma once
#include <string>
#include <vector>

#include "engine/math/Matrix.h"
#include "engine/math/Vector3.h"
#include "game/shell/MiniGameWindow.h"

// The hidden-object mini-game that scripts open with show_ispy: a picture
// ("back") with hidden items and an inventory bar ("back/interface/
// inventory") with one slot per item, named like it. A click on an item
// plays the find effect ("ispy_sfx") where it was; once the effect has
// ended the slot's icon ("item") flies from there into the slot in half a
// second while the item and the slot's outline ("contour") fade out. When
// every item is found and every flight and fade has ended, "win" plays and
// the window closes.
//
// A slot without its item, icon or outline is left out of the game (with a
// log line), so a scene that lacks one can still be finished.
//
// Main thread only.
class cHiddenObjectGame : public cMiniGameWindow {
public:
    static constexpr float kFlightSeconds = 0.5f;
    static constexpr float kFadeSeconds = 0.4f;
    // The find effect and the flying icon lie in front of the picture.
    static constexpr float kEffectZ = -1000.0f;

    struct sSlot {
        cGameObject* slot = nullptr;
        cGameObject* item = nullptr;    // the hidden item under "back"
        cGameObject* icon = nullptr;    // the slot's "item"
        cGameObject* outline = nullptr; // the slot's "contour"
        cGameObject* effect = nullptr;  // built from "ispy_sfx"
        cMatrix iconHome;
    };
    struct sFlight {
        cVector3 start;
        cVector3 target;
        cGameObject* icon = nullptr;
        cGameObject* effect = nullptr;
        float elapsed = 0.0f;
    };
    struct sFade {
        float elapsed = 0.0f;
        cGameObject* object = nullptr;
    };

    cHiddenObjectGame(const std::string& sceneName, cScriptInterface* script, const std::string& callback,
                      cGameObject* parent);
    ~cHiddenObjectGame() override;

    // Starts the game from the beginning: every item, icon and outline back.
    void Show() override;
    // A click finds the first enabled item in slot order under the pointer.
    bool OnInput() override;

    const std::vector<sSlot>& GetSlots() const { return m_slots; }
    const std::vector<sFlight>& GetFlights() const { return m_flights; }
    const std::vector<sFade>& GetFades() const { return m_fades; }

protected:
    void Advance(float dt) override;

private:
    void CollectSlots();
    void Find(sSlot& slot);
    void AdvanceFlights(float dt);
    void AdvanceFades(float dt);
    bool AnyItemLeft() const;

    std::vector<sSlot> m_slots;
    std::vector<sFlight> m_flights;
    std::vector<sFade> m_fades;
};
