#pragma once
#include "engine/math/Matrix.h"

// The screen orientation holder. Kinds 1 and 2 are portrait, 4 and 8
// landscape; the application's kind stays 0 here, so the projection
// orientation matrix stays identity, but cameras and the render queue
// compare the kind and the render-target flag with their own stamps.
class cScreenOrientation {
public:
    virtual ~cScreenOrientation() = default;
    virtual void SetOrientation(int kind, bool renderTarget);
    // Whether the orientation may move between the portrait and landscape classes.
    virtual bool MayChangeClass() const { return true; }

    int GetKind() const { return m_kind; }
    bool IsRenderTarget() const { return m_renderTarget; }
    const cMatrix& GetProjectionMatrix() const { return m_matrices[3]; }

private:
    static bool IsPortrait(int kind) { return kind == 1 || kind == 2; }
    cMatrix m_matrices[4];
    int m_kind = 0;
    bool m_renderTarget = false;
};
