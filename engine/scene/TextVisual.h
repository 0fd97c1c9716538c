#pragma once
#include <string>

#include "engine/core/StringUtils.h"
#include "engine/render/TextMesh.h"
#include "engine/scene/ModelHandle.h"
#include "engine/scene/ModelVisual.h"
#include "engine/scene/Visual.h"

// The visual of objects that show a line or block of text in one of the
// game's fonts. The layout box is the bounding box of the object's model
// (set from the scene file): its size is the box, its minimum corner is
// where the text sits. The text mesh is rebuilt at the first draw after a
// change (text, font, alignment, short form) or a device reset, and drawn
// in the owner's colour.
//
// The "appear" animation counts two vertices every 0.05 seconds while
// "appear_text" and "anim_text" are on; until it ends only the same share
// of the text's glyphs, from its start, is drawn. It also answers picking for its
// owner with the owner's box.
class cTextVisual : public cNoClipVisual, public cHitShape {
public:
    // Seconds between two reveal steps.
    static constexpr float kRevealStep = 0.05f;

    cTextVisual();
    ~cTextVisual() override;

    // Registers "appear_text", "anim_text", "anim_restart" and "short_text"
    // on the owner and answers the owner's picking.
    void Attach(cGameObject* owner) override;
    bool IsPlaying() override;
    cTextMesh* GetTextBlock() override { return &m_mesh; }
    const cMatrix& GetTransform() override { return m_transform; }
    const cBoundBox& GetBoundingBox() override { return m_bounds; }
    // Reads the text of its key again and takes the font of its id.
    void ReloadResources() override;
    bool Draw() override;
    void Update(float dt) override;
    // The model whose bounding box is the layout box.
    void SetModel(const std::string& name) override;

    // Setters of the object types that show text. The text of a key is
    // read again at every ReloadResources; a text set directly forgets the key.
    void SetText(const wstring16& text);
    void SetTextKey(const std::string& key);
    void SetFontId(int id);
    // First letter "c" centre, "r" right, else left; second letter "c"
    // middle, "t" top, else bottom.
    void SetAlignment(const std::string& code);
    void SetShortText(bool on);
    bool GetShortText() const { return m_shortText; }
    void SetReplaceMissingCharacters(bool on) { m_replaceMissing = on; }
    void RestartAnimation();
    // Builds the mesh now when a change or a device reset asks for it, so
    // an owner can adjust the built block before it is drawn.
    void Prepare();

    const wstring16& GetText() const { return m_text; }
    const std::string& GetTextKey() const { return m_textKey; }
    int GetFontId() const { return m_fontId; }
    int GetAlignment() const { return m_alignment; }
    bool IsDirty() const { return m_dirty; }
    int GetRevealed() const { return m_revealed; }
    bool GetAppearText() const { return m_appearText; }
    bool GetAnimText() const { return m_animText; }

    // Picking against the owner's box.
    const cBoundBox& GetHitBox() override { return m_bounds; }
    bool IntersectsSegment(const cRay& segment) override;
    bool IntersectRay(const cRay& ray, cVector3& point) override;

private:
    void Rebuild();
    void MarkDirty() {
        if (m_fontId != -1)
            m_dirty = true;
    }
    uint32_t VertexCount() const { return m_mesh.GetVertexCount(); }

    cDeviceModelInstance m_boxModel;
    cBoundBox m_bounds;
    cMatrix m_transform;
    int m_fontId = -1;
    wstring16 m_text;
    cTextMesh m_mesh;
    int m_alignment = 0;
    bool m_dirty = false;
    bool m_appearText = false;
    bool m_animText = false;
    int m_revealed = 0;
    float m_timer = kRevealStep;
    bool m_shortText = false;
    bool m_replaceMissing = false;
    std::string m_textKey;
    // The key names no text and nobody was told yet.
    bool m_keyMissing = false;
};
