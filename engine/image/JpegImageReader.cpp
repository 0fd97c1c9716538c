/*
 * Decodes JPEG data through libjpeg-turbo into 4-byte pixels the caller supplies, and joins a
 * colour and an alpha JPEG into one picture. The decode methods share Run, which reads the header
 * if that is still to be done, picks the output colour space and delivers the rows. Fatal library
 * errors arrive in a callback that jumps back to the setjmp of the running method, so whatever
 * must survive the jump lives in State. A failed reader stays failed; one that succeeded can
 * decode again.
 */
#include "engine/image/JpegImageReader.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>

#include "engine/core/Log.h"

namespace {
// Progressive files can hold any number of scans; real ones have a few dozen.
constexpr int kMaxScans = 500;
// 536870912 bytes, which still fits a 32-bit long.
constexpr long kMaxDecoderMemory = 512L * 1024 * 1024;
} // namespace

struct cJpegImageReader::State {
    jpeg_decompress_struct cinfo;
    // The library knows only mgr; the callbacks cast its address back to Error, so mgr must stay
    // the first member.
    struct Error {
        jpeg_error_mgr mgr;
        jmp_buf jump;
        char message[JMSG_LENGTH_MAX];
        int warnings;
    } error;
    jpeg_progress_mgr progress;
    const uint8_t* bytes = nullptr;
    size_t length = 0;
    // Tells the destructor whether cinfo holds a library object; before that its content is
    // undefined.
    bool created = false;
    // Dropped again after a complete decode, which makes the next call parse the header afresh.
    bool headerRead = false;
    bool failed = false;
    // Kept here and not in Run, where an error jump could skip its destructor.
    std::vector<uint8_t> row;

    // The library expects this callback not to return. The text goes into Error because this stack
    // frame is gone after the jump.
    static void OnError(j_common_ptr info) {
        Error* e = reinterpret_cast<Error*>(info->err);
        info->err->format_message(info, e->message);
        longjmp(e->jump, 1);
    }
    // Negative levels are warnings about damaged data, the others trace output. Only the first
    // warning is logged, so a badly damaged file cannot flood the log.
    static void OnMessage(j_common_ptr info, int level) {
        Error* e = reinterpret_cast<Error*>(info->err);
        if (level < 0 && e->warnings++ == 0) {
            char text[JMSG_LENGTH_MAX];
            info->err->format_message(info, text);
            LOG_WARN("JPEG data damaged: %s", text);
        }
    }
    // Called by the library as it works. Scan 500 still passes; scan 501 leaves by the same jump
    // as a library error.
    static void OnProgress(j_common_ptr info) {
        if (info->is_decompressor &&
            reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kMaxScans) {
            Error* e = reinterpret_cast<Error*>(info->err);
            std::snprintf(e->message, sizeof(e->message), "more than %d scans", kMaxScans);
            longjmp(e->jump, 1);
        }
    }
};

bool IsJpegData(cByteSpan bytes) {
    return bytes.size >= 3 && bytes.data[0] == 0xFF && bytes.data[1] == 0xD8 && bytes.data[2] == 0xFF;
}

// Only notes the bytes; the first ReadHeader builds the decoder.
cJpegImageReader::cJpegImageReader(const uint8_t* bytes, size_t length) : m_state(new State) {
    m_state->bytes = bytes;
    m_state->length = length;
}

cJpegImageReader::~cJpegImageReader() {
    if (m_state->created)
        jpeg_destroy_decompress(&m_state->cinfo);
}

int cJpegImageReader::GetChannels() const { return m_state->headerRead ? m_state->cinfo.num_components : 0; }

