#include "framework/profile/ProfileManager.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "engine/core/Folders.h"
#include "engine/core/Log.h"
#include "engine/core/MemoryStream.h"
#include "engine/core/PathInfo.h"
#include "engine/core/StringUtils.h"
#include "engine/text/TextManager.h"
#include "framework/cheats/CheatManager.h"
#include "framework/notices/OkMessage.h"
#include "framework/profile/Achievements.h"
#include "framework/profile/PersistentCounters.h"
#include "framework/profile/Profile.h"
#include "framework/profile/ProfileDataRegistry.h"
#include "framework/profile/ProfileFormat.h"
#include "framework/profile/ProfileInfoBlock.h"
#include "platform/system/SystemFile.h"

namespace {

bool IsControlUnit(char16_t unit) { return unit < 0x20 || (unit >= 0x7F && unit < 0xA0); }

bool HasUnpairedSurrogate(const wstring16& name) {
    for (size_t i = 0; i < name.size(); ++i) {
        const char16_t unit = name[i];
        if (unit >= 0xD800 && unit < 0xDC00) {
            if (i + 1 == name.size() || name[i + 1] < 0xDC00 || name[i + 1] >= 0xE000)
                return true;
            ++i;
        } else if (unit >= 0xDC00 && unit < 0xE000) {
            return true;
        }
    }
    return false;
}

std::string NameForLog(const wstring16& name) { return ToUtf8(name); }

std::string ProfileText(const char* key, const char* fallback) {
    const TextManager* texts = TextManager::InstanceIfCreated();
    const wstring16 text = texts ? texts->GetText(key) : wstring16();
    return text.empty() ? std::string(fallback) : ToUtf8(text);
}

} // namespace

cProfileManager::~cProfileManager() {
    // Saving before exit is the game's: the current profile goes unsaved.
    m_current.reset();
}

// --- start-up and the list file ------------------------------------------------

bool cProfileManager::Init(ProfileFactory factory, cGlobalProfile* global, uint32_t applicationId,
                           uint32_t dataVersion) {
    if (m_initialised) {
        LOG_ERR("The profile manager is initialised once");
        return false;
    }
    m_initialised = true;
    m_factory = std::move(factory);
    m_applicationId = applicationId;
    m_dataVersion = dataVersion;
    cProfileDataRegistry* registry = cProfileDataRegistry::Instance();
    registry->SetDataVersion(dataVersion);
    cAchievements::Instance();
    cPersistentCounters::Instance();
    cProfileInfoBlock::Instance();
    m_global = global;
    if (registry->HasGlobalBlocks() && !m_global) {
        m_global = &cGlobalProfile::FrameworkProfile();
        ResetGlobalBlocks();
    }
    // This is the only copy of the game (it holds the single-instance lock):
    // a temporary file in the folder is what a killed save left.
    const std::string folder = GetProfileFolder();
    if (!folder.empty())
        RemoveStaleTempFiles(folder);
    LoadProfileList();
    if (cCheatManager::Instance()->IsEnabled() && !m_slotsEnabled) {
        CreateDirectoryTree(GetSaveSlotFolder());
        m_slotsEnabled = ReadSlotListFile();
    }
    return true;
}

std::string cProfileManager::ListPath() const {
    const std::string folder = GetProfileFolder();
    return folder.empty() ? folder : folder + kProfileListFileName;
}

void cProfileManager::ReportToken(int token) const {
    if (m_reportToken)
        m_reportToken(token);
}

void cProfileManager::ResetGlobalBlocks() { cProfileDataRegistry::Instance()->ResetBlocks(wstring16()); }

