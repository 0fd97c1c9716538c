/*
 * Looks up invented names, null and the C library's strlen to check that what can't be found gives
 * null, and that a failed load also gives a reason.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/system/SharedLibrary.h"

TEST(SharedLibrary, AMissingLibraryOrCallIsNullWithTheReason) {
    std::string error;
    EXPECT_EQ(platform::LoadSharedLibrary("libpellorin-not-there.so.7", &error), nullptr);
    EXPECT_NE(error.find("libpellorin-not-there.so.7"), std::string::npos) << error;
    EXPECT_EQ(platform::LoadSharedLibrary(nullptr, &error), nullptr);
    EXPECT_FALSE(error.empty());

    error.clear();
    void* c = platform::LoadSharedLibrary("libc.so.6", &error);
    ASSERT_NE(c, nullptr) << error;
    EXPECT_EQ(platform::FindSharedSymbol(c, "pellorin_no_such_call"), nullptr);
    EXPECT_EQ(platform::FindSharedSymbol(nullptr, "strlen"), nullptr);
    using Strlen = size_t (*)(const char*);
    // Calling through the pointer proves that it is the function asked for and not just some
    // address.
    auto call = reinterpret_cast<Strlen>(platform::FindSharedSymbol(c, "strlen"));
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call("four"), 4u);
}
