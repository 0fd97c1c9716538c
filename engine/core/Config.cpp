#include "Config.h"

#include <algorithm>
#include <cstring>

#include "Log.h"
#include "NameRegistry.h"
#include "StringUtils.h"

namespace {

// Keys whose values the program sets itself from where it runs; a settings
// file must not be able to move where logs and profiles are written.
const char* const kDerivedKeys[] = {
    cConfig::kShortName,       cConfig::kLogDirectory,       cConfig::kEngineDirectory,
    cConfig::kApplicationName, cConfig::kApplicationVersion, cConfig::kLog,
};

const char* const kKnownSettingKeys[] = {
    cConfig::kMusicVolume, cConfig::kSoundVolume,    cConfig::kLowQuality,       cConfig::kHardwareCursor,
    cConfig::kSystemCursor, cConfig::kVideoX,        cConfig::kVideoY,           cConfig::kVideoWidth,
    cConfig::kVideoHeight, cConfig::kVideoBpp,       cConfig::kVideoWindow,      cConfig::kVideoWidescreen,
    cConfig::kVideoSyncInterval,
};

template <size_t N>
bool InList(const char* const (&list)[N], const std::string& key) {
    return std::any_of(std::begin(list), std::end(list), [&](const char* k) { return key == k; });
}

} // namespace

cConfig::cConfig() {
    SetString(kMusicVolume, "0.7");
    SetString(kSoundVolume, "0.7");
    SetString(kApplicationName, "");
    SetString(kApplicationVersion, "");
    SetString(kLog, "true");
    SetString(kLowQuality, "false");
    RegisterSavedKey(kLowQuality);
}

cConfig::~cConfig() = default;

bool cConfig::IsDerivedKey(const std::string& key) { return InList(kDerivedKeys, key); }

bool cConfig::IsKnownSettingKey(const std::string& key) { return InList(kKnownSettingKeys, key); }

bool cConfig::GetString(const std::string& key, std::string& out) const { return m_values.GetString(key, out); }

std::string cConfig::GetString(const std::string& key, const std::string& fallback) const {
    std::string out = fallback;
    m_values.GetString(key, out);
    return out;
}

bool cConfig::SetString(const std::string& key, const std::string& text) { return m_values.SetString(key, text); }

bool cConfig::HasValue(const std::string& key) const {
    return m_values.HasValue(cNameRegistry::Instance()->GetId(key));
}

int cConfig::GetInt(const std::string& key, int fallback) const {
    std::string text;
    return GetString(key, text) ? TextToInt(text) : fallback;
}

float cConfig::GetFloat(const std::string& key, float fallback) const {
    std::string text;
    return GetString(key, text) ? TextToFloat(text) : fallback;
}

bool cConfig::GetBool(const std::string& key, bool fallback) const {
    std::string text;
    if (!GetString(key, text))
        return fallback;
    bool value = false;
    ParseBool(text, value);
    return value;
}

void cConfig::SetInt(const std::string& key, int value) { SetString(key, IntToText(value)); }

void cConfig::SetFloat(const std::string& key, float value) { SetString(key, FloatToText(value)); }

void cConfig::SetBool(const std::string& key, bool value) { SetString(key, BoolToString(value)); }

void cConfig::RegisterSavedKey(const std::string& key) {
    if (!IsSavedKey(key))
        m_savedKeys.push_back(key);
}

bool cConfig::IsSavedKey(const std::string& key) const {
    return std::find(m_savedKeys.begin(), m_savedKeys.end(), key) != m_savedKeys.end();
}

void cConfig::Bind(const std::string& key, const cPropertyValuePtr& value, bool save) {
    m_values.Install(key, value);
    if (save)
        RegisterSavedKey(key);
}

void cConfig::BindBool(const std::string& key, bool* member, bool save) {
    Bind(key, cPropertyValuePtr(new cBoolBinder(member)), save);
}

void cConfig::BindInt(const std::string& key, int* member, bool save) {
    Bind(key, cPropertyValuePtr(new cIntBinder(member)), save);
}

void cConfig::BindFloat(const std::string& key, float* member, bool save) {
    Bind(key, cPropertyValuePtr(new cFloatBinder(member)), save);
}

void cConfig::BindString(const std::string& key, std::string* member, bool save) {
    Bind(key, cPropertyValuePtr(new cStringBinder(member)), save);
}

void cConfig::Unbind(const std::string& key) { m_values.Unbind(key); }

bool cConfig::AcceptsFileKey(const std::string& key) const {
    if (IsDerivedKey(key))
        return false;
    return IsKnownSettingKey(key) || IsSavedKey(key);
}

bool cConfig::IsSaneVideoValue(const std::string& key, const std::string& text) {
    if (key.compare(0, 6, "video.") != 0)
        return true;
    if (key == kVideoWindow || key == kVideoWidescreen)
        return true; // any text reads as a bool
    // The numeric keys must be whole decimal numbers in their range.
    std::string trimmed = text;
    TrimString(trimmed);
    size_t i = (!trimmed.empty() && (trimmed[0] == '-' || trimmed[0] == '+')) ? 1 : 0;
    if (i == trimmed.size() || trimmed.size() - i > 9)
        return false;
    for (size_t k = i; k < trimmed.size(); ++k)
        if (trimmed[k] < '0' || trimmed[k] > '9')
            return false;
    const int value = TextToInt(trimmed);
    if (key == kVideoWidth || key == kVideoHeight)
        return value >= 320 && value <= 16384;
    if (key == kVideoBpp)
        return value == 16 || value == 24 || value == 32;
    if (key == kVideoSyncInterval)
        return value >= 0 && value <= 4;
    if (key == kVideoX || key == kVideoY)
        return value >= -32768 && value <= 32767;
    return true;
}

bool cConfig::Load() {
    LOG_ERR("Settings: loading is not available in this build\n");
    return false;
}

bool cConfig::Save() {
    LOG_ERR("Settings: saving is not available in this build\n");
    return false;
}
