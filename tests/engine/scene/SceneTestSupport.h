#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/core/Delegate.h"
#include "engine/scene/CollisionShape.h"
#include "engine/scene/GameObject.h"
#include "engine/core/Log.h"
#include "engine/scene/MotionPlayerBase.h"
#include "engine/scene/RenderQueue.h"
#include "engine/scene/Visual.h"
#include "fuzz/BoxShape.h"

namespace scene_test {

// Names of the objects in the order their visuals drew.
using DrawLog = std::vector<std::string>;

// Notes the name of the object an event handler is called with.
class cEventRecorder {
public:
    void On(cGameObject* object) { names.push_back(object ? object->GetName() : "?"); }
    cDelegatePtr Delegate() { return MakeDelegate(this, &cEventRecorder::On); }
    // The names noted since the last call.
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(names);
        return out;
    }
    std::vector<std::string> names;
};

// A visual that draws by writing its owner's name into a log, and keeps
// one clip with settable state so subtree clip control can be checked.
class cLogVisual : public cVisual {
public:
    explicit cLogVisual(DrawLog* log = nullptr) : m_log(log) {}

    bool Draw() override {
        if (m_log)
            m_log->push_back(GetOwner() ? GetOwner()->GetName() : "?");
        return true;
    }
    void Update(float dt) override { updated += dt; ++updates; }
    void SetModel(const std::string& name) override { model = name; }

    float GetClipDuration() override { return duration; }
    float GetClipTime() override { return time; }
    void PlayClip(const std::string& name) override {
        clip = name;
        playing = true;
        time = 0.0f;
    }
    void Resume() override { playing = !clip.empty(); }
    void SetClipLooped(const std::string&, bool loop) override { looped = loop; }
    void SetClipTime(float seconds) override { time = seconds; }
    void SetClipTimeNormalized(float fraction) override { time = duration * fraction; }
    void Pause() override { playing = false; }
    bool IsPlaying() override { return playing; }
    bool IsPlayingClip(const std::string& name) override { return playing && clip == name; }
    bool IsCurrentClip(const std::string& name) override { return clip == name; }
    const std::string& GetClipName() override { return clip; }
    bool IsClipLooped() override { return looped; }
    void UpdateOwnerBounds() override {}
    void SetClipDuration(const std::string& name, float seconds) override { durations.push_back({name, seconds}); }
    void SetTextureOffset(float, float) override {}

    DrawLog* m_log;
    float updated = 0.0f;
    int updates = 0;
    std::string model;
    std::string clip;
    bool playing = false;
    bool looped = false;
    float duration = 0.0f;
    float time = 0.0f;
    std::vector<std::pair<std::string, float>> durations;
};

// A scene object that owns a cLogVisual.
class cVisualObject : public cGameObject {
public:
    cVisualObject(const std::string& name, cGameObject* parent, DrawLog* log = nullptr)
        : cGameObject(name, parent), visual(log) {
        SetVisual(&visual);
    }
    ~cVisualObject() override { SetVisual(nullptr); }

    cLogVisual visual;
};

// Places an object at a translation (local matrix) and sets its colour.
inline void Place(cGameObject& o, float x, float y, float z) {
    o.GetTransform().SetLocalMatrix(MatrixTranslation(x, y, z));
}

// An axis-aligned box hit by the local pick ray's segment.
using ::cBoxShape;

// A motion player that plays named motions of given lengths in plain time.
class cFakeMotionPlayer : public cMotionPlayerBase {
public:
    void Play(const std::string& name) override {
        if (!lengths.count(name))
            return;
        current = name;
        playing = true;
        time = 0.0f;
    }
    void Stop() override { playing = false; }
    void Resume() override { playing = !current.empty(); }
    void Seek(float seconds) override { time = seconds; }
    void Advance(float dt) override { time += dt; }
    bool IsPlaying() const override { return playing; }
    const std::string& GetCurrentMotionName() const override { return current; }
    float GetMotionTime(const std::string& name) const override { return name == current ? time : 0.0f; }
    float GetMotionLength(const std::string& name) const override {
        auto it = lengths.find(name);
        return it == lengths.end() ? 0.0f : it->second;
    }
    void SetMotionLength(const std::string& name, float seconds) override {
        auto it = lengths.find(name);
        if (it != lengths.end())
            it->second = seconds;
    }
    void CaptureBasePose(const cMatrix& local) override { base = local; ++captures; }
    void AddMotion(const std::string& name, float, float, float length, bool) override { lengths[name] = length; }

    std::map<std::string, float> lengths;
    std::string current;
    bool playing = false;
    float time = 0.0f;
    cMatrix base;
    int captures = 0;
};

} // namespace scene_test
