/*
 * Reads numbered text properties into timed sound entries when the object is created, then on each
 * update compares the motion's key time with the one kept from before and plays the entries passed
 * in between. Creation has to come before the updates that should sound, since the entry list is
 * filled nowhere else.
 */
#include "engine/scene/GameSoundControl.h"

#include "engine/core/PropertyValue.h"
#include "engine/core/StringUtils.h"
#include "engine/sound/SoundPlayer.h"

cGameSoundControl::cGameSoundControl(const std::string& name, cGameObject* parent) : cGameObject(name, parent) {}

cGameSoundControl::~cGameSoundControl() = default;

cGameObject* cGameSoundControl::Create(const std::string& name, cGameObject* parent) {
    return new cGameSoundControl(name, parent);
}

// Text "1.5, boom, loop" is cut at the first comma into time 1.5 and "boom, loop", then at the
// next comma into the name "boom" and the flag "loop". The flag must match exactly; other text
// there leaves loop false.
cGameSoundControl::Entry cGameSoundControl::ParseEntry(const std::string& text) {
    Entry entry;
    const size_t comma = text.find(',');
    if (comma == std::string::npos)
        return entry;
    entry.time = TextToFloat(text.substr(0, comma));
    std::string rest = text.substr(comma + 1);
    TrimString(rest);
    const size_t second = rest.find(',');
    if (second != std::string::npos) {
        std::string flag = rest.substr(second + 1);
        TrimString(flag);
        entry.loop = flag == "loop";
        // What stands before the second comma is the name, spaces and all.
        rest.resize(second);
    }
    entry.sound.SetByName(rest);
    return entry;
}

void cGameSoundControl::OnCreated() {
    cGameObject::OnCreated();
    // Numbering starts at 1 and a gap ends it: with "sound1" and "sound3" set, only the first is
    // read.
    for (int n = 1;; ++n) {
        const std::string text = Properties().GetString("sound" + IntToText(n));
        if (text.empty())
            break;
        m_entries.push_back(ParseEntry(text));
    }
}

void cGameSoundControl::Update(float dt) {
    const float previous = m_lastTime;
    cGameObject::Update(dt);
    if (!m_firstUpdate && Motion().IsPlaying()) {
        const cMotionPlayerBase* player = Motion().GetPlayer();
        const float now = player ? player->GetKeyTime() : 0.0f;
        m_lastTime = now;
        // The interval excludes its start and includes its end, so neighbouring updates don't both
        // play an entry: one at 0.5 plays on the step from 0.4 to 0.5 and not on the step from 0.5
        // to 0.6.
        for (const Entry& entry : m_entries)
            if (previous < entry.time && entry.time <= now)
                cSoundPlayer::Instance()->PlayEffect(entry.sound, entry.loop, 0.0f, 1.0f);
    }
    m_firstUpdate = false;
}
