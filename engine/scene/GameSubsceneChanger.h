#pragma once
#include <string>

#include "engine/scene/GameObject.h"

// The "subscene_changer" object: shows one scene node's content at a time,
// built whole as its child "__sys_subscene", and swaps it whenever
// "current_scene" (read and written) changes. Its "default_scene" property
// is shown once the object is built. A "current_scene" text starting with
// "#" names another property of the changer that holds the scene's name.
//
// The content it replaces may be the very subtree whose handler asked for
// the change, while a scene walk is still inside it: the old content is
// taken out of the tree at once and deleted at the start of the next scene
// update, never under a walk.
class cGameSubsceneChanger : public cGameObject {
public:
    static constexpr const char* kContentName = "__sys_subscene";

    cGameSubsceneChanger(const std::string& name, cGameObject* parent);
    ~cGameSubsceneChanger() override;

    const char* GetTypeName() const override { return "subscene_changer"; }
    void OnCreated() override;

    // Nothing when the name is the current one. Otherwise the old content
    // goes, and the node the name resolves to (if any) is built in its place,
    // at the changer's own origin.
    void ChangeScene(const std::string& name);
    const std::string& GetCurrentScene() const { return m_currentScene; }

    static cGameObject* Create(const std::string& name, cGameObject* parent);

private:
    void RemoveContent();

    std::string m_currentScene;
};
