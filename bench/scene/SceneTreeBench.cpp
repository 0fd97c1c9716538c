// Per-object cost of the scene's frame walks (update with the hierarchy
// refresh, and render-list collection) on trees of 10,000 objects (the size
// a game's scenes reach) and 100,000 (a stress case), against the same walks
// over a tree of 1,000 objects in the same rounds: the ratio is the large
// tree's cost per object over the small tree's. The trees are built depth
// first, as scenes are, so their objects lie in walk order; two more trees
// show what a walk pays when they do not: objects created in a random order
// and then linked into the same shape, and a tree built into the blocks
// another tree of a different shape freed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/Ratio.h"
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

// The shape of a tree of forms: groups of eight children, depth first as
// scenes are built; for each object in walk order, its parent's index (-1:
// the root) and its depth.
struct sShape {
    std::vector<int> parent, depth;
};

void GrowShape(sShape& shape, int parent, int& remaining, int depth, int fanOut) {
    for (int i = 0; i < fanOut && remaining > 0; ++i) {
        --remaining;
        const int self = static_cast<int>(shape.parent.size());
        shape.parent.push_back(parent);
        shape.depth.push_back(depth);
        if (depth < 5)
            GrowShape(shape, self, remaining, depth + 1, fanOut);
    }
}

sShape Shape(int objects, int fanOut) {
    sShape shape;
    int remaining = objects - 1;
    while (remaining > 0)
        GrowShape(shape, -1, remaining, 0, fanOut);
    return shape;
}

enum class Order { kWalk, kRandom, kReusedBlocks };