int cJpegImageReader::ReadHeader(uint32_t& width, uint32_t& height) {
    State& s = *m_state;
    if (s.failed)
        return -1;
    if (!s.headerRead) {
        // jpeg_mem_src takes an unsigned long, which has 32 bits on some platforms, hence the
        // upper limit.
        if (!s.bytes || s.length < 3 || s.length > 0xFFFFFFFFu) {
            s.failed = true;
            return -1;
        }
        if (!s.created) {
            std::memset(&s.cinfo, 0, sizeof(s.cinfo));
            // jpeg_create_decompress keeps err but wipes the other fields, so the error manager
            // goes in before it, the memory limit and progress hook after it.
            s.cinfo.err = jpeg_std_error(&s.error.mgr);
            s.error.mgr.error_exit = &State::OnError;
            s.error.mgr.emit_message = &State::OnMessage;
            s.error.warnings = 0;
            jpeg_create_decompress(&s.cinfo);
            s.created = true;
            s.cinfo.mem->max_memory_to_use = kMaxDecoderMemory;
            s.progress.progress_monitor = &State::OnProgress;
            s.cinfo.progress = &s.progress;
        }
        // A jump may only land in a function that is still running, so ReadHeader and Run each set
        // their own target.
        if (setjmp(s.error.jump)) {
            LOG_WARN("JPEG header unreadable: %s", s.error.message);
            jpeg_abort_decompress(&s.cinfo);
            s.failed = true;
            return -1;
        }
        // Starts at the first byte each time, which is what makes a second decode possible.
        jpeg_mem_src(&s.cinfo, s.bytes, static_cast<unsigned long>(s.length));
        if (jpeg_read_header(&s.cinfo, TRUE) != JPEG_HEADER_OK) {
            s.failed = true;
            return -1;
        }
        // Refused before the decoder sets up its buffers for an image of the claimed size.
        if (!IsImageSizeAllowed(s.cinfo.image_width, s.cinfo.image_height)) {
            LOG_WARN("JPEG image size %ux%u refused", s.cinfo.image_width, s.cinfo.image_height);
            jpeg_abort_decompress(&s.cinfo);
            s.failed = true;
            return -1;
        }
        s.headerRead = true;
    }
    width = s.cinfo.image_width;
    height = s.cinfo.image_height;
    return 1;
}

// The maxima mean no clipping: rows are decoded straight into bits, which must hold the full image
// height.
int cJpegImageReader::Decode(uint8_t* bits, uint32_t pitch) { return Run(kDirect, bits, pitch, 0xFFFFFFFFu, 0xFFFFFFFFu); }

int cJpegImageReader::DecodeColour(uint8_t* bits, uint32_t pitch, uint32_t maxWidth, uint32_t maxHeight) {
    return Run(kColour, bits, pitch, maxWidth, maxHeight);
}

int cJpegImageReader::DecodeAlpha(uint8_t* bits, uint32_t pitch, uint32_t maxWidth, uint32_t maxHeight) {
    return Run(kAlpha, bits, pitch, maxWidth, maxHeight);
}

int cJpegImageReader::DecodeArgb(uint8_t* bits, uint32_t pitch, uint32_t maxWidth, uint32_t maxHeight) {
    return Run(kArgb, bits, pitch, maxWidth, maxHeight);
}

int cJpegImageReader::Run(Mode mode, uint8_t* bits, uint32_t pitch, uint32_t maxWidth, uint32_t maxHeight) {
    State& s = *m_state;
    uint32_t width = 0, height = 0;
    if (!bits || ReadHeader(width, height) < 0)
        return -1;
    const int channels = s.cinfo.num_components;
    bool direct = false;
    // The output colour space has to be chosen between reading the header and
    // jpeg_start_decompress.
    switch (mode) {
    case kDirect:
        if (channels == 3)
            s.cinfo.out_color_space = JCS_EXT_BGRA;
        else if (channels == 4)
            s.cinfo.out_color_space = s.cinfo.jpeg_color_space == JCS_YCCK ? JCS_CMYK : s.cinfo.jpeg_color_space;
        else
            return -1;
        direct = true;
        // The library writes width * 4 bytes into each row itself; at width 100, a pitch under 400
        // would make rows overlap.
        if (pitch < width * 4)
            return -1;
        break;
    case kColour:
        if (channels != 3)
            return -1;
        s.cinfo.out_color_space = JCS_EXT_BGR;
        break;
    case kAlpha:
    case kArgb:
        if (channels == 1)
            s.cinfo.out_color_space = JCS_GRAYSCALE;
        else if (channels == 3)
            s.cinfo.out_color_space = JCS_EXT_BGR;
        else
            return -1;
        break;
    }
    const uint32_t outChannels = direct ? 4 : (s.cinfo.out_color_space == JCS_GRAYSCALE ? 1 : 3);
    const uint32_t copyWidth = width < maxWidth ? width : maxWidth;
    const uint32_t copyHeight = height < maxHeight ? height : maxHeight;
    // Full width even when clipping, because the library delivers whole rows: 200 pixels of three
    // channels take 600 bytes.
    if (!direct)
        s.row.resize(static_cast<size_t>(width) * outChannels);

    // Nothing below may own a resource: an error jumps straight back here.
    if (setjmp(s.error.jump)) {
        LOG_WARN("JPEG data undecodable: %s", s.error.message);
        // Ends this image but keeps the decoder object, which the destructor releases.
        jpeg_abort_decompress(&s.cinfo);
        s.failed = true;
        return -1;
    }
    jpeg_start_decompress(&s.cinfo);
    while (s.cinfo.output_scanline < s.cinfo.output_height) {
        const uint32_t y = s.cinfo.output_scanline;
        JSAMPROW target = direct ? bits + static_cast<size_t>(y) * pitch : s.row.data();
        // Stopping early does not count as success: jpeg_finish_decompress raises an error when
        // rows are missing, which ends in the branch above.
        if (jpeg_read_scanlines(&s.cinfo, &target, 1) != 1)
            break;
        // Rows below the clip are still read, since the decoder must reach the last row before it
        // can finish.
        if (direct || y >= copyHeight)
            continue;
        uint8_t* d = bits + static_cast<size_t>(y) * pitch;
        const uint8_t* r = s.row.data();
        for (uint32_t x = 0; x < copyWidth; ++x, d += 4, r += outChannels) {
            switch (mode) {
            case kColour:
                d[0] = r[0];
                d[1] = r[1];
                d[2] = r[2];
                break;
            // Touches byte 3 alone, so colour written by an earlier DecodeColour survives.
            case kAlpha:
                d[3] = r[0];
                break;
            // Grey has one byte per pixel, used three times: level 90 becomes 90, 90, 90, 255.
            default:
                d[0] = r[0];
                d[1] = r[outChannels == 3 ? 1 : 0];
                d[2] = r[outChannels == 3 ? 2 : 0];
                d[3] = 255;
                break;
            }
        }
    }
    jpeg_finish_decompress(&s.cinfo);
    // The decoder is spent; a second decode reads the header again.
    s.headerRead = false;
    return 1;
}

