/*
 * Brings GL objects up to date with the device's textures and buffers, and deletes those whose
 * owners are gone. The Ensure functions compare a resource's content version with the one last
 * sent and upload when they differ; the caller keeps the GL name and that version between calls.
 * ProcessPendingDeletes empties a list shared under a mutex and corrects the cached bindings, so
 * that a reused name is not mistaken for one still bound.
 */
#include "platform/gfx/GfxGlState.h"

#include "platform/gfx/GfxFormat.h"

// GL objects are made, filled and deleted here, on the drawing thread.

namespace gfxgl {

// Leaves the texture bound to the active unit on every path, also when nothing is uploaded.
void EnsureTexture(GfxDeviceGl& gl, cGfxTexture& t, GLuint& name, uint64_t& uploaded, uint64_t& heldBytes,
                   GfxStats& stats) {
    ASSERT_MAIN_THREAD();
    const GlTextureFormat f = GlFormatOf(t.GetFormat());
    const uint64_t version = t.GetContentVersion();
    if (name == 0) {
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        // Only level 0 is ever filled. With GL's default maximum level, a mipmapping filter would
        // find the texture incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        heldBytes = GfxLevelSize(t.GetFormat(), t.GetWidth(), t.GetHeight());
        stats.textureBytes += heldBytes;
        stats.textureBytesHeld += heldBytes;
        stats.textureBytesPeak = std::max(stats.textureBytesPeak, stats.textureBytesHeld);
        if (t.IsRenderTarget()) {
            // A render target gets storage without pixels, since drawing fills it. The test
            // further down keeps memory contents from overwriting what was drawn.
            glTexImage2D(GL_TEXTURE_2D, 0, f.internal, static_cast<GLsizei>(t.GetWidth()),
                         static_cast<GLsizei>(t.GetHeight()), 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
            uploaded = version;
            return;
        }
        // Zero marks a texture with no storage yet, which selects glTexImage2D below. Later
        // versions reuse that storage through glTexSubImage2D.
        uploaded = 0;
    } else {
        glBindTexture(GL_TEXTURE_2D, name);
    }
    if (t.IsRenderTarget() || uploaded == version)
        return;
    const GLsizei w = static_cast<GLsizei>(t.GetWidth()), h = static_cast<GLsizei>(t.GetHeight());
    if (f.compressed)
        glCompressedTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLenum>(f.internal), w, h, 0,
                               static_cast<GLsizei>(GfxLevelSize(t.GetFormat(), t.GetWidth(), t.GetHeight())),
                               t.Data());
    else if (uploaded == 0)
        glTexImage2D(GL_TEXTURE_2D, 0, f.internal, w, h, 0, f.format, f.type, t.Data());
    else
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, f.format, f.type, t.Data());
    uploaded = version;
    ++stats.textureUploads;
    t.OnUploaded(version);
    (void)gl;
}

void EnsureBuffer(cGfxBuffer& b, GLenum target, GLuint& name, uint64_t& uploaded, GfxDeviceGl& gl, GfxStats& stats) {
    ASSERT_MAIN_THREAD();
    const uint64_t version = b.GetContentVersion();
    if (name == 0)
        glGenBuffers(1, &name);
    // Binding comes before the version test, so the buffer is bound on return even when nothing is
    // sent.
    if (target == GL_ARRAY_BUFFER)
        gl.BindArrayBuffer(name);
    else
        gl.BindElementBuffer(name);
    if (uploaded == version)
        return;
    uint32_t begin = 0, end = 0;
    b.TakeWrittenRange(begin, end);
    // GL holds an earlier version: the bytes written since then are enough.
    // A buffer whose lock covers it whole still goes whole, so the driver
    // may give it fresh storage rather than wait for draws that read the old.
    if (uploaded != 0 && begin < end && end - begin < b.GetSize()) {
        // With bytes 256 to 320 of a 4096-byte buffer written, this sends 64 bytes at offset 256.
        glBufferSubData(target, begin, end - begin, b.Data() + begin);
        stats.bufferBytes += end - begin;
    } else {
        glBufferData(target, b.GetSize(), b.Data(),
                     (b.GetUsage() & GFXUSAGE_DYNAMIC) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
        stats.bufferBytes += b.GetSize();
    }
    uploaded = version;
    ++stats.bufferUploads;
}

} // namespace gfxgl

void cGfxDevice::ProcessPendingDeletes() {
    ASSERT_MAIN_THREAD();
    // Lets the usual call with nothing to delete return without taking the lock.
    if (!m_link->hasPending.load(std::memory_order_acquire))
        return;
    std::vector<GfxDeviceLink::Pending> pending;
    {
        std::lock_guard<std::mutex> lock(m_link->mutex);
        // Swapping keeps the lock short: the GL calls run after it is released. The flag is
        // cleared under the same lock, so it stays in step with the list.
        pending.swap(m_link->pending);
        m_link->hasPending.store(false, std::memory_order_release);
    }
    GfxDeviceGl& gl = *m_gl;
    // A deleted name may be reused by GL for a new object: bind everything afresh.
    m_dirty |= gfxgl::kDirtyStages | gfxgl::kDirtyVertex;
    for (const auto& p : pending) {
        if (p.sync)
            glDeleteSync(static_cast<GLsync>(p.sync));
        if (p.kind == 0 /* buffer */ && p.name) {
            if (gl.boundArrayBuffer == p.name)
                gl.boundArrayBuffer = ~0u;
            if (gl.boundElementBuffer == p.name)
                gl.boundElementBuffer = ~0u;
            glDeleteBuffers(1, &p.name);
        } else if (p.kind == 1 /* texture */) {
            // For a texture, aux is the framebuffer made for it, and it goes before the texture
            // does.
            if (p.aux) {
                if (gl.boundFbo == p.aux)
                    gl.boundFbo = ~0u;
                glDeleteFramebuffers(1, &p.aux);
            }
            if (p.name) {
                // The min keeps the unsigned count from wrapping below zero.
                m_stats.textureBytesHeld -= std::min(m_stats.textureBytesHeld, p.bytes);
                for (GfxUnitState& u : gl.units)
                    if (u.texture == p.name)
                        gl.unitsKnown = false;
                glDeleteTextures(1, &p.name);
            }
        }
    }
}
