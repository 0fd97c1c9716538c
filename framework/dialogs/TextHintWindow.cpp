/*
 * Builds a hint from a scene and writes the current key into its text object before the base class
 * shows it.
 */
#include "framework/dialogs/TextHintWindow.h"

#include "framework/dialogs/DialogForm.h"

cTextHintWindow::cTextHintWindow(const std::string& name, cGameObject* parent, const std::string& sceneName,
                                 const std::string& textKey)
    : cHintWindow(name, parent), m_textKey(textKey) {
    BuildFromScene(sceneName);
}

cTextHintWindow::~cTextHintWindow() = default;

void cTextHintWindow::ShowNextTo(cGameObject* target) {
    if (cGameObject* text = FindDescendant(kTextName)) {
        // The key is set before the reload that reads it; a key changed later appears at the next
        // showing.
        text->Properties().SetByName("text_id", m_textKey);
        // The text takes its font and the text of its key now.
        ReloadDialogResources(text);
    }
    cHintWindow::ShowNextTo(target);
}
