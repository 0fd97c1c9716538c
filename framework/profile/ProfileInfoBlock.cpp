/*
 * Saves and restores the block's flags, kinds map and value as one payload, whose field order Read
 * and Write share. The object registers itself on construction and leaves the registry on
 * destruction.
 */
#include "framework/profile/ProfileInfoBlock.h"

#include "engine/core/BinaryStream.h"
#include "framework/profile/ProfileDataRegistry.h"

cProfileInfoBlock::cProfileInfoBlock() {
    cProfileDataRegistry::RegisterGlobal(cProfileDataRegistry::kProfileInfoBlock, this, kBlockVersion);
}

cProfileInfoBlock::~cProfileInfoBlock() { cProfileDataRegistry::Forget(this); }

bool cProfileInfoBlock::Read(const wstring16& profileName, cStream& stream, uint32_t blockVersion) {
    (void)profileName;
    bool flag1 = false;
    bool flag2 = false;
    if (!StreamReadBool(stream, flag1) || !StreamReadBool(stream, flag2))
        return false;
    std::map<std::string, int32_t> kinds;
    int32_t value = 0;
    if (blockVersion >= 1 && (!StreamReadIntMap(stream, kinds) || !StreamReadInt(stream, value)))
        return false;
    // Members change only after the last read that can fail, so a truncated payload leaves them as
    // they were. Version 0 sets the flags alone; the map and value keep what they held.
    m_flag1 = flag1;
    m_flag2 = flag2;
    if (blockVersion >= 1) {
        m_profileKinds.swap(kinds);
        m_value = value;
    }
    return true;
}

bool cProfileInfoBlock::Write(const wstring16& profileName, cStream& stream) {
    (void)profileName;
    bool ok = StreamWriteBool(stream, m_flag1);
    ok = StreamWriteBool(stream, m_flag2) && ok;
    ok = StreamWriteIntMap(stream, m_profileKinds) && ok;
    return StreamWriteInt(stream, m_value) && ok;
}

void cProfileInfoBlock::Reset(const wstring16& profileName) { (void)profileName; }
