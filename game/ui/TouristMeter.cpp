/*
 * Draws one model several times in a row across the meter's bounds, once per tourist. OnCreated
 * takes the model from the scene resource and keeps the local boxes of model and meter; each
 * Render then lays the row out afresh from them, so a changed count or a moved meter shows on the
 * next draw.
 */
#include "game/ui/TouristMeter.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/render/DirectXGraphics.h"
#include "engine/render/ModelInstance.h"
#include "engine/resources/Resource.h"
#include "engine/scene/SceneResource.h"
#include "engine/scene/Visual.h"

// Tourists of width 10 in a meter from 0 to 100: 4 need 40, so the scale stays 1, the first stands
// at 40 and the step is 10. 20 need 200, so the scale is 0.5, the first stands at 100 and the step
// is 5.
sTouristRow LayOutTourists(float left, float right, float modelWidth, int tourists) {
    sTouristRow row;
    const int n = std::min(tourists, cTouristMeter::kMaxTourists);
    // A model without width cannot be laid out (the scale would be 0/0).
    if (n <= 0 || !(modelWidth > 0.0f))
        return row;
    const float total = static_cast<float>(n) * modelWidth;
    const float scale = std::clamp((right - left) / total, 0.0f, 1.0f);
    row.count = n;
    row.step = modelWidth * scale;
    row.firstX = scale != 1.0f ? right : left + total;
    return row;
}

cTouristMeter::cTouristMeter(const std::string& name, cGameObject* parent) : cGameGeometry(name, parent) {
    Properties().BindStringProperty("scene", &m_scene);
    Properties().BindIntMember("tourists", &m_tourists);
}

cTouristMeter::~cTouristMeter() = default;

void cTouristMeter::OnCreated() {
    cGameGeometry::OnCreated();
    LoadMaterials();
    TakeModel();
    m_meterBox = GetTransform().GetLocalBox();
}

void cTouristMeter::TakeModel() {
    cResourcePtr<cSceneResource> scene(m_scene);
    const cSceneNode* root = scene ? scene->GetRoot() : nullptr;
    if (!root) {
        LOG_WARN("Tourist meter \"%s\": no scene \"%s\"; it draws nothing\n", GetName().c_str(), m_scene.c_str());
        return;
    }
    // Built apart from the tree, so nothing walks it while it is made and
    // dropped.
    auto* temp = new cGameObject("temp", nullptr);
    temp->BuildFromNode(root);
    if (temp->GetChildren().empty()) {
        LOG_WARN("Tourist meter \"%s\": scene \"%s\" has no model; it draws nothing\n", GetName().c_str(),
                 m_scene.c_str());
    } else {
        // The model is moved under the meter before temp is deleted, so it no longer belongs to
        // the tree being dropped. It is hidden because DrawCopies draws it directly.
        m_model = *temp->GetChildren().begin();
        m_model->SetParent(this, false);
        m_model->SetVisible(false);
        m_model->LoadMaterials();
        m_modelBox = m_model->GetTransform().GetLocalBox();
    }
    delete temp;
}

void cTouristMeter::Update(float dt) {
    cGameGeometry::Update(dt);
    if (m_model)
        m_model->Update(dt);
}

bool cTouristMeter::Render() {
    cDirectXGraphics* graphics = cDirectXGraphics::Instance();
    const bool depth = graphics->GetDepthTest();
    // The previous setting is read first and put back after the copies, so later draws are not
    // affected.
    graphics->SetDepthTest(false);
    m_drawn = DrawCopies();
    graphics->SetDepthTest(depth);
    return true;
}

int cTouristMeter::DrawCopies() {
    cVisual* visual = m_model ? m_model->GetVisual() : nullptr;
    cModelInstance* model = visual ? visual->GetModel() : nullptr;
    // Without a loaded model or with an empty box there is nothing to lay out, and the count of
    // drawn copies becomes 0.
    if (!model || m_modelBox.IsEmpty() || m_meterBox.IsEmpty())
        return 0;
    cBoundBox meter = m_meterBox;
    meter.Transform(GetTransform().GetWorldMatrix());
    const sTouristRow row = LayOutTourists(meter.min.x, meter.max.x, m_modelBox.max.x - m_modelBox.min.x, m_tourists);
    cDirectXGraphics* graphics = cDirectXGraphics::Instance();
    // The model's own rotation and scale are kept; only the translation is replaced, with the
    // meter's middle height, its near z bound and a separate x for each copy.
    cMatrix world = m_model->GetTransform().GetWorldMatrix();
    world.m42 = (meter.min.y + meter.max.y) * 0.5f;
    world.m43 = meter.min.z;
    float x = row.firstX;
    for (int i = 0; i < row.count; ++i, x -= row.step) {
        world.m41 = x;
        graphics->SetWorldMatrix(world);
        model->Draw(m_model->GetTransform().GetInheritedColour());
    }
    return row.count;
}

cGameObject* cTouristMeter::Create(const std::string& name, cGameObject* parent) {
    return new cTouristMeter(name, parent);
}
