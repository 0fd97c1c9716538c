/*
 * Builds and reads back a profile's record and ties it to the file on disk and to the running
 * settings. Serialize writes the versions, options, data blocks and own data in that order;
 * reading goes the same way but holds the options and blocks in an sProfileRecordHead until the
 * own data have read, so a refused record leaves both alone. cProfile adds the file: a load fills
 * the options, Activate copies them into the settings, and a save takes them back from there. Its
 * m_valid flag joins these steps: after a file fails to read, saving and activating are refused
 * until a later load succeeds.
 */
#include "framework/profile/Profile.h"

#include "engine/core/BinaryStream.h"
#include "engine/core/Config.h"
#include "engine/core/Log.h"
#include "engine/core/MemoryStream.h"
#include "engine/core/PathInfo.h"
#include "framework/profile/ProfileDataRegistry.h"
#include "framework/profile/ProfileFormat.h"
#include "framework/profile/ProfileInfoBlock.h"

// --- cProfileBase -------------------------------------------------------------

bool cProfileBase::WriteData(cStream& stream) {
    (void)stream;
    // Writing nothing counts as success; false here would make Serialize report the whole record
    // as failed.
    return true;
}

bool cProfileBase::GetOptionFields(sProfileOptions& options) const {
    (void)options;
    // This answer tells the record reader that no option fields are present, so it has to agree
    // with WriteData: a profile that writes options must override both.
    return false;
}

void cProfileBase::SetOptionFields(const sProfileOptions& options) { (void)options; }

// The order is the file format and must match the readers. Each write stands before "&& ok", so
// one failure does not skip the later parts but still makes the result false.
bool cProfileBase::Serialize(cStream& stream) {
    cProfileDataRegistry* registry = cProfileDataRegistry::Instance();
    bool ok = StreamWriteUInt(stream, kProfileFormatVersion);
    ok = StreamWriteUInt(stream, registry->GetDataVersion()) && ok;
    ok = WriteData(stream) && ok;
    ok = registry->WriteBlocks(m_name, stream) && ok;
    return Write(stream) && ok;
}

bool cProfileBase::Deserialize(cStream& stream) {
    sProfileRecordHead pending;
    if (!ReadRecord(stream, pending))
        return false;
    ApplyRecord(pending);
    return true;
}

// On true the profile has already taken its own data; only the options and blocks still wait in
// pending for ApplyRecord.
bool cProfileBase::ReadRecord(cStream& stream, sProfileRecordHead& pending) {
    sProfileRecordHead head;
    // One call does two jobs: it fills the head with the current options and tells the reader
    // whether the record has option fields at all.
    const bool withOptions = GetOptionFields(head.options);
    if (!ReadProfileRecordHead(stream, withOptions, head))
        return false;
    // Data of a newer game is not this one's to read, nor to write back as its own.
    if (head.dataVersion > cProfileDataRegistry::Instance()->GetDataVersion())
        return false;
    // The last step that can fail, which is why pending is filled only after it.
    if (!Read(stream, static_cast<int32_t>(head.dataVersion)))
        return false;
    pending = std::move(head);
    return true;
}

// Nothing here can fail. ApplyBlocks resets each block that its list lacks, so an empty list from
// an older record would wipe them all; the version test prevents that.
void cProfileBase::ApplyRecord(const sProfileRecordHead& pending) {
    SetOptionFields(pending.options);
    // A record older than the data-block section leaves the blocks alone.
    if (pending.formatVersion >= kFirstVersionWithBlocks)
        cProfileDataRegistry::Instance()->ApplyBlocks(m_name, pending.blocks);
}

// --- cGlobalProfile -----------------------------------------------------------

void cGlobalProfile::OnProfileCreated(const wstring16& name) { (void)name; }

void cGlobalProfile::OnProfileRenamed(const wstring16& oldName, const wstring16& newName) {
    (void)oldName;
    (void)newName;
}

void cGlobalProfile::OnProfileDeleted(const wstring16& name) { (void)name; }

bool cGlobalProfile::Write(cStream& stream) {
    (void)stream;
    // Must be true, as Serialize and ReadRecord take false from Write or Read for a failed record.
    return true;
}

