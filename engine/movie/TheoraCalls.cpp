/*
 * Loads the Theora decoder library at run time and fills one table with the addresses of its
 * functions. The table is handed out only when every lookup succeeded, so a caller checks one
 * pointer and not each call. Nothing here unloads the library, so the addresses stay usable.
 */
#include "engine/movie/TheoraCalls.h"

#include <string>

#include "engine/core/Log.h"
#include "platform/system/SharedLibrary.h"

namespace {

template <class F>
bool Find(void* library, const char* name, F& call) {
    call = reinterpret_cast<F>(platform::FindSharedSymbol(library, name));
    if (!call)
        LOG_ERR("Movie: the video decoder library has no %s; movies play without a picture", name);
    return call != nullptr;
}

bool Load(cTheoraCalls& calls) {
    std::string error;
    void* library = platform::LoadSharedLibrary(PELLORIN_THEORADEC_SONAME, &error);
    if (!library) {
        LOG_ERR("Movie: the video decoder library %s is not there (%s); movies play without a picture",
                PELLORIN_THEORADEC_SONAME, error.c_str());
        return false;
    }
    // The chain stops at the first missing symbol, so a failure logs one line, not one per
    // function.
    return Find(library, "th_info_init", calls.info_init) && Find(library, "th_info_clear", calls.info_clear) &&
           Find(library, "th_comment_init", calls.comment_init) &&
           Find(library, "th_comment_clear", calls.comment_clear) &&
           Find(library, "th_decode_headerin", calls.decode_headerin) &&
           Find(library, "th_decode_alloc", calls.decode_alloc) &&
           Find(library, "th_decode_free", calls.decode_free) && Find(library, "th_setup_free", calls.setup_free) &&
           Find(library, "th_decode_ctl", calls.decode_ctl) &&
           Find(library, "th_decode_packetin", calls.decode_packetin) &&
           Find(library, "th_decode_ycbcr_out", calls.decode_ycbcr_out) &&
           Find(library, "th_granule_frame", calls.granule_frame) &&
           Find(library, "th_granule_time", calls.granule_time);
}

} // namespace

const cTheoraCalls* TheoraCalls() {
    // A function-local static is initialised once, and other threads wait for it. A null result is
    // kept too: a failed load is not tried again. The inner table is static so that the pointer to
    // it outlives the lambda.
    static const cTheoraCalls* const loaded = [] {
        static cTheoraCalls calls;
        return Load(calls) ? &calls : nullptr;
    }();
    return loaded;
}