void cProfileManager::LoadProfileList() {
    const std::string path = ListPath();
    if (path.empty()) {
        m_noFolder = true;
        ResetGlobalBlocks();
        return;
    }
    if (platform::PathExists(DamageNotePath())) {
        LOG_MSG("Damaged profile files found in an earlier run are still to be told");
        m_damaged = true;
    }
    cMemoryStream file;
    switch (ReadProfileFileBytes(path, file)) {
    case eProfileFileRead::kMissing:
        ResetGlobalBlocks();
        // Profiles without a list: their players are found by their files.
        RebuildNamesFromFiles();
        return;
    case eProfileFileRead::kFailed:
        ListUnusable("it cannot be read");
        return;
    case eProfileFileRead::kRead:
        break;
    }
    cMemoryStream payload;
    const bool oldLayout = !ReadChecksummedBlock(file, payload);
    cStream& record = oldLayout ? static_cast<cStream&>(file) : payload;
    record.Seek(0, cStream::kBegin);
    sProfileListContents contents;
    switch (ReadProfileList(record, m_applicationId, oldLayout, m_oldLayoutHasGlobal, m_global, contents)) {
    case eProfileListRead::kRead:
        // A name no player could have typed (empty, control characters, too
        // long for a file) is not this program's writing.
        if (!NamesAreAcceptable(contents)) {
            ListUnusable("it names a player by a name no player can have");
            return;
        }
        TakeReadList(contents, oldLayout);
        return;
    case eProfileListRead::kOldVersion:
        ListOfOtherVersion("an old version");
        return;
    case eProfileListRead::kNewerVersion:
        ListOfOtherVersion("a newer version than this game knows");
        return;
    case eProfileListRead::kOtherApplication:
        // Only an intact file says for sure that it is another program's.
        if (oldLayout)
            ListUnusable("it is damaged");
        else
            ListOfOtherVersion("another application");
        return;
    case eProfileListRead::kNoMagic:
    case eProfileListRead::kEndsEarly:
        ListUnusable("it is damaged");
        return;
    }
}

bool cProfileManager::NamesAreAcceptable(const sProfileListContents& contents) const {
    if (!contents.current.empty() && !IsAcceptableName(contents.current))
        return false;
    std::vector<wstring16> lowered;
    for (const wstring16& name : contents.names) {
        if (!IsAcceptableName(name))
            return false;
        lowered.push_back(ToLowerW(name));
    }
    std::sort(lowered.begin(), lowered.end());
    return std::adjacent_find(lowered.begin(), lowered.end()) == lowered.end();
}

void cProfileManager::TakeReadList(const sProfileListContents& contents, bool oldLayout) {
    cProfileDataRegistry::Instance()->SetOldLayout(oldLayout);
    m_names.clear();
    // The player who played last keeps their place when the list is over full.
    std::vector<wstring16> order;
    if (std::find(contents.names.begin(), contents.names.end(), contents.current) != contents.names.end())
        order.push_back(contents.current);
    for (const wstring16& name : contents.names)
        if (name != contents.current)
            order.push_back(name);
    for (const wstring16& name : order) {
        if (!HasRoomFor(name, "the list"))
            continue;
        m_names.insert(name);
        if (oldLayout)
            ConvertOldProfile(name);
        LOG_MSG("loaded profile %s", NameForLog(name).c_str());
    }
    TakeUnlistedProfiles(true);
    if (!contents.current.empty())
        SelectProfile(contents.current, false);
}

bool cProfileManager::HasRoomFor(const wstring16& name, const char* where) {
    if (m_names.size() < m_maxProfiles)
        return true;
    // A name the list left out is met again as a file the list does not name.
    if (std::find(m_notAdded.begin(), m_notAdded.end(), name) != m_notAdded.end())
        return false;
    LOG_WARN("%s is not added from %s: the list holds %u players already; the file is kept",
             NameForLog(name).c_str(), where, static_cast<unsigned>(m_names.size()));
    m_notAdded.push_back(name);
    return false;
}

// Each profile of an old list is opened in turn and written again in the
// checksummed layout: once the list itself is written anew, old-layout files
// would no longer read.
void cProfileManager::ConvertOldProfile(const wstring16& name) {
    if (!SelectProfile(name, false) || !m_current->IsValid())
        return;
    if (platform::PathExists(m_current->GetFilePath()))
        m_current->Save();
}

// The list is kept aside for whoever wants to look at it; the players keep
// their profiles, found by their files.
void cProfileManager::ListUnusable(const char* why) {
    const std::string path = ListPath();
    LOG_ERR("The profile list %s is not used: %s", path.c_str(), why);
    // The note first: a run that ends between the two still tells.
    NoteDamage();
    if (!KeepAside(path))
        m_listLocked = true;
    RebuildNamesFromFiles();
}

