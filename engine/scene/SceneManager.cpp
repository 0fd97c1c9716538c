#include "engine/scene/SceneManager.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/render/DirectXGraphics.h"
#include "engine/scene/GameButton.h"
#include "engine/scene/GameCamera.h"
#include "engine/scene/GameCheckbox.h"
#include "engine/scene/GameClearZ.h"
#include "engine/scene/GameClipRect.h"
#include "engine/scene/GameEditBox.h"
#include "engine/scene/GameFlash.h"
#include "engine/scene/GameFocusGroup.h"
#include "engine/scene/GameGeometry.h"
#include "engine/scene/GameMenuItem.h"
#include "engine/scene/GameRenderTarget.h"
#include "engine/scene/GameSceneLight.h"
#include "engine/scene/GameScreenCamera.h"
#include "engine/scene/GameSlider.h"
#include "engine/scene/GameSoundControl.h"
#include "engine/scene/GameSubscene.h"
#include "engine/scene/GameSubsceneChanger.h"
#include "engine/scene/GameSystemText.h"
#include "engine/scene/GameTargetObject.h"
#include "engine/scene/GameText.h"
#include "engine/scene/GameTextButton.h"
#include "engine/scene/GameTextureAnimation.h"
#include "engine/scene/GameWater2D.h"
#include "engine/core/Log.h"
#include "engine/render/MeshAnimController.h"
#include "engine/scene/MeshAnimControllers.h"
#include "engine/scene/ModelHandle.h"
#include "engine/scene/MotionPlayer.h"
#include "engine/scene/ModelVisual.h"
#include "engine/scene/MovieServices.h"
#include "engine/scene/ParticleObjectTypes.h"
#include "engine/core/NameRegistry.h"
#include "engine/scene/SceneResource.h"
#include "engine/scene/Visual.h"
#include "platform/system/SystemThread.h"

namespace {

cGameObject* CreatePlainObject(const std::string& name, cGameObject* parent) { return new cGameObject(name, parent); }

// The object types in registry order; their indices are part of the
// interface. A type whose class is not built yet keeps its place with no
// factory, so creating it fails (and is logged) like an unknown type.
struct sBuiltInType {
    const char* key;
    cSceneManager::ObjectFactory factory;
};
const sBuiltInType kBuiltInTypes[cSceneManager::kBuiltInTypeCount] = {
    {"object", &CreatePlainObject},
    {"geometry", &cGameGeometry::Create},
    {"camera", &cGameCamera::Create},
    {"camera_ex", &cGameCameraEx::Create},
    {"camera_screen", &cGameScreenCamera::Create},
    {"button", &cGameButton::Create},
    {"api_button", &cGameApiButton::Create},
    {"anim_button", &cGameAnimButton::Create},
    {"text", &cGameText::Create},
    {"flash", &cGameFlash::Create},
    {"slider", &cGameSlider::Create},
    {"checkbox", &cGameCheckbox::Create},
    {"render_target", &cGameRenderTarget::Create},
    {"psystem", &CreateParticleSystemObject},
    {"textedit", &cGameTextEdit::Create},
    {"editbox", &cGameEditBox::Create},
    {"button_text", &cGameTextButton::Create},
    {"menu_item", &cGameMenuItem::Create},
    {"emitter", &CreateEmitterObject},
    {"clip_rect", &cGameClipRect::Create},
    {"sound_control", &cGameSoundControl::Create},
    {"clear_z", &cGameClearZ::Create},
    {"texture_animation", &cGameTextureAnimation::Create},
    {"system_text", &cGameSystemText::Create},
    {"radio", &cGameRadio::Create},
    {"scene_light", &cGameSceneLight::Create},
    {"water2d", &cGameWater2D::Create},
    {"focus_group", &cGameFocusGroup::Create},
    {"subscene", &cGameSubscene::Create},
    {"subscene_changer", &cGameSubsceneChanger::Create},
    {"target_object", &cGameTargetObject::CreateStatic},
    {"dynamic_target_object", &cGameTargetObject::CreateDynamic},
};

} // namespace

