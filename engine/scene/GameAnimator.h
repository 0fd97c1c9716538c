#pragma once
#include <string>

class cGameObject;

// Clip control over the visuals of an object's whole subtree. Commands go
// to every visual of the subtree (the by-name forms only to visuals whose
// current clip has that name); IsPlaying asks the own visual and the visible
// descendants; durations and times are the largest over the subtree.
class cGameAnimator {
public:
    explicit cGameAnimator(cGameObject* object) : m_object(object) {}
    cGameAnimator(const cGameAnimator&) = delete;
    cGameAnimator& operator=(const cGameAnimator&) = delete;

    void PlayClip(const std::string& name);
    void SetClipLooped(const std::string& name, bool loop);
    void SetClipDuration(const std::string& name, float seconds);
    void Pause();
    void Resume();
    void PauseClip(const std::string& name);
    void ResumeClip(const std::string& name);
    void SetClipTimeNormalized(float fraction);
    void SetClipTimeNormalizedFor(const std::string& name, float fraction);

    bool IsPlaying() const;
    bool IsPlayingClip(const std::string& name) const;
    // Largest clip duration over the subtree's playing visuals.
    float GetDuration() const;
    // Largest clip duration over the visuals whose current clip is name.
    float GetClipDuration(const std::string& name) const;
    // Largest clip time over the subtree's playing visuals.
    float GetTime() const;
    const std::string& GetClipName() const;
    // Largest time of the clip over the visuals whose clip it is, divided by
    // GetClipDuration (name); 0 when that is 0.
    float GetClipProgress(const std::string& name) const;

private:
    cGameObject* m_object;
};
