#pragma once
// The shared dialogs on a hidden 64 x 48 window (y up) with small scenes of
// their own: the "mb_ok", "mb_yn" and "edit_box" layouts with plain quads
// for buttons and fields and block-glyph texts. Input goes in the way a
// player's does: keys, text and mouse events through the window system's
// queue, sampled by the input manager, handed out by the scene's input pass.
// The "hint" scene is a 20 x 10 bubble for the hint windows.
#include <deque>
#include <string>
#include <vector>

#include "engine/core/Delegate.h"
#include "engine/input/InputManager.h"
#include "engine/render/TextRenderer.h"
#include "engine/scene/GameForm.h"
#include "framework/dialogs/EditBoxDialog.h"
#include "framework/dialogs/MessageBox.h"
#include "framework/dialogs/MessageBoxOk.h"
#include "framework/dialogs/MessageBoxYesNo.h"
#include "platform/window/InputInjection.h"
#include "platform/window/InputKeys.h"
#include "platform/window/ScancodeTable.h"
#include "tests/engine/scene/DrawFixture.h"
#include "tools/texfix/TextureFixtures.h"

namespace dialogs_test {

// Buttons are 16 x 10, fields 40 x 8, text lines 56 x 8.
inline const char* const kModels = R"(
mesh btn
quad 0 0 16 10

mesh field
quad 0 0 40 8

mesh line
quad 0 0 56 8

mesh bubble xyz,diffuse,tex1
part bubble_colour
quad 0 0 20 10 uv 0 0 1 1

mesh hintline
quad 0 0 18 8

mesh target xyz,diffuse,tex1
part target_colour
quad -4 -4 4 4 uv 0 0 1 1
)";

// The colours of the bubble and of the hint targets.
constexpr uint32_t kBubbleArgb = 0xFF3366CC;
constexpr uint32_t kTargetArgb = 0xFF20A040;

// A hint bubble 20 x 10 around its origin, measured by its "bbox".
inline const char* const kHintScene = R"(<hint><object name="bubble">
  <geometry name="frame" model="m.bubble" local="1 0 0 0 1 0 0 0 1 -10 -5 0" sort="5"/>
  <text name="text" model="m.hintline" font_id="0" local="1 0 0 0 1 0 0 0 1 -9 -4 0" sort="6"/>
  <geometry name="bbox" model="m.bubble" local="1 0 0 0 1 0 0 0 1 -10 -5 0"/>
</object></hint>)";

// Where the player clicks (design points, y up): inside each control.
struct sPoint {
    int x, y;
};
constexpr sPoint kOkButton{10, 7};
constexpr sPoint kYesButton{10, 7};
constexpr sPoint kNoButton{46, 7};
constexpr sPoint kCancelButton{46, 7};
constexpr sPoint kOpenButton{54, 44};
constexpr sPoint kNowhere{60, 20};

inline std::string Text(const char* name, int y) {
    return std::string("<text name=\"") + name + R"(" model="m.line" font_id="0" local="1 0 0 0 1 0 0 0 1 4 )" +
           std::to_string(y) + " 0\"/>";
}
inline std::string Button(const char* name, int x) {
    return std::string("<button name=\"") + name + R"(" model="m.btn" local="1 0 0 0 1 0 0 0 1 )" +
           std::to_string(x) + " 2 0\"/>";
}

inline std::string OkScene() {
    return "<mb_ok><object name=\"window_profile_small\">" + Text("text_title", 38) + Text("text_window", 26) +
           Button("ok", 4) + "</object></mb_ok>";
}
inline std::string YesNoScene() {
    return "<mb_yn><object name=\"window_profile_small\">" + Text("text_title", 38) + Text("text_window", 26) +
           Button("yes", 4) + Button("no", 40) + "</object></mb_yn>";
}
inline std::string EditScene() {
    return "<edit_box><object name=\"window_profile_small_q\">" + Text("text_title", 38) +
           Text("text_window", 30) +
           R"(<editbox name="edit_box" model="m.field" font_id="0" local="1 0 0 0 1 0 0 0 1 4 18 0"/>)" +
           Button("ok", 4) + Button("cancel", 40) + "</object></edit_box>";
}