// An intact list of another version or application: its profiles are not
// this program's to read, so the list and every profile file are kept aside.
void cProfileManager::ListOfOtherVersion(const char* why) {
    const std::string path = ListPath();
    LOG_ERR("The profile list %s is of %s: it and its profiles are kept aside", path.c_str(), why);
    NoteDamage();
    bool kept = KeepAside(path);
    for (const std::string& file : ProfileFilesInFolder())
        kept = KeepAside(GetProfileFolder() + file) && kept;
    m_listLocked = !kept;
    m_names.clear();
}

// Without a list the player who played last (whose file was written last,
// as the game saves the current player at exit) is selected again, so the
// game does not ask for a name as at a first start.
void cProfileManager::RebuildNamesFromFiles() {
    m_names.clear();
    // Two players' files may hold the same bytes (two fresh players): with
    // no list, no file is taken for another's copy.
    std::vector<wstring16> found = TakeUnlistedProfiles(false);
    if (found.empty())
        return;
    LOG_MSG("Profile names rebuilt from %u profile files", static_cast<unsigned>(found.size()));
    SelectNewestOf(found);
}

// A file the list does not name holds a player's progress (a list lost or
// written by an older build, a profile copied in): its player joins the
// names. A byte-for-byte copy of a named player's file is what a rename
// interrupted between its steps left; it is set aside, so it never turns
// into a second player later (only beside a list that read: without one,
// two players' files may hold the same bytes). Nothing is deleted.
std::vector<wstring16> cProfileManager::TakeUnlistedProfiles(bool besideList) {
    std::vector<wstring16> taken;
    for (const std::string& file : ProfileFilesInFolder()) {
        wstring16 name;
        if (!ProfileNameFromFileName(cPathInfo(file).m_baseName, name) || !IsAcceptableName(name)) {
            LOG_WARN("Profile file %s names no profile; it is left as it is", file.c_str());
            continue;
        }
        if (m_names.contains(name))
            continue;
        const std::string path = GetProfileFolder() + file;
        if (besideList && IsCopyOfListedFile(path)) {
            LOG_MSG("Profile file %s is a copy an interrupted rename left", file.c_str());
            KeepAside(path);
            continue;
        }
        if (HasProfile(name)) {
            LOG_WARN("Profile file %s is left as it is: the name %s is taken", file.c_str(), NameForLog(name).c_str());
            continue;
        }
        if (!HasRoomFor(name, file.c_str()))
            continue;
        LOG_WARN("Profile file %s is in no list: %s joins the players", file.c_str(), NameForLog(name).c_str());
        m_names.insert(name);
        taken.push_back(name);
    }
    return taken;
}

bool cProfileManager::IsCopyOfListedFile(const std::string& path) const {
    cMemoryStream bytes;
    if (ReadProfileFileBytes(path, bytes) != eProfileFileRead::kRead)
        return false;
    for (const wstring16& name : m_names) {
        const std::string listed = GetProfileFilePath(name, false);
        cMemoryStream other;
        if (listed.empty() || !platform::PathExists(listed) ||
            ReadProfileFileBytes(listed, other) != eProfileFileRead::kRead)
            continue;
        if (other.Size() == bytes.Size() &&
            (bytes.Size() == 0 || std::memcmp(other.GetData(), bytes.GetData(), bytes.Size()) == 0))
            return true;
    }
    return false;
}

void cProfileManager::SelectNewestOf(const std::vector<wstring16>& names) {
    wstring16 newest;
    int64_t newestNs = 0;
    for (const wstring16& name : names) {
        platform::sFileInfo info;
        if (platform::GetFileInfo(GetProfileFilePath(name, false), info) &&
            (newest.empty() || info.modifiedNs > newestNs)) {
            newest = name;
            newestNs = info.modifiedNs;
        }
    }
    if (!newest.empty())
        SelectProfile(newest, false);
}

