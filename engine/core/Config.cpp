/*
 * Keeps the program's settings as text under string keys, converts them to numbers and bools on
 * access, and stores some of them in an XML file in the user's folder. The constructor sets
 * defaults, Load lays the accepted values of the file over them, and Save writes the keys
 * registered as saved. The short name must be set before Load, because the folder and the file
 * name come from it. m_fileDamaged links the two halves: a file that Load could not use is put
 * aside by the next Save before a new one is written.
 */
#include "engine/core/Config.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/core/FileStream.h"
#include "engine/core/Folders.h"
#include "engine/core/Log.h"
#include "engine/core/MemoryStream.h"
#include "engine/core/NameRegistry.h"
#include "engine/core/StringUtils.h"
#include "platform/system/SystemFile.h"
#include "engine/core/XmlDocument.h"

namespace {

// Keys whose values the program sets itself from where it runs; a settings
// file must not be able to move where logs and profiles are written.
const char* const kDerivedKeys[] = {
    cConfig::kShortName,       cConfig::kLogDirectory,       cConfig::kEngineDirectory,
    cConfig::kApplicationName, cConfig::kApplicationVersion, cConfig::kLog,
};

// Keys a settings file may set even when nobody has registered them for saving. Being listed here
// does not make Save write them.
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

// Defaults have to stand before Load, which replaces only what the file names. Of these keys just
// kLowQuality is registered here; the volumes are written by Save only once someone registers
// them.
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

// The fallback covers a missing key only; text that is present goes to TextToInt whatever it
// holds.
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
    // An existing key does not give the fallback: value starts as false, and that comes back when
    // ParseBool sets nothing.
    bool value = false;
    ParseBool(text, value);
    return value;
}

void cConfig::SetInt(const std::string& key, int value) { SetString(key, IntToText(value)); }

void cConfig::SetFloat(const std::string& key, float value) { SetString(key, FloatToText(value)); }

void cConfig::SetBool(const std::string& key, bool value) { SetString(key, BoolToString(value)); }

// The check keeps the list free of duplicates, so Save writes one item per key, in order of
// registration.
void cConfig::RegisterSavedKey(const std::string& key) {
    if (!IsSavedKey(key))
        m_savedKeys.push_back(key);
}

bool cConfig::IsSavedKey(const std::string& key) const {
    return std::find(m_savedKeys.begin(), m_savedKeys.end(), key) != m_savedKeys.end();
}

// Passing save as false does not take back an earlier registration of the same key.
void cConfig::Bind(const std::string& key, const cPropertyValuePtr& value, bool save) {
    m_values.Install(key, value);
    if (save)
        RegisterSavedKey(key);
}

// Only the member's address is handed to the binder, so the member has to outlive the binding; its
// owner calls Unbind before it goes away. The same holds for the other typed binds.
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

// The key stays in m_savedKeys, so a later Save still writes an item for it.
void cConfig::Unbind(const std::string& key) { m_values.Unbind(key); }

// The derived test comes first, so such a key is refused even if it was registered as saved. Other
// keys outside the known list must be registered before Load, or their values in the file are
// ignored.
bool cConfig::AcceptsFileKey(const std::string& key) const {
    if (IsDerivedKey(key))
        return false;
    return IsKnownSettingKey(key) || IsSavedKey(key);
}

