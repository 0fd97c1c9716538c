#pragma once
#include <cstdint>
#include <memory>

#include "engine/render/DirectXElementBuffer.h"

class cGfxIndexBuffer;

// A buffer of 16-bit indices.
class cDirectXIndexBuffer : public cDirectXElementBuffer {
public:
    cDirectXIndexBuffer();
    ~cDirectXIndexBuffer() override;

    // Locks n indices from first (n = 0: to the end of the count). Null for
    // an empty or out-of-range request.
    uint16_t* Lock(uint32_t first, uint32_t n, int flags) {
        return reinterpret_cast<uint16_t*>(LockElements(first, n, flags));
    }
    void Append(const uint16_t* indices, uint32_t n) { AppendElements(indices, n); }
    // Count and capacity become exactly n.
    void SetData(const uint16_t* indices, uint32_t n);
    // Makes it the device's index buffer unless it already is.
    void Bind();

    std::shared_ptr<cGfxIndexBuffer> GetBuffer() const;

    // The bound buffer is forgotten at every frame start.
    static const cDirectXIndexBuffer* GetBound();
    static void ForgetBound();

private:
    std::shared_ptr<cGfxBuffer> MakeStorage(cGfxDevice& device, uint32_t bytes, uint32_t usage,
                                            uint32_t pool) override;
    void ForgetBinding() override;
};