std::vector<std::string> cProfileManager::ProfileFilesInFolder() const {
    std::vector<std::string> files;
    std::vector<platform::sDirEntry> entries;
    const std::string folder = GetProfileFolder();
    if (folder.empty() || !platform::ListDirectory(folder, entries))
        return files;
    const std::string extension = kProfileFileExtension;
    for (const platform::sDirEntry& entry : entries)
        if (!entry.isDirectory && entry.name.size() > extension.size() && entry.name.ends_with(extension))
            files.push_back(entry.name);
    std::sort(files.begin(), files.end());
    return files;
}

bool cProfileManager::KeepAside(const std::string& path) {
    if (path.empty() || !platform::PathExists(path))
        return true;
    std::string error;
    const std::string kept = KeepFileAside(path, error);
    if (kept.empty()) {
        LOG_ERR("%s could not be kept aside (%s); it is left untouched", path.c_str(), error.c_str());
        return false;
    }
    LOG_WARN("%s is kept as %s", path.c_str(), kept.c_str());
    return true;
}

bool cProfileManager::SaveProfileList() {
    // Before Init the names are not known: a list written now would lose them.
    if (!m_initialised)
        return false;
    if (m_listLocked) {
        LOG_ERR("The profile list is not written: the damaged one could not be kept aside");
        return false;
    }
    if (m_noFolder)
        return false;
    cMemoryStream record;
    record.SetCapacity(kProfileListReserve);
    if (!WriteProfileList(record, m_applicationId, m_dataVersion, m_global, m_names, GetCurrentName())) {
        LOG_ERR("Could not build the profile list");
        return false;
    }
    return SaveChecksummedFile(ListPath(), record);
}

// --- names ---------------------------------------------------------------------

wstring16 cProfileManager::FindProfile(const wstring16& name) const {
    if (name.empty())
        return wstring16();
    if (m_names.contains(name))
        return name;
    const wstring16 lower = ToLowerW(name);
    for (const wstring16& stored : m_names)
        if (ToLowerW(stored) == lower)
            return stored;
    return wstring16();
}

bool cProfileManager::IsAcceptableName(const wstring16& name) {
    if (name.empty() || name.size() > kMaxNameLength || HasUnpairedSurrogate(name))
        return false;
    if (std::any_of(name.begin(), name.end(), IsControlUnit))
        return false;
    return !ProfileFileName(name, true).empty();
}

bool cProfileManager::GetProfileNames(std::vector<wstring16>& out) const {
    out.assign(m_names.begin(), m_names.end());
    return !out.empty();
}

wstring16 cProfileManager::GetCurrentName() const { return m_current ? m_current->GetName() : wstring16(); }

bool cProfileManager::IsOldLayout() const { return cProfileDataRegistry::Instance()->IsOldLayout(); }

void cProfileManager::SetDefaultWindowed(bool windowed) {
    cProfileDataRegistry::Instance()->SetDefaultWindowed(windowed);
}

// --- operations ----------------------------------------------------------------

bool cProfileManager::SelectProfile(const wstring16& name, bool saveList) {
    const wstring16 stored = FindProfile(name);
    if (stored.empty() || !m_factory)
        return false;
    // The player chosen again keeps what they did since their file was read:
    // a new object would read it back from a file that may not have taken it.
    if (m_current && m_current->IsValid() && m_current->GetName() == stored) {
        if (saveList) {
            m_current->Save();
            MarkPlayedLast();
            SaveProfileList();
        }
        return true;
    }
    LOG_MSG("select profile %s", NameForLog(stored).c_str());
    std::unique_ptr<cProfile> profile = m_factory();
    if (!profile) {
        LOG_ERR("The profile factory made no profile");
        return false;
    }
    profile->SetName(stored);
    SetCurrent(std::move(profile), saveList);
    return true;
}

void cProfileManager::SetCurrent(std::unique_ptr<cProfile> profile, bool saveList) {
    if (m_current) {
        // A profile whose file did not read never writes over it.
        m_current->Close(saveList && m_current->IsValid());
        ReportToken(kProfileClosedToken);
        m_current.reset();
    }
    m_current = std::move(profile);
    if (!m_current)
        return;
    if (!m_current->Activate(true) && !m_current->IsValid())
        KeepDamagedCurrentAside();
    if (!saveList)
        return;
    MarkPlayedLast();
    SaveProfileList();
}