// Compares each length with the bytes that remain, so no subtraction wraps. With 20 bytes and a
// colour length of 6, the alpha length sits at 10 and may be at most 6. If a check fails, both
// parts stay empty.
cJimgImageReader::cJimgImageReader(const uint8_t* bytes, size_t length) {
    if (!bytes || length < 4)
        return;
    const uint32_t colourLength = ReadLE32(bytes);
    if (colourLength > length - 4 || length - 4 - colourLength < 4)
        return;
    const size_t alphaPos = 4 + static_cast<size_t>(colourLength);
    const uint32_t alphaLength = ReadLE32(bytes + alphaPos);
    if (alphaLength > length - alphaPos - 4)
        return;
    m_colour = cByteSpan(bytes + 4, colourLength);
    m_alpha = cByteSpan(bytes + alphaPos + 4, alphaLength);
    m_layoutOk = true;
}

cJimgImageReader::~cJimgImageReader() = default;

int cJimgImageReader::ReadHeader(uint32_t& width, uint32_t& height) {
    if (!m_layoutOk) {
        LOG_WARN("JIMG image: part lengths do not fit the data");
        return -1;
    }
    // Kept between calls, so Decode goes on from a header already read.
    if (!m_colourReader)
        m_colourReader.reset(new cJpegImageReader(m_colour.data, m_colour.size));
    if (m_colourReader->ReadHeader(m_width, m_height) < 0)
        return -1;
    width = m_width;
    height = m_height;
    return 1;
}

int cJimgImageReader::Decode(uint8_t* bits, uint32_t pitch) {
    uint32_t w = 0, h = 0;
    if (ReadHeader(w, h) < 0 || pitch < w * 4)
        return -1;
    if (m_colourReader->DecodeColour(bits, pitch, w, h) < 0)
        return -1;
    // The alpha image may differ in size: only the part both cover is copied.
    cJpegImageReader alpha(m_alpha.data, m_alpha.size);
    // Where the alpha image is smaller, byte 3 of the uncovered pixels keeps what the caller had
    // there. If this half fails, the colour has already been written.
    return alpha.DecodeAlpha(bits, pitch, w, h);
}

bool ReadJpegImage(cByteSpan bytes, cImage& out) {
    out.Clear();
    cJpegImageReader reader(bytes.data, bytes.size);
    uint32_t w = 0, h = 0;
    if (reader.ReadHeader(w, h) < 0)
        return false;
    // Tested before allocating, so a four-channel file costs no pixel memory and gets its own log
    // line.
    if (reader.GetChannels() != 1 && reader.GetChannels() != 3) {
        LOG_WARN("JPEG image with %d channels not supported", reader.GetChannels());
        return false;
    }
    if (!out.Allocate(w, h, kPixelA8R8G8B8))
        return false;
    // A failure midway leaves some rows filled, so the partial picture is discarded.
    if (reader.DecodeArgb(out.pixels.data(), out.pitch, w, h) < 0) {
        out.Clear();
        return false;
    }
    return true;
}
