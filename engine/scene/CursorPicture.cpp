/*
 * Turns a named image resource into a window cursor: the raw bytes are copied out under the
 * resource manager's lock, decoded and checked, then flattened into one pixel array for the
 * platform call. A failure at any check ends the path before a cursor is requested.
 */
#include "engine/scene/CursorPicture.h"

#include <vector>

#include "engine/core/Lock.h"
#include "engine/core/Log.h"
#include "engine/core/MemoryStream.h"
#include "engine/image/ImageFile.h"
#include "engine/render/ResourceTexture.h"
#include "engine/resources/ResourceManager.h"

namespace {

// The resource's bytes, read under the manager's lock (pack entries share
// the pack file's position); the texture itself is not loaded.
bool ReadImageBytes(const std::string& imageName, cMemoryStream& bytes) {
    cResourceManager* manager = cResourceManager::Instance();
    // Held until the return, so it covers both the lookup and the read; decoding runs in the
    // caller after it is released.
    cScopedLock lock(manager->GetLock());
    const auto& textures = ResourceRegistry<cResourceTexture>::GetMap();
    auto it = textures.find(imageName);
    return it != textures.end() && it->second->GetSource().ReadTo(bytes);
}

} // namespace

bool ReadCursorImage(const std::string& imageName, cImage& out) {
    cMemoryStream bytes;
    if (!ReadImageBytes(imageName, bytes)) {
        LOG_ERR("Cursor image not found: %s", imageName.c_str());
        return false;
    }
    const cByteSpan span(bytes.GetData(), bytes.GetSize());
    // The format is looked at only after a successful decode. When this check or the size check
    // below fails, out may already have been written.
    if (!DecodeImageFile(span, out) || out.format != kPixelA8R8G8B8) {
        LOG_ERR("Cursor image %s is not a picture a cursor can show", imageName.c_str());
        return false;
    }
    if (out.width > static_cast<uint32_t>(kMaxWindowCursorSide) ||
        out.height > static_cast<uint32_t>(kMaxWindowCursorSide)) {
        LOG_ERR("Cursor image %s is %ux%u; a cursor is at most %d pixels wide and high", imageName.c_str(),
                out.width, out.height, kMaxWindowCursorSide);
        return false;
    }
    return true;
}

WindowCursorHandle LoadPictureCursor(const sCursorPicture& picture) {
    cImage image;
    if (!ReadCursorImage(picture.image, image))
        return nullptr;
    std::vector<uint32_t> argb;
    argb.reserve(static_cast<size_t>(image.width) * image.height);
    // Row by row from y = 0, so pixel (x, y) lands at y * width + x: in a 32-wide image (3, 2) is
    // element 67.
    for (uint32_t y = 0; y < image.height; ++y)
        for (uint32_t x = 0; x < image.width; ++x)
            argb.push_back(image.ArgbAt(x, y));
    return CreateColorWindowCursor(argb.data(), static_cast<int>(image.width), static_cast<int>(image.height),
                                   picture.hotX, picture.hotY);
}
