#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Singleton.h"
#include "engine/core/StringUtils.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TextVisual.h"

class cDirectXTexture;

// "system_text": a text object (the properties of "text" objects) that may
// also carry a texture of its own, rendered from a system font. The system
// text manager tracks which system texts draw frame by frame and frees the
// texture of one that stopped being drawn; it is made again when needed.
// The face, size and colour are kept for that rendering.
class cGameSystemText : public cGameObject {
public:
    cGameSystemText(const std::string& name, cGameObject* parent);
    ~cGameSystemText() override;

    const char* GetTypeName() const override { return "system_text"; }
    // Tells the manager it draws, then draws as a text object.
    bool Render() override;

    cTextVisual& GetTextVisual() { return m_textVisual; }
    cDirectXTexture* GetTexture() const { return m_texture.get(); }
    // Takes the texture (null frees the current one).
    void SetTexture(std::unique_ptr<cDirectXTexture> texture);
    // Frees the texture and takes it off stage 0 of the visual's model.
    void ReleaseTexture();

    const std::string& GetFace() const { return m_face; }
    const wstring16& GetWideText() const { return m_wideText; }
    int GetSize() const { return m_size; }
    const float* GetColour() const { return m_colour; }

    static cGameObject* Create(const std::string& name, cGameObject* parent);

private:
    cTextVisual m_textVisual;
    std::string m_face = "Arial";
    wstring16 m_wideText;
    int m_size = 32;
    float m_colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    std::unique_ptr<cDirectXTexture> m_texture;
};

// Which system texts were drawn in this frame and in the one before. A
// frame is taken to begin when a system text draws a second time; the
// textures of those drawn in the frame before and not in this one are
// freed then. Main thread only (the render pass).
class cSystemTextManager : public Singletone<cSystemTextManager> {
public:
    // Records that the object draws in this frame.
    void NoteDrawn(cGameSystemText* text);
    // Forgets the object (its destructor calls it).
    void Remove(cGameSystemText* text);
    // Frees the textures of the texts drawn last frame and not in this one.
    void ReleaseUndrawn();

    const std::vector<cGameSystemText*>& Current() const { return m_lists[m_current]; }
    const std::vector<cGameSystemText*>& Previous() const { return m_lists[1 - m_current]; }

private:
    friend class Singletone<cSystemTextManager>;
    cSystemTextManager() = default;

    std::vector<cGameSystemText*> m_lists[2];
    int m_current = 0;
};
