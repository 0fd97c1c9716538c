/*
 * Runs the options window, which loads its boxes and sliders from the configuration in Show and
 * writes changes back at once from its event handlers. The constructor builds the layout from a
 * scene resource and binds the controls by path. Video choices go through ApplyVideoSettings,
 * which stores the keys, resets the display and puts the old values back if the mode is refused;
 * the handler then sets its box again from the configuration. Volumes pass through the sliders'
 * "cur" property, whose change handlers store them as fractions. Several actions are also sent to
 * ReportingAPI.
 */
#include "framework/options/GameOptions.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/Config.h"
#include "engine/core/Log.h"
#include "engine/core/ShellOpen.h"
#include "engine/core/StringUtils.h"
#include "engine/input/InputManager.h"
#include "engine/render/DirectXGraphics.h"
#include "engine/resources/Resource.h"
#include "engine/scene/CursorManager.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneResource.h"
#include "engine/text/TextManager.h"
#include "framework/dialogs/MessageBox.h"
#include "framework/options/Links.h"
#include "framework/reporting/ReportingAPI.h"
#include "platform/window/InputKeys.h"

namespace {

constexpr const char* kFullscreenPath = "window_options/fullscreen";
constexpr const char* kWidescreenPath = "window_options/widescreen";
constexpr const char* kLowQualityPath = "window_options/low_quality";

bool OptionsChecked(cGameObject* box) {
    bool on = false;
    return ParseBool(box->Properties().GetString("checked"), on);
}

void OptionsSetChecked(cGameObject* box, bool on) { box->Properties().SetByName("checked", BoolToString(on)); }

// Without a graphics object the answer is false, so full screen remains a matter of the
// configuration.
bool OptionsSmallDesktop() {
    const cDirectXGraphics* g = cDirectXGraphics::InstanceIfCreated();
    return g && !g->IsLargeScreen();
}

void OptionsReport(int token) { ReportingAPI::Instance()->Report(token, nullptr); }

} // namespace

// True means the new values stay in the configuration, which includes the case of no graphics
// object or device: they are then stored without being tried. False means the old values are back,
// and the caller has to correct the control that shows them.
bool ApplyVideoSettings(const std::vector<std::pair<const char*, std::string>>& keys) {
    cConfig* config = cConfig::Instance();
    std::vector<std::pair<const char*, std::string>> before;
    for (const auto& [key, text] : keys) {
        // The old value is read before it is overwritten, and as text, so that a rollback restores
        // exactly what was stored.
        before.emplace_back(key, config->GetString(key));
        config->SetString(key, text);
    }
    cDirectXGraphics* g = cDirectXGraphics::InstanceIfCreated();
    // The reset takes the configured settings, which is why the keys are written before it and not
    // after it succeeds.
    if (!g || !g->GetDevice() || g->Reset(g->GetConfiguredSettings()))
        return true;
    LOG_WARN("The display cannot take that video mode; the previous one is kept");
    for (const auto& [key, text] : before)
        config->SetString(key, text);
    // The configuration alone is not enough after a failed reset: the device has to be reset once
    // more with the restored values.
    if (!g->Reset(g->GetConfiguredSettings()))
        LOG_ERR("The previous video mode could not be applied again either");
    return false;
}

// The base gets a null parent; the move under the real one is queued near the end, when the
// children are built and bound. A missing scene is only logged and construction goes on, so the
// lookups here allow for controls that are not found.
cGameOptions::cGameOptions(const std::string& sceneName, cGameObject* parent) : cGameWindow(kFormName, nullptr) {
    cResourcePtr<cSceneResource> scene(sceneName);
    if (const cSceneNode* root = scene ? scene->GetRoot() : nullptr)
        BuildFromNode(root);
    else
        LOG_ERR("Options scene not found: %s", sceneName.c_str());
    Animator().SetClipLooped("working", true);
    // On a small desktop IsFullscreen is true whatever the configuration says, so the box offers
    // no choice. OnInput explains this to a player who clicks it.
    if (OptionsSmallDesktop())
        if (cGameObject* box = FindByPath(kFullscreenPath))
            box->SetEnabled(false);
    m_widescreenBox = FindByPath(kWidescreenPath);
    BindControls();
    if (cGameObject* board = FindByPath("window_options/gc_of")) {
        board->SetVisible(true);
        board->BindEvent("on_click", MakeDelegate(this, &cGameOptions::OnAchievementsBoard));
    }
    if (parent)
        cSceneManager::Instance()->QueueReparent(this, parent, cDelegatePtr());
    cMoreGames::Instance()->BindButtons(this);
}

cGameOptions::~cGameOptions() = default;

