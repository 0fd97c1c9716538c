#pragma once
#include <theora/theoradec.h>

#include <cstdint>

#include "engine/movie/MovieColor.h"
#include "engine/movie/OggStream.h"

// The video of one playback, decoded on the main thread: frames are decoded
// up to the playback clock and the newest one is converted into the target
// only when it is new. A frame that is already late lowers the
// post-processing level by one step, trading picture quality for speed.
struct cTheoraCalls;

class cTheoraStream : public cOggStream {
public:
    // Frames larger than this are refused before anything is sized from them.
    static constexpr uint32_t kMaxFrameSide = 4096;
    // Frame rates outside these are refused.
    static constexpr double kMinFrameRate = 0.1;
    static constexpr double kMaxFrameRate = 1000.0;
    // A frame stamped this much later than the one before is damage: the
    // picture ends there rather than wait for it.
    static constexpr double kMaxFrameGap = 10.0;

    cTheoraStream(cStream& source, cCriticalSection& lock);
    ~cTheoraStream() override;

    // Decodes up to 'clock'; converts the frame into the target when a new
    // one is ready. Answers whether a frame is waiting for its time.
    bool Decode(double clock, cFrameTarget& target);

    bool HasMoreVideo() const { return m_hasMoreVideo; }
    void StopVideo() { m_hasMoreVideo = false; }
    uint32_t GetWidth() const { return m_info.frame_width; }
    uint32_t GetHeight() const { return m_info.frame_height; }
    double GetFrameRate() const;
    // Frames decoded so far, and the frame number of the picture converted last (-1: none yet).
    uint32_t GetDecodedFrames() const { return m_decodedFrames; }
    int64_t GetShownFrame() const { return m_shownFrame; }
    int GetPostProcessingLevel() const { return m_ppLevel; }

protected:
    bool IsHeader(ogg_packet& packet) override;
    int NextHeader(ogg_packet& packet) override;
    const char* KindName() const override { return "video"; }

private:
    bool StartDecoder();
    void ApplyPostProcessingChange();
    bool CopyFrame(cFrameTarget& target);

    // Null when the decoder library could not be loaded: no picture then.
    const cTheoraCalls* m_th = nullptr;
    th_info m_info{};
    th_comment m_comment{};
    th_setup_info* m_setup = nullptr;
    th_dec_ctx* m_decoder = nullptr;
    int m_ppLevel = 0;
    int m_ppChange = 0;
    bool m_framePending = false;
    bool m_hasMoreVideo = true;
    double m_frameTime = 0.0;
    // The latest time of a decoded frame so far.
    double m_lastFrameTime = 0.0;
    int64_t m_frameNumber = -1;
    uint32_t m_decodedFrames = 0;
    uint32_t m_copiedFrames = 0;
    int64_t m_shownFrame = -1;
};
