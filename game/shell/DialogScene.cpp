/*
 * Plays a dialog's lines as a small state machine stepped once a frame. PreInput and OnInput must
 * come before Update: they tell it whether input reached the scene and whether a click moves it
 * on. Update counts the time down and runs lines while m_advance is set and neither a wait nor a
 * resting line stops it. Speaker lines set the countdown, commands set m_advance or m_waiting, and
 * Close reports to the dialog manager before it calls the opener back.
 */
#include "game/shell/DialogScene.h"

#include "engine/core/Log.h"
#include "engine/sound/SoundPlayer.h"
#include "game/shell/DialogManager.h"
#include "game/shell/StoryScreen.h"

namespace {

// Motion and clip share one name and start together; DialogAnimationPlays counts the pair as
// playing until both have ended.
void PlayDialogAnimation(cGameObject* object, const std::string& name) {
    object->Motion().Play(name);
    object->Animator().PlayClip(name);
}

bool DialogAnimationPlays(const cGameObject* object, const std::string& name) {
    return object->Motion().IsPlayingMotion(name) || object->Animator().IsPlayingClip(name);
}

} // namespace

cDialogScene::cDialogScene(const std::string& dialog, cScriptInterface* script, const std::string& callback,
                           const std::vector<cDialogLine>& lines, cGameObject* parent)
    : cGameWindow(dialog, parent), m_lines(lines), m_script(script), m_callback(callback) {
    BuildStoryScreen(this, dialog);
}

cDialogScene::~cDialogScene() {
    if (cDialogManager* manager = cDialogManager::InstanceIfCreated())
        manager->OnFormDeleted(this);
}

void cDialogScene::Show() {
    cGameWindow::Show();
    m_lineIndex = 0;
    m_speaker = nullptr;
    PlayDialogAnimation(this, "start");
    m_advance = true;
    m_waiting = false;
    m_waitForClick = false;
    m_animation.clear();
    m_sound.Reset();
    m_countdown = 0.0f;
    cDialogManager::Instance()->OnScreenShown(this);
}

void cDialogScene::Close() {
    // Once a showing: the opener is called back once.
    if (GetState() != kAppear && GetState() != kWorking)
        return;
    cGameWindow::Close();
    // Comes before the callback, so that a script opening its next screen there no longer finds
    // this one counted as running.
    cDialogManager::Instance()->OnScreenClosed(this);
    cDialogManager::CallBack(m_script, m_callback);
}

void cDialogScene::OnStateChanged(int state) {
    cGameWindow::OnStateChanged(state);
    if (state == kClosed || state == kHidden)
        SetModal(false);
}

void cDialogScene::PreInput() {
    cGameWindow::PreInput();
    m_hadInput = false;
}

bool cDialogScene::OnInput() {
    m_hadInput = true;
    if (StoryScreenClicked() && TakesClick()) {
        m_waitForClick = false;
        m_countdown = 0.0f;
        m_advance = true;
    }
    return cGameWindow::OnInput();
}

bool cDialogScene::TakesClick() const {
    if (m_waitForClick)
        return true;
    // A click during "show" is dropped. A line whose name has no child object leaves no speaker,
    // so it rests its full time.
    return m_speaker && !DialogAnimationPlays(m_speaker, "show");
}

void cDialogScene::Update(float dt) {
    // Covered by another modal window (no input pass reached us): the
    // scene and its animations stand still.
    if (!m_hadInput)
        dt = 0.0f;
    cGameWindow::Update(dt);
    // True only in the frame that crosses zero: 0.01 left with a dt of 0.016 ends the line. A
    // countdown already below zero sets nothing, so time alone cannot release a wait_click.
    if (m_countdown >= 0.0f && m_countdown - dt < 0.0f)
        m_advance = true;
    m_countdown -= dt;
    if (m_waiting) {
        if (WaitHolds())
            return;
        m_waiting = false;
    }
    if (m_countdown < 0.0f) {
        // Commands run in one go: of "animation", "sound" and a speaker line all three run in this
        // frame, then the countdown of 10 breaks the loop.
        while (!m_waiting && m_advance && m_lineIndex < m_lines.size()) {
            RunLine(m_lines[m_lineIndex]);
            ++m_lineIndex;
            if (m_countdown >= 0.0f)
                break;
        }
    }
    if (GetState() == kWorking && !m_waiting && m_lineIndex >= m_lines.size())
        Close();
}

bool cDialogScene::WaitHolds() const {
    if (!m_animation.empty() && DialogAnimationPlays(this, m_animation))
        return true;
    const cSoundPlayer* player = cSoundPlayer::InstanceIfCreated();
    return m_sound && player && player->IsEffectPlaying(m_sound);
}

void cDialogScene::RunLine(const cDialogLine& line) {
    m_advance = false;
    if (line.IsCommand())
        RunCommand(line);
    else
        RunSpeakerLine(line);
}

void cDialogScene::ChangeSpeaker(cGameObject* speaker) {
    if (speaker == m_speaker)
        return;
    if (m_speaker)
        PlayDialogAnimation(m_speaker, "hide");
    if (speaker)
        PlayDialogAnimation(speaker, "show");
    m_speaker = speaker;
}

void cDialogScene::RunSpeakerLine(const cDialogLine& line) {
    cGameObject* speaker = FindChild(line.name);
    ChangeSpeaker(speaker);
    // A speaker without a text object still shows; its line is not written.
    if (cGameObject* text = speaker ? speaker->FindChild("text") : nullptr)
        text->Properties().SetByName("text", ToUtf8(line.text));
    m_countdown = kLineSeconds;
}

void cDialogScene::RunCommand(const cDialogLine& line) {
    ChangeSpeaker(nullptr);
    const std::string argument = ToUtf8(line.text);
    if (line.command == "animation") {
        m_animation = argument;
        PlayDialogAnimation(this, m_animation);
        // Animation and sound each clear the other, so a later "wait" holds for the one named
        // last.
        m_sound.Reset();
        m_advance = true;
    } else if (line.command == "sound") {
        m_sound.SetByName(argument);
        m_animation.clear();
        m_advance = true;
    } else if (line.command == "wait") {
        m_waiting = true;
        m_advance = true;
    } else if (line.command == "wait_click") {
        m_waiting = true;
        // m_advance stays false from RunLine, so the loop stands still even after Update drops
        // m_waiting, until OnInput sets it again.
        m_waitForClick = true;
    } else if (line.command == "music") {
        PlayMusic(cSoundHandle(argument));
        m_advance = true;
    } else {
        // Holding here would keep a modal window up for ever.
        LOG_WARN("Dialog \"%s\": unknown command \"%s\" skipped\n", GetName().c_str(), line.command.c_str());
        m_advance = true;
    }
}
