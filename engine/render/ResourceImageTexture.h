#pragma once
#include <future>
#include <memory>

#include "engine/render/ResourceTexture.h"

// The generic "texture" type: an encoded image file (PNG, TGA, BMP, DDS,
// PVR, GIM) decoded in the default texture format (DDS files keep theirs).
class cResourceImageTexture : public cResourceType<cResourceImageTexture, cResourceTexture> {
public:
    static constexpr const char* kTypeName = "texture";

    cResourceImageTexture(const std::string& name, const cResourceSource& source);
    ~cResourceImageTexture() override;
    // False only when the bytes cannot be read; a file that decodes to
    // nothing leaves an empty texture (logged).
    bool Load() override;
    // Files that are compressed already (by their file name) are stored as they are.
    bool CanCompress() const override;

    // Reads the file now and decodes it on one of a few shared worker
    // threads (at most four, however many textures ask), so that the next
    // Load takes the picture (waiting for it if need be) instead of decoding
    // it then. Start-up uses it for textures it knows it will show soon, so
    // the decoding runs beside other work. Nothing happens while the texture
    // is loaded or a decode is on its way already, nor when no worker thread
    // could be started; answers whether one started. Call under the
    // resource manager's lock, as Load runs.
    bool DecodeAhead();
    // Lets go of every picture decoded ahead that no load has taken (a
    // decode still under way finishes into nothing): a guess that did not come true would
    // otherwise hold its pixels for the rest of the process. A later load of
    // such a texture decodes its file as any load does. Takes the resource
    // manager's lock; answers how many pictures went.
    static int DropUnclaimedDecodes();

private:
    struct sAhead;
    // Taken (and cleared) by the next Load. The decode owns its bytes and
    // its result, so the resource may go before it ends.
    std::unique_ptr<sAhead> m_ahead;
};
