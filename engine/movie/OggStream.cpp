#include "engine/movie/OggStream.h"

#include "engine/core/Log.h"
#include "engine/core/Stream.h"

namespace {
// A file whose streams have not all begun after this many bytes is not a
// movie we can play; the scan stops instead of reading a large file to its end.
constexpr uint32_t kHeaderScanLimit = 1u << 20;
} // namespace

cOggStream::cOggStream(cStream& source, cCriticalSection& lock) : m_source(source), m_lock(lock) {
    ogg_sync_init(&m_sync);
}

cOggStream::~cOggStream() {
    if (m_streamChosen)
        ogg_stream_clear(&m_stream);
    ogg_sync_clear(&m_sync);
}

bool cOggStream::ReadChunk() {
    if (m_eof)
        return false;
    cScopedLock lock(m_lock);
    char* buffer = ogg_sync_buffer(&m_sync, kChunkSize);
    if (!buffer) {
        m_eof = true;
        return false;
    }
    m_source.Seek(static_cast<int32_t>(m_position), 0);
    const uint32_t got = m_source.Read(buffer, kChunkSize);
    ogg_sync_wrote(&m_sync, static_cast<long>(got));
    m_position = m_source.GetPosition();
    if (got == 0)
        m_eof = true;
    return !m_eof;
}

bool cOggStream::ReadPage(ogg_page& page) {
    for (;;) {
        const int result = ogg_sync_pageout(&m_sync, &page);
        if (result > 0)
            return true;
        if (result == 0 && !ReadChunk())
            return false;
        // result < 0: bytes skipped to the next page; try again.
    }
}

void cOggStream::Submit(ogg_page& page) {
    if (ogg_stream_pagein(&m_stream, &page) == 0 && ogg_page_eos(&page))
        m_lastPageSeen = true;
}

int cOggStream::SubmitPages() {
    ogg_page page;
    int count = 0;
    while (ogg_sync_pageout(&m_sync, &page) > 0) {
        Submit(page);
        ++count;
    }
    return count;
}

void cOggStream::ReportCut() {
    if (m_lastPageSeen || m_cutReported || m_headers < 3)
        return;
    m_cutReported = true;
    LOG_ERR("Movie: the %s stream ends before its last page (the file is cut or damaged)", KindName());
}

int cOggStream::NextPacket(ogg_packet& packet) {
    for (;;) {
        const int result = ogg_stream_packetout(&m_stream, &packet);
        if (result != 0)
            return result > 0 ? 1 : -1;
        // Pages already in the sync buffer come first: the last chunk of
        // a file holds pages too.
        if (SubmitPages() > 0)
            continue;
        if (!ReadChunk()) {
            ReportCut();
            return 0;
        }
    }
}

bool cOggStream::SetUp() {
    m_valid = ScanFirstPages() && TakeHeaders();
    return m_valid;
}

bool cOggStream::ScanFirstPages() {
    ogg_page page;
    while (ReadPage(page)) {
        if (!ogg_page_bos(&page)) {
            if (!m_streamChosen)
                return false;
            Submit(page);
            return true;
        }
        if (m_position > kHeaderScanLimit)
            break;
        ogg_stream_state candidate;
        ogg_stream_init(&candidate, ogg_page_serialno(&page));
        ogg_packet packet;
        if (!m_streamChosen && ogg_stream_pagein(&candidate, &page) == 0 &&
            ogg_stream_packetout(&candidate, &packet) == 1 && IsHeader(packet)) {
            m_stream = candidate;
            m_streamChosen = true;
            m_headers = 1;
        } else {
            ogg_stream_clear(&candidate);
        }
    }
    // The file ended (or was too long) within its first pages: a file of
    // headers only still has a stream to decode from.
    return m_streamChosen;
}

bool cOggStream::TakeHeaders() {
    while (m_headers < 3) {
        ogg_packet packet;
        const int result = NextPacket(packet);
        if (result <= 0) {
            LOG_ERR("Movie: the %s stream's headers are %s", KindName(), result == 0 ? "cut short" : "damaged");
            return false;
        }
        const int taken = NextHeader(packet);
        if (taken < 0) {
            LOG_ERR("Movie: bad %s header %d", KindName(), m_headers + 1);
            return false;
        }
        m_headers += taken;
    }
    return true;
}
