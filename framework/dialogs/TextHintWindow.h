#pragma once
#include <string>

#include "framework/dialogs/HintWindow.h"

// A hint bubble that shows one localised text: built from a hint scene
// whose text object is named "text", it takes the text of its key each time
// it is shown.
class cTextHintWindow : public cHintWindow {
public:
    static constexpr const char* kTextName = "text";

    cTextHintWindow(const std::string& name, cGameObject* parent, const std::string& sceneName,
                    const std::string& textKey);
    ~cTextHintWindow() override;

    void SetTextKey(const std::string& key) { m_textKey = key; }
    const std::string& GetTextKey() const { return m_textKey; }

    // Fills the text in, then places the window.
    void ShowNextTo(cGameObject* target) override;

private:
    std::string m_textKey;
};
