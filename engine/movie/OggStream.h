#pragma once
#include <ogg/ogg.h>

#include <cstdint>

#include "engine/core/Lock.h"

class cStream;

// One logical stream of an Ogg file, read from a source stream that other
// streams of the same movie share: every seek and read on the source runs
// under the decoder's lock, and each stream keeps its own read position, so
// the sound thread's audio and the main thread's video never disturb each
// other. The Ogg state itself belongs to the one thread that decodes it.
class cOggStream {
public:
    static constexpr uint32_t kChunkSize = 8192;

    cOggStream(cStream& source, cCriticalSection& lock);
    virtual ~cOggStream();
    cOggStream(const cOggStream&) = delete;
    cOggStream& operator=(const cOggStream&) = delete;

    // Finds the stream among the file's first pages and takes its three
    // header packets; false (with a log line) when that fails.
    bool SetUp();
    bool IsValid() const { return m_valid; }
    bool IsEof() const { return m_eof; }

protected:
    // Does this first packet of a logical stream start our kind of stream?
    virtual bool IsHeader(ogg_packet& packet) = 0;
    // Takes the next header packet: 1 taken, 0 needs more data, < 0 error.
    virtual int NextHeader(ogg_packet& packet) = 0;
    virtual const char* KindName() const = 0;

    // Reads the next chunk into the sync state; false at the end of the file.
    bool ReadChunk();
    // Hands every complete page to the stream state (pages of other streams
    // are dropped); answers how many pages there were.
    int SubmitPages();
    // The next packet of our stream, reading more of the file as needed:
    // 1 a packet, 0 the file ended, < 0 a gap or a damaged packet.
    int NextPacket(ogg_packet& packet);

    int m_headers = 0;
    bool m_valid = true;
    bool m_streamChosen = false;
    ogg_stream_state m_stream{};

private:
    bool ScanFirstPages();
    bool TakeHeaders();
    bool ReadPage(ogg_page& page);
    void Submit(ogg_page& page);
    void ReportCut();

    cStream& m_source;
    cCriticalSection& m_lock;
    uint32_t m_position = 0;
    bool m_eof = false;
    // The stream's last page arrived; an end of file before it is a cut file.
    bool m_lastPageSeen = false;
    bool m_cutReported = false;
    ogg_sync_state m_sync{};
};