// A player chosen is the one a list rebuilt from the files selects again,
// even though closing the one before just wrote that one's file: the
// chosen player's file becomes the newest (a copy of the folder may have
// given them all one time).
void cProfileManager::MarkPlayedLast() {
    const std::string path = m_current->GetFilePath();
    platform::sFileInfo info;
    if (!m_current->IsValid() || !platform::GetFileInfo(path, info))
        return;
    int64_t newest = std::chrono::duration_cast<std::chrono::nanoseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    for (const std::string& file : ProfileFilesInFolder()) {
        platform::sFileInfo other;
        if (GetProfileFolder() + file != path && platform::GetFileInfo(GetProfileFolder() + file, other))
            newest = std::max(newest, other.modifiedNs + 1000);
    }
    if (!platform::SetFileModifiedNs(path, newest))
        LOG_WARN("The file of %s could not be marked as played last", NameForLog(m_current->GetName()).c_str());
}

// The profile's load said why in its own line. The note goes first: once
// the file is aside nothing else would tell the next run of the damage.
void cProfileManager::KeepDamagedCurrentAside() {
    NoteDamage();
    KeepAside(m_current->GetFilePath());
}

bool cProfileManager::CreateProfile(const wstring16& name) {
    m_refusal = eRefusal::kName;
    if (!m_factory || !IsAcceptableName(name) || HasProfile(name))
        return false;
    if (m_names.size() >= m_maxProfiles) {
        m_refusal = eRefusal::kFull;
        return false;
    }
    m_refusal = eRefusal::kNotSaved;
    // A file no name claims: left from a list that was lost, or from outside.
    if (!KeepAside(GetProfileFilePath(name, false)))
        return false;
    m_names.insert(name);
    // The game's handler starts the player at once: the list naming them is
    // written first, so a player shown is one the next start finds. Without
    // a current player, though, refusing would leave nobody to play: the
    // player plays unsaved, as a folder that takes no file allows.
    if (m_onProfileCreated && !m_noFolder && !SaveProfileList()) {
        if (m_current) {
            LOG_ERR("Profile %s is not created: the list could not be written", NameForLog(name).c_str());
            m_names.erase(name);
            return false;
        }
        LOG_ERR("Profile %s plays unsaved: the list could not be written", NameForLog(name).c_str());
    } else {
        m_refusal = eRefusal::kNone;
    }
    if (m_global)
        m_global->OnProfileCreated(name);
    cProfileDataRegistry::Instance()->ResetBlocks(name);
    if (m_onProfileCreated) {
        m_onProfileCreated(name);
        SaveProfileList();
    }
    return true;
}

bool cProfileManager::RenameProfile(const wstring16& oldName, const wstring16& newName) {
    const wstring16 stored = FindProfile(oldName);
    m_refusal = eRefusal::kName;
    if (stored.empty() || !IsAcceptableName(newName) || HasProfile(newName))
        return false;
    m_refusal = eRefusal::kNotSaved;
    const std::string from = GetProfileFilePath(stored, false);
    const std::string to = GetProfileFilePath(newName, false);
    if (!KeepAside(to))
        return false;
    const bool hasFile = platform::PathExists(from);
    if (hasFile && !CopyFileSafely(from, to)) {
        LOG_ERR("Profile %s could not be renamed: its file could not be copied", NameForLog(stored).c_str());
        return false;
    }
    RenameInMemory(stored, newName);
    const bool listSaved = SaveProfileList();
    if (!listSaved) {
        // The list on disk still names the old file, which is whole.
        LOG_ERR("Profile %s is not renamed: the list could not be written", NameForLog(stored).c_str());
        RenameInMemory(newName, stored);
    } else {
        m_refusal = eRefusal::kNone;
    }
    return FinishFileRename(from, to, hasFile, listSaved);
}

bool cProfileManager::FinishFileRename(const std::string& from, const std::string& to, bool hasFile,
                                       bool listSaved) {
    // Until the list names the copy, the old file is the one that counts;
    // once it does, the old file is the one to go.
    if (hasFile)
        RemoveFile(listSaved ? from : to);
    return listSaved;
}

