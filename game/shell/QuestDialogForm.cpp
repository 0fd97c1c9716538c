#include "game/shell/QuestDialogForm.h"

#include <algorithm>
#include <memory>

#include "engine/scene/SceneManager.h"
#include "engine/sound/SoundPlayer.h"
#include "game/level/GameSide.h"
#include "game/shell/DialogManager.h"
#include "game/shell/StoryScreen.h"

namespace {

bool InGameMenuOpen() {
    iGamePanel* panel = cGameSide::Get().panel;
    iInGameMenu* menu = panel ? panel->GetInGameMenu() : nullptr;
    return menu && menu->IsVisible();
}

} // namespace

cQuestDialogForm::cQuestDialogForm(const std::string& formName) : cGameForm(formName, nullptr) {
    m_built = BuildStoryScreen(this, formName);
    if (cGameObject* back = FindChild("back")) {
        back->FindNumbered(m_buttons, "b_", 1);
        m_message = back->FindChild("message");
    }
    for (cGameObject* button : m_buttons)
        button->BindEvent("on_click", MakeDelegate(this, &cQuestDialogForm::OnAnswer));
    m_bubbleSound.SetByName(kShowSound);
}

cQuestDialogForm::~cQuestDialogForm() = default;

cQuestDialogForm* cQuestDialogForm::Create(const std::string& formName) {
    auto form = std::make_unique<cQuestDialogForm>(formName);
    return form->m_built ? form.release() : nullptr;
}

void cQuestDialogForm::SetMessage(const std::string& textId, cScriptInterface* script) {
    m_answers.clear();
    if (m_message)
        m_message->Properties().SetByName("text_id", textId);
    m_script = script;
}

void cQuestDialogForm::AddAnswer(const std::string& function) { m_answers.push_back(function); }

void cQuestDialogForm::Show() {
    cGameForm::Show();
    if (m_bubbleSound)
        cSoundPlayer::Instance()->PlayEffect(m_bubbleSound, false, 0.0f, 1.0f);
    m_justShown = true;
}

void cQuestDialogForm::PreInput() {
    cGameForm::PreInput();
    if (InGameMenuOpen())
        return;
    // The click that brought the bubble up never closes it.
    if (!m_justShown && m_buttons.empty() && IsOpen() && StoryScreenClicked() && !Motion().IsPlayingMotion("appear")) {
        Answer(0);
        // The click was the note's: the level under it (in build mode) must
        // not take it as well. The pass goes on, so the button the note
        // points at (Start, a build button, the menu) still takes it.
        cSceneManager::SetClickTaken();
    }
    m_justShown = false;
}

void cQuestDialogForm::OnAnswer(cGameObject* button) {
    const auto it = std::find(m_buttons.begin(), m_buttons.end(), button);
    Answer(static_cast<size_t>(it - m_buttons.begin()));
}

void cQuestDialogForm::Answer(size_t i) {
    if (!m_manualStop)
        Close();
    // A bubble without buttons, or a button without a function, answers nothing.
    if (i < m_answers.size())
        cDialogManager::CallBack(m_script, m_answers[i]);
}
