#pragma once
#include <gtest/gtest.h>

#include "engine/core/Singleton.h"

namespace test {

// A test that starts without singletons, as a fresh process does, and
// leaves none behind for the next one.
class FreshProcessTest : public testing::Test {
protected:
    void SetUp() override { SingletoneBase::DestroyAll(); }
    void TearDown() override { SingletoneBase::DestroyAll(); }
};

} // namespace test
