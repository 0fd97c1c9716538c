/*
 * Shows a received award in a window and then lets it fly into its place in the award room behind.
 * ShowAward opens the room first and the window over it; the window's OK hands its close handler
 * to the room and passes the shown picture to FlyAward, which sends a copy on its way. The room's
 * Update steps the flight and, on landing, swaps the copy for the room's own picture. Names tie
 * this together: an award's picture, button, description key and flying copy are found or built
 * from the award's name.
 */
#include "game/shell/AwardWindow.h"

#include <utility>

#include "engine/core/Log.h"
#include "engine/input/InputManager.h"
#include "engine/math/Matrix.h"
#include "engine/resources/Resource.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneResource.h"
#include "engine/sound/SoundPlayer.h"
#include "framework/dialogs/HintManager.h"
#include "game/progress/Awards.h"
#include "game/progress/GameProfile.h"
#include "game/shell/StandInForms.h"

namespace {

bool IsAwardButton(const cGameObject* object) { return object->GetName().find("button") != std::string::npos; }

// The award a button stands for: its name up to its last "_".
std::string ButtonAward(const cGameObject* button) {
    // Cut at the last underscore, so that award names may hold underscores themselves:
    // "ten_gold_button" gives "ten_gold".
    const std::string& name = button->GetName();
    const size_t cut = name.rfind('_');
    return cut == std::string::npos ? name : name.substr(0, cut);
}

std::string DescriptionKey(const std::string& award) { return "awards\\" + award + "_descr"; }

cVector3 WorldPositionOf(cGameObject* object) {
    const cMatrix& world = object->GetTransform().GetWorldMatrix();
    return cVector3(world.m41, world.m42, world.m43);
}

// The figure an award's picture shows: what its rule counts. The balance's
// awards count buildings or rescues; the gold award asks golds at half the
// game's locations; the last one comes with the tenth award. "" keeps the
// scene's own ("all" for the awards of every location).
std::string AwardFigure(const std::string& award) {
    // The award constants count from 1 while AwardIdToName counts from 0, hence the - 1; ShowAward
    // shifts its id the same way.
    if (award == AwardIdToName(kAwardTenGold - 1))
        return std::to_string(cGameProfile::GoldsForAward(cGameProfile::CountGameLocations()));
    if (award == AwardIdToName(kAwardAllCups - 1))
        return std::to_string(cGameProfile::kAwardsForAllCups);
    for (const auto& [type, entry] : cAwardsBalance::Instance()->GetEntries())
        if (entry.m_award == award)
            return std::to_string(entry.m_threshold);
    return "";
}

void WriteAwardFigure(cGameObject* picture) {
    cGameObject* label = picture ? picture->FindChild("label") : nullptr;
    // A picture without a label, or an award without a figure, is left as the scene made it.
    const std::string figure = label ? AwardFigure(picture->GetName()) : "";
    if (!figure.empty())
        label->Properties().SetByName("text", figure);
}

bool ProfileHasAward(const std::string& award) {
    const cGameProfile* profile = cGameProfile::s_current;
    // An id of 0 means the name is no award, so such a picture does not count as earned; without a
    // current profile, none does.
    const int32_t id = AwardNameToId(award);
    return profile && id != 0 && profile->HasAward(id);
}

} // namespace

void cAwardBubble::Attach(cGameObject* bubble) {
    m_bubble = bubble;
    if (!bubble)
        return;
    // The world box is read below, so the scene brings the bubble up to date first. An empty box
    // gives a height of 0, and Show then puts the bubble right on the given point.
    if (cSceneManager* scene = cSceneManager::Existing())
        scene->UpdateObject(bubble);
    const cBoundBox& box = bubble->GetTransform().GetWorldBox();
    m_height = box.IsEmpty() ? 0.0f : box.max.y - box.min.y;
    // Show places the bubble in the world; its depth stays the one it has
    // in the room, wherever the room is then.
    m_depth = bubble->GetTransform().GetLocalMatrix().m43;
    bubble->SetVisible(false);
}

void cAwardBubble::Hide() {
    if (m_bubble)
        m_bubble->SetVisible(false);
    m_award.clear();
}

