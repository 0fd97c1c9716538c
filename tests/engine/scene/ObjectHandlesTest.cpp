/*
 * Checks that integer handles stand in for game objects in scripts and stop finding them once the
 * objects are deleted. The first two tests use the handle table directly, including deletion
 * through a parent and a request made during destruction. The fixture then sends handles through a
 * real script call, where a registered function turns the argument back into an object and hides
 * it. Live counts are compared with a value taken at the start, so handles already in use
 * elsewhere do not matter.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Delegate.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/ObjectHandles.h"
#include "engine/script/ScriptArgs.h"
#include "engine/script/ScriptInterface.h"
#include "engine/script/ScriptServer.h"

namespace {

TEST(ObjectHandles, HandleStaysWithItsObjectAndFindsNothingOnceItIsGone) {
    const size_t liveBefore = ObjectHandles::GetLiveCount();
    auto* first = new cGameObject("first", nullptr);
    // Peek only looks, while Get issues a handle on first use and returns the same one afterwards.
    EXPECT_EQ(ObjectHandles::Peek(first), 0) << "no handle before a script is given the object";
    const int32_t handle = ObjectHandles::Get(first);
    ASSERT_GT(handle, 0);
    EXPECT_EQ(ObjectHandles::Get(first), handle);
    EXPECT_EQ(ObjectHandles::Find(handle), first);
    delete first;
    EXPECT_EQ(ObjectHandles::Find(handle), nullptr);

    // The pool hands the freed block to the next object of the same size:
    // the old handle must not find the newcomer at the old address.
    auto* second = new cGameObject("second", nullptr);
    const int32_t next = ObjectHandles::Get(second);
    // Handles grow and are not reused here, which is what tells two objects at one address apart.
    EXPECT_GT(next, handle);
    EXPECT_EQ(ObjectHandles::Find(handle), nullptr);
    EXPECT_EQ(ObjectHandles::Find(next), second);
    delete second;
    EXPECT_EQ(ObjectHandles::GetLiveCount(), liveBefore);
    EXPECT_EQ(ObjectHandles::Find(0), nullptr);
    EXPECT_EQ(ObjectHandles::Find(-handle), nullptr);
    EXPECT_EQ(ObjectHandles::Get(nullptr), 0);
}

TEST(ObjectHandles, ChildrenGoWithTheirParentAndDeleteHandlersCannotLeaveOneBehind) {
    const size_t liveBefore = ObjectHandles::GetLiveCount();
    auto* parent = new cGameObject("parent", nullptr);
    auto* child = new cGameObject("child", parent);
    const int32_t childHandle = ObjectHandles::Get(child);
    // A handler of the child's "on_delete" hands the parent, already being
    // destroyed, to a script.
    struct sHander {
        cGameObject* parent;
        int32_t given = 0;
        // Runs inside the parent's destructor, since deleting the parent deletes the child. The
        // handle issued this late must still be dropped by the time the delete returns.
        void OnDelete(cGameObject*) { given = ObjectHandles::Get(parent); }
    } hander{parent};
    child->BindEvent("on_delete", MakeDelegate(&hander, &sHander::OnDelete));
    delete parent;
    EXPECT_EQ(ObjectHandles::Find(childHandle), nullptr);
    EXPECT_GT(hander.given, 0);
    EXPECT_EQ(ObjectHandles::Find(hander.given), nullptr);
    EXPECT_EQ(ObjectHandles::GetLiveCount(), liveBefore);
}

// A script function that takes an object: "hide(handle)".
class ScriptObjects : public testing::Test {
protected:
    void SetUp() override {
        cScriptServer::Instance()->RegisterFunction("hide", MakeDelegate(this, &ScriptObjects::Hide));
        m_script = cScriptServer::Instance()->CreateInterface();
    }
    void TearDown() override {
        cScriptServer::ReleaseInterface(m_script);
        // The registered delegate points to this fixture, which is about to go away, so an empty
        // one takes its place in the server.
        cScriptServer::Instance()->RegisterFunction("hide", cDelegatePtr());
    }
    void Hide(cScriptArgs* args) {
        cGameObject* object = GetObjectArg(*args, 1);
        if (object)
            object->SetVisible(false);
        // Two results are pushed; the assignment in RunHide keeps just the first, whether an
        // object was found.
        args->PushBool(object != nullptr);
        args->PushInt(ObjectHandles::Peek(object));
    }
    // Runs "result = hide(<argument>)" and answers result.
    bool RunHide(const std::string& argument) {
        EXPECT_TRUE(m_script->Run("result = hide(" + argument + ")"));
        // The result is a script global, so a small function returns it to where PopBool can read
        // it.
        m_script->Run("function get() return result end");
        m_script->Call("get");
        return m_script->PopBool();
    }

    cScriptInterface* m_script = nullptr;
};

TEST_F(ScriptObjects, OnlyTheWholeHandleOfALiveObjectReachesIt) {
    auto object = std::make_unique<cGameObject>("target", nullptr);
    const std::string handle = std::to_string(ObjectHandles::Get(object.get()));
    struct sCase {
        std::string argument;
        bool reaches;
    };
    // Only the exact integer counts: a fraction, the same digits as a string, no argument at all,
    // a number beyond 32 bits and a NaN must each find nothing.
    const sCase cases[] = {
        {handle, true},          {handle + ".5", false}, {"'" + handle + "'", false}, {"nil", false},
        {"", false},             {"0", false},           {"-" + handle, false},      {"2^40", false},
        {"0/0", false},          {"{}", false},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.argument);
        // Shown again before each case, so a hide from the case before cannot pass for this one's.
        object->SetVisible(true);
        EXPECT_EQ(RunHide(c.argument), c.reaches);
        EXPECT_EQ(object->IsVisible(), !c.reaches);
    }
    object.reset();
    EXPECT_FALSE(RunHide(handle)) << "the handle of a deleted object finds nothing";
}

} // namespace
