/*
 * Keeps the data blocks in two maps, one for the global profile and one shared by all named
 * profiles, and moves their contents to and from records. The profile name picks the map and is
 * passed on to the block, which keeps its own state for that name. Saving collects payloads from
 * the blocks; loading hands stored payloads back by id and resets the blocks that got none. The
 * maps hold plain pointers, so an owner must unregister its block before destroying it.
 */
#include "framework/profile/ProfileDataRegistry.h"

#include <set>

#include "engine/core/Log.h"
#include "engine/core/MemoryStream.h"
#include "engine/render/DirectXGraphics.h"
#include "framework/profile/ProfileDataBlock.h"

void cProfileDataRegistry::Register(uint32_t id, cProfileDataBlock* block, bool forGlobal, bool forProfiles,
                                    uint32_t blockVersion) {
    if (forGlobal)
        m_globalBlocks.try_emplace(id, sEntry{block, blockVersion});
    if (forProfiles)
        m_profileBlocks.try_emplace(id, sEntry{block, blockVersion});
}

void cProfileDataRegistry::Unregister(cProfileDataBlock* block) {
    // Searches by pointer, as one block may stand in both maps or under several ids.
    for (BlockMap* map : {&m_globalBlocks, &m_profileBlocks})
        std::erase_if(*map, [block](const auto& entry) { return entry.second.block == block; });
}

void cProfileDataRegistry::RegisterGlobal(uint32_t id, cProfileDataBlock* block, uint32_t blockVersion) {
    Instance()->Register(id, block, true, false, blockVersion);
}

void cProfileDataRegistry::Forget(cProfileDataBlock* block) {
    // An owner destroyed after the registry must not create it anew just to be removed from it.
    if (cProfileDataRegistry* registry = InstanceIfCreated())
        registry->Unregister(block);
}

std::vector<sStoredBlock> cProfileDataRegistry::CollectBlocks(const wstring16& profileName) const {
    std::vector<sStoredBlock> blocks;
    for (const auto& [id, entry] : MapFor(profileName)) {
        cMemoryStream payload;
        if (!entry.block->Write(profileName, payload))
            LOG_ERR("Profile data block %u could not be written", id);
        const uint8_t* bytes = payload.GetData();
        blocks.push_back(sStoredBlock{id, entry.version, std::vector<uint8_t>(bytes, bytes + payload.Size())});
    }
    return blocks;
}

bool cProfileDataRegistry::WriteBlocks(const wstring16& profileName, cStream& stream) const {
    return WriteBlockSection(stream, CollectBlocks(profileName));
}

// With blocks 1, 2 and 3 registered and a record holding 1 and 9, block 1 reads its payload, 9 is
// skipped, and 2 and 3 are reset.
void cProfileDataRegistry::ApplyBlocks(const wstring16& profileName, const std::vector<sStoredBlock>& blocks) {
    const BlockMap& map = MapFor(profileName);
    std::set<uint32_t> seen;
    for (const sStoredBlock& stored : blocks) {
        const auto found = map.find(stored.id);
        if (found == map.end())
            continue;
        // Marked before reading, so a block whose payload is refused keeps its state and is not
        // reset below.
        seen.insert(stored.id);
        cMemoryStream payload(stored.payload.data(), static_cast<uint32_t>(stored.payload.size()));
        if (!found->second.block->Read(profileName, payload, stored.version))
            LOG_WARN("Profile data block %u (version %u, %u bytes) could not be read; it keeps its state", stored.id,
                     stored.version, static_cast<unsigned>(stored.payload.size()));
    }
    // Only registered ids enter the set, so equal sizes mean that no block was left out.
    if (seen.size() == map.size())
        return;
    for (const auto& [id, entry] : map)
        if (!seen.contains(id))
            entry.block->Reset(profileName);
}

bool cProfileDataRegistry::ReadBlocks(const wstring16& profileName, cStream& stream, uint32_t formatVersion) {
    std::vector<sStoredBlock> blocks;
    if (!ReadBlockSection(stream, formatVersion, blocks))
        return false;
    ApplyBlocks(profileName, blocks);
    return true;
}

void cProfileDataRegistry::ResetBlocks(const wstring16& profileName) {
    for (const auto& [id, entry] : MapFor(profileName))
        entry.block->Reset(profileName);
}

void cProfileDataRegistry::ApplyDisplayMode() {
    // An applier that was set replaces the default entirely; without one, nothing happens until
    // the renderer exists.
    if (m_applyDisplayMode) {
        m_applyDisplayMode();
        return;
    }
    if (cDirectXGraphics* graphics = cDirectXGraphics::InstanceIfCreated())
        graphics->Reset(graphics->GetConfiguredSettings());
}