bool cGlobalProfile::Read(cStream& stream, int32_t dataVersion) {
    (void)stream;
    (void)dataVersion;
    return true;
}

// All callers share this object, and its name has to stay empty: the empty name is what selects
// the global blocks in the registry.
cGlobalProfile& cGlobalProfile::FrameworkProfile() {
    // Holds nothing but an empty name, so one object serves the whole run.
    static cGlobalProfile profile;
    return profile;
}

// --- cProfile -----------------------------------------------------------------

cProfile::cProfile() {
    // The defaults are copied once, so a later change in the registry does not reach profiles that
    // already exist.
    const cProfileDataRegistry* registry = cProfileDataRegistry::Instance();
    m_options.window = registry->GetDefaultWindowed();
    m_options.widescreen = registry->GetDefaultWidescreen();
}

bool cProfile::Load() {
    // Without a per-user folder there is no file to read: the player starts
    // afresh and plays in memory, as in a folder that takes no file.
    if (GetProfileFolder().empty()) {
        // Clears a failure left by an earlier load, so that Activate accepts the profile. A later
        // Save still answers false, because the path is empty too.
        m_valid = true;
        return true;
    }
    return LoadFromFile(GetFilePath());
}

std::string cProfile::GetFilePath() const { return GetProfileFilePath(m_name, false); }

bool cProfile::Save() { return SaveToFile(GetFilePath()); }

bool cProfile::SaveToFile(const std::string& path) {
    // What is on disk (or kept aside) is the player's: a profile whose file
    // did not read has nothing of it to write back.
    if (!m_valid) {
        LOG_WARN("The profile %s is not saved: its file did not read", ToUtf8(m_name).c_str());
        return false;
    }
    // Done before the record is built, so the entry is set whether or not the write succeeds.
    RecordInInfoBlock(path);
    // The record is built whole in memory first; a failure in Serialize then never touches the
    // file on disk.
    cMemoryStream record;
    if (!Serialize(record)) {
        LOG_ERR("Could not build the profile record for %s", path.c_str());
        return false;
    }
    return SaveChecksummedFile(path, record);
}

// One log line says why a record is refused: the profile's own reader
// speaks for its own data.
bool cProfile::ReadWholeRecord(cStream& payload, const std::string& path) {
    // Looks at the format version first so that a newer file gets its own log line: 107 stops here
    // while this build writes 106. If even these four bytes are lacking, the head reader below
    // reports the early end.
    uint32_t version = 0;
    if (StreamReadUInt(payload, version) && version > kProfileFormatVersion) {
        LOG_ERR("Profile file %s is of version %u, newer than this game's %u", path.c_str(), version,
                kProfileFormatVersion);
        return false;
    }
    // The head begins with the same version field, so it must be read again from the start.
    payload.Seek(0, cStream::kBegin);
    // From here the steps follow ReadRecord, split up so that each refusal can log its own reason;
    // a change to one belongs in the other.
    sProfileRecordHead head;
    const bool withOptions = GetOptionFields(head.options);
    if (!ReadProfileRecordHead(payload, withOptions, head)) {
        LOG_ERR("Profile file ends early: %s", path.c_str());
        return false;
    }
    const uint32_t dataVersion = cProfileDataRegistry::Instance()->GetDataVersion();
    if (head.dataVersion > dataVersion) {
        LOG_ERR("Profile file %s holds data of version %u, newer than this game's %u", path.c_str(), head.dataVersion,
                dataVersion);
        return false;
    }
    if (!Read(payload, static_cast<int32_t>(head.dataVersion)))
        return false;
    // Reached only when the own data have read, so a refused file leaves the options and blocks as
    // they were.
    ApplyRecord(head);
    return true;
}

