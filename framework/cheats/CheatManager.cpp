/*
 * Holds the cheat switch and turns left-button drags into gestures. SetEnabled creates or removes
 * the gestures object, whose updates call Poll; Poll follows the button from press to release and
 * has Classify judge the movement. The drag's start and its Ctrl state are carried between calls
 * in members, so Poll relies on seeing the frames in order.
 */
#include "framework/cheats/CheatManager.h"

#include <cmath>

#include "engine/core/Config.h"
#include "engine/input/InputManager.h"
#include "engine/scene/SceneManager.h"
#include "framework/cheats/CheatGestures.h"
#include "framework/notices/OkMessage.h"

cCheatManager::cCheatManager() {
    // Read from the settings file when the manager exists before it is
    // read; saved with the other settings.
    cConfig::Instance()->BindString(kWordKey, &m_word, true);
}

cCheatManager::~cCheatManager() {
    // The settings hold a pointer to m_word, so the binding must be gone before the string is
    // destroyed.
    if (cConfig* config = cConfig::InstanceIfCreated())
        config->Unbind(kWordKey);
    // The scene owns the object; it only stops reporting to this manager.
    if (m_gestures)
        m_gestures->MarkForDeletion();
}

void cCheatManager::SetEnabled(bool enabled, bool showMessage, bool withGestures) {
    m_enabled = enabled;
    if (enabled && withGestures) {
        if (!m_gestures) {
            m_gestures = new cCheatGestures();
            cSceneManager* scene = cSceneManager::Instance();
            cGameObject* parent = scene->GetFormParent();
            scene->QueueReparent(m_gestures, parent, cDelegatePtr());
        }
    } else if (m_gestures) {
        m_gestures->MarkForDeletion();
        m_gestures = nullptr;
    }
    if (!enabled) {
        m_gesture = eGesture::kNone;
        if (!m_dragging)
            m_multi = false;
        if (cSceneManager* scene = cSceneManager::Existing())
            scene->SetDebugBounds(false);
    }
    if (showMessage)
        ShowOkMessage(sOkMessage{"Cheats", enabled ? "Cheat mode enabled." : "Cheat mode disabled.",
                                 eMessageText::kLiteral});
}

void cCheatManager::ForgetGestures(cCheatGestures* gestures) {
    // An object marked for deletion may be destroyed after a new one has taken its place; the
    // comparison keeps the new pointer from being cleared.
    if (m_gestures == gestures)
        m_gestures = nullptr;
}

bool cCheatManager::IsCheatWord(const wstring16& typed) const {
    const wstring16 word = ToWide(m_word);
    // An empty word would otherwise match an empty entry and any single character.
    if (word.empty())
        return false;
    // With the word "abc", "abc" and "xabc" match but "xxabc" does not, as its size is 5 and not
    // 4. The size test also keeps position 1 inside the string, since compare throws beyond its
    // end.
    return typed == word || (typed.size() == word.size() + 1 && typed.compare(1, word.size(), word) == 0);
}

cCheatManager::sPointerFrame cCheatManager::CurrentFrame() {
    sPointerFrame frame;
    if (cInputManager* input = cInputManager::InstanceIfCreated()) {
        const cKeyStateBuffer& mouse = input->MouseButtons();
        frame.leftDown = mouse.IsDown(cInputManager::kMouseLeft);
        // The previous state is worked out from this frame's changes: a button that is down
        // without a new press was down before, and one that is up was down before only if it was
        // released just now.
        frame.leftWasDown = frame.leftDown ? !mouse.IsPressed(cInputManager::kMouseLeft)
                                           : mouse.IsReleased(cInputManager::kMouseLeft);
        frame.ctrl = input->KeyGroups().IsDown(cInputManager::kGroupCtrl);
    }
    if (cSceneManager* scene = cSceneManager::Existing())
        frame.pointer = scene->GetPickRay().origin;
    return frame;
}

cCheatManager::eGesture cCheatManager::Poll(const sPointerFrame& frame, bool& multi) {
    if (!m_enabled)
        return eGesture::kNone;
    const bool pressed = frame.leftDown && !frame.leftWasDown;
    const bool released = !frame.leftDown && frame.leftWasDown;
    // The Ctrl flag outlasts this reset while a Ctrl-drag runs, so letting go of Ctrl before the
    // button still counts as a Ctrl-drag.
    if (!released) {
        m_gesture = eGesture::kNone;
        if (!m_dragging)
            m_multi = false;
    }
    if (pressed)
        m_dragStart = frame.pointer;
    // A Ctrl-drag starts where Ctrl was first seen held; a plain drag keeps
    // the start of its press.
    if (frame.leftDown && frame.ctrl) {
        m_multi = true;
        if (!m_dragging) {
            m_dragStart = frame.pointer;
            m_dragging = true;
        }
    }
    if (!released)
        return eGesture::kNone;
    m_gesture = Classify(frame.pointer);
    // Written only in a release frame, so the caller must set it to false beforehand.
    multi = m_multi;
    m_dragging = false;
    return m_gesture;
}

cCheatManager::eGesture cCheatManager::Classify(const cVector3& pointer) {
    const float dx = pointer.x - m_dragStart.x;
    const float dy = pointer.y - m_dragStart.y;
    const float dz = pointer.z - m_dragStart.z;
    eGesture gesture = eGesture::kNone;
    // The length covers all three axes, the direction only x and y. A move of 90 by 80 is about
    // 120 long and goes right; 80 by 80 is about 113 long, and the tie goes to the vertical, here
    // up.
    if (std::sqrt(dx * dx + dy * dy + dz * dz) > kMinDragLength) {
        if (std::fabs(dy) < std::fabs(dx))
            gesture = dx > 0.0f ? eGesture::kRight : eGesture::kLeft;
        else
            gesture = dy > 0.0f ? eGesture::kUp : eGesture::kDown;
    }
    // A Ctrl-drag upwards also toggles the debug bounds, so Classify must run just once per
    // release.
    if (m_multi && gesture == eGesture::kUp) {
        cSceneManager* scene = cSceneManager::Instance();
        scene->SetDebugBounds(!scene->GetDebugBounds());
    }
    return gesture;
}
