#pragma once
#include <string>
#include <vector>

#include "engine/scene/GameForm.h"
#include "engine/sound/SoundResource.h"
#include "game/level/GameSide.h"

class cScriptInterface;

// A quest's speech bubble: a message by text id and answer buttons
// ("back/b_1", "back/b_2", ...), each running a function of the quest's
// script. A bubble without buttons closes on any click once its "appear"
// motion is over and runs the first answer, when there is one. Not modal:
// it works beside the screens under it, and waits while the in-game menu
// is open.
//
// With manual stop set, an answer runs but the bubble stays up until the
// quest closes it.
//
// The quest side creates, fills, shows and closes it. Main thread only.
class cQuestDialogForm : public cGameForm, public iQuestDialog {
public:
    static constexpr const char* kShowSound = "show_bubble";

    // Named like its scene and built from it; no parent yet.
    explicit cQuestDialogForm(const std::string& formName);
    // The form, or null (logged) when no scene has that name: what the
    // level's quests are given for add_dialog_form.
    static cQuestDialogForm* Create(const std::string& formName);
    ~cQuestDialogForm() override;

    // A new message ("text_id" of "back/message"); the answers are emptied
    // and will run in script, the quest's script.
    void SetMessage(const std::string& textId, cScriptInterface* script) override;
    // The function of the next answer button, in button order.
    void AddAnswer(const std::string& function) override;
    void SetManualStop(bool on) override { m_manualStop = on; }
    bool GetManualStop() const { return m_manualStop; }

    void Show() override;
    void PreInput() override;

    const std::vector<cGameObject*>& GetAnswerButtons() const { return m_buttons; }
    const std::vector<std::string>& GetAnswers() const { return m_answers; }

private:
    void OnAnswer(cGameObject* button);
    // Closes (unless stopped by hand) and runs answer i when there is one.
    void Answer(size_t i);
    bool IsOpen() const { return GetState() == kAppear || GetState() == kWorking; }

    cScriptInterface* m_script = nullptr;
    cSoundHandle m_bubbleSound;
    std::vector<cGameObject*> m_buttons;
    std::vector<std::string> m_answers;
    cGameObject* m_message = nullptr;
    bool m_built = false;
    bool m_justShown = false;
    bool m_manualStop = false;
};
