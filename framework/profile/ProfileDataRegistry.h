#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "engine/core/Singleton.h"
#include "engine/core/StringUtils.h"
#include "framework/profile/ProfileRecord.h"

class cProfileDataBlock;
class cStream;

// The data blocks by id, and what profile objects take from the profile
// manager: the defaults of new profiles' window options, the data version
// written into records, and whether "profiles.data" was read in its old
// layout. The manager sets these; block owners register from their
// constructors and unregister from their destructors. The registry does not
// own the blocks. Main thread only.
class cProfileDataRegistry : public Singletone<cProfileDataRegistry> {
public:
    // Ids of the framework's blocks.
    static constexpr uint32_t kRatingPromptBlock = 0;
    static constexpr uint32_t kAchievementsBlock = 1;
    static constexpr uint32_t kCountersBlock = 2;
    static constexpr uint32_t kPlayTimeBlock = 3;
    static constexpr uint32_t kProfileInfoBlock = 8;

    // Adds the block to the global profile's map, the named profiles' map or
    // both; an id a map already holds keeps its first block.
    void Register(uint32_t id, cProfileDataBlock* block, bool forGlobal, bool forProfiles, uint32_t blockVersion);
    void Unregister(cProfileDataBlock* block);
    // For the framework's block owners: Register for the global profile
    // only, and Unregister from a registry that still exists.
    static void RegisterGlobal(uint32_t id, cProfileDataBlock* block, uint32_t blockVersion);
    static void Forget(cProfileDataBlock* block);
    bool HasGlobalBlocks() const { return !m_globalBlocks.empty(); }

    // The blocks of the map serving the name (empty: global), in ascending
    // id, each with its payload written.
    std::vector<sStoredBlock> CollectBlocks(const wstring16& profileName) const;
    bool WriteBlocks(const wstring16& profileName, cStream& stream) const;
    // Hands each stored payload to the block of its id (ids nothing
    // registered are skipped), then resets the blocks the record lacked.
    void ApplyBlocks(const wstring16& profileName, const std::vector<sStoredBlock>& blocks);
    // ReadBlockSection then ApplyBlocks; false, applying nothing, when the
    // section ends early.
    bool ReadBlocks(const wstring16& profileName, cStream& stream, uint32_t formatVersion);
    void ResetBlocks(const wstring16& profileName);

    bool GetDefaultWindowed() const { return m_defaultWindowed; }
    void SetDefaultWindowed(bool windowed) { m_defaultWindowed = windowed; }
    bool GetDefaultWidescreen() const { return m_defaultWidescreen; }

    uint32_t GetDataVersion() const { return m_dataVersion; }
    void SetDataVersion(uint32_t version) { m_dataVersion = version; }
    // While set, a profile file that fails its check is read as the old
    // layout's bare own data.
    bool IsOldLayout() const { return m_oldLayout; }
    void SetOldLayout(bool oldLayout) { m_oldLayout = oldLayout; }

    // Re-applies the display mode after a profile changed "video.window" or
    // "video.widescreen"; by default the renderer's Reset with its settings.
    void SetDisplayModeApplier(std::function<void()> apply) { m_applyDisplayMode = std::move(apply); }
    void ApplyDisplayMode();

private:
    friend class Singletone<cProfileDataRegistry>;
    cProfileDataRegistry() = default;

    struct sEntry {
        cProfileDataBlock* block = nullptr;
        uint32_t version = 0;
    };
    using BlockMap = std::map<uint32_t, sEntry>;

    BlockMap& MapFor(const wstring16& profileName) { return profileName.empty() ? m_globalBlocks : m_profileBlocks; }
    const BlockMap& MapFor(const wstring16& profileName) const {
        return profileName.empty() ? m_globalBlocks : m_profileBlocks;
    }

    BlockMap m_profileBlocks;
    BlockMap m_globalBlocks;
    bool m_defaultWindowed = false;
    // A new player's full screen keeps the design screen's shape, with bars
    // on a screen of another shape, rather than stretching it.
    bool m_defaultWidescreen = true;
    uint32_t m_dataVersion = 0;
    bool m_oldLayout = false;
    std::function<void()> m_applyDisplayMode;
};
