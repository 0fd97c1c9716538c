#pragma once
#include <set>
#include <string>
#include <vector>

#include "engine/core/Singleton.h"
#include "game/shell/DialogLines.h"

class cDialogScene;
class cGameObject;
class cScriptInterface;

// The scripted dialogs of the game and the story screens scripts open: it
// reads the dialogs of the "strings" resource once (a language's own
// "strings_<code>" over them), makes dialog scenes of them, keeps every
// screen a script opened so that the levels map can remove them all at
// once, and knows whether one of them is on screen.
//
// "Running" counts the screens that are shown and not yet closed, each form
// once: one flag would be cleared by a document closing over a dialog scene
// that still plays.
//
// Threads: main thread only (scripts, the input pass, the scene update).
class cDialogManager : public Singletone<cDialogManager> {
public:
    static constexpr const char* kStringsResource = "strings";

    // Created on first use; the creation is serialised, so a first call
    // from two threads still makes one manager.
    static cDialogManager* Instance();

    // A dialog scene of that dialog under parent (hidden), or null, with a
    // log line and nothing made, when no dialog has the name.
    cDialogScene* CreateScene(const std::string& dialog, cScriptInterface* script, const std::string& callback,
                              cGameObject* parent);
    // The dialog's lines; null when none has the name.
    const std::vector<cDialogLine>* FindDialog(const std::string& dialog) const;
    const cDialogMap& GetDialogs() const { return m_dialogs; }

    // Keeps a screen a script opened until CloseAll.
    void AddOpenForm(cGameObject* form);
    const std::vector<cGameObject*>& GetOpenForms() const { return m_openForms; }
    // Takes every kept screen off the modal stack, marks it for deletion and
    // forgets it; nothing runs afterwards.
    void CloseAll();

    // Called by a story screen as it shows and as it closes.
    void OnScreenShown(const cGameObject* form);
    void OnScreenClosed(const cGameObject* form);
    // A form that goes away is forgotten (kept and running).
    void OnFormDeleted(const cGameObject* form);
    // A dialog scene, document or mini-game is shown: the map, the panels,
    // the lab and the level take no clicks and the quests wait.
    bool IsDialogRunning() const { return !m_running.empty(); }

    // The convention of every story screen: the callback of the script that
    // opened it runs, without arguments, while that script is still loaded.
    static void CallBack(cScriptInterface* script, const std::string& callback);

private:
    friend class Singletone<cDialogManager>;
    // Reads the dialogs and registers the story screens' script functions.
    cDialogManager();
    ~cDialogManager() override;
    void ReadStrings();
    // The language's own dialogs ("strings_<code>", from its localisation
    // pack) over the shared ones, when the pack has them.
    void ReadLanguageStrings(const std::string& language);

    cDialogMap m_dialogs;
    std::vector<cGameObject*> m_openForms;
    std::set<const cGameObject*> m_running;
};
