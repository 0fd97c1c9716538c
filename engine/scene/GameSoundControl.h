#pragma once
#include <string>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/sound/SoundResource.h"

// The "sound_control" object: sound effects fired at set times of the
// object's keyframe motion. Its properties "sound1", "sound2", ... (read
// once it is built, up to the first empty one) each hold a time, a comma
// and a sound name, optionally followed by a comma and "loop". Every pass
// of the motion over an entry's time plays its sound once; the first update
// only arms the control.
class cGameSoundControl : public cGameObject {
public:
    struct Entry {
        float time = 0.0f;
        bool loop = false;
        cSoundHandle sound;
    };

    cGameSoundControl(const std::string& name, cGameObject* parent);
    ~cGameSoundControl() override;

    const char* GetTypeName() const override { return "sound_control"; }
    void OnCreated() override;
    void Update(float dt) override;

    const std::vector<Entry>& GetEntries() const { return m_entries; }
    // One property text as an entry: no comma gives time 0, no loop, no sound.
    static Entry ParseEntry(const std::string& text);

    static cGameObject* Create(const std::string& name, cGameObject* parent);

private:
    std::vector<Entry> m_entries;
    float m_lastTime = 0.0f;
    bool m_firstUpdate = true;
};
