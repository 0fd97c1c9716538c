// The movie decoder on arbitrary bytes: every picture to the end, with the
// frames it shows in order, and the whole sound track in uneven requests.
#include <algorithm>
#include <vector>

#include "engine/core/MemoryStream.h"
#include "engine/movie/MovieDecoder.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/sound/OggMutator.h"

namespace {

class cFuzzFrameTarget : public cFrameTarget {
public:
    // The cast widens the product to size_t, since width * height in 32 bits could wrap and leave
    // too few pixels.
    cFuzzFrameTarget(uint32_t width, uint32_t height) : m_width(width), m_height(height), m_pixels(size_t(width) * height) {}
    // Rows are packed, m_width * 4 bytes each, and the pointer stays good as long as the target
    // lives because m_pixels is never resized.
    Bits Lock() override {
        return {reinterpret_cast<uint8_t*>(m_pixels.data()), static_cast<int32_t>(m_width * 4), m_width, m_height};
    }

private:
    uint32_t m_width, m_height;
    std::vector<uint32_t> m_pixels;
};

// The playback state is made afresh here, so a second call on the same decoder, in another mode,
// has its own.
void PlayPicture(cMovieDecoder& decoder, eFrameMode mode) {
    cFuzzFrameTarget target(decoder.GetWidth(), decoder.GetHeight());
    target.mode = mode;
    cOwnedPtr<cMoviePlayback> state = decoder.CreateState();
    int64_t last = -1;
    // A picture ends within as many steps as the file could hold frames.
    for (int step = 0; step < 100000 && decoder.IsPlaying(*state); ++step) {
        decoder.DecodeFrame(*state, target);
        const cTheoraStream* video = state->tracks->GetVideo();
        FuzzRequire(video != nullptr);
        // Equal is allowed, as a short step may leave the same frame shown; starting from -1 lets
        // frame 0 pass.
        FuzzRequire(video->GetShownFrame() >= last);
        last = video->GetShownFrame();
        decoder.Advance(*state, 0.25);
    }
    // Running out of steps also ends the loop, so a picture that never finishes fails here.
    FuzzRequire(!decoder.IsPlaying(*state));
}

void ReadSound(cMovieDecoder& decoder) {
    cOwnedPtr<cSoundReadCursor> cursor = decoder.CreateCursor();
    std::vector<uint8_t> buffer(7001);
    size_t total = 0;
    for (int i = 0; i < 100000 && !cursor->ended; ++i) {
        // Sizes run from 4 to 7000, inside the buffer, and need not be whole samples: i = 1 asks
        // for 1001 bytes, of which at most 1000 may come back.
        const size_t asked = 4 + static_cast<size_t>(i * 997) % (buffer.size() - 4);
        const size_t got = decoder.Read(*cursor, buffer.data(), asked);
        FuzzRequire(got <= asked && got % 4 == 0);
        total += got;
        if (got == 0)
            break;
    }
    // The position counts units of 4 bytes, so it must match the bytes received divided by 4.
    FuzzRequire(decoder.GetPosition(*cursor) == total / 4);
}

} // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
    return MutateOgg(data, size, maxSize, seed);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QuietFuzzLog();
    cMemoryStream stream(data, static_cast<uint32_t>(size));
    cMovieDecoder decoder(stream);
    if (decoder.HasVideo()) {
        // Checked before playing, because the target allocates four bytes for each pixel of this
        // size.
        FuzzRequire(decoder.GetWidth() <= cTheoraStream::kMaxFrameSide &&
                    decoder.GetHeight() <= cTheoraStream::kMaxFrameSide);
        PlayPicture(decoder, eFrameMode::kColourOpaque);
        PlayPicture(decoder, eFrameMode::kAlphaOnly);
    }
    ReadSound(decoder);
    return 0;
}
