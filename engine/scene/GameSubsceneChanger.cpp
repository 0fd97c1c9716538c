/*
 * Keeps at most one scene node's content as a named child and replaces it when the current scene's
 * name changes. A change first detaches the old child and hands it to the scene manager's queue
 * for deletion, then resolves the new name and builds its node. The default scene goes through the
 * same property write as later changes.
 */
#include "engine/scene/GameSubsceneChanger.h"

#include "engine/scene/GameSubscene.h"
#include "engine/scene/SceneManager.h"

namespace {
// The done step of the old content's trip through the re-parent queue.
void DeleteObject(cGameObject* object) { delete object; }
} // namespace

cGameSubsceneChanger::cGameSubsceneChanger(const std::string& name, cGameObject* parent)
    : cGameObject(name, parent) {
    Properties().BindFunctionProperty(
        "current_scene", [this](const std::string& scene) { ChangeScene(scene); },
        [this](std::string& out) { out = m_currentScene; });
}

cGameSubsceneChanger::~cGameSubsceneChanger() = default;

void cGameSubsceneChanger::OnCreated() {
    const std::string scene = Properties().GetString("default_scene");
    if (!scene.empty())
        Properties().SetByName("current_scene", scene);
}

void cGameSubsceneChanger::RemoveContent() {
    cGameObject* old = FindChild(kContentName);
    if (!old)
        return;
    // Detaching first frees the content name, so the new child can be built under it while the old
    // one still waits for deletion.
    old->SetParent(nullptr, false);
    old->MarkForDeletion();
    cSceneManager* manager = cSceneManager::Existing();
    if (!manager) {
        delete old;
        return;
    }
    // Detached and queued, it belongs to the queue, which deletes it at the
    // next update (or with the manager, should that go first).
    manager->QueueReparent(old, nullptr, MakeFunctionDelegate(&DeleteObject));
}

void cGameSubsceneChanger::ChangeScene(const std::string& name) {
    if (name == m_currentScene)
        return;
    RemoveContent();
    // The name is stored as written, before it is resolved. A name that finds no node therefore
    // still becomes current, and a "#" text is compared as that text, not as the scene it stands
    // for.
    m_currentScene = name;
    const std::string path = !name.empty() && name[0] == '#' ? Properties().GetString(name.substr(1)) : name;
    cResourcePtr<cSceneResource> resource;
    const cSceneNode* node = nullptr;
    ResolveSceneNode(path, resource, node);
    if (!node)
        return;
    // The matrix set here replaces the placement the node brought along.
    if (cGameObject* content = CreateNamedObjectFromNode(node, kContentName, this))
        content->GetTransform().SetLocalMatrix(cMatrix());
}

cGameObject* cGameSubsceneChanger::Create(const std::string& name, cGameObject* parent) {
    return new cGameSubsceneChanger(name, parent);
}