cSceneManager* cSceneManager::Existing() { return s_alive.load() ? InstanceIfCreated() : nullptr; }

cSceneManager::cSceneManager() : m_root("root", nullptr) {
    cNameRegistry* names = cNameRegistry::Instance();
    for (int id = 0; id < cNameRegistry::kFixedCount; ++id)
        names->SetId(cNameRegistry::FixedName(id), id);

    RegisterBuiltInTypes();
    // "collision" properties name shapes of mesh scenes.
    if (!cCollisionShape::GetFactory())
        cCollisionShape::SetFactory(&cModelHandle::CreateNamed);
    // Motions play tracks of mesh scenes.
    if (!cMotionPlayerBase::GetFactory())
        cMotionPlayerBase::SetFactory(&cMotionPlayer::Create);
    // Meshes play their morph, texture-frame and skin clips.
    if (!cMeshAnimController::GetFactory())
        cMeshAnimController::SetFactory(&CreateMeshAnimController);
    // Object types draw through the graphics object; it exists before any
    // of them is made.
    cDirectXGraphics::Instance();
    RegisterSceneResource();
    RegisterSubtitleResource();

    m_camera = CreateObject("camera", "camera", &m_root);
    if (!m_camera) {
        // Until the camera type exists, a plain object of that name keeps
        // the place forms are put under.
        m_camera = new cGameObject("camera", &m_root);
    }
    m_root.UpdateHierarchy(true, true);
    s_alive.store(true);
    cGameObject::s_pickRayBox.store(&m_pickRayBox);
}

cSceneManager::~cSceneManager() {
    cGameObject::s_pickRayBox.store(&cGameObject::s_noPickRayBox);
    s_alive.store(false);
    {
        cScopedLock lock(m_lock);
        // Objects still waiting for their parent belong to the manager. Each
        // is deleted once: references to it, or to anything under it, in the
        // other requests are cleared before it goes.
        std::vector<sReparent> requests;
        requests.swap(m_reparents);
        for (size_t i = requests.size(); i-- > 0;) {
            cGameObject* object = requests[i].object;
            if (!object)
                continue;
            requests[i].object = nullptr;
            ClearSubtreeReferences(requests, object);
            delete object;
        }
    }
    m_modal.clear();
    // The scene goes while the manager's members still exist, so handlers
    // that run from destructors find it whole.
    while (!m_root.GetChildren().empty())
        delete m_root.GetChildren().back();
    m_camera = nullptr;
    cModelVisual::ReleaseHighlightTexture();
}

void cSceneManager::ClearSubtreeReferences(std::vector<sReparent>& requests, cGameObject* object) {
    auto inside = [object](const cGameObject* o) {
        for (; o; o = o->GetParent())
            if (o == object)
                return true;
        return false;
    };
    for (sReparent& r : requests) {
        if (inside(r.object))
            r.object = nullptr;
        if (inside(r.newParent))
            r.newParent = nullptr;
    }
}

// Types.

void cSceneManager::RegisterBuiltInTypes() {
    for (const sBuiltInType& type : kBuiltInTypes)
        RegisterObjectType(type.key, type.factory);
}

void cSceneManager::RegisterObjectType(const std::string& key, ObjectFactory factory) {
    m_factories.push_back(factory);
    m_typeKeys.push_back(key);
    m_typeIndex[key] = static_cast<int>(m_factories.size()) - 1;
}

int cSceneManager::GetTypeIndex(const std::string& key) const {
    auto it = m_typeIndex.find(key);
    return it == m_typeIndex.end() ? -1 : it->second;
}

const std::string& cSceneManager::GetTypeKey(int index) const {
    static const std::string none;
    return index >= 0 && index < GetTypeCount() ? m_typeKeys[static_cast<size_t>(index)] : none;
}