void cProfileManager::RenameInMemory(const wstring16& from, const wstring16& to) {
    if (m_current && m_current->GetName() == from)
        m_current->SetName(to);
    m_names.erase(from);
    m_names.insert(to);
    if (m_global)
        m_global->OnProfileRenamed(from, to);
}

bool cProfileManager::DeleteProfile(const wstring16& name) {
    const wstring16 stored = FindProfile(name);
    if (stored.empty())
        return false;
    if (m_global)
        m_global->OnProfileDeleted(stored);
    m_names.erase(stored);
    if (m_current && m_current->GetName() == stored)
        SetCurrent(nullptr, false);
    RemoveFile(GetProfileFilePath(stored, false));
    SaveProfileList();
    return true;
}

// --- damage --------------------------------------------------------------------

bool cProfileManager::IsDamaged() const { return m_damaged || (m_current && !m_current->IsValid()); }

bool cProfileManager::ShowDamagedMessage() {
    const bool damaged = IsDamaged();
    if (!m_notAdded.empty()) {
        TellNotAdded(damaged);
        if (!damaged)
            return false;
    } else if (!damaged) {
        return true;
    }
    m_damaged = false;
    if (m_notAdded.empty())
        ShowOkMessage(sOkMessage{kDamagedTitleKey, kDamagedTextKey, eMessageText::kTextKeys, ForgetDamageOnOk()});
    m_notAdded.clear();
    if (m_current && !m_current->IsValid())
        ReplaceDamagedCurrent();
    return false;
}

// The damaged file is aside already; the name starts over with a fresh
// profile, selected once: through the game's handler for a new profile
// when there is one (it selects and starts the player), else directly.
// Where the file could not be moved the profile stays as it is.
bool cProfileManager::ReplaceDamagedCurrent() {
    const wstring16 name = m_current->GetName();
    if (platform::PathExists(m_current->GetFilePath()) && !KeepAside(m_current->GetFilePath()))
        return false;
    if (m_global) {
        m_global->OnProfileDeleted(name);
        m_global->OnProfileCreated(name);
    }
    cProfileDataRegistry::Instance()->ResetBlocks(name);
    if (!m_onProfileCreated)
        return SelectProfile(name, true);
    const cProfile* damaged = m_current.get();
    m_onProfileCreated(name);
    // A handler that did not select leaves the damaged object current.
    if (m_current.get() == damaged)
        return SelectProfile(name, true);
    return SaveProfileList();
}

// One message: a second one would be dropped while the first is shown.
void cProfileManager::TellNotAdded(bool withDamage) {
    std::string names;
    for (size_t i = 0; i < m_notAdded.size() && i < kNotAddedNamed; ++i)
        names += (names.empty() ? "" : ", ") + ToUtf8(m_notAdded[i]);
    if (m_notAdded.size() > kNotAddedNamed) {
        std::string more = ProfileText(kNotAddedMoreKey, "and {count} more");
        ReplaceAll(more, "{count}", std::to_string(m_notAdded.size() - kNotAddedNamed));
        names += ", " + more;
    }
    std::string text = ProfileText(kNotAddedTextKey, "The list of players is full, so these players found in saved "
                                                     "files were not added (their files are kept):") +
                       "\n" + names;
    std::string title = ProfileText(kNotAddedTitleKey, "Players not added");
    if (withDamage) {
        title = ProfileText(kDamagedTitleKey, "Progress damaged");
        text = ProfileText(kDamagedTextKey, "Saved progress could not be read.") + "\n\n" + text;
    }
    ShowOkMessage(sOkMessage{title, text, eMessageText::kLiteral, withDamage ? ForgetDamageOnOk() : nullptr});
    if (!withDamage)
        m_notAdded.clear();
}

void cProfileManager::NoteDamage() {
    m_damaged = true;
    const std::string note = DamageNotePath();
    if (note.empty() || platform::PathExists(note))
        return;
    SaveFileAtomically(note, std::string("Damaged profile files were kept aside (\".bad\"); "
                                         "the player is told at the next start.\n"));
}