bool cProfile::LoadFromFile(const std::string& path) {
    cMemoryStream file;
    switch (ReadProfileFileBytes(path, file)) {
    case eProfileFileRead::kMissing:
        // A new player has no file yet. The flag is set again in case an earlier load failed, and
        // no info block entry is made until a save.
        m_valid = true;
        return true;
    case eProfileFileRead::kFailed:
        // Keeps SaveToFile from replacing a file that is there but could not be read.
        m_valid = false;
        break;
    case eProfileFileRead::kRead: {
        cMemoryStream payload;
        if (ReadChecksummedBlock(file, payload)) {
            m_valid = ReadWholeRecord(payload, path);
        } else if (cProfileDataRegistry::Instance()->IsOldLayout()) {
            // The failed block check has already moved the position, and old-layout data start at
            // the first byte.
            file.Seek(0, cStream::kBegin);
            // Such a file has own data only, so the options and blocks keep their values.
            m_valid = Read(file, -1);
            if (!m_valid)
                LOG_WARN("Profile file of the old layout does not read: %s", path.c_str());
        } else {
            LOG_ERR("Profile file is damaged: %s", path.c_str());
            m_valid = false;
        }
        break;
    }
    }
    RecordInInfoBlock(path);
    return m_valid;
}

bool cProfile::Activate(bool load) {
    if (load)
        Load();
    // Load's own result can be ignored, since m_valid holds it; nothing has reached the settings
    // yet.
    if (!m_valid)
        return false;
    cConfig* config = cConfig::Instance();
    // A save takes the options from the settings, so the profile's values have to be put there
    // before it is played.
    config->SetBool(cConfig::kSystemCursor, m_options.systemCursor);
    config->SetBool(cConfig::kHardwareCursor, m_options.hardwareCursor);
    config->SetString(cConfig::kSoundVolume, FloatToString(m_options.soundVolume));
    config->SetString(cConfig::kMusicVolume, FloatToString(m_options.musicVolume));
    // The old values are read before they are overwritten, to tell whether the display mode
    // changes at all.
    const bool widescreen = config->GetBool(cConfig::kVideoWidescreen);
    const bool window = config->GetBool(cConfig::kVideoWindow);
    if (widescreen != m_options.widescreen || window != m_options.window) {
        config->SetBool(cConfig::kVideoWidescreen, m_options.widescreen);
        config->SetBool(cConfig::kVideoWindow, m_options.window);
        // Called once, after both settings are in place, so changing both costs a single reset.
        cProfileDataRegistry::Instance()->ApplyDisplayMode();
    }
    OnActivate();
    return true;
}

bool cProfile::Close(bool save) {
    // Without a requested save the result is true. OnClose runs after the save, even a failed one,
    // so a derived profile can drop its data there.
    const bool saved = !save || Save();
    OnClose();
    return saved;
}

bool cProfile::WriteData(cStream& stream) {
    // Every Serialize comes through here, so building a record also changes m_options, even if the
    // file is not written afterwards.
    RefreshOptionsFromSettings();
    return WriteProfileOptions(stream, m_options);
}

bool cProfile::GetOptionFields(sProfileOptions& options) const {
    options = m_options;
    return true;
}

void cProfile::SetOptionFields(const sProfileOptions& options) { m_options = options; }

// The name comes from the path given, not from m_name, so saving to another path records that
// file.
void cProfile::RecordInInfoBlock(const std::string& path) const {
    cProfileInfoBlock::Instance()->SetEntry(GetKind(), cPathInfo(path).m_baseName);
}

// The options window writes the settings directly, so the snapshot is taken
// from them before every save. A key without a value keeps the snapshot's.
void cProfile::RefreshOptionsFromSettings() {
    const cConfig* config = cConfig::Instance();
    m_options.systemCursor = config->GetBool(cConfig::kSystemCursor, m_options.systemCursor);
    m_options.hardwareCursor = config->GetBool(cConfig::kHardwareCursor, m_options.hardwareCursor);
    m_options.window = config->GetBool(cConfig::kVideoWindow, m_options.window);
    // Activate stores the volumes as text; GetFloat turns them back into numbers.
    m_options.soundVolume = config->GetFloat(cConfig::kSoundVolume, m_options.soundVolume);
    m_options.musicVolume = config->GetFloat(cConfig::kMusicVolume, m_options.musicVolume);
    m_options.widescreen = config->GetBool(cConfig::kVideoWidescreen, m_options.widescreen);
}