cGameObject* cSceneManager::CreateObject(int typeIndex, const std::string& name, cGameObject* parent) {
    if (typeIndex < 0 || typeIndex >= GetTypeCount())
        return nullptr;
    ObjectFactory factory = m_factories[static_cast<size_t>(typeIndex)];
    return factory ? factory(name, parent) : nullptr;
}

void RegisterObjectType(const std::string& key, cSceneManager::ObjectFactory factory) {
    cSceneManager::Instance()->RegisterObjectType(key, factory);
}

// The frame.

void cSceneManager::ProcessInput() {
    cScopedLock lock(m_lock);
    ClearInputStop();
    s_clickTaken.store(false);
    m_root.ProcessInputTree(GetModalTop() != nullptr);
}

void cSceneManager::Update(float dt) {
    ASSERT_MAIN_THREAD();
    cScopedLock lock(m_lock);
    if (!m_reparents.empty()) {
        // The whole queue is taken out first: requests made by the done
        // handlers below wait for the next frame.
        m_applying.swap(m_reparents);
        for (size_t i = 0; i < m_applying.size(); ++i) {
            if (m_applying[i].settled)
                continue;
            m_applying[i].settled = true;
            const sReparent request = m_applying[i];
            if (request.object)
                request.object->SetParent(request.newParent, false);
            if (request.done)
                request.done->Invoke(reinterpret_cast<intptr_t>(request.object));
        }
        m_applying.clear();
    }
    m_root.Update(dt);
    m_root.UpdateHierarchy(false, false);
}

void cSceneManager::Render() {
    ASSERT_MAIN_THREAD();
    m_queue.Render(&m_root);
}

void cSceneManager::RenderSubtree(cGameObject* object, cRenderList& entries, cGraphicsCamera* camera) {
    m_queue.DrawPass(object, entries, camera);
}

void cSceneManager::UpdateObject(cGameObject* object) {
    if (object)
        object->UpdateHierarchy(true, true);
}

cSceneManager::sLightSlot* cSceneManager::AddLightSlot() { return &m_lightSlots.emplace_back(); }

void cSceneManager::RemoveLightSlot(sLightSlot* slot) {
    m_lightSlots.remove_if([slot](const sLightSlot& s) { return &s == slot; });
}

void cSceneManager::ResetLightUse() {
    for (sLightSlot& slot : m_lightSlots)
        slot.used = false;
}

void cSceneManager::ApplyLights() {
    for (sLightSlot& slot : m_lightSlots) {
        if (slot.used)
            slot.light.Apply();
        else if (slot.light.GetSlot() >= 0)
            slot.light.Disable();
    }
}

// Modal stack.

void cSceneManager::SetModal(cGameObject* object, bool on) {
    if (!s_alive.load())
        return;
    // Objects leave the stack from their destructors, which may run on the
    // loading thread (a form it built and dropped).
    cScopedLock lock(m_lock);
    auto it = std::find(m_modal.begin(), m_modal.end(), object);
    if (it != m_modal.end())
        m_modal.erase(it);
    if (on) {
        m_modal.push_back(object);
        // The top of the modal stack is drawn over the other windows too.
        if (object && object->IsWindowLayer())
            object->RaiseWindowLayer();
    }
}

// Re-parent queue.

void cSceneManager::QueueReparent(cGameObject* object, cGameObject* newParent, const cDelegatePtr& done) {
    if (!s_alive.load())
        return;
    cScopedLock lock(m_lock);
    sReparent request;
    request.object = object;
    request.newParent = newParent;
    request.done = done;
    m_reparents.push_back(request);
}

void cSceneManager::RemovePendingReparents(cGameObject* object) {
    if (!object)
        return;
    cScopedLock lock(m_lock);
    // Objects that were to move under the object going away.
    std::vector<cGameObject*> bereft;
    auto names = [object, &bereft](const sReparent& r) {
        if (r.object != object && r.newParent != object)
            return false;
        if (r.object && r.object != object)
            bereft.push_back(r.object);
        return true;
    };
    m_reparents.erase(std::remove_if(m_reparents.begin(), m_reparents.end(), names), m_reparents.end());
    for (sReparent& r : m_applying)
        if (!r.settled && names(r))
            r.settled = true;
    DeleteUnheld(bereft);
}