void cAwardBubble::Show(float x, float y, const std::string& award, bool arrowUp) {
    if (!m_bubble)
        return;
    // Hide also clears m_award, so it has to come before the new name is stored.
    if (award != m_award)
        Hide();
    m_award = award;
    if (cGameObject* up = m_bubble->FindChild("up"))
        up->SetVisible(arrowUp);
    if (cGameObject* down = m_bubble->FindChild("down"))
        down->SetVisible(!arrowUp);
    if (cGameObject* text = m_bubble->FindChild("bubble_description"))
        text->Properties().SetByName("text_id", DescriptionKey(award));
    cMatrix world = m_bubble->GetTransform().GetWorldMatrix();
    world.m41 = x;
    // With a height of 80 and y at 200 the bubble is placed at 160 for an arrow up and at 240 for
    // an arrow down.
    world.m42 = arrowUp ? y - m_height / 2.0f : y + m_height / 2.0f;
    const cGameObject* room = m_bubble->GetParent();
    world.m43 = m_depth + (room ? room->GetTransform().GetWorldMatrix().m43 : 0.0f);
    m_bubble->GetTransform().SetWorldMatrix(world);
    m_bubble->SetVisible(true);
}

void cAwardBubble::HideFor(const std::string& award) {
    // When the pointer goes straight to another button, a late out event of the old one must not
    // hide the new award's bubble.
    if (award == m_award)
        Hide();
}

cAwardRoom::cAwardRoom(cGameObject* parent) : cGameWindow(kFormName, parent) {
    BuildFormFromScene(this, kSceneName);
    GetTransform().SetLocalMatrix(MatrixTranslation(0.0f, 0.0f, kDepth));
    m_board = FindChild("podlogka");
    if (m_board)
        for (cGameObject* child : m_board->GetChildren()) {
            // Whatever is not a button counts as an award picture and stays hidden until Show has
            // asked the profile.
            if (!IsAwardButton(child)) {
                m_pictures.push_back(child);
                child->SetVisible(false);
                WriteAwardFigure(child);
                continue;
            }
            child->BindEvent("on_click", MakeDelegate(this, &cAwardRoom::OnButtonClick));
            child->BindEvent("on_mouse_over", MakeDelegate(this, &cAwardRoom::OnButtonOver));
            child->BindEvent("on_mouse_out", MakeDelegate(this, &cAwardRoom::OnButtonOut));
        }
    m_bubble.Attach(FindChild("bubble"));
    FindAndBind("ok", "on_click", MakeDelegate(this, &cAwardRoom::OnOk));
}

cAwardRoom::~cAwardRoom() = default;

void cAwardRoom::Show() {
    // Shown again while open (an award over the room the player opened):
    // the handler of the one who opened it still waits for the OK.
    if (GetState() != kAppear && GetState() != kWorking)
        BindEvent(kCloseEvent, cDelegatePtr());
    cGameWindow::Show();
    for (cGameObject* picture : m_pictures) {
        const bool earned = ProfileHasAward(picture->GetName());
        picture->SetVisible(earned);
        if (earned)
            picture->GetTransform().SetColour(1.0f, 1.0f, 1.0f, 1.0f);
    }
}

cGameObject* cAwardRoom::FindPicture(const std::string& award) const {
    for (cGameObject* picture : m_pictures)
        if (picture->GetName() == award)
            return picture;
    return nullptr;
}

void cAwardRoom::FlyAward(cGameObject* award) {
    cGameObject* picture = award ? FindPicture(award->GetName()) : nullptr;
    if (!picture)
        return;
    cResourcePtr<cSceneResource> scene(cAwardWindow::kSceneName);
    const cSceneNode* node =
        scene ? scene->FindNode(std::string(cAwardWindow::kSceneName) + "/awards/" + award->GetName(), nullptr) : nullptr;
    cGameObject* flying = node ? CreateNamedObjectFromNode(node, award->GetName() + "fly", picture->GetParent()) : nullptr;
    if (flying) {
        WriteAwardFigure(award);
        // The copy's own name ends in "fly" and would match no award in AwardFigure, so the text
        // is taken from the window's label.
        if (cGameObject* label = flying->FindChild("label"))
            if (cGameObject* shown = award->FindChild("label"))
                label->Properties().SetByName("text", shown->Properties().GetString("text"));
        const cVector3 from = WorldPositionOf(award);
        // The copy starts with a plain translation: only the award's position is taken over, not
        // its rotation or scale.
        flying->GetTransform().SetWorldMatrix(MatrixTranslation(from.x, from.y, from.z));
        cVector3 target = WorldPositionOf(picture);
        // Smaller z is nearer the viewer, so the copy ends just in front of the picture it flies
        // to.
        target.z -= 1.0f;
        m_flight.Start(flying, target);
    } else {
        LOG_WARN("The award window's scene has no %s to fly\n", award->GetName().c_str());
    }
    // Hidden only now, after its position and label have been read for the copy.
    award->SetVisible(false);
    picture->SetVisible(false);
}

