#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/PropertyMap.h"
#include "engine/core/Singleton.h"

class cStream;

// The program's settings: named values kept as text or bound to members of
// the components that own them. Only keys registered as saved go to the
// settings file (short name + ".xml" in the per-user folder):
//
//   <config><config>
//     <item id="low_quality" value="false"/> ...
//   </config></config>
//
// The game main sets "short_name", calls Load before it creates any other
// service and Save after the message loop. Used on the main thread only.
class cConfig : public Singletone<cConfig> {
public:
    // Keys the store creates or the program derives.
    static constexpr const char* kShortName = "short_name";
    static constexpr const char* kLogDirectory = "log_directory";
    static constexpr const char* kEngineDirectory = "engine_directory";
    static constexpr const char* kApplicationName = "application_name";
    static constexpr const char* kApplicationVersion = "application_version";
    static constexpr const char* kLog = "log";
    static constexpr const char* kMusicVolume = "music_volume";
    static constexpr const char* kSoundVolume = "sound_volume";
    static constexpr const char* kLowQuality = "low_quality";
    static constexpr const char* kHardwareCursor = "hardware_cursor";
    static constexpr const char* kSystemCursor = "system_cursor";
    static constexpr const char* kVideoX = "video.x";
    static constexpr const char* kVideoY = "video.y";
    static constexpr const char* kVideoWidth = "video.width";
    static constexpr const char* kVideoHeight = "video.height";
    static constexpr const char* kVideoBpp = "video.bpp";
    static constexpr const char* kVideoWindow = "video.window";
    static constexpr const char* kVideoWidescreen = "video.widescreen";
    static constexpr const char* kVideoSyncInterval = "video.syncinterval";

    // Settings files are well under a kilobyte; one larger than this is not
    // read (it is kept aside at the next save, as a damaged one is).
    static constexpr uint32_t kMaxSettingsFileBytes = 1024 * 1024;

    // The folder below the per-user application-data folder.
    static constexpr const char* kVendorFolder = "Marrowby games";

    ~cConfig() override;

    // Makes the per-user folder and reads the settings file into the store.
    // False only when the folder cannot be made; GetLoadError then says why,
    // for the caller to show. A missing or damaged file leaves the defaults.
    bool Load();
    // Load in its two steps, for a caller that needs the folder (for crash
    // reports) before the file is read: the first answers as Load does.
    bool MakeProfileFolder();
    void ReadSettingsFile();
    const std::string& GetLoadError() const { return m_loadError; }
    // Writes the saved keys to the settings file through a temporary file.
    // False (with a log line) when it cannot be written; the old file stays.
    // A file Load could not read is kept aside first.
    bool Save();

    // Takes the settings of a document in the settings file's form, with the
    // rules of Load (only settings, sane video values). False, with nothing
    // taken, when it does not parse or holds no inner "config" element.
    bool ReadSettings(cStream& stream);

    // Text access. GetString leaves out unchanged and answers false when the
    // key has no value; SetString creates a text value for a new key, and a
    // key bound by a component hands the text to it at once.
    bool GetString(const std::string& key, std::string& out) const;
    std::string GetString(const std::string& key, const std::string& fallback = std::string()) const;
    bool SetString(const std::string& key, const std::string& text);
    bool HasValue(const std::string& key) const;

    // Typed access through the text forms ("%i", "%f", "true"/"false"; "1"
    // or "true" read as true); the fallback is for a key without a value.
    int GetInt(const std::string& key, int fallback = 0) const;
    float GetFloat(const std::string& key, float fallback = 0.0f) const;
    bool GetBool(const std::string& key, bool fallback = false) const;
    void SetInt(const std::string& key, int value);
    void SetFloat(const std::string& key, float value);
    void SetBool(const std::string& key, bool value);

    // Appends the key to the saved keys (once; Save keeps this order).
    void RegisterSavedKey(const std::string& key);
    bool IsSavedKey(const std::string& key) const;
    const std::vector<std::string>& GetSavedKeys() const { return m_savedKeys; }

    // Binds a key to a member of the caller. A value the key already holds
    // (loaded from the file, a default, or written earlier) is handed to the
    // member first; otherwise the member keeps its own value, which becomes
    // the key's value. With save, the key is also registered as saved. The
    // member must outlive the binding: its owner calls Unbind before it goes.
    void BindBool(const std::string& key, bool* member, bool save = false);
    void BindInt(const std::string& key, int* member, bool save = false);
    void BindFloat(const std::string& key, float* member, bool save = false);
    void BindString(const std::string& key, std::string* member, bool save = false);
    // Installs any value kind (binders of other components) the same way.
    void Bind(const std::string& key, const cPropertyValuePtr& value, bool save = false);
    // Keeps the key's current text as a plain value and drops the binder.
    void Unbind(const std::string& key);

    // The property map itself, for callers that work by name id.
    cPropertyMap& Values() { return m_values; }
    const cPropertyMap& Values() const { return m_values; }

    // Set by Load: the per-user folder and the settings file in it.
    const std::string& GetProfileFolder() const { return m_profileFolder; }
    const std::string& GetSettingsPath() const { return m_settingsPath; }

    // Keys the program derives itself; never taken from the settings file.
    static bool IsDerivedKey(const std::string& key);
    // The settings the engine's components own (volumes, quality, cursors,
    // video mode), taken from the file even before their owner binds or
    // registers them (the renderer binds the video keys after Load).
    static bool IsKnownSettingKey(const std::string& key);

private:
    friend class Singletone<cConfig>;
    cConfig();

    // Whether a value read from the file may enter the store.
    bool AcceptsFileKey(const std::string& key) const;
    // Moves the damaged settings file aside under the first free ".bad" name.
    bool KeepDamagedFile();
    // Video values outside what a display can take are refused.
    static bool IsSaneVideoValue(const std::string& key, const std::string& text);

    cPropertyMap m_values;
    std::vector<std::string> m_savedKeys;
    std::string m_profileFolder;
    std::string m_settingsPath;
    // The settings file existed but could not be read or parsed: Save keeps
    // it aside instead of silently replacing it.
    bool m_fileDamaged = false;
    std::string m_loadError;
};