// Which handlers ran, in order: each handler notes the name it was made for.
class cAnswers {
public:
    cDelegatePtr Handler(const std::string& what) {
        cNote& note = m_notes.emplace_back(cNote{this, what});
        return MakeDelegate(&note, &cNote::On);
    }
    // The names noted since the last call, blank-separated.
    std::string Take() {
        std::string text;
        for (const std::string& s : seen)
            text += (text.empty() ? "" : " ") + s;
        seen.clear();
        return text;
    }
    std::vector<std::string> seen;

private:
    struct cNote {
        cAnswers* owner;
        std::string name;
        void On(cGameObject*) { owner->seen.push_back(name); }
    };
    std::deque<cNote> m_notes;
};

class DialogFixture : public DrawFixture {
protected:
    void SetUp() override {
        DrawFixture::SetUp();
        ASSERT_TRUE(m_events.IsReady());
        test::MakeDirs(m_dir / "data");
        if (m_writeScenes) {
            test::WriteFile(m_dir / "data/mb_ok.rscene", OkScene());
            test::WriteFile(m_dir / "data/mb_yn.rscene", YesNoScene());
            test::WriteFile(m_dir / "data/edit_box.rscene", EditScene());
            test::WriteFile(m_dir / "data/hint.rscene", kHintScene);
        }
        test::MakeDirs(m_dir / "data/textures");
        test::WriteFile(m_dir / "data/textures/bubble_colour.png", texfix::WritePng(texfix::MakeSolid(4, 4, kBubbleArgb)));
        test::WriteFile(m_dir / "data/textures/target_colour.png", texfix::WritePng(texfix::MakeSolid(4, 4, kTargetArgb)));
        Open(kModels + m_extraModels);
        cTextRenderer::Instance()->Text().AddFont(0, "fx");
        input = cInputManager::Instance();
        ASSERT_TRUE(input->Init(false));
    }

    // Builds the dialogs on this thread and lets them arrive.
    void MakeDialogs() {
        CreateMessageBoxes();
        Step();
        ASSERT_TRUE(AreMessageBoxesReady());
    }

    template <class T>
    T* Find(const char* name) {
        return dynamic_cast<T*>(manager->GetCamera()->FindChild(name));
    }
    cMessageBoxOk* OkBox() { return Find<cMessageBoxOk>(cMessageBoxOk::kFormName); }
    cMessageBoxYesNo* YesNoBox() { return Find<cMessageBoxYesNo>(cMessageBoxYesNo::kFormName); }
    cEditBoxDialog* EditBox() { return Find<cEditBoxDialog>(cEditBoxDialog::kFormName); }

    // One frame: queued events to their listeners, input sampled, the input
    // pass, the update and a drawing.
    void Step(float dt = 0.0f) {
        m_events.Pump();
        input->Update(dt);
        manager->ProcessInput();
        if (dt > 0.0f)
            manager->Update(dt);
        Frame();
    }
    // Frames until the forms have finished closing (no clips: a few frames).
    void Settle() {
        for (int i = 0; i < 4; ++i)
            Step();
    }
    void Key(unsigned char key, bool down) { m_events.Key(ScancodeFromKeyCode(key), down); }
    // A key that goes down in one frame and up in the next.
    void Tap(unsigned char key) {
        Key(key, true);
        Step();
        Key(key, false);
        Step();
    }
    // Text typed in one frame, with frames without keys around it.
    void Type(const std::string& text) {
        Step();
        m_events.Text(text);
        Step();
        Step();
    }
    // The pointer onto the point (one frame), then the left button down and up.
    void MoveTo(sPoint p) {
        m_events.Motion(p.x, kHeight - p.y, 0, 0);
        Step();
    }
    void ButtonEvent(sPoint p, bool down) { m_events.Button(eMouseButton::kLeft, down, p.x, kHeight - p.y); }
    void Click(sPoint p) {
        MoveTo(p);
        ButtonEvent(p, true);
        Step();
        ButtonEvent(p, false);
        Step();
    }

    cInputInjector m_events{cInputInjector::eDelivery::kQueued};
    cInputManager* input = nullptr;
    bool m_writeScenes = true;
    // Meshes a derived fixture adds to "m".
    std::string m_extraModels;
};

} // namespace dialogs_test
