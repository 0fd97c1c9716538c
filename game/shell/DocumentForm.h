#pragma once
#include <string>

#include "engine/scene/GameWindow.h"

class cScriptInterface;

// A modal page ("back") that closes on its "back/ok" button or on a click
// beside the page, then calls the opener's callback. A scene without a page
// closes on any click. It stays, hidden, until the dialog manager removes
// it. Made by the script function show_document. Main thread only.
class cDocumentForm : public cGameWindow {
public:
    cDocumentForm(const std::string& sceneName, cScriptInterface* script, const std::string& callback,
                  cGameObject* parent);
    ~cDocumentForm() override;

    void Show() override;
    // Only an open document closes, so the callback runs once a showing.
    void Close() override;
    bool OnInput() override;

private:
    // The pointer is on the page.
    bool OnPage();

    cGameObject* m_back = nullptr;
    cScriptInterface* m_script;
    std::string m_callback;
};
