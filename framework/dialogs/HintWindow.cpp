#include "framework/dialogs/HintWindow.h"

#include "engine/core/Log.h"
#include "engine/math/Matrix.h"
#include "engine/render/DirectXGraphics.h"
#include "engine/resources/Resource.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneResource.h"

cHintWindow::cHintWindow(const std::string& name, cGameObject* parent) : cGameForm(name, parent) {
    GfxRect screen{0, 0, 1024, 768};
    if (const cDirectXGraphics* graphics = cDirectXGraphics::InstanceIfCreated())
        screen = graphics->GetVirtualScreen();
    m_bounds.min = cVector3(static_cast<float>(screen.left), static_cast<float>(screen.top), 0.0f);
    m_bounds.max = cVector3(static_cast<float>(screen.right), static_cast<float>(screen.bottom), 0.0f);
}

cHintWindow::~cHintWindow() = default;

bool cHintWindow::BuildFromScene(const std::string& sceneName) {
    cResourcePtr<cSceneResource> scene(sceneName);
    const cSceneNode* root = scene ? scene->GetRoot() : nullptr;
    if (!root) {
        LOG_ERR("Hint scene not found: %s\n", sceneName.c_str());
        return false;
    }
    BuildFromNode(root);
    return true;
}

void cHintWindow::OnCreated() {
    LoadMaterials();
    if (GetChildren().empty())
        return;
    if (cSceneManager* scene = cSceneManager::Existing())
        scene->UpdateObject(this);
    cGameObject* top = GetChildren()[0];
    cGameObject* measured = top;
    if (cGameObject* box = top->FindChild(kBoxName)) {
        box->SetVisible(false);
        measured = box;
    }
    m_box = measured->GetTransform().GetWorldBox();
    if (m_box.IsEmpty())
        return;
    const cMatrix& world = GetTransform().GetWorldMatrix();
    const cVector3 origin(world.m41, world.m42, world.m43);
    m_box.min = m_box.min - origin;
    m_box.max = m_box.max - origin;
}

void cHintWindow::Close() { FadeOut(); }

void cHintWindow::FadeOut() { cGameForm::Close(); }

void cHintWindow::CloseNow() { cGameForm::Close(); }

cVector3 cHintWindow::AnchorPoint(int kind) const {
    // Kinds outside the table's sides place nothing.
    if (kind < 0 || kind / 16 > 2 || kind % 16 > 2)
        return cVector3(0, 0, 0);
    const cBoundBox& a = m_anchor;
    const cBoundBox& b = m_box;
    float x = 0.0f, y = 0.0f;
    switch (kind / 16) {
    case 1: x = a.min.x + b.min.x; break;
    case 2: x = a.max.x + b.max.x; break;
    default: break;
    }
    switch (kind % 16) {
    case 1: y = a.max.y + b.max.y; break;
    case 2: y = a.min.y + b.min.y; break;
    default: break;
    }
    return cVector3(x, y, 0.0f);
}

void cHintWindow::SetBounds(float left, float top, float right, float bottom) {
    if (left >= 0.0f)
        m_bounds.min.x = left;
    if (top >= 0.0f)
        m_bounds.min.y = top;
    if (right >= 0.0f)
        m_bounds.max.x = right;
    if (bottom >= 0.0f)
        m_bounds.max.y = bottom;
}

bool cHintWindow::OverflowsVertically(const cVector3& p) const {
    // A bottom edge exactly on the screen's maximum y counts as overflowing.
    return m_bounds.min.y > p.y + m_box.min.y || m_bounds.max.y <= p.y + m_box.max.y;
}

void cHintWindow::Clamp(cVector3& p) const {
    if (m_bounds.min.x > p.x + m_box.min.x)
        p.x = m_bounds.min.x - m_box.min.x;
    else if (m_bounds.max.x < p.x + m_box.max.x)
        p.x = m_bounds.max.x - m_box.max.x;
    if (m_bounds.min.y > p.y + m_box.min.y)
        p.y = m_bounds.min.y - m_box.min.y;
    else if (m_bounds.max.y < p.y + m_box.max.y)
        p.y = m_bounds.max.y - m_box.max.y;
}

