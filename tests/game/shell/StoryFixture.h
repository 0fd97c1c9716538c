#pragma once
// The story screens on the dialogs' hidden 64 x 48 window (y up), with
// scenes of their own: speakers that fade in and out, a page with an ok
// button, quest bubbles with and without answers. Scripts are real Lua
// states of the script server; clicks go through the window system's queue.
#include <string>

#include "engine/script/ScriptInterface.h"
#include "engine/script/ScriptServer.h"
#include "game/shell/DialogManager.h"
#include "game/shell/StoryScripts.h"
#include "tests/framework/dialogs/DialogFixture.h"

namespace story_test {

using namespace dialogs_test;

// A fade in (keys 0 to 1) and out (1 to 2); a 40 x 30 page with its hit box.
inline const char* const kStoryModels = R"(
mesh page
quad 0 0 40 30
collision page_hit box 0 0 0 40 30 0

motion fade
key 0 color 1 1 1 0
key 1 color 1 1 1 1
key 2 color 1 1 1 0
)";

// Two speakers ("bob" has no text object) and a wheel whose "spin" the
// animation command plays for a second.
inline std::string Speaker(const char* name, bool withText) {
    std::string text = withText ? R"(<text name="text" model="m.line" font_id="0" local="1 0 0 0 1 0 0 0 1 4 30 0"/>)"
                                : "";
    return std::string("<object name=\"") + name + R"(" motion="m.fade" visible="1">)" +
           R"(<add_motion name="show" first="0" last="1" length="0.5"/>)" +
           R"(<add_motion name="hide" first="1" last="2" length="0.5"/>)" + text + "</object>";
}
inline std::string TalkScene() {
    return "<talk>" + Speaker("ann", true) + Speaker("bob", false) +
           R"(<object name="wheel" motion="m.fade"><add_motion name="spin" first="0" last="2" length="1"/></object>)"
           "</talk>";
}

// The page spans (10, 10) to (50, 40); its ok button sits at (12, 12).
inline const char* const kLetterScene = R"(<letter>
  <geometry name="back" model="m.page" collision="m.page_hit" local="1 0 0 0 1 0 0 0 1 10 10 0">
    <button name="ok" model="m.btn" local="1 0 0 0 1 0 0 0 1 2 2 0"/>
  </geometry>
</letter>)";
constexpr sPoint kPageOk{20, 16};
constexpr sPoint kOnPage{40, 35};
constexpr sPoint kBesidePage{4, 44};

// A bubble with two answers side by side, and one with none.
inline const char* const kAskScene = R"(<ask_r><object name="back">
  <button name="b_1" model="m.btn" local="1 0 0 0 1 0 0 0 1 4 2 0"/>
  <button name="b_2" model="m.btn" local="1 0 0 0 1 0 0 0 1 40 2 0"/>
  <text name="message" model="m.line" font_id="0" local="1 0 0 0 1 0 0 0 1 4 30 0"/>
</object></ask_r>)";
inline const char* const kNoteScene = R"(<note_r><object name="back">
  <text name="message" model="m.line" font_id="0" local="1 0 0 0 1 0 0 0 1 4 30 0"/>
</object></note_r>)";
constexpr sPoint kFirstAnswer{10, 7};
constexpr sPoint kSecondAnswer{46, 7};

class StoryFixture : public DialogFixture {
protected:
    void SetUp() override {
        m_writeScenes = false;
        m_extraModels = kStoryModels;
        test::MakeDirs(m_dir / "data");
        test::WriteFile(m_dir / "data/talk.rscene", TalkScene());
        for (const char* name : {"wait", "short"})
            test::WriteFile(m_dir / ("data/" + std::string(name) + ".rscene"), TalkScene());
        test::WriteFile(m_dir / "data/letter.rscene", kLetterScene);
        test::WriteFile(m_dir / "data/ask_r.rscene", kAskScene);
        test::WriteFile(m_dir / "data/note_r.rscene", kNoteScene);
        test::WriteFile(m_dir / "data/strings.xml", m_strings);
        DialogFixture::SetUp();
        if (HasFatalFailure())
            return;
        dialogs = cDialogManager::Instance();
        script = cScriptServer::Instance()->CreateInterface();
        ASSERT_TRUE(script->Run("calls = '' function note(what) calls = calls .. what .. ';' end\n"
                                "function done() note('done') end\n"
                                "function yes() note('yes') end function no() note('no') end\n"
                                "function get() return calls end"));
    }
    void TearDown() override {
        if (script)
            cScriptServer::ReleaseInterface(script);
        DialogFixture::TearDown();
    }
    // Runs a chunk in the test's script.
    void Run(const std::string& chunk) { ASSERT_TRUE(script->Run(chunk)); }
    // The script's notes since the start, "done;yes;".
    std::string Calls() {
        script->Call("get");
        std::string calls;
        script->PopString(calls);
        return calls;
    }
    // Frames with time running (the input pass, then the update).
    void Advance(float seconds, int frames = 1) {
        for (int i = 0; i < frames; ++i)
            Step(seconds / static_cast<float>(frames));
    }
    template <class T>
    T* FindScreen(const char* name) {
        return dynamic_cast<T*>(camera->FindChild(name));
    }

    // The game's "strings" resource for the test; a test may change it
    // before SetUp.
    std::string m_strings;
    cDialogManager* dialogs = nullptr;
    cScriptInterface* script = nullptr;
};

} // namespace story_test