void cGameOptions::BindControls() {
    using Handler = void (cGameOptions::*)(cGameObject*);
    struct sBinding {
        const char* path;
        const char* event;
        Handler handler;
    };
    // The plus and minus buttons are children of the slider they move. StepVolume reaches the
    // slider through the button's parent, so a layout must keep that nesting.
    static const sBinding kBindings[] = {
        {kWidescreenPath, "on_click", &cGameOptions::OnWidescreen},
        {"window_options/sound", "on_change", &cGameOptions::OnSoundVolume},
        {"window_options/music", "on_change", &cGameOptions::OnMusicVolume},
        {kFullscreenPath, "on_click", &cGameOptions::OnFullscreen},
        {"window_options/hardware_cursor", "on_click", &cGameOptions::OnHardwareCursor},
        {"window_options/system_cursor", "on_click", &cGameOptions::OnSystemCursor},
        {"window_options/color_cursor", "on_click", &cGameOptions::OnColorCursor},
        {"window_options/help", "on_click", &cGameOptions::OnHelp},
        {"window_options/to_main_menu", "on_click", &cGameOptions::OnBackToMainMenu},
        {kLowQualityPath, "on_click", &cGameOptions::OnLowQuality},
        {"window_options/close", "on_click", &cGameOptions::OnClose},
        {"window_options/sound/plus", "on_click", &cGameOptions::OnSoundPlus},
        {"window_options/sound/minus", "on_click", &cGameOptions::OnSoundMinus},
        {"window_options/music/plus", "on_click", &cGameOptions::OnMusicPlus},
        {"window_options/music/minus", "on_click", &cGameOptions::OnMusicMinus},
    };
    for (const sBinding& b : kBindings)
        FindAndBind(b.path, b.event, MakeDelegate(this, b.handler));
    // These three are looked up by name alone, so they need not sit directly under window_options.
    FindDescendantAndBind("support", "on_click", MakeDelegate(this, &cGameOptions::OnSupport));
    FindDescendantAndBind("tell_a_friend", "on_click", MakeDelegate(this, &cGameOptions::OnTellAFriend));
    FindDescendantAndBind("subscribe", "on_click", MakeDelegate(this, &cGameOptions::OnSubscribe));
}

bool cGameOptions::IsFullscreen() { return OptionsSmallDesktop() || !cConfig::Instance()->GetBool(cConfig::kVideoWindow); }

void cGameOptions::Show() {
    m_soundChanged = false;
    m_musicChanged = false;
    cGameWindow::Show();
    ShowVideoBoxes();
    ShowCursorBoxes();
    if (cGameObject* low = FindByPath(kLowQualityPath))
        low->SetVisible(false);
    ShowVolumes();
    cTransform& transform = GetTransform();
    cMatrix world = transform.GetWorldMatrix();
    // Changes only the depth: in Direct3D's row-vector layout m43 is the z part of the
    // translation, and x, y, rotation and scale are written back as they were read.
    world.m43 = -1000.0f;
    transform.SetWorldMatrix(world);
    ReportingAPI::Instance()->ReportById(kShownEvent);
}

void cGameOptions::ShowVideoBoxes() {
    if (cGameObject* box = FindByPath(kFullscreenPath)) {
        box->LoadMaterials();
        OptionsSetChecked(box, IsFullscreen());
        box->SetVisible(true);
    }
    if (!m_widescreenBox)
        return;
    const cDirectXGraphics* g = cDirectXGraphics::InstanceIfCreated();
    // On a display that reports a native aspect the widescreen choice is hidden. Without a
    // graphics object the box is shown.
    if (g && g->IsNativeAspect()) {
        m_widescreenBox->SetVisible(false);
        return;
    }
    m_widescreenBox->SetVisible(true);
    m_widescreenBox->LoadMaterials();
    UpdateWidescreenBox(IsFullscreen());
}

// In a window the box is disabled and drawn unticked, but the stored widescreen key is left alone.
// If it is true, going to a window and back to full screen brings the tick back.
void cGameOptions::UpdateWidescreenBox(bool fullScreen) {
    if (!m_widescreenBox)
        return;
    m_widescreenBox->SetEnabled(fullScreen);
    OptionsSetChecked(m_widescreenBox, fullScreen && cConfig::Instance()->GetBool(cConfig::kVideoWidescreen));
}

// Showing the window also writes configuration, because a cursor box that is found settles the
// other cursor key before it is drawn. With the colour box, a system cursor that is on turns the
// hardware cursor off, and one that is off turns it on.
void cGameOptions::ShowCursorBoxes() {
    cConfig* config = cConfig::Instance();
    if (cGameObject* box = FindByPath("window_options/hardware_cursor")) {
        config->SetBool(cConfig::kSystemCursor, false);
        OptionsSetChecked(box, config->GetBool(cConfig::kHardwareCursor));
    }
    if (cGameObject* box = FindByPath("window_options/system_cursor")) {
        config->SetBool(cConfig::kHardwareCursor, false);
        OptionsSetChecked(box, config->GetBool(cConfig::kSystemCursor));
    }
    if (cGameObject* box = FindByPath("window_options/color_cursor")) {
        config->SetBool(cConfig::kHardwareCursor, !config->GetBool(cConfig::kSystemCursor));
        OptionsSetChecked(box, config->GetBool(cConfig::kSystemCursor));
    }
}

