#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Singleton.h"
#include "engine/core/StringUtils.h"
#include "framework/profile/Profile.h"
#include "framework/profile/ProfileList.h"

class cGameForm;
class cGlobalProfile;
class cProfile;

// The players' profiles: the set of names, the one current profile object,
// the global profile that carries the framework's data blocks inside
// "profiles.data", and (only when cheat mode is on at Init) the save slots.
// Profiles are created, selected, renamed and deleted only through it.
//
// What is on disk is never lost through it: a list or profile file that
// fails to read, or one of another version or application, is kept aside
// (".bad") and the player told (ShowDamagedMessage); that damage is noted in
// the folder until the player has answered the message, so a run that ends
// first does not forget it. The names of a list that cannot be read are rebuilt from the
// ".profile" files present, and the last player played is selected again.
// A ".profile" file the list does not name is never deleted: one whose name
// decodes joins the players, any other is left as it is.
// Main thread only.
class cProfileManager : public Singletone<cProfileManager> {
public:
    // The game's profiles: a new object with an empty name. The manager
    // names it, makes it current and owns it.
    using ProfileFactory = std::function<std::unique_ptr<cProfile>()>;
    using NameHandler = std::function<void(const wstring16& name)>;
    using FormHandler = std::function<void(cGameForm* form)>;
    using TokenReporter = std::function<void(int token)>;

    // Longest profile name a player can give, in UTF-16 units.
    static constexpr size_t kMaxNameLength = 24;
    // Reported to analytics when a current profile is switched away from.
    static constexpr int kProfileClosedToken = 1000038;
    static constexpr const char* kDamagedTitleKey = "profile_damaged_title";
    static constexpr const char* kDamagedTextKey = "profile_damaged_text";
    // Present in the profile folder while damage found is not yet told.
    static constexpr const char* kDamageNoteFileName = "profiles.damaged";
    // As many players as the player menu has rows: one beyond them could be
    // neither chosen nor removed there.
    static constexpr size_t kDefaultMaxProfiles = 4;
    static constexpr const char* kNotAddedTitleKey = "players_not_added_title";
    static constexpr const char* kNotAddedTextKey = "players_not_added_text";
    // "{count}" is the number of players beyond those the message names.
    static constexpr const char* kNotAddedMoreKey = "players_not_added_more";
    // The message names this many at most: a folder of thousands of files
    // would fill the screen.
    static constexpr size_t kNotAddedNamed = 3;

    // Why the last create or rename answered false (or, for a player
    // created unsaved, what it could not do).
    enum class eRefusal {
        kNone,
        kName,     // empty, unacceptable, taken, or not there
        kFull,     // the list holds as many players as it may
        kNotSaved, // the files could not be written; nothing changed
    };

    ~cProfileManager() override;

    // Creates the framework's block owners, takes the global profile (the
    // framework's own when none is given and global blocks exist), clears
    // what an interrupted save left in the profile folder, reads the list
    // and selects its current profile, and loads the save slots when cheat
    // mode is on. Once; a second call answers false.
    bool Init(ProfileFactory factory, cGlobalProfile* global, uint32_t applicationId, uint32_t dataVersion);
    bool IsInitialised() const { return m_initialised; }

    // The stored spelling of a name that exists (compared without regard
    // to case), else empty.
    wstring16 FindProfile(const wstring16& name) const;
    bool HasProfile(const wstring16& name) const { return !FindProfile(name).empty(); }
    // A name a new or renamed profile may take: 1 to kMaxNameLength units,
    // no control characters, no unpaired surrogates, a file name that fits.
    static bool IsAcceptableName(const wstring16& name);

    // A new profile object for an existing name becomes current.
    bool SelectProfile(const wstring16& name, bool saveList);
    // Closes (saving its file when saveList) and deletes the current profile,
    // then activates the given one; with saveList the list is written.
    void SetCurrent(std::unique_ptr<cProfile> profile, bool saveList);
    // Adds an acceptable name no profile has while the list has room; a
    // stray file of that name is kept aside, never deleted. With the
    // created-handler set, the list naming the new player is written first
    // (false, with nothing changed, when it cannot be), then the handler
    // runs and the list is written again. With no current player a list
    // that cannot be written does not stop the new one: it is created
    // unsaved (true, with LastRefusal kNotSaved) so that someone can play.
    bool CreateProfile(const wstring16& name);
    // Renames a name, its file and the live object when it is current. The
    // file is copied to its new name, the list naming it written, and only
    // then the old file removed: a kill at any moment leaves a list that
    // names a file holding the progress. False, with everything as it was,
    // when the copy or the list cannot be written.
    bool RenameProfile(const wstring16& oldName, const wstring16& newName);
    // Removes a name and its file; the current profile closes unsaved.
    bool DeleteProfile(const wstring16& name);
    eRefusal LastRefusal() const { return m_refusal; }
    // How many players the list takes; names read or found beyond it are
    // left out (their files stay) and the player is told which.
    void SetMaxProfiles(size_t count) { m_maxProfiles = count; }
    size_t GetMaxProfiles() const { return m_maxProfiles; }
    // Players whose files are kept but who were not taken into the list, in
    // the order met; told once by ShowDamagedMessage.
    const std::vector<wstring16>& NotAdded() const { return m_notAdded; }

