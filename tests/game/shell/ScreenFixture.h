#pragma once
// The scripted screens on a hidden 64 x 48 window's device (DrawFixture):
// a card model with every animation the screens play (texture-frame clips
// of 0.1 to 0.5 s) and a click box, a script whose functions note their
// calls, a screen tracker that records and passes on to the dialog manager
// as the game's does, and the game application's own main-menu handler
// over the game's player gate. Nothing of it outlives a test.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/InputManager.h"
#include "engine/script/ScriptArgs.h"
#include "engine/script/ScriptInterface.h"
#include "engine/script/ScriptServer.h"
#include "game/shell/DialogManager.h"
#include "game/shell/GameApplication.h"
#include "game/shell/QuestLink.h"
#include "game/shell/ScriptedScreen.h"
#include "tests/engine/scene/DrawFixture.h"
#include "tools/texfix/TextureFixtures.h"

class ScreenFixture : public DrawFixture, public iScreenTracker {
protected:
    // A power of two, so sums of steps are exact.
    static constexpr float kStep = 1.0f / 64.0f;

    // The card: an 8 x 8 quad from its origin with a 2 x 2 frame grid.
    static constexpr const char* kModels = R"(
mesh card xyz,tex1
part white
quad 0 0 8 8 uv 0 0 0.5 0.5
frames 0.5 0.5 4 2
clip turn_1 0 4 0.2
clip turn_2 0 4 0.2
clip hide 0 4 0.2
clip start 0 4 0.1
clip win 0 4 0.3
clip ispy_sfx 0 4 0.3
clip disappear 0 4 0.5
collision card box 0 0 -1 8 8 1

mesh screen xyz,tex1
part white
quad 0 0 64 48 uv 0 0 1 1
)";

    void SetUp() override {
        DrawFixture::SetUp();
        test::MakeDirs(m_dir / "data/textures");
        test::WriteFile(m_dir / "data/textures/white.png", texfix::WritePng(texfix::MakeSolid(4, 4, 0xFFFFFFFF)));
        camera->SetPublishPickRay(false);
        cScriptServer* server = cScriptServer::Instance();
        server->RegisterFunction("note", MakeDelegate(this, &ScreenFixture::Note));
        script = server->CreateInterface();
        ASSERT_TRUE(script->Run("function done() note('done') end"));
        ScriptedScreenHooks().tracker = this;
        app = std::make_unique<cGameApplication>();
        InstallPlayerGate();
        ScriptedScreenHooks().mainMenu = MakeDelegate(app.get(), &cGameApplication::OnMainMenu);
    }
    void TearDown() override {
        ScriptedScreenHooks() = sScriptedScreenHooks();
        RemovePlayerGate();
        app.reset();
        if (script)
            cScriptServer::ReleaseInterface(script);
        DrawFixture::TearDown();
    }

    // iScreenTracker
    void OnScreenShown(cGameObject* form) override {
        shown.push_back(form->GetName());
        cDialogManager::Instance()->OnScreenShown(form);
    }
    void OnScreenClosed(cGameObject* form) override {
        closed.push_back(form->GetName());
        if (cDialogManager* dialogs = cDialogManager::InstanceIfCreated())
            dialogs->OnScreenClosed(form);
    }

    void Note(cScriptArgs* args) {
        std::string what;
        args->GetString(1, what);
        ++notes[what];
    }
    int Callbacks() { return notes["done"]; }

    void PointAt(float x, float y) { manager->SetPickRay(cRay(cVector3(x, y, -1000), cVector3(0, 0, 3000))); }
    // One frame: input with the left button as given, then the update.
    void Step(bool leftDown = false, float dt = kStep) {
        cInputManager::Instance()->SetMouseButton(cInputManager::kMouseLeft, leftDown);
        manager->ProcessInput();
        manager->Update(dt);
    }
    // Presses and releases the left button over (x, y).
    void Click(float x, float y) {
        PointAt(x, y);
        Step(true);
        Step(false);
    }
    // Steps until the condition holds, at most seconds of frames; whether it held.
    template <class Condition>
    bool StepUntil(Condition done, float seconds = 5.0f) {
        for (float t = 0.0f; t < seconds; t += kStep) {
            if (done())
                return true;
            Step();
        }
        return done();
    }

    cScriptInterface* script = nullptr;
    std::map<std::string, int> notes;
    std::vector<std::string> shown;
    std::vector<std::string> closed;
    std::unique_ptr<cGameApplication> app;
};
