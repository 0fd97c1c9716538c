#pragma once
#include <theora/theoradec.h>

// The Theora decoder's calls, from the library loaded after the first frame
// (cTheoraHeadStart) or when the first movie opens, whichever comes first.
// Linked to the program, libtheoradec would bring a drawing library and its
// font stack (some twenty shared objects) onto every start, on the way to
// the first frame, though most runs play no movie before it.
struct cTheoraCalls {
    decltype(&th_info_init) info_init = nullptr;
    decltype(&th_info_clear) info_clear = nullptr;
    decltype(&th_comment_init) comment_init = nullptr;
    decltype(&th_comment_clear) comment_clear = nullptr;
    decltype(&th_decode_headerin) decode_headerin = nullptr;
    decltype(&th_decode_alloc) decode_alloc = nullptr;
    decltype(&th_decode_free) decode_free = nullptr;
    decltype(&th_setup_free) setup_free = nullptr;
    decltype(&th_decode_ctl) decode_ctl = nullptr;
    decltype(&th_decode_packetin) decode_packetin = nullptr;
    decltype(&th_decode_ycbcr_out) decode_ycbcr_out = nullptr;
    decltype(&th_granule_frame) granule_frame = nullptr;
    decltype(&th_granule_time) granule_time = nullptr;
};

// The calls, loaded on the first use from any thread; null when the library
// or one of its calls is missing (said once in the log): movies then have
// no picture.
const cTheoraCalls* TheoraCalls();