// Every object placed somewhere of its own. Objects are created in the
// given order: in walk order, in a random order (linked into the shape
// afterwards), or in walk order into the blocks a tree of another shape freed.
std::unique_ptr<cGameObject> MakeTree(int objects, Order order = Order::kWalk) {
    if (order == Order::kReusedBlocks) {
        auto other = MakeTree(objects + objects / 2, Order::kRandom);
        other.reset();
    }
    const sShape shape = Shape(objects, 8);
    const size_t n = shape.parent.size();
    std::vector<size_t> creation(n);
    for (size_t i = 0; i < n; ++i)
        creation[i] = i;
    if (order == Order::kRandom)
        std::shuffle(creation.begin(), creation.end(), std::mt19937(12345));
    auto root = std::make_unique<cGameObject>("root", nullptr);
    std::vector<cGameObject*> made(n);
    for (size_t i : creation) {
        cGameObject* parent = order == Order::kRandom ? nullptr : (shape.parent[i] < 0 ? root.get() : made[shape.parent[i]]);
        made[i] = new cQuadObject("item" + std::to_string(n - i), parent);
    }
    for (size_t i = 0; i < n; ++i) {
        if (order == Order::kRandom)
            made[i]->SetParent(shape.parent[i] < 0 ? root.get() : made[shape.parent[i]], false);
        const int siblingIndex = static_cast<int>(i % 8);
        made[i]->GetTransform().SetLocalMatrix(
            MatrixTranslation(static_cast<float>(siblingIndex), 1.0f, static_cast<float>(shape.depth[i])));
        made[i]->SetSortKey(static_cast<int>((n - i) % 7));
    }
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


// Seconds per object of one round of each walk: update, update with a
// moving root, collection.
struct sWalkCosts {
    double update = 0, moving = 0, collect = 0;
    double Frame() const { return update + collect; }
};

sWalkCosts Measure(cGameObject& root, int objects, int frames, cRenderList& list) {
    using Clock = bench::Clock;
    const auto t0 = Clock::now();
    for (int f = 0; f < frames; ++f)
        UpdateFrame(root, false);
    const auto t1 = Clock::now();
    for (int f = 0; f < frames; ++f)
        UpdateFrame(root, true);
    const auto t2 = Clock::now();
    for (int f = 0; f < frames; ++f)
        CollectFrame(root, list);
    const auto t3 = Clock::now();
    const double walked = frames * static_cast<double>(objects);
    return {bench::Seconds(t0, t1) / walked, bench::Seconds(t1, t2) / walked, bench::Seconds(t2, t3) / walked};
}

// The machine's floor: reading one cache line of every object in walk
// order, addresses known in advance, nothing else; seconds per object.
double Touch(const std::vector<const cGameObject*>& order, int frames) {
    const auto t0 = bench::Clock::now();
    unsigned sum = 0;
    for (int f = 0; f < frames; ++f)
        for (const cGameObject* o : order)
            sum += o->GetFlags();
    benchmark::DoNotOptimize(sum);
    return bench::Seconds(t0, bench::Clock::now()) / (frames * static_cast<double>(order.size()));
}

// Rounds alternate the small and the large tree under the same machine
// load, each round in the other order than the one before; each walks about 200,000 objects of each tree, so the small tree
// runs many frames. The figure is the median of the rounds' ratios; the
// times shown (ours_ns: the large tree, base_ns: the small one) are per object.
void PerObjectRatio(benchmark::State& state, Order order, const std::string& name, double target) {
    const int large = static_cast<int>(state.range(0));
    auto smallTree = MakeTree(1000);
    auto largeTree = MakeTree(large, order);
    cRenderList list;
    list.reserve(cRenderQueue::kReservedEntries);
    const int smallFrames = 200;
    const int largeFrames = std::max(1, 200000 / large);
    std::vector<const cGameObject*> smallOrder, largeOrder;
    ListInWalkOrder(smallTree.get(), smallOrder);
    ListInWalkOrder(largeTree.get(), largeOrder);
    bench::cRatio frame(name, target, "ns");
    std::vector<double> moving, update, collect, floor;
    Measure(*smallTree, 1000, smallFrames, list);
    Measure(*largeTree, large, largeFrames, list);
    bool smallFirst = true;
    for (auto _ : state) {
        // Each round takes the trees in the other order than the round before.
        sWalkCosts s, l;
        double touchSmall = 0.0, touchLarge = 0.0;
        if (smallFirst) {
            s = Measure(*smallTree, 1000, smallFrames, list);
            l = Measure(*largeTree, large, largeFrames, list);
            touchSmall = Touch(smallOrder, smallFrames);
            touchLarge = Touch(largeOrder, largeFrames);
        } else {
            l = Measure(*largeTree, large, largeFrames, list);
            s = Measure(*smallTree, 1000, smallFrames, list);
            touchLarge = Touch(largeOrder, largeFrames);
            touchSmall = Touch(smallOrder, smallFrames);
        }
        smallFirst = !smallFirst;
        frame.Add(l.Frame(), s.Frame());
        update.push_back(l.update / s.update);
        moving.push_back(l.moving / s.moving);
        collect.push_back(l.collect / s.collect);
        floor.push_back(touchLarge / touchSmall);
    }
    frame.Report(state);
    state.counters["update_ratio"] = bench::Median(update);
    state.counters["moving_update_ratio"] = bench::Median(moving);
    state.counters["collect_ratio"] = bench::Median(collect);
    state.counters["memory_floor_ratio"] = bench::Median(floor);
}

void BM_PerObjectRatio(benchmark::State& state) {
    const bool stress = state.range(0) > 10000;
    PerObjectRatio(state, Order::kWalk,
                   stress ? "scene frame per object: 100,000 (stress) vs 1,000" : "scene frame per object: 10,000 vs 1,000",
                   stress ? bench::kNoTarget : 1.3);
}
BENCHMARK(BM_PerObjectRatio)->Arg(10000)->Arg(100000)->Iterations(31)->Unit(benchmark::kMillisecond);

// Objects that do not lie in walk order: shown, with no target.
void BM_PerObjectRatio_RandomCreation(benchmark::State& state) {
    PerObjectRatio(state, Order::kRandom,
                   "scene frame per object: " + bench::Count(state.range(0)) + " created in random order vs 1,000",
                   bench::kNoTarget);
}
BENCHMARK(BM_PerObjectRatio_RandomCreation)->Arg(10000)->Arg(100000)->Iterations(15)->Unit(benchmark::kMillisecond);

void BM_PerObjectRatio_ReusedBlocks(benchmark::State& state) {
    PerObjectRatio(state, Order::kReusedBlocks,
                   "scene frame per object: " + bench::Count(state.range(0)) + " in another tree's freed blocks vs 1,000",
                   bench::kNoTarget);
}
BENCHMARK(BM_PerObjectRatio_ReusedBlocks)->Arg(10000)->Arg(100000)->Iterations(15)->Unit(benchmark::kMillisecond);

} // namespace