    // Every name in set order; true when there is at least one.
    bool GetProfileNames(std::vector<wstring16>& out) const;
    wstring16 GetCurrentName() const;
    cProfile* GetCurrentProfile() const { return m_current.get(); }

    // Tells the player, once, that the list could not be used or the current
    // profile's file was damaged (both kept aside); a damaged current profile
    // is then replaced by a fresh one of its name, selected once (through
    // the created-handler when there is one). Players left out of a full
    // list are named in the same message. False when it told.
    bool ShowDamagedMessage();
    // True while a message is due.
    bool IsDamaged() const;
    void ShowProfileLogo(const wstring16& name, cGameForm* form);
    bool IsOldLayout() const;
    void SetDefaultWindowed(bool windowed);

    // Writes "profiles.data" (with the global blocks) through a temporary file.
    bool SaveProfileList();
    void LoadProfileList();

    // Save slots; every operation fails while they are not enabled.
    bool SlotsEnabled() const { return m_slotsEnabled; }
    bool GetSlotNames(std::vector<wstring16>& out) const;
    // The current profile is closed (unsaved) and replaced by one read from
    // the slot; a slot that does not read changes nothing.
    bool LoadSlot(const wstring16& name);
    bool DeleteSlot(const wstring16& name);
    bool RenameSlot(const wstring16& oldName, const wstring16& newName);
    bool SaveSlotList();
    bool LoadSlotList();

    // The game's handlers: a created profile's name; a form whose profile
    // picture is to be hidden.
    void SetOnProfileCreated(NameHandler handler) { m_onProfileCreated = std::move(handler); }
    void SetOnHideLogo(FormHandler handler) { m_onHideLogo = std::move(handler); }
    // Where analytics tokens go (the analytics service installs itself).
    void SetTokenReporter(TokenReporter reporter) { m_reportToken = std::move(reporter); }

private:
    friend class Singletone<cProfileManager>;
    cProfileManager() = default;

    std::string ListPath() const;
    void ReportToken(int token) const;
    void ResetGlobalBlocks();
    void TakeReadList(const sProfileListContents& contents, bool oldLayout);
    bool NamesAreAcceptable(const sProfileListContents& contents) const;
    bool HasRoomFor(const wstring16& name, const char* where);
    void TellNotAdded(bool withDamage);
    void ConvertOldProfile(const wstring16& name);
    void ListUnusable(const char* why);
    void ListOfOtherVersion(const char* why);
    void RebuildNamesFromFiles();
    std::vector<wstring16> TakeUnlistedProfiles(bool besideList);
    void RenameInMemory(const wstring16& from, const wstring16& to);
    static bool FinishFileRename(const std::string& from, const std::string& to, bool hasFile, bool listSaved);
    bool IsCopyOfListedFile(const std::string& path) const;
    void SelectNewestOf(const std::vector<wstring16>& names);
    std::vector<std::string> ProfileFilesInFolder() const;
    bool KeepAside(const std::string& path);
    void KeepDamagedCurrentAside();
    void MarkPlayedLast();
    bool ReplaceDamagedCurrent();
    void NoteDamage();
    std::function<void()> ForgetDamageOnOk() const;
    std::string DamageNotePath() const;
    bool ReadSlotListFile();
    bool HasSlot(const wstring16& name) const;

    ProfileFactory m_factory;
    std::unique_ptr<cProfile> m_current;
    cGlobalProfile* m_global = nullptr;
    ProfileNameSet m_names;
    std::vector<wstring16> m_slotNames;
    bool m_initialised = false;
    bool m_slotsEnabled = false;
    // The list could not be used: the player is to be told.
    bool m_damaged = false;
    bool m_oldLayoutHasGlobal = true;
    // No profile folder is known: nothing is read or written, and that is
    // the folder's owner's to tell, not damage.
    bool m_noFolder = false;
    // A damaged list that could not be kept aside is never written over.
    bool m_listLocked = false;
    size_t m_maxProfiles = kDefaultMaxProfiles;
    std::vector<wstring16> m_notAdded;
    eRefusal m_refusal = eRefusal::kNone;
    uint32_t m_applicationId = 0;
    uint32_t m_dataVersion = 0;
    NameHandler m_onProfileCreated;
    FormHandler m_onHideLogo;
    TokenReporter m_reportToken;
};
