/*
 * Installs a handler that turns an Ok message into a call of ShowOkBoxWithHandler, wrapping the
 * message's action in a delegate.
 */
#include "framework/dialogs/OkMessageBox.h"

#include <functional>
#include <utility>

#include "engine/core/StringUtils.h"
#include "engine/text/TextManager.h"
#include "framework/dialogs/MessageBox.h"
#include "framework/notices/OkMessage.h"

namespace {

// The box's OK answer, handed to the message's own action.
class cOkAnswer : public cDelegate {
public:
    explicit cOkAnswer(std::function<void()> onOk) : m_onOk(std::move(onOk)) {}
    const void* GetTarget() const override { return this; }
    FunctionKey GetFunction() const override { return FunctionKey{}; }
    intptr_t Invoke(intptr_t) override {
        m_onOk();
        return 0;
    }

private:
    // Must hold a callable: Invoke does not check it, and calling an empty std::function throws.
    std::function<void()> m_onOk;
};

} // namespace

void InstallOkMessageBox() {
    SetOkMessageHandler([](const sOkMessage& message) {
        wstring16 title = ToWide(message.title);
        wstring16 text = ToWide(message.text);
        // With this kind the strings are keys, so the looked-up texts replace the widened ones.
        if (message.kind == eMessageText::kTextKeys) {
            const TextManager* texts = TextManager::Instance();
            title = texts->GetText(message.title);
            text = texts->GetText(message.text);
        }
        // A message without an action gets an empty delegate, never a cOkAnswer around nothing.
        ShowOkBoxWithHandler(title, text, message.onOk ? cDelegatePtr(new cOkAnswer(message.onOk)) : cDelegatePtr());
    });
}
