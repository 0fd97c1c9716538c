// The loading thread and the main thread read emitter files at once: the
// registry is made once, with one random table, and both get controllers.
#include <gtest/gtest.h>

#include <latch>
#include <memory>
#include <thread>
#include <vector>

#include "engine/core/Random.h"
#include "engine/math/MathUtils.h"
#include "engine/particles/ParticleControllerRegistry.h"

TEST(ParticleThreads, TwoThreadsMakeControllersWhileTheRegistryIsFirstMade) {
    for (int round = 0; round < 20; ++round) {
        SingletoneBase::DestroyAll();
        SeedRand(555);
        std::latch start(2);
        cParticleControllerRegistry* seen[2] = {};
        int made[2] = {};
        auto work = [&](int t) {
            start.arrive_and_wait();
            for (int mode = 0; mode < kParticleModeCount; ++mode)
                for (int kind = 0; kind < kParticleKindCount; ++kind) {
                    cParticleControllerRegistry* registry = cParticleControllerRegistry::Instance();
                    seen[t] = registry;
                    std::unique_ptr<cParticleController> c(registry->Create(mode, kind, t == 1));
                    made[t] += c && c->GetKind() == kind && c->GetMode() == mode ? 1 : 0;
                }
        };
        std::thread other(work, 1);
        work(0);
        other.join();

        EXPECT_EQ(seen[0], seen[1]);
        EXPECT_EQ(made[0], 189);
        EXPECT_EQ(made[1], 189);
        int registries = 0;
        for (SingletoneBase* s : SingletoneBase::Registered())
            registries += dynamic_cast<cParticleControllerRegistry*>(s) ? 1 : 0;
        EXPECT_EQ(registries, 1);
        // One table, drawn once: the first 100 numbers after the seed.
        SeedRand(555);
        for (int i = 0; i < kParticleRandomTableSize; ++i)
            ASSERT_EQ(ParticleRandomTableEntry(i), RandomFloat()) << "entry " << i;
    }
    SingletoneBase::DestroyAll();
    SeedRand(1);
}