// The note goes when the player answers the message, not when it shows: a
// run that ends with the message open tells the next start again.
std::function<void()> cProfileManager::ForgetDamageOnOk() const {
    return [note = DamageNotePath()] {
        if (!note.empty() && platform::PathExists(note))
            RemoveFile(note);
    };
}

std::string cProfileManager::DamageNotePath() const {
    const std::string folder = GetProfileFolder();
    return folder.empty() ? folder : folder + kDamageNoteFileName;
}

void cProfileManager::ShowProfileLogo(const wstring16& name, cGameForm* form) {
    if (!name.empty() && m_current && m_current->GetName() == name)
        m_current->ShowLogo(form);
    else if (m_onHideLogo)
        m_onHideLogo(form);
}

// --- save slots ----------------------------------------------------------------

bool cProfileManager::HasSlot(const wstring16& name) const {
    return std::find(m_slotNames.begin(), m_slotNames.end(), name) != m_slotNames.end();
}

bool cProfileManager::GetSlotNames(std::vector<wstring16>& out) const {
    if (m_slotsEnabled)
        out = m_slotNames;
    return m_slotsEnabled;
}

bool cProfileManager::ReadSlotListFile() {
    const std::string folder = GetSaveSlotFolder();
    if (folder.empty())
        return false;
    cMemoryStream file;
    switch (ReadProfileFileBytes(folder + kSlotListFileName, file)) {
    case eProfileFileRead::kMissing:
        return true;
    case eProfileFileRead::kFailed:
        return false;
    case eProfileFileRead::kRead:
        break;
    }
    std::vector<wstring16> names;
    if (!ReadSlotList(file, m_applicationId, names)) {
        LOG_WARN("The save-slot list in %s is not this game's or is damaged", folder.c_str());
        return false;
    }
    m_slotNames = std::move(names);
    return true;
}

bool cProfileManager::LoadSlotList() { return m_slotsEnabled && ReadSlotListFile(); }

bool cProfileManager::SaveSlotList() {
    if (!m_slotsEnabled)
        return false;
    cMemoryStream record;
    if (!WriteSlotList(record, m_applicationId, m_slotNames))
        return false;
    return SaveFileAtomically(GetSaveSlotFolder() + kSlotListFileName, record);
}

// The slot is read into a fresh object first: a slot file that does not read
// leaves the player's profile as it was.
bool cProfileManager::LoadSlot(const wstring16& name) {
    if (!m_slotsEnabled || !m_current || !m_factory || !HasSlot(name))
        return false;
    std::unique_ptr<cProfile> loaded = m_factory();
    if (!loaded)
        return false;
    loaded->SetName(m_current->GetName());
    if (!loaded->LoadFromFile(GetProfileFilePath(name, true))) {
        LOG_ERR("Save slot %s does not read", NameForLog(name).c_str());
        return false;
    }
    // The slot takes the player's place, as a load of the player's own
    // file would: what the current object holds is not written.
    m_current->Close(false);
    m_current = std::move(loaded);
    m_current->Activate(false);
    return true;
}

bool cProfileManager::DeleteSlot(const wstring16& name) {
    if (!m_slotsEnabled || !HasSlot(name))
        return false;
    RemoveFile(GetProfileFilePath(name, true));
    std::erase(m_slotNames, name);
    return SaveSlotList();
}

bool cProfileManager::RenameSlot(const wstring16& oldName, const wstring16& newName) {
    if (!m_slotsEnabled || HasSlot(newName) || !HasSlot(oldName) || !IsAcceptableName(newName))
        return false;
    const std::string from = GetProfileFilePath(oldName, true);
    const std::string to = GetProfileFilePath(newName, true);
    if (!KeepAside(to))
        return false;
    // As with profiles: the copy, then the list naming it, then the old file.
    const bool hasFile = platform::PathExists(from);
    if (hasFile && !CopyFileSafely(from, to))
        return false;
    const auto entry = std::find(m_slotNames.begin(), m_slotNames.end(), oldName);
    *entry = newName;
    const bool listSaved = SaveSlotList();
    if (!listSaved)
        *std::find(m_slotNames.begin(), m_slotNames.end(), newName) = oldName;
    return FinishFileRename(from, to, hasFile, listSaved);
}
