/*
 * Decodes a movie's Theora packets up to the playback clock and converts the newest picture into
 * the caller's target. The constructor reads the headers and starts the decoder; if either fails,
 * the stream is invalid and has no more video. Each Decode call then pulls packets until a frame
 * is due at or after the clock, and converts only that last one. Counters of decoded and copied
 * frames tell whether there is anything new to convert.
 */
#include "engine/movie/TheoraStream.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/movie/TheoraCalls.h"

cTheoraStream::cTheoraStream(cStream& source, cCriticalSection& lock)
    : cOggStream(source, lock), m_th(TheoraCalls()) {
    // The info and comment structures are not initialised without the library, which is why the
    // destructor returns early in the same case.
    if (!m_th) {
        m_valid = false;
        m_hasMoreVideo = false;
        return;
    }
    m_th->info_init(&m_info);
    m_th->comment_init(&m_comment);
    // SetUp relies on the header overrides, which virtual calls do not reach while the base is
    // being constructed, so it runs here. The structures above must be initialised first because
    // the header calls fill them.
    if (SetUp())
        m_valid = StartDecoder();
    if (!m_valid)
        m_hasMoreVideo = false;
}

cTheoraStream::~cTheoraStream() {
    if (!m_th)
        return;
    if (m_decoder)
        m_th->decode_free(m_decoder);
    if (m_setup)
        m_th->setup_free(m_setup);
    m_th->comment_clear(&m_comment);
    m_th->info_clear(&m_info);
}

bool cTheoraStream::IsHeader(ogg_packet& packet) {
    // The test also consumes the packet: a positive result means the header has already been taken
    // into m_info.
    return m_th->decode_headerin(&m_info, &m_comment, &m_setup, &packet) > 0;
}

int cTheoraStream::NextHeader(ogg_packet& packet) {
    const int result = m_th->decode_headerin(&m_info, &m_comment, &m_setup, &packet);
    // 0 would be a picture packet: the headers are incomplete.
    return result > 0 ? 1 : -1;
}

bool cTheoraStream::StartDecoder() {
    const uint32_t w = m_info.frame_width;
    const uint32_t h = m_info.frame_height;
    // A rate outside what any movie plays at (one frame in 4294967295 s)
    // would hold each frame, and the movie screen, for ever.
    const double rate =
        m_info.fps_denominator ? static_cast<double>(m_info.fps_numerator) / m_info.fps_denominator : 0.0;
    // A zero denominator became rate 0 above and fails the lower limit here, while 30000/1001,
    // about 29.97, passes.
    if (w == 0 || h == 0 || w > kMaxFrameSide || h > kMaxFrameSide || !(rate >= kMinFrameRate) ||
        !(rate <= kMaxFrameRate)) {
        LOG_ERR("Movie: refused video of %u x %u at %u/%u frames per second", w, h, m_info.fps_numerator,
                m_info.fps_denominator);
        return false;
    }
    m_decoder = m_th->decode_alloc(&m_info, m_setup);
    if (!m_decoder) {
        LOG_ERR("Movie: the video decoder refused the stream's set-up");
        return false;
    }
    int maxLevel = 0;
    m_th->decode_ctl(m_decoder, TH_DECCTL_GET_PPLEVEL_MAX, &maxLevel, sizeof(maxLevel));
    // Starts at the best quality the decoder offers; late frames then bring the level down.
    m_ppLevel = maxLevel;
    m_th->decode_ctl(m_decoder, TH_DECCTL_SET_PPLEVEL, &m_ppLevel, sizeof(m_ppLevel));
    return true;
}

double cTheoraStream::GetFrameRate() const {
    return m_info.fps_denominator ? static_cast<double>(m_info.fps_numerator) / m_info.fps_denominator : 0.0;
}

// Carries out the step that a late frame asked for, just before the next packet is decoded, so the
// new level applies from that packet on.
void cTheoraStream::ApplyPostProcessingChange() {
    if (m_ppChange == 0)
        return;
    m_ppLevel += m_ppChange;
    m_ppChange = 0;
    m_th->decode_ctl(m_decoder, TH_DECCTL_SET_PPLEVEL, &m_ppLevel, sizeof(m_ppLevel));
}

bool cTheoraStream::Decode(double clock, cFrameTarget& target) {
    if (!m_decoder)
        return false;
    // The waiting frame was converted when it was decoded, so until the clock passes it there is
    // nothing to do.
    if (m_framePending && clock <= m_frameTime)
        return true;
    m_framePending = false;
    while (m_hasMoreVideo) {
        ogg_packet packet;
        const int got = NextPacket(packet);
        if (got <= 0) {
            if (got < 0)
                LOG_ERR("Movie: damaged video data; the picture ends here");
            m_hasMoreVideo = false;
            break;
        }
        ApplyPostProcessingChange();
        ogg_int64_t granule = packet.granulepos;
        // Ogg marks a packet without a known position with -1, and that must not be set. The
        // decoder then writes the decoded frame's own position back into granule, and the time
        // below comes from it.
        if (granule >= 0)
            m_th->decode_ctl(m_decoder, TH_DECCTL_SET_GRANPOS, &granule, sizeof(granule));
        const int result = m_th->decode_packetin(m_decoder, &packet, &granule);
        if (result < 0) {
            LOG_ERR("Movie: damaged video packet (%d); the picture ends here", result);
            m_hasMoreVideo = false;
            break;
        }
        const double time = m_th->granule_time(m_decoder, granule);
        // After a frame at 4 s, one stamped up to 14 s is accepted. The negated test also ends the
        // picture on a NaN time.
        if (!(time - m_lastFrameTime <= kMaxFrameGap)) {
            LOG_ERR("Movie: a video frame stamped at %g s follows one at %g s; the picture ends here", time,
                    m_lastFrameTime);
            m_hasMoreVideo = false;
            break;
        }
        m_lastFrameTime = std::max(m_lastFrameTime, time);
        // A smaller granule (damage) never takes the frame number back.
        m_frameNumber = std::max(m_frameNumber, m_th->granule_frame(m_decoder, granule));
        ++m_decodedFrames;
        // With frames 0.04 s apart and the clock at 0.10, the frame at 0.08 is late and lowers the
        // level by one, while the one at 0.12 ends the loop and waits.
        if (time >= clock) {
            m_frameTime = time;
            m_framePending = true;
            break;
        }
        if (m_ppLevel > 0)
            m_ppChange = -1;
    }
    if (m_decodedFrames == m_copiedFrames)
        return m_framePending;
    CopyFrame(target);
    return m_framePending;
}

bool cTheoraStream::CopyFrame(cFrameTarget& target) {
    th_ycbcr_buffer buffer;
    if (m_th->decode_ycbcr_out(m_decoder, buffer) != 0)
        return false;
    // Marked as copied before the checks below, so a picture refused there is not tried again on
    // the next call.
    m_copiedFrames = m_decodedFrames;
    cYuvPicture picture;
    for (int i = 0; i < 3; ++i) {
        // The decoder's planes match the coded size checked at set-up; a
        // plane claiming more than that is not trusted.
        if (static_cast<uint32_t>(buffer[i].width) > m_info.frame_width ||
            static_cast<uint32_t>(buffer[i].height) > m_info.frame_height)
            return false;
        picture.planes[i] = {buffer[i].data, buffer[i].stride, static_cast<uint32_t>(buffer[i].width),
                             static_cast<uint32_t>(buffer[i].height)};
    }
    const cFrameTarget::Bits bits = target.Lock();
    if (!ConvertYuvFrame(picture, bits, target.mode))
        return false;
    m_shownFrame = m_frameNumber;
    return true;
}