cVector3 cHintWindow::PlaceFor(const cVector3& position, const cBoundBox& targetBox) const {
    int kind = m_placement;
    cVector3 p = position + AnchorPoint(kind);
    if (m_fixedX >= 0.0f)
        p.x = m_fixedX;
    if (m_fixedY >= 0.0f)
        p.y = m_fixedY;
    const cVector3 asked(p.x + m_offset.x, p.y + m_offset.y, p.z);
    if (m_flip && OverflowsVertically(p)) {
        kind = 16;
        p = position + AnchorPoint(kind);
        if (OverflowsLeft(p))
            p = position + cVector3(m_anchor.max.x + m_box.max.x, 0.0f, 0.0f);
    }
    if (!m_skipOverlapTest) {
        const cBoundBox moved(m_box.min + p, m_box.max + p);
        if (RectOverlap(moved, targetBox)) {
            kind = (kind & ~0xE0) + 0x10;
            p = position + AnchorPoint(kind);
            if (OverflowsLeft(p)) {
                kind = (kind & ~0xD0) + 0x20;
                const cVector3 side = position + AnchorPoint(kind);
                p.x = side.x;
                p.y = side.y;
            }
        }
    }
    // The offset goes in before the clamp: added after it, a window near an
    // edge was pushed past the screen by its own offset.
    p.x += m_offset.x;
    p.y += m_offset.y;
    Clamp(p);
    if (!m_skipOverlapTest)
        MoveOffTarget(p, asked, targetBox);
    return p;
}

namespace {

// Interiors meeting: a window that only touches its control leaves it readable.
bool CoversHintTarget(const cBoundBox& a, const cBoundBox& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

} // namespace

void cHintWindow::MoveOffTarget(cVector3& p, const cVector3& asked, const cBoundBox& targetBox) const {
    // The clamp, or a kind whose point assumes a box centred on the window's
    // origin, can leave the window over the very control it explains: it then
    // goes to the first side of the control where it fits whole, keeping the
    // asked-for place along that side.
    if (targetBox.IsEmpty() || !CoversHintTarget(cBoundBox(m_box.min + p, m_box.max + p), targetBox))
        return;
    constexpr float kGap = 4.0f;
    const cBoundBox& t = targetBox;
    const cVector3 above(asked.x, t.max.y + kGap - m_box.min.y, p.z);
    const cVector3 below(asked.x, t.min.y - kGap - m_box.max.y, p.z);
    const cVector3 right(t.max.x + kGap - m_box.min.x, asked.y, p.z);
    const cVector3 left(t.min.x - kGap - m_box.max.x, asked.y, p.z);
    // The side the kind asked for comes first, then its opposite.
    const bool belowFirst = m_placement % 16 == 2;
    const bool leftFirst = m_placement / 16 == 1;
    const cVector3 sides[4] = {belowFirst ? below : above, belowFirst ? above : below, leftFirst ? left : right,
                               leftFirst ? right : left};
    for (int i = 0; i < 4; ++i) {
        cVector3 q = sides[i];
        const bool vertical = i < 2;
        const float keep = vertical ? q.y : q.x;
        Clamp(q);
        // The clamp may move it only along the control's side, never back over it.
        if ((vertical ? q.y : q.x) != keep)
            continue;
        p = q;
        return;
    }
}

void cHintWindow::ShowNextTo(cGameObject* target) {
    if (m_placement != 0 && target) {
        cSceneManager* scene = cSceneManager::Existing();
        if (scene)
            scene->UpdateObject(target);
        const cMatrix& world = target->GetTransform().GetWorldMatrix();
        cVector3 p = PlaceFor(cVector3(world.m41, world.m42, world.m43), target->GetTransform().GetWorldBox());
        p.z = GetTransform().GetWorldMatrix().m43 + m_offset.z;
        GetTransform().SetWorldMatrix(MatrixTranslation(p.x, p.y, p.z));
        if (scene)
            scene->UpdateObject(this);
    }
    Show();
}