bool cSceneManager::IsWaiting(const cGameObject* object) const {
    auto waits = [object](const sReparent& r) { return r.object == object && !r.settled; };
    return std::any_of(m_reparents.begin(), m_reparents.end(), waits) ||
           std::any_of(m_applying.begin(), m_applying.end(), waits);
}

void cSceneManager::DeleteUnheld(std::vector<cGameObject*>& objects) {
    // A detached object that no other request will deliver belonged to the
    // queue alone. All are chosen before any is deleted: a deletion drops
    // the requests of what waited for the deleted subtree in turn.
    std::sort(objects.begin(), objects.end());
    objects.erase(std::unique(objects.begin(), objects.end()), objects.end());
    std::erase_if(objects, [this](const cGameObject* o) { return o->GetParent() || IsWaiting(o); });
    for (cGameObject* o : objects)
        delete o;
}

size_t cSceneManager::GetPendingReparentCount() {
    cScopedLock lock(m_lock);
    return m_reparents.size();
}

// Building from scene nodes.

namespace {

// The nodes whose children are being built on this thread, outermost first.
// A subscene or a changer may name a node already here (a scene that holds
// itself, or two that hold each other): building it again would never end.
thread_local std::vector<const cSceneNode*> t_building;

// Deeper than any scene a person writes, well inside the stack.
constexpr size_t kMaxBuildDepth = 512;

// "scene" for a resource's root, "scene/node" for a node below it.
std::string SceneNodeLabel(const cSceneNode* node) {
    const cSceneData& data = *node->data;
    const cSceneNode* root = data.GetRoot();
    const std::string scene = root ? data.GetString(root->name) : std::string();
    return node == root ? scene : scene + "/" + data.GetString(node->name);
}

class cBuildingNode {
public:
    cBuildingNode(const cSceneNode* node, const std::string& object) {
        const auto seen = std::find(t_building.begin(), t_building.end(), node);
        if (seen != t_building.end()) {
            std::string chain;
            // Appended piece by piece: a literal joined to a temporary string
            // trips GCC 12's restrict warning at -O3.
            for (auto it = seen; it != t_building.end(); ++it)
                chain.append("\"").append(SceneNodeLabel(*it)).append("\" -> ");
            chain.append("\"").append(SceneNodeLabel(node)).append("\"");
            LOG_ERR("Scene \"%s\" holds itself (%s); not built again in object: %s", SceneNodeLabel(node).c_str(),
                    chain.c_str(), object.c_str());
            return;
        }
        if (t_building.size() >= kMaxBuildDepth) {
            LOG_ERR("Scene \"%s\" is nested deeper than %zu levels; not built in object: %s",
                    SceneNodeLabel(node).c_str(), kMaxBuildDepth, object.c_str());
            return;
        }
        t_building.push_back(node);
        m_entered = true;
    }
    ~cBuildingNode() {
        if (m_entered)
            t_building.pop_back();
    }
    cBuildingNode(const cBuildingNode&) = delete;
    cBuildingNode& operator=(const cBuildingNode&) = delete;
    bool Entered() const { return m_entered; }

private:
    bool m_entered = false;
};

} // namespace

cGameObject* CreateNamedObjectFromNode(const cSceneNode* node, const std::string& name, cGameObject* parent) {
    if (!node || !node->data)
        return nullptr;
    cSceneManager* manager = cSceneManager::Instance();
    cGameObject* object = manager->CreateObject(node->data->GetString(node->type), name, parent);
    if (object)
        object->BuildFromNode(node);
    return object;
}

