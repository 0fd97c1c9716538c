// Per-object cost of the scene's frame walks (update with the hierarchy
// refresh, and render-list collection) on trees of 1,000, 10,000 and
// 100,000 objects. The baseline is the 1,000-object tree in the same run:
// BM_PerObjectRatio alternates the trees round by round and reports the
// large tree's cost per object divided by the small tree's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/scene/RenderQueue.h"
#include "engine/scene/Visual.h"

namespace {

// A visual with nothing to animate, as most scene quads are between clips.
class cStillVisual : public cNoClipVisual {
public:
    bool Draw() override { return true; }
    void Update(float) override {}
    void SetModel(const std::string&) override {}
};

class cQuadObject : public cGameObject {
public:
    cQuadObject(const std::string& name, cGameObject* parent) : cGameObject(name, parent) { SetVisual(&m_visual); }
    ~cQuadObject() override { SetVisual(nullptr); }

private:
    cStillVisual m_visual;
};

// A tree of forms: groups of eight children, built depth first as scenes
// are, every object placed somewhere of its own.
void Grow(cGameObject* parent, int& remaining, int depth) {
    for (int i = 0; i < 8 && remaining > 0; ++i) {
        --remaining;
        auto* o = new cQuadObject("item" + std::to_string(remaining), parent);
        o->GetTransform().SetLocalMatrix(MatrixTranslation(static_cast<float>(i), 1.0f, static_cast<float>(depth)));
        o->SetSortKey(remaining % 7);
        if (depth < 5)
            Grow(o, remaining, depth + 1);
    }
}

std::unique_ptr<cGameObject> MakeTree(int objects) {
    auto root = std::make_unique<cGameObject>("root", nullptr);
    int remaining = objects - 1;
    while (remaining > 0)
        Grow(root.get(), remaining, 0);
    root->UpdateHierarchy(true, true);
    return root;
}

// The scene manager's update without its queue: objects, then the refresh.
void UpdateFrame(cGameObject& root, bool moveRoot) {
    if (moveRoot) {
        // Moving the root makes every world matrix and colour recompute.
        root.GetTransform().LocalMatrix().m41 += 0.001f;
        root.GetTransform().SetWorldDirty();
    }
    root.Update(0.016f);
    root.UpdateHierarchy(false, false);
}

void CollectFrame(cGameObject& root, cRenderList& list) {
    list.clear();
    root.CollectRenderList(list, nullptr);
    benchmark::DoNotOptimize(list.data());
}

void BM_Update(benchmark::State& state) {
    auto root = MakeTree(static_cast<int>(state.range(0)));
    for (auto _ : state)
        UpdateFrame(*root, false);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Update)->Arg(1000)->Arg(10000)->Arg(100000);

void BM_UpdateMovingRoot(benchmark::State& state) {
    auto root = MakeTree(static_cast<int>(state.range(0)));
    for (auto _ : state)
        UpdateFrame(*root, true);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UpdateMovingRoot)->Arg(1000)->Arg(10000)->Arg(100000);

void BM_Collect(benchmark::State& state) {
    auto root = MakeTree(static_cast<int>(state.range(0)));
    cRenderList list;
    list.reserve(cRenderQueue::kReservedEntries);
    for (auto _ : state)
        CollectFrame(*root, list);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Collect)->Arg(1000)->Arg(10000)->Arg(100000);

void ListInWalkOrder(cGameObject* o, std::vector<const cGameObject*>& out) {
    out.push_back(o);
    for (cGameObject* child : o->GetChildren())
        ListInWalkOrder(child, out);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0.0 : (n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]));
}

// Alternating rounds under the same machine load. Each round walks about
// 200,000 objects of each tree, so the small tree runs many frames. Every
// round gives its own ratios and the medians are reported: on a shared
// machine a burst of load in one round then cannot decide the figure.
void BM_PerObjectRatio(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const int large = static_cast<int>(state.range(0));
    auto smallTree = MakeTree(1000);
    auto largeTree = MakeTree(large);
    cRenderList list;
    list.reserve(cRenderQueue::kReservedEntries);
    const int smallFrames = 200;
    const int largeFrames = 200000 / large > 0 ? 200000 / large : 1;
    // Seconds per object of one round: update, update with a moving root, collection.
    auto measure = [&](cGameObject& root, int objects, int frames, double* out) {
        auto t0 = Clock::now();
        for (int f = 0; f < frames; ++f)
            UpdateFrame(root, false);
        auto t1 = Clock::now();
        for (int f = 0; f < frames; ++f)
            UpdateFrame(root, true);
        auto t2 = Clock::now();
        for (int f = 0; f < frames; ++f)
            CollectFrame(root, list);
        auto t3 = Clock::now();
        const double walked = frames * static_cast<double>(objects);
        out[0] = std::chrono::duration<double>(t1 - t0).count() / walked;
        out[1] = std::chrono::duration<double>(t2 - t1).count() / walked;
        out[2] = std::chrono::duration<double>(t3 - t2).count() / walked;
    };
    // The machine's floor: reading one cache line of every object in walk
    // order, addresses known in advance, nothing else.
    std::vector<const cGameObject*> smallOrder, largeOrder;
    ListInWalkOrder(smallTree.get(), smallOrder);
    ListInWalkOrder(largeTree.get(), largeOrder);
    auto touch = [](const std::vector<const cGameObject*>& order, int frames) {
        auto t0 = Clock::now();
        unsigned sum = 0;
        for (int f = 0; f < frames; ++f)
            for (const cGameObject* o : order)
                sum += o->GetFlags();
        benchmark::DoNotOptimize(sum);
        return std::chrono::duration<double>(Clock::now() - t0).count() / (frames * static_cast<double>(order.size()));
    };
    std::vector<double> ratios[4], smallCost[2];
    for (auto _ : state) {
        double smallRound[3], largeRound[3];
        measure(*smallTree, 1000, smallFrames, smallRound);
        measure(*largeTree, large, largeFrames, largeRound);
        const double smallFloor = touch(smallOrder, smallFrames);
        const double largeFloor = touch(largeOrder, largeFrames);
        for (int k = 0; k < 3; ++k)
            ratios[k].push_back(largeRound[k] / smallRound[k]);
        ratios[3].push_back(largeFloor / smallFloor);
        smallCost[0].push_back(smallRound[0] * 1e9);
        smallCost[1].push_back(smallRound[2] * 1e9);
    }
    state.counters["update_ratio"] = Median(ratios[0]);
    state.counters["moving_update_ratio"] = Median(ratios[1]);
    state.counters["collect_ratio"] = Median(ratios[2]);
    state.counters["memory_floor_ratio"] = Median(ratios[3]);
    state.counters["small_update_ns_per_object"] = Median(smallCost[0]);
    state.counters["small_collect_ns_per_object"] = Median(smallCost[1]);
}
BENCHMARK(BM_PerObjectRatio)->Arg(10000)->Arg(100000)->Iterations(100)->Unit(benchmark::kMillisecond);

} // namespace
