#pragma once
#include <string>

#include "engine/scene/GameWindow.h"

// The base of the shared dialogs: a modal window built from a scene
// resource, shown again and again with new texts and handlers. Its answers
// reach the caller only through the handlers bound to the dialog's own
// events, and each showing is answered at most once.
//
// Threads: the constructor makes a detached subtree and may run on any
// thread; everything else is for the main thread once the dialog is in the
// scene tree.
class cDialogForm : public cGameWindow {
public:
    // Builds the dialog from the scene's root node (the dialog itself; its
    // children below it) and loops the "working" clip over the tree. A
    // missing scene leaves the dialog empty (logged); it still shows and
    // answers, and lookups of its children find nothing.
    cDialogForm(const std::string& formName, const std::string& sceneName);
    ~cDialogForm() override;

    // Starts a new showing, which the next answer answers.
    void Show() override;
    // Ends the showing unanswered: later answers to it do nothing.
    void Close() override;

    bool IsBuilt() const { return m_built; }
    // Appearing or working: a show request now is dropped.
    bool IsOpen() const { return GetState() == kAppear || GetState() == kWorking; }
    // Sets the "text" property (UTF-8) of the object at the path; nothing
    // when the path finds none.
    void SetChildText(const std::string& path, const std::string& utf8);

    // What the main thread does when the dialog arrives in the tree: its
    // text objects take their texts and fonts, its matrices are computed.
    void OnArrived();

protected:
    // Answers the showing: closes the dialog, then calls the handler bound
    // to the event (with a null sender) through a share of its own, so the
    // handler may show this dialog again, bind other handlers or delete its
    // own object. False, and nothing done, when the showing was answered or
    // closed already.
    bool Answer(const std::string& event);
    // A handler of a child's event that answers with the event.
    template <class D>
    void BindAnswer(const std::string& path, const std::string& childEvent, void (D::*method)(cGameObject*)) {
        FindAndBind(path, childEvent, MakeDelegate(static_cast<D*>(this), method));
    }

    // The keys as the dialogs read them in the input pass: Escape went up
    // this frame; Enter (main or keypad) went down this frame.
    static bool EscapeReleased();
    static bool EnterPressed();

private:
    bool m_built = false;
    bool m_answered = true;
};

// Calls ReloadResources on every object of the subtree.
void ReloadDialogResources(cGameObject* object);
