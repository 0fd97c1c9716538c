#pragma once
#include "engine/core/Singleton.h"
#include "engine/render/DeviceResource.h"
#include "engine/render/GraphicsTextBase.h"

// The one text renderer of the program: lays out and draws text and keeps
// the font table (cGraphicsTextBase). Made on first use (the configuration
// loader registers fonts early); a device resource whose buffers come back
// by themselves, so a reset asks nothing of it.
class cTextRenderer : public Singletone<cTextRenderer>, public cDeviceResource {
public:
    ~cTextRenderer() override;

    cGraphicsTextBase& Text() { return m_text; }

private:
    friend class Singletone<cTextRenderer>;
    cTextRenderer();

    cGraphicsTextBase m_text;
};
