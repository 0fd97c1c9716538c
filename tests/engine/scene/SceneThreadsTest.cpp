// The loading thread's hand-over: a second thread builds forms outside the
// scene tree and queues them for their parent while the main thread runs
// frames (input pass, update, render) over the tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/scene/ObjectHandles.h"
#include "engine/scene/SceneManager.h"

namespace {

constexpr int kForms = 60;
constexpr int kPartsPerForm = 12;

// Receives the done notifications on the main thread.
class cArrivals {
public:
    void OnArrived(cGameObject* form) {
        order.push_back(form->GetName());
        parentsRight += form->GetParent() == cSceneManager::Instance()->GetCamera();
        count.fetch_add(1);
    }
    void OnClick(cGameObject*) { ++clicks; }

    std::vector<std::string> order;
    int parentsRight = 0;
    int clicks = 0;
    std::atomic<int> count{0};
};

// A form the loader queues under a frame of its own that it then drops.
class cPopup : public cGameObject {
public:
    using cGameObject::cGameObject;
    ~cPopup() override { deleted.fetch_add(1); }
    static inline std::atomic<int> deleted{0};
};

// What the loading thread does for one form: everything outside the tree.
cGameObject* BuildForm(int index, cArrivals& arrivals) {
    auto* form = new cGameObject("form" + std::to_string(index), nullptr);
    form->Properties().SetByName("title", "form " + std::to_string(index));
    form->GetTransform().SetLocalMatrix(MatrixTranslation(static_cast<float>(index), 0, 0));
    for (int p = 0; p < kPartsPerForm; ++p) {
        auto* part = new cGameObject("part" + std::to_string(p), form);
        part->Properties().SetByName("sort", std::to_string(p));
        part->BindEvent("on_click", MakeDelegate(&arrivals, &cArrivals::OnClick));
    }
    return form;
}

} // namespace

TEST(SceneThreads, FormsBuiltOnAnotherThreadArriveThroughTheQueue) {
    SingletoneBase::DestroyAll();
    cSceneManager* manager = cSceneManager::Instance();
    cGameObject* camera = manager->GetCamera();
    cArrivals arrivals;
    std::atomic<bool> loaderDone{false};
    cPopup::deleted.store(0);
    int popups = 0;

    std::thread loader([&] {
        std::vector<cGameObject*> queued;
        for (int i = 0; i < kForms; ++i) {
            cGameObject* form = BuildForm(i, arrivals);
            manager->QueueReparent(form, camera, MakeDelegate(&arrivals, &cArrivals::OnArrived));
            queued.push_back(form);
            // Forms that are no longer wanted are marked; the main thread
            // deletes them once they are in the tree.
            if (i >= 10 && i % 10 == 0)
                queued[static_cast<size_t>(i - 10)]->MarkForDeletion();
            // A frame that never reaches the tree: the popup waiting for it
            // goes with it, whether or not the main thread had moved it in.
            if (i % 7 == 3) {
                auto* frame = new cGameObject("frame", nullptr);
                manager->QueueReparent(new cPopup("popup", nullptr), frame, cDelegatePtr());
                ++popups;
                std::this_thread::yield();
                delete frame;
            }
            std::this_thread::yield();
        }
        loaderDone.store(true);
    });

    int frames = 0;
    while (!loaderDone.load() || manager->GetPendingReparentCount() > 0) {
        manager->ProcessInput();
        manager->Update(0.016f);
        manager->Render();
        ++frames;
    }
    loader.join();
    manager->Update(0.016f); // deletions marked in the last frame
    manager->Update(0.016f);

    EXPECT_EQ(arrivals.count.load(), kForms);
    EXPECT_EQ(arrivals.parentsRight, kForms);
    for (int i = 0; i < kForms; ++i)
        ASSERT_EQ(arrivals.order[static_cast<size_t>(i)], "form" + std::to_string(i));

    const int marked = (kForms - 1) / 10;
    ASSERT_EQ(static_cast<int>(camera->GetChildren().size()), kForms - marked);
    for (cGameObject* form : camera->GetChildren()) {
        ASSERT_EQ(form->GetChildren().size(), static_cast<size_t>(kPartsPerForm));
        EXPECT_EQ(form->Properties().GetString("title"), "form " + form->GetName().substr(4));
        EXPECT_TRUE(form->IsEffectivelyVisible());
        form->FindChild("part3")->FireEvent("on_click");
    }
    EXPECT_EQ(camera->FindChild("form0"), nullptr);
    EXPECT_EQ(camera->FindChild("form40"), nullptr);
    EXPECT_EQ(arrivals.clicks, kForms - marked);
    EXPECT_GT(popups, 0);
    EXPECT_EQ(cPopup::deleted.load(), popups);
    EXPECT_GT(frames, 0);
    SingletoneBase::DestroyAll();
}

// The loading thread makes and drops objects of its own, taking their
// script handles, while the main thread looks handles up: every handle is
// given once, and a dropped object's handle finds nothing.
TEST(SceneThreads, HandlesAreGivenOnceAcrossThreads) {
    constexpr int kObjects = 2000;
    const size_t liveBefore = ObjectHandles::GetLiveCount();
    std::vector<int32_t> given(kObjects, 0);
    std::atomic<int> published{0};
    std::thread loader([&] {
        for (int i = 0; i < kObjects; ++i) {
            auto* object = new cGameObject("loaded", nullptr);
            given[static_cast<size_t>(i)] = ObjectHandles::Get(object);
            if (i % 2 == 0)
                delete object;
            published.store(i + 1, std::memory_order_release);
        }
    });
    std::vector<cGameObject*> kept;
    int seen = 0;
    while (seen < kObjects) {
        const int upTo = published.load(std::memory_order_acquire);
        for (; seen < upTo; ++seen) {
            cGameObject* found = ObjectHandles::Find(given[static_cast<size_t>(seen)]);
            if (seen % 2 == 1) {
                ASSERT_NE(found, nullptr);
                kept.push_back(found);
            } else {
                ASSERT_EQ(found, nullptr) << "deleted before it was published";
            }
        }
        std::this_thread::yield();
    }
    loader.join();
    std::vector<int32_t> sorted = given;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
    EXPECT_GT(sorted.front(), 0);
    for (cGameObject* object : kept)
        delete object;
    EXPECT_EQ(ObjectHandles::GetLiveCount(), liveBefore);
}