void cAwardRoom::Land() {
    cGameObject* flying = m_flight.GetObject();
    if (!flying)
        return;
    // "ten_goldfly" gives "ten_gold"; the last "fly" is cut, so an award name that contains the
    // word itself survives.
    const std::string& name = flying->GetName();
    const size_t cut = name.rfind("fly");
    if (cGameObject* picture = FindPicture(cut == std::string::npos ? name : name.substr(0, cut))) {
        picture->SetVisible(true);
        picture->Motion().Play("unhide");
    }
    flying->Motion().Play("hide");
}

void cAwardRoom::Update(float dt) {
    cGameWindow::Update(dt);
    // Step comes before TakeLanded, so a flight that ends in this frame is answered in the same
    // frame, and just once.
    m_flight.Step(dt);
    if (m_flight.TakeLanded())
        Land();
}

bool cAwardRoom::OnInput() {
    // The input pass reaches a window only while no other stands over it.
    const cInputManager* input = cInputManager::InstanceIfCreated();
    // Escape counts only in the working state, not while the room is still appearing.
    if (input && input->Keyboard().IsReleased(kKeyEscape) && GetState() == kWorking)
        OnOk(nullptr);
    return cGameWindow::OnInput();
}

void cAwardRoom::OnOk(cGameObject*) {
    // Closed before the event, so the handler that continues from here finds the room already told
    // to close.
    Close();
    FireEvent(kCloseEvent);
}

void cAwardRoom::OnButtonOver(cGameObject* button) {
    const cVector3 at = WorldPositionOf(button);
    const std::string award = ButtonAward(button);
    m_bubble.Show(at.x, at.y, award, cAwardsBalance::Instance()->IsArrowUp(award));
}

void cAwardRoom::OnButtonOut(cGameObject* button) { m_bubble.HideFor(ButtonAward(button)); }

cAwardWindow* cAwardWindow::s_instance = nullptr;

cAwardWindow::cAwardWindow(cGameObject* parent) : cGameWindow(kFormName, parent), m_sound("award") {
    BuildFormFromScene(this, kSceneName);
    GetTransform().SetLocalMatrix(MatrixTranslation(0.0f, 0.0f, kDepth));
    m_awards = FindChild("awards");
    if (m_awards)
        for (cGameObject* award : m_awards->GetChildren())
            WriteAwardFigure(award);
    m_description = FindByPath("parent/description");
    FindAndBind("parent/ok", "on_click", MakeDelegate(this, &cAwardWindow::OnOk));
    s_instance = this;
}

cAwardWindow::~cAwardWindow() {
    // A newer window may have taken the place already, and its pointer must survive this one's
    // end; the same holds for the game side's pointer below.
    if (s_instance == this)
        s_instance = nullptr;
    if (cGameSide::Get().awards == this)
        cGameSide::Get().awards = nullptr;
}

void cAwardWindow::ShowAward(int award) {
    if (m_room)
        m_room->Show();
    Show();
    // Id 1 becomes index 0. An id out of range gives an empty name, and the loop below then hides
    // all the pictures.
    const std::string name = award >= 1 && award <= kAwardCount ? AwardIdToName(award - 1) : "";
    if (m_awards)
        for (cGameObject* child : m_awards->GetChildren())
            child->SetVisible(!name.empty() && child->GetName() == name);
    if (m_description)
        m_description->Properties().SetByName("text_id", DescriptionKey(name));
    if (m_sound)
        cSoundPlayer::Instance()->PlayEffect(m_sound, false, 0.0f, 1.0f);
    if (m_hintManager)
        m_hintManager->HideHint();
}

void cAwardWindow::ShowAwardThen(const cDelegatePtr& onClose, int award) {
    // Kept until OnOk; a second call before then replaces the first handler, while a plain
    // ShowAward leaves it in place.
    m_onClose = onClose;
    ShowAward(award);
}

cGameObject* cAwardWindow::GetShownAward() const {
    if (m_awards)
        for (cGameObject* child : m_awards->GetChildren())
            if (child->IsVisible())
                return child;
    return nullptr;
}

void cAwardWindow::OnOk(cGameObject*) {
    Close();
    // The close handler belongs to the award it was given with: a later award
    // must not continue a caller that may be gone by then (a finished level).
    cDelegatePtr onClose = std::move(m_onClose);
    m_onClose = cDelegatePtr();
    // The hint manager serves until this OK and has to be set again for a later award.
    m_hintManager = nullptr;
    // From here on, an award that came without a handler leaves alone one the room already holds,
    // such as that of whoever opened the room before the award arrived.
    if (!m_room)
        return;
    // Bound even when no picture flies: the room is up either way, and its
    // OK is where the caller continues.
    if (onClose || !m_room->GetEventHandler(cAwardRoom::kCloseEvent))
        m_room->BindEvent(cAwardRoom::kCloseEvent, onClose);
    if (cGameObject* award = GetShownAward())
        m_room->FlyAward(award);
}