void cGameOptions::ShowVolumes() {
    const cConfig* config = cConfig::Instance();
    // Stored as a fraction and shown in percent: the default 0.7 puts the slider at 70.
    const float music = config->GetFloat(cConfig::kMusicVolume, 0.7f);
    const float sound = config->GetFloat(cConfig::kSoundVolume, 0.7f);
    // Setting "cur" fires the slider's change handler, which writes the
    // volume back in whole percents.
    if (cGameObject* slider = FindByPath("window_options/music"))
        slider->Properties().SetByName("cur", FloatToString(music * 100.0f));
    if (cGameObject* slider = FindByPath("window_options/sound"))
        slider->Properties().SetByName("cur", FloatToString(sound * 100.0f));
}

// Returns false on every path, including the one where Escape has just closed the window.
bool cGameOptions::OnInput() {
    const cInputManager* input = cInputManager::InstanceIfCreated();
    if (!input)
        return false;
    if (input->Keyboard().IsReleased(kKeyEscape)) {
        OnClose(this);
        return false;
    }
    // The full screen box is disabled on a small desktop, so the click is found by a hit test here
    // and answered with an explanation.
    if (input->MouseButtons().IsPressed(0) && OptionsSmallDesktop())
        if (cGameObject* box = FindByPath(kFullscreenPath); box && box->HitTestPickRay())
            cMessageBox().OkByTextIds(kWindowModeTitleKey, kWindowModeTextKey);
    return false;
}

void cGameOptions::OnClose(cGameObject*) {
    // One report covers both volumes: a token for both when both flags are set, otherwise the one
    // for sound or for music.
    if (m_soundChanged || m_musicChanged)
        OptionsReport(m_soundChanged && m_musicChanged ? kBothChangedToken
                      : m_soundChanged                 ? kSoundChangedToken
                                                       : kMusicChangedToken);
    // The window is closed before the event goes out, so listeners of kOnClose run after Close.
    // The sender is not used, which lets OnInput and OnTellAFriend pass the window itself.
    Close();
    FireEvent(kOnClose);
}

void cGameOptions::OnHelp(cGameObject*) { FireEvent(kOnHelp); }

void cGameOptions::OnBackToMainMenu(cGameObject*) { FireEvent(kOnBackToMainMenu); }

void cGameOptions::OnFullscreen(cGameObject* sender) {
    const bool ticked = OptionsChecked(sender);
    if (ticked == IsFullscreen())
        return;
    // The key stores window mode, the opposite of the box, hence the negation. After a refusal the
    // configuration is already rolled back, so IsFullscreen gives the state the box has to return
    // to.
    if (!ApplyVideoSettings({{cConfig::kVideoWindow, BoolToString(!ticked)}}))
        OptionsSetChecked(sender, IsFullscreen());
    // Asks IsFullscreen again instead of using the requested value, so the widescreen box is right
    // after a refusal too.
    UpdateWidescreenBox(IsFullscreen());
}

void cGameOptions::OnWidescreen(cGameObject* sender) {
    // In a window the box is drawn unticked whatever is stored; going on from there could
    // overwrite the stored choice with that display state.
    if (!sender->IsEnabled())
        return;
    const bool ticked = OptionsChecked(sender);
    if (ticked == cConfig::Instance()->GetBool(cConfig::kVideoWidescreen))
        return;
    if (!ApplyVideoSettings({{cConfig::kVideoWidescreen, BoolToString(ticked)}}))
        OptionsSetChecked(sender, cConfig::Instance()->GetBool(cConfig::kVideoWidescreen));
}

void cGameOptions::OnSoundVolume(cGameObject* sender) {
    m_soundChanged = true;
    // Whole percents only: "70.5" is read as 70 and stored as 0.7, and text that is not a number
    // gives 0. The cast to float keeps the division from dropping the fraction.
    const int cur = std::atoi(sender->Properties().GetString("cur").c_str());
    cConfig::Instance()->SetString(cConfig::kSoundVolume, FloatToString(static_cast<float>(cur) / 100.0f));
}

void cGameOptions::OnMusicVolume(cGameObject* sender) {
    m_musicChanged = true;
    const int cur = std::atoi(sender->Properties().GetString("cur").c_str());
    cConfig::Instance()->SetString(cConfig::kMusicVolume, FloatToString(static_cast<float>(cur) / 100.0f));
}

