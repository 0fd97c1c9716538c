#pragma once
#include <cstdint>
#include <string>

#include "engine/core/StringUtils.h"
#include "framework/profile/ProfileRecord.h"

class cGameForm;
class cStream;

// A named profile record's owner. Its record (see ProfileRecord.h) is the
// format and data versions, its option fields, the data blocks the registry
// holds for its name and its own data. Main thread only.
class cProfileBase {
public:
    virtual ~cProfileBase() = default;

    const wstring16& GetName() const { return m_name; }
    void SetName(const wstring16& name) { m_name = name; }

    // The derived profile's own data, last in the record. Read receives the
    // data version of the record (-1 for an old-layout file) and must answer
    // false, leaving the profile unchanged, when the data do not read; it
    // logs why (the file's loader then adds no line of its own).
    virtual bool Write(cStream& stream) = 0;
    virtual bool Read(cStream& stream, int32_t dataVersion) = 0;
    // Writes the option fields; a profile without options writes none.
    virtual bool WriteData(cStream& stream);
    // The option fields' current values; false for a profile without them.
    virtual bool GetOptionFields(sProfileOptions& options) const;
    // Takes option fields that were read.
    virtual void SetOptionFields(const sProfileOptions& options);

    // The whole record, with the format version and the registry's data version.
    bool Serialize(cStream& stream);
    // Reads a whole record. False, with nothing changed, when it ends early.
    bool Deserialize(cStream& stream);
    // Deserialize in two steps, for a record inside a larger one: the first
    // reads the framework's part into pending and lets the profile read its
    // own data; the second applies the options and data blocks.
    bool ReadRecord(cStream& stream, sProfileRecordHead& pending);
    void ApplyRecord(const sProfileRecordHead& pending);

protected:
    wstring16 m_name;
};

// The nameless profile inside "profiles.data" that carries the global data
// blocks; told about every named profile's creation, renaming and deletion.
class cGlobalProfile : public cProfileBase {
public:
    virtual void OnProfileCreated(const wstring16& name);
    virtual void OnProfileRenamed(const wstring16& oldName, const wstring16& newName);
    virtual void OnProfileDeleted(const wstring16& name);

    // No own data.
    bool Write(cStream& stream) override;
    bool Read(cStream& stream, int32_t dataVersion) override;

    // The framework's own: empty name, every operation empty.
    static cGlobalProfile& FrameworkProfile();
};

// A player's profile: its name, a snapshot of six player options and its
// own ".profile" file. The game's profile derives from it and adds its
// progress as own data.
class cProfile : public cProfileBase {
public:
    // Volumes 0.7, cursors off, window and widescreen from the registry's defaults.
    cProfile();

    virtual int GetKind() const { return 0; }
    // LoadFromFile with the profile's own path.
    virtual bool Load();
    virtual void OnActivate() {}
    virtual void OnClose() {}
    virtual void ShowLogo(cGameForm* form) { (void)form; }

    // False after the profile's file failed its check.
    bool IsValid() const { return m_valid; }
    const sProfileOptions& GetOptions() const { return m_options; }
    void SetOptions(const sProfileOptions& options) { m_options = options; }
    // The profile folder's file of this name; empty when there is none.
    std::string GetFilePath() const;

    // SaveToFile with the profile's own path.
    bool Save();
    // Records the profile in the info block, then writes the record as a
    // checksummed block through a temporary file. False (logged) when the
    // file could not be written; the old file then stays. An invalid
    // profile is never written (false, with a warning).
    bool SaveToFile(const std::string& path);
    // No file at the path: the profile keeps its state and is valid. A file
    // that reads: valid, with the record applied. One that fails its check:
    // invalid and unchanged, unless the list was read in the old layout and
    // the file reads as bare own data. A record of a format or data version
    // newer than this build's fails its check. Answers IsValid.
    bool LoadFromFile(const std::string& path);

    // Loads first when asked; then, when valid, copies the options into the
    // settings (re-applying the display mode when the window options
    // differ) and calls OnActivate. False for an invalid profile.
    bool Activate(bool load);
    // Saves when asked, then OnClose. False when the save failed.
    bool Close(bool save);

    bool WriteData(cStream& stream) override;
    bool GetOptionFields(sProfileOptions& options) const override;
    void SetOptionFields(const sProfileOptions& options) override;

private:
    bool ReadWholeRecord(cStream& payload, const std::string& path);
    void RecordInInfoBlock(const std::string& path) const;
    void RefreshOptionsFromSettings();

    sProfileOptions m_options;
    bool m_valid = true;
};
