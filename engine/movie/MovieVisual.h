#pragma once
#include <map>
#include <memory>
#include <string>

#include "engine/movie/MovieInstance.h"
#include "engine/render/TextMesh.h"
#include "engine/scene/ModelVisual.h"

class cDirectXTexture;

// The visual of movie player objects: a model (a quad of a mesh scene)
// whose first material shows the movie's frame, with the subtitles drawn
// one unit in front of it. Clips whose names begin "movie_" are the movie:
// starting one plays the movie named by the "video" property from its
// start, and the clip plays as long as the movie has picture or sound left.
// Properties: "video", "subtitle" (an XML subtitle resource), "font_id" and
// "y" (the subtitles' height); "shader", "filter" and "model" as for models.
class cMovieVisual : public cModelVisual {
public:
    cMovieVisual();
    ~cMovieVisual() override;

    void Attach(cGameObject* owner) override;

    void PlayClip(const std::string& name) override;
    void Pause() override;
    void Resume() override {}
    bool IsPlaying() override;
    bool IsPlayingClip(const std::string& name) override;
    bool IsCurrentClip(const std::string& name) override { return name == m_clipName; }
    const std::string& GetClipName() override { return m_clipName; }
    bool IsClipLooped() override { return false; }
    float GetClipDuration() override { return 0.0f; }
    float GetClipTime() override { return 0.0f; }
    void SetClipLooped(const std::string&, bool) override {}
    void SetClipTime(float) override {}
    void SetClipTimeNormalized(float) override {}
    void SetClipDuration(const std::string& name, float seconds) override;

    void Update(float dt) override;
    bool Draw() override;

    void SetVideoName(const std::string& name) { m_videoName = name; }
    const std::string& GetVideoName() const { return m_videoName; }
    // Reads the entries of the XML subtitle resource of that name (none when it is missing).
    void SetSubtitleName(const std::string& name);
    void SetFontId(int id);
    bool HasClip(const std::string& name) const { return m_clips.count(name) != 0; }
    cMovieInstance& GetInstance() { return m_instance; }
    cDirectXTexture* GetTexture() const { return m_texture.get(); }

private:
    void RebuildSubtitle();
    void DrawSubtitle();
    bool HasParts();

    float m_subtitleY = 10.0f;
    cTextMesh m_subtitleMesh;
    const cSubtitleEntry* m_shownEntry = nullptr;
    std::string m_clipName;
    cMovieInstance m_instance;
    std::string m_videoName;
    std::map<std::string, float> m_clips;
    std::unique_ptr<cDirectXTexture> m_texture;
};