// The volume is not stored here: setting "cur" fires the slider's change handler, and that writes
// the configuration.
void cGameOptions::StepVolume(cGameObject* button, int delta, bool& changed) {
    changed = true;
    cGameObject* slider = button->GetParent();
    if (!slider)
        return;
    const int cur = std::atoi(slider->Properties().GetString("cur").c_str());
    // The clamp keeps the slider within 0 to 100: from 95, a delta of 10 gives 105 and ends at
    // 100.
    slider->Properties().SetByName("cur", FloatToString(static_cast<float>(std::clamp(cur + delta, 0, 100))));
}

void cGameOptions::OnSoundPlus(cGameObject* sender) { StepVolume(sender, kVolumeStep, m_soundChanged); }
void cGameOptions::OnSoundMinus(cGameObject* sender) { StepVolume(sender, -kVolumeStep, m_soundChanged); }
void cGameOptions::OnMusicPlus(cGameObject* sender) { StepVolume(sender, kVolumeStep, m_musicChanged); }
void cGameOptions::OnMusicMinus(cGameObject* sender) { StepVolume(sender, -kVolumeStep, m_musicChanged); }

void cGameOptions::OnHardwareCursor(cGameObject* sender) {
    cConfig* config = cConfig::Instance();
    const bool ticked = OptionsChecked(sender);
    if (ticked == config->GetBool(cConfig::kHardwareCursor))
        return;
    // The other key is cleared first, so the two cursor modes are not both on. Unticking leaves
    // both off.
    config->SetBool(cConfig::kSystemCursor, false);
    config->SetBool(cConfig::kHardwareCursor, ticked);
}

void cGameOptions::OnSystemCursor(cGameObject* sender) {
    cConfig* config = cConfig::Instance();
    const bool ticked = OptionsChecked(sender);
    if (ticked == config->GetBool(cConfig::kSystemCursor))
        return;
    // The mirror image of OnHardwareCursor: the hardware key gives way before the system key is
    // set.
    config->SetBool(cConfig::kHardwareCursor, false);
    config->SetBool(cConfig::kSystemCursor, ticked);
}

// Unlike the two handlers above, this one leaves exactly one of the keys on, whichever way the box
// goes.
void cGameOptions::OnColorCursor(cGameObject* sender) {
    cConfig* config = cConfig::Instance();
    const bool ticked = OptionsChecked(sender);
    config->SetBool(cConfig::kHardwareCursor, !ticked);
    config->SetBool(cConfig::kSystemCursor, ticked);
}

void cGameOptions::OnLowQuality(cGameObject* sender) {
    cConfig* config = cConfig::Instance();
    const std::string checked = sender->Properties().GetString("checked");
    if (checked == config->GetString(cConfig::kLowQuality))
        return;
    // The default matters if the text cannot be read as a boolean: the result of ParseBool is not
    // checked here.
    bool low = false;
    ParseBool(checked, low);
    // The choice is kept only with the mode it stands for: a mode the display
    // refused leaves the quality, the cursor and the box as they were.
    if (!ApplyVideoSettings({{cConfig::kVideoWidth, low ? "800" : "1024"},
                             {cConfig::kVideoHeight, low ? "600" : "768"},
                             {cConfig::kVideoSyncInterval, low ? "0" : "1"}})) {
        OptionsSetChecked(sender, config->GetBool(cConfig::kLowQuality));
        return;
    }
    // Reached only once the mode is accepted or there is no device to refuse it. Low quality turns
    // high-quality textures off and the hardware cursor on; the key itself is stored last.
    if (cDirectXGraphics* g = cDirectXGraphics::InstanceIfCreated())
        g->SetHighQualityTextures(!low);
    cCursorManager::Instance()->SetHardwareCursor(low);
    config->SetBool(cConfig::kLowQuality, low);
}

void cGameOptions::OnSupport(cGameObject*) {
    const TextManager* texts = TextManager::Instance();
    // A "support" text of its own takes precedence; if it is missing or empty, the link under
    // tell_a_friend is used.
    const wstring16* own = texts->FindText("support");
    std::string link = own ? ToUtf8(*own) : std::string();
    if (link.empty())
        link = ToUtf8(texts->GetText("tell_a_friend/support"));
    OptionsReport(kSupportToken);
    ReportingAPI::Instance()->ReportByName("Support tapped", std::string(), std::string());
    OpenWithShell(link);
}

void cGameOptions::OnTellAFriend(cGameObject*) {
    OptionsReport(kTellAFriendToken);
    // Goes through OnClose, so a pending volume report and the kOnClose event are sent here as
    // well.
    OnClose(this);
}

void cGameOptions::OnSubscribe(cGameObject*) {
    LOG_MSG("cGameOptions::OnSubscribe");
    OptionsReport(kSubscribeToken);
}

void cGameOptions::OnAchievementsBoard(cGameObject*) {
    // This system has no achievements board to open; the tap is still counted.
    OptionsReport(kAchievementsToken);
}