cGameObject* CreateObjectFromNode(const cSceneNode* node, cGameObject* parent) {
    if (!node || !node->data)
        return new cGameObject("empty", parent);
    return CreateNamedObjectFromNode(node, node->data->GetString(node->name), parent);
}

void cGameObject::BuildFromNode(const cSceneNode* node) {
    if (!node || !node->data)
        return;
    const cSceneData& data = *node->data;
    if (node->model != cSceneNode::kNone)
        SetModel(data.GetString(node->model));
    if (m_visual) {
        uint32_t end = std::min<uint32_t>(node->endClip, static_cast<uint32_t>(data.clips.size()));
        for (uint32_t i = node->firstClip; i < end; ++i)
            m_visual->SetClipDuration(data.GetString(data.clips[i].name), data.clips[i].seconds);
    }

    GetTransform().SetLocalMatrix(data.GetMatrix(node->matrix));
    const cSceneColour& colour = data.GetColour(node->colour);
    GetTransform().SetColour(colour.r, colour.g, colour.b, colour.a);
    bool changed = true;
    GetTransform().UpdateWorld(changed);
    GetTransform().UpdateColour(changed);

    if (node->motion != cSceneNode::kNone)
        Motion().SetMotion(data.GetString(node->motion));
    if (cMotionPlayerBase* player = Motion().GetPlayer()) {
        uint32_t end = std::min<uint32_t>(node->endMotionKey, static_cast<uint32_t>(data.motionKeys.size()));
        for (uint32_t i = node->firstMotionKey; i < end; ++i) {
            const cSceneMotionKey& key = data.motionKeys[i];
            player->AddMotion(data.GetString(key.name), key.first, key.last, key.length, key.loop != 0);
        }
    }

    cNameRegistry* names = cNameRegistry::Instance();
    {
        uint32_t end = std::min<uint32_t>(node->endProperty, static_cast<uint32_t>(data.properties.size()));
        for (uint32_t i = node->firstProperty; i < end; ++i)
            Properties().SetById(names->GetId(data.GetString(data.properties[i].name)),
                                 data.GetString(data.properties[i].value));
    }

    BuildChildrenFromNode(node, {"source\\cGameObject", 320, 321});
    OnCreated();
}

void cGameObject::BuildChildrenFromNode(const cSceneNode* node, const sBuildReport& report) {
    if (!node || !node->data)
        return;
    const cBuildingNode building(node, GetName());
    if (!building.Entered())
        return;
    const cSceneData& data = *node->data;
    // Children come after their parent in the node table; a child range
    // that points back (or at the node itself) would never end.
    const uintptr_t at = reinterpret_cast<uintptr_t>(node);
    const uintptr_t base = reinterpret_cast<uintptr_t>(data.nodes.data());
    const size_t self = at >= base && at < base + data.nodes.size() * sizeof(cSceneNode)
                            ? (at - base) / sizeof(cSceneNode)
                            : data.nodes.size();
    uint32_t end = std::min<uint32_t>(node->endChild, static_cast<uint32_t>(data.nodes.size()));
    cSceneManager* manager = cSceneManager::Instance();
    for (uint32_t i = node->firstChild; i < end; ++i) {
        if (self < data.nodes.size() && i <= self)
            continue;
        const cSceneNode& childNode = data.nodes[i];
        if (childNode.shader == cSceneNode::kShaderMustBe)
            continue;
        std::string name = data.GetString(childNode.name);
        std::string type = data.GetString(childNode.type);
        cGameObject* child = manager->CreateObject(type, name, this);
        if (!child) {
            cLog::Instance()->Report(cLog::kError, report.source, report.parentLine, "Parent: %s\n", GetName().c_str());
            cLog::Instance()->Report(cLog::kError, report.source, report.failedLine, "Create object failed: %s, %s \n",
                                     name.c_str(), type.c_str());
            continue;
        }
        child->SetEnabled(childNode.enabled != 0);
        child->SetVisible(childNode.visible != 0);
        child->BuildFromNode(&childNode);
    }
}
