#pragma once
#include <string>

class cGameObject;

// A text object the interface writes every frame. Writing "text" rebuilds
// the object's text mesh, so the write happens only when the characters
// change; the object may be null (a scene without it), then nothing is
// written.
class cShownText {
public:
    cShownText() = default;
    explicit cShownText(cGameObject* object) : m_object(object) {}

    void Attach(cGameObject* object);
    cGameObject* Get() const { return m_object; }
    // Writes the text when it differs from the last one written.
    void Set(const std::string& text);
    void SetInt(int value);
    // The next Set writes whatever it is given (after something else wrote
    // the object's text).
    void Forget() { m_written = false; }
    const std::string& GetShown() const { return m_shown; }

private:
    cGameObject* m_object = nullptr;
    std::string m_shown;
    bool m_written = false;
};