// Checks the text of "video." keys before it can replace a default; other keys pass untested. For
// a width, "+1280" passes (one sign, four digits, within 320 to 16384), "1280.5" fails at the
// point and "200" fails the range.
bool cConfig::IsSaneVideoValue(const std::string& key, const std::string& text) {
    if (key.compare(0, 6, "video.") != 0)
        return true;
    if (key == kVideoWindow || key == kVideoWidescreen)
        return true; // any text reads as a bool
    // The numeric keys must be whole decimal numbers in their range.
    std::string trimmed = text;
    TrimString(trimmed);
    // i is the number of sign characters, so i == size catches both empty text and a lone sign.
    // Nine digits at most keep the value within 999999999, which fits a 32-bit int.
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

// Only a folder that cannot be made gives false. An unreadable settings file still counts as
// loaded, with the defaults in force.
bool cConfig::Load() {
    if (!MakeProfileFolder())
        return false;
    ReadSettingsFile();
    return true;
}

bool cConfig::MakeProfileFolder() {
    const std::string shortName = GetString(kShortName);
    if (shortName.empty())
        LOG_WARN("Settings: no short name set before loading\n");
    m_profileFolder = GetUserDataFolder(shortName);
    if (m_profileFolder.empty() || !CreateDirectoryTree(m_profileFolder)) {
        m_loadError = "Can not create profile folder: " + m_profileFolder;
        LOG_ERR("%s\n", m_loadError.c_str());
        // An empty path makes Save refuse and ReadSettingsFile return at once, so a path from an
        // earlier Load is not used by mistake.
        m_settingsPath.clear();
        return false;
    }
    m_loadError.clear();
    m_settingsPath = m_profileFolder + "/" + shortName + ".xml";
    // Set before the file is read; both are derived keys, so the file cannot change them
    // afterwards.
    SetString(kLogDirectory, m_profileFolder);
    SetString(kEngineDirectory, m_profileFolder);
    return true;
}

void cConfig::ReadSettingsFile() {
    // Each load judges the file afresh. A missing file is not a damaged one, so the next Save has
    // nothing to put aside.
    m_fileDamaged = false;
    if (m_settingsPath.empty() || !platform::PathExists(m_settingsPath))
        return; // first run: the defaults stand
    cFileStream file(m_settingsPath, kOpenExisting, kAccessRead, kShareRead);
    if (file.IsOpen() && file.GetFullSize() > kMaxSettingsFileBytes) {
        // Not read at all: a huge file would cost its size in memory and
        // time at every start, or end the start where memory is limited.
        LOG_WARN("Settings file \"%s\" is larger than a settings file can be (%lld bytes, at most %u); the defaults "
                 "are used\n",
                 m_settingsPath.c_str(), static_cast<long long>(file.GetFullSize()), kMaxSettingsFileBytes);
        m_fileDamaged = true;
    } else if (!file.IsOpen() || !ReadSettings(file)) {
        LOG_WARN("Settings file \"%s\" cannot be read; the defaults are used\n", m_settingsPath.c_str());
        m_fileDamaged = true;
    }
}

// Both failures come before the first SetString, so a false answer means no setting was changed.
// After that a bad item is skipped alone, and of two usable items with the same id the later one
// wins.
bool cConfig::ReadSettings(cStream& stream) {
    cXmlDocument document;
    if (!document.Load(stream, m_settingsPath))
        return false;
    const cXmlNode* items = document.GetRoot().FindChild("config");
    if (!items)
        return false;
    for (const cXmlNode* item = items->GetFirstChild(); item; item = item->GetNext()) {
        std::string key;
        std::string text;
        GetXmlAttribute(key, item, "id", "");
        GetXmlAttribute(text, item, "value", "");
        if (!AcceptsFileKey(key)) {
            LOG_MSG("Settings: \"%s\" in the settings file is not a setting; ignored\n", key.c_str());
            continue;
        }
        if (!IsSaneVideoValue(key, text)) {
            LOG_WARN("Settings: \"%s\" = \"%s\" is not usable; the default is kept\n", key.c_str(), text.c_str());
            continue;
        }
        SetString(key, text);
    }
    return true;
}

// Builds the whole document in memory before touching the disk, so a failure there leaves the
// existing file as it was. Only then is a damaged file put aside and the new one written.
bool cConfig::Save() {
    if (m_settingsPath.empty()) {
        LOG_WARN("Settings not saved: the settings folder is not known\n");
        return false;
    }
    cXmlDocument document("config");
    cXmlNode* items = document.GetRoot().AddChild("config");
    for (const std::string& key : m_savedKeys) {
        cXmlNode* item = items->AddChild("item");
        item->AddAttribute("id")->m_value = key;
        // Starts empty, so a registered key that has no value is still written, with an empty
        // text.
        std::string text;
        GetString(key, text);
        item->AddAttribute("value")->m_value = text;
    }
    cMemoryStream bytes;
    if (!document.Save(bytes)) {
        LOG_ERR("Settings not saved: the document could not be written\n");
        return false;
    }
    // The file may have gone since it was loaded, and then there is nothing to keep. If keeping it
    // fails, the save stops rather than write over the only copy.
    if (m_fileDamaged && platform::PathExists(m_settingsPath) && !KeepDamagedFile())
        return false;
    if (!SaveFileAtomically(m_settingsPath, bytes))
        return false;
    // Cleared only after the write has succeeded; after a failed one, the next Save again puts
    // aside whatever still lies at that path.
    m_fileDamaged = false;
    return true;
}

bool cConfig::KeepDamagedFile() {
    // The file that failed to load is kept beside the new one, not lost.
    std::string error;
    // An empty name means the file could not be kept, with the reason in error.
    const std::string kept = KeepFileAside(m_settingsPath, error);
    if (kept.empty()) {
        LOG_ERR("Settings not saved: \"%s\" could not be kept aside (%s)\n", m_settingsPath.c_str(), error.c_str());
        return false;
    }
    LOG_WARN("Settings file that could not be read was kept as \"%s\"\n", kept.c_str());
    return true;
}
