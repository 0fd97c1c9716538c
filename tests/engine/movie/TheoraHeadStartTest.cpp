// Alone in its binary, one case: nothing else here loads the decoder's
// library, so whether it is loaded says what the head start did.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "engine/movie/TheoraHeadStart.h"

namespace {

bool DecoderLoaded() {
    void* library = dlopen("libtheoradec.so.1", RTLD_NOW | RTLD_NOLOAD);
    if (library)
        dlclose(library);
    return library != nullptr;
}

TEST(TheoraHeadStart, TheDecoderIsLoadedAheadOfTheFirstMovie) {
    ASSERT_FALSE(DecoderLoaded()) << "the program loaded the decoder before any movie or head start";
    { cTheoraHeadStart ahead; }
    EXPECT_TRUE(DecoderLoaded());
}

} // namespace
