// The profile manager driven as players and the game drive it: players
// created, renamed, removed and chosen, progress made and saved, the list
// saved, the program started again, and now and then a file damaged from
// outside. Each input is a script of such steps over a fresh folder.
//
// Promises checked at every step: the names are names a player could type,
// never two alike but for case, never more than the list holds, and the
// current player is one of them. A player created is named by the list on
// disk. Every file saved reads back to what was saved and is within the
// reader's limits. A start after a save finds the same players, the same
// current player and the same progress.
#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Config.h"
#include "engine/core/Folders.h"
#include "engine/core/Log.h"
#include "engine/core/Singleton.h"
#include "engine/core/StringUtils.h"
#include "framework/profile/ProfileDataRegistry.h"
#include "framework/profile/ProfileFormat.h"
#include "framework/profile/ProfileList.h"
#include "framework/profile/ProfileManager.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/profile/ProfileFuzz.h"

namespace {

constexpr uint32_t kManagerFuzzApp = 10;

// The input, read front to back; past its end every read gives 0.
class cSteps {
public:
    cSteps(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool More() const { return m_at < m_size; }
    uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    std::string Bytes(size_t count) {
        count = std::min(count, m_size - m_at);
        std::string out(reinterpret_cast<const char*>(m_data + m_at), count);
        m_at += count;
        return out;
    }
    // Mostly letters of a few kinds (so names meet in other case and share
    // file names' digits), sometimes any code unit.
    wstring16 Name() {
        static const char16_t kUnits[] = u"abAB \u00E9\u00C9\u05D0\u4E2D-";
        const size_t length = Byte() % 28;
        wstring16 name;
        for (size_t i = 0; i < length; ++i) {
            const uint8_t pick = Byte();
            if (pick < 0xF0)
                name.push_back(kUnits[pick % (std::size(kUnits) - 1)]);
            else
                name.push_back(static_cast<char16_t>(Byte() | (Byte() << 8)));
        }
        return name;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

// In memory where the system has such a folder: every save flushes its
// file, which on a disk would take most of each run.
const std::string& Folder() {
    static const std::string* folder = [] {
        std::error_code ec;
        if (std::filesystem::is_directory("/dev/shm", ec)) {
            char path[] = "/dev/shm/pellorin-fuzz-XXXXXX";
            if (mkdtemp(path)) {
                std::atexit([] {
                    std::error_code ignored;
                    std::filesystem::remove_all(std::filesystem::path(Folder()).parent_path(), ignored);
                });
                return new std::string(std::string(path) + "/profiles");
            }
        }
        return new std::string(FuzzTempFolder() + "/profiles");
    }();
    return *folder;
}

cProfileManager* StartManager() {
    SingletoneBase::DestroyAll();
    cLog::Instance()->SetEnabled(false);
    cConfig::Instance()->SetString(cConfig::kEngineDirectory, Folder());
    cProfileDataRegistry::Instance()->SetDisplayModeApplier([] {});
    cProfileManager* manager = cProfileManager::Instance();
    // As the game does: the new player is chosen at once.
    manager->SetOnProfileCreated([manager](const wstring16& name) { manager->SelectProfile(name, true); });
    FuzzRequire(manager->Init([] { return std::make_unique<cFuzzProfile>(); }, nullptr, kManagerFuzzApp, 0));
    return manager;
}

cFuzzProfile* Current(cProfileManager* manager) { return static_cast<cFuzzProfile*>(manager->GetCurrentProfile()); }

std::vector<wstring16> NamesOf(const cProfileManager* manager) {
    std::vector<wstring16> names;
    manager->GetProfileNames(names);
    return names;
}

void CheckNames(const cProfileManager* manager) {
    const std::vector<wstring16> names = NamesOf(manager);
    FuzzRequire(names.size() <= manager->GetMaxProfiles());
    std::vector<wstring16> lowered;
    for (const wstring16& name : names) {
        FuzzRequire(cProfileManager::IsAcceptableName(name));
        lowered.push_back(ToLowerW(name));
    }
    std::sort(lowered.begin(), lowered.end());
    FuzzRequire(std::adjacent_find(lowered.begin(), lowered.end()) == lowered.end());
    const wstring16 current = manager->GetCurrentName();
    FuzzRequire(current.empty() || std::find(names.begin(), names.end(), current) != names.end());
}

// The list on disk, as the next start reads it; false when there is none.
bool ReadListOnDisk(sProfileListContents& list) {
    cMemoryStream file;
    const eProfileFileRead read = ReadProfileFileBytes(Folder() + "/" + kProfileListFileName, file);
    if (read == eProfileFileRead::kMissing)
        return false;
    FuzzRequire(read == eProfileFileRead::kRead);
    FuzzRequire(file.Size() <= kMaxProfileFileBytes);
    cMemoryStream payload;
    FuzzRequire(ReadChecksummedBlock(file, payload));
    FuzzRequire(ReadProfileList(payload, kManagerFuzzApp, false, true, nullptr, list) == eProfileListRead::kRead);
    return true;
}

// The list just saved names the players in memory and the current one.
void CheckListOnDisk(const cProfileManager* manager) {
    sProfileListContents list;
    FuzzRequire(ReadListOnDisk(list));
    const std::vector<wstring16> names = NamesOf(manager);
    FuzzRequire(list.names == names);
    const wstring16 current = manager->GetCurrentName();
    FuzzRequire(list.current == (current.empty() && !names.empty() ? names.front() : current));
}

// A player's file just saved reads back into a fresh object as it was.
void CheckSavedFile(const cFuzzProfile& saved) {
    cMemoryStream file;
    FuzzRequire(ReadProfileFileBytes(saved.GetFilePath(), file) == eProfileFileRead::kRead);
    FuzzRequire(file.Size() <= kMaxProfileFileBytes);
    cFuzzProfile again;
    again.SetName(saved.GetName());
    FuzzRequire(again.LoadFromFile(saved.GetFilePath()));
    FuzzRequire(again.data == saved.data);
    FuzzRequire(again.GetOptions() == saved.GetOptions());
}

wstring16 PickName(cProfileManager* manager, cSteps& steps) {
    const uint8_t pick = steps.Byte();
    const std::vector<wstring16> names = NamesOf(manager);
    // Now and then a name in other case, or one that is not there.
    if (names.empty() || pick >= 0xE0)
        return steps.Name();
    wstring16 name = names[pick % names.size()];
    if (pick & 0x80)
        name = ToLowerW(name);
    return name;
}

// The game at its end saves the player; the list was written at the last
// choice. The next start finds what was saved.
cProfileManager* Restart(cProfileManager* manager) {
    if (cFuzzProfile* current = Current(manager))
        if (current->IsValid() && current->Save())
            CheckSavedFile(*current);
    const bool listSaved = manager->SaveProfileList();
    const std::vector<wstring16> names = NamesOf(manager);
    const wstring16 current = manager->GetCurrentName();
    const std::string data = Current(manager) ? Current(manager)->data : std::string();
    const bool valid = Current(manager) && Current(manager)->IsValid();
    manager = StartManager();
    CheckNames(manager);
    if (!listSaved || !valid)
        return manager;
    // Every player saved is found again; a file the list did not name (one
    // left out of a full list) may join them.
    const std::vector<wstring16> found = NamesOf(manager);
    for (const wstring16& name : names)
        FuzzRequire(std::find(found.begin(), found.end(), name) != found.end());
    const wstring16 expected = current.empty() && !names.empty() ? names.front() : current;
    FuzzRequire(manager->GetCurrentName() == expected);
    if (!current.empty())
        FuzzRequire(Current(manager) && Current(manager)->data == data);
    return manager;
}

// Bytes from outside over the list or a player's file, then a start.
cProfileManager* Damage(cProfileManager* manager, cSteps& steps) {
    const uint8_t which = steps.Byte();
    const wstring16 name = PickName(manager, steps);
    const std::string bytes = steps.Bytes(steps.Byte());
    std::string path = Folder() + "/" + kProfileListFileName;
    if (which & 1) {
        path = GetProfileFilePath(name, false);
        if (path.empty())
            return manager;
    }
    {
        cMemoryStream payload(bytes.data(), static_cast<uint32_t>(bytes.size()));
        // Whole blocks as often as bare bytes, so what lies behind the
        // checksum is reached.
        if (which & 2)
            FuzzRequire(SaveChecksummedFile(path, payload));
        else
            FuzzRequire(SaveFileAtomically(path, bytes));
    }
    manager = StartManager();
    CheckNames(manager);
    // The menus tell the player; a damaged current player starts afresh.
    manager->ShowDamagedMessage();
    CheckNames(manager);
    if (cFuzzProfile* current = Current(manager))
        FuzzRequire(current->IsValid());
    return manager;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QuietFuzzLog();
    std::error_code ignored;
    std::filesystem::remove_all(Folder(), ignored);
    std::filesystem::create_directories(Folder(), ignored);
    cSteps steps(data, size);
    cProfileManager* manager = StartManager();
    for (int step = 0; step < 64 && steps.More(); ++step) {
        switch (steps.Byte() % 10) {
        case 0: {
            const wstring16 name = steps.Name();
            if (manager->CreateProfile(name)) {
                FuzzRequire(manager->HasProfile(name));
                // The game's handler chose the new player, and the list names them.
                FuzzRequire(manager->GetCurrentName() == name);
                CheckListOnDisk(manager);
            }
            break;
        }
        case 1: {
            const wstring16 from = PickName(manager, steps);
            const wstring16 to = steps.Name();
            if (manager->RenameProfile(from, to)) {
                FuzzRequire(manager->HasProfile(to));
                CheckListOnDisk(manager);
            }
            break;
        }
        case 2:
            if (manager->DeleteProfile(PickName(manager, steps)))
                CheckListOnDisk(manager);
            break;
        case 3: {
            const wstring16 name = PickName(manager, steps);
            const bool saveList = steps.Byte() & 1;
            if (manager->SelectProfile(name, saveList) && saveList)
                CheckListOnDisk(manager);
            break;
        }
        case 4:
            if (cFuzzProfile* current = Current(manager))
                current->data = steps.Bytes(steps.Byte());
            break;
        case 5:
            if (cFuzzProfile* current = Current(manager))
                if (current->Save())
                    CheckSavedFile(*current);
            break;
        case 6:
            if (manager->SaveProfileList())
                CheckListOnDisk(manager);
            break;
        case 7:
            manager = Restart(manager);
            break;
        case 8:
            // Once progress just too large for a file, refused with the old
            // file kept: each such save took most of a second, and the
            // fuzzer, finding it new, kept making more of them (17 inputs a
            // second). That refusal is the unit tests' to check.
            break;
        case 9:
            manager = Damage(manager, steps);
            break;
        }
        CheckNames(manager);
    }
    SingletoneBase::DestroyAll();
    return 0;
}
