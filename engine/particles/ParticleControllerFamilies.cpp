/*
 * Reads, checks and writes the key lists of the scalar, vector and colour controllers. Load and
 * Import both empty m_keys, read into a local list and hand it to SetKeys, which stores it only if
 * CheckKeys accepts it for the controller's mode. Load takes the layout that Save writes, while
 * Import converts what it reads: degrees to radians, three channels to one vector list, packed
 * words to colours. Apply later tests nothing but the key count, so the order and pairing that the
 * evaluation depends on are settled here.
 */
#include "engine/particles/ParticleControllerFamilies.h"

#include <algorithm>
#include <cmath>

#include "engine/core/BinaryStream.h"

namespace {

// One overload per value type lets CheckKeys call Finite on the value of a scalar, vector or
// colour key alike.
bool Finite(float v) { return std::isfinite(v); }
bool Finite(const cVector3& v) { return Finite(v.x) && Finite(v.y) && Finite(v.z); }
bool Finite(const cParticleColor& c) { return Finite(c.r) && Finite(c.g) && Finite(c.b) && Finite(c.a); }

// File layouts: time first, then the value (colours as a, r, g, b).
bool ReadKey(cStream& s, cScalarKey& k) { return StreamReadFloat(s, k.time) && StreamReadFloat(s, k.value); }
bool ReadKey(cStream& s, cVectorKey& k) {
    return StreamReadFloat(s, k.time) && StreamReadFloat(s, k.value.x) && StreamReadFloat(s, k.value.y) &&
           StreamReadFloat(s, k.value.z);
}
// The time comes first in the file but last in cColorKey, so a key is read field by field and not
// as one block.
bool ReadKey(cStream& s, cColorKey& k) {
    return StreamReadFloat(s, k.time) && StreamReadFloat(s, k.value.a) && StreamReadFloat(s, k.value.r) &&
           StreamReadFloat(s, k.value.g) && StreamReadFloat(s, k.value.b);
}
bool WriteKey(cStream& s, const cScalarKey& k) { return StreamWriteFloat(s, k.time) && StreamWriteFloat(s, k.value); }
bool WriteKey(cStream& s, const cVectorKey& k) {
    return StreamWriteFloat(s, k.time) && StreamWriteFloat(s, k.value.x) && StreamWriteFloat(s, k.value.y) &&
           StreamWriteFloat(s, k.value.z);
}
bool WriteKey(cStream& s, const cColorKey& k) {
    return StreamWriteFloat(s, k.time) && StreamWriteFloat(s, k.value.a) && StreamWriteFloat(s, k.value.r) &&
           StreamWriteFloat(s, k.value.g) && StreamWriteFloat(s, k.value.b);
}
// Bytes of one key in a file: the same as in memory.
static_assert(sizeof(cScalarKey) == 8 && sizeof(cVectorKey) == 16 && sizeof(cColorKey) == 20);

// A count and that many keys, read by readOne; the count is checked against
// the bytes left before anything is allocated.
template <class Key, class ReadOne>
bool ReadKeyList(cStream& stream, uint32_t bytesEach, std::vector<Key>& out, std::string& error, ReadOne readOne) {
    uint32_t count = 0;
    if (!StreamReadCount(stream, count, bytesEach)) {
        error = "the key count is missing or larger than the bytes left";
        return false;
    }
    std::vector<Key> keys(count);
    for (Key& k : keys)
        if (!readOne(stream, k)) {
            error = "the keys end early";
            return false;
        }
    // The caller's list is replaced only once every key is in, so a list that ends early never
    // reaches it.
    out = std::move(keys);
    return true;
}

template <class Key>
bool ReadKeyList(cStream& stream, std::vector<Key>& out, std::string& error) {
    // sizeof(Key) can stand for the size in the file because of the static_assert above; a layout
    // of another size must call the longer overload.
    return ReadKeyList<Key>(stream, sizeof(Key), out, error, [](cStream& s, Key& k) { return ReadKey(s, k); });
}

// A channel curve of a vector import: sorted, finite, and long enough for
// what the mode makes of it (two-curve channels split into even and odd keys).
bool CheckChannel(const std::vector<cScalarKey>& keys, bool split, std::string& error) {
    // kModeEvent sets no minimum count, so this checks numbers and order, and the counts get their
    // own messages below. The keys of a pair may differ in time here, since each half is later
    // sampled as a curve of its own.
    if (!CheckKeys(kModeEvent, keys, error))
        return false;
    if (keys.empty() || (split && keys.size() % 2 != 0)) {
        error = split ? "a channel of two curves needs an even, non-zero key count" : "a channel has no keys";
        return false;
    }
    return true;
}

// Keys 0, 1, 2, 3 give a = 0, 2 and b = 1, 3. Both halves stay ascending, and an even, non-zero
// count leaves neither empty, as EvalCurve needs.
void SplitKeyPairs(const std::vector<cScalarKey>& keys, std::vector<cScalarKey>& a, std::vector<cScalarKey>& b) {
    a.clear();
    b.clear();
    for (size_t i = 0; i < keys.size(); ++i)
        (i % 2 == 0 ? a : b).push_back(keys[i]);
}

// The times of all channels, ascending, without the ones closer than
// kKeyTimeEpsilon to the last time kept.
std::vector<float> UniqueKeyTimes(const std::vector<cScalarKey>* channels) {
    std::vector<float> times;
    for (int c = 0; c < 3; ++c)
        for (const cScalarKey& k : channels[c])
            times.push_back(k.time);
    std::sort(times.begin(), times.end());
    // The distance is taken from the last time kept, not from the neighbour: of 0, 0.000004,
    // 0.000008 and 0.000012, the first and the last stay.
    std::vector<float> kept;
    for (float t : times)
        if (kept.empty() || !(std::fabs(t - kept.back()) < kKeyTimeEpsilon))
            kept.push_back(t);
    return kept;
}

// Each channel needs at least one key. A channel without a key at t is interpolated, or held flat
// outside its own range.
cVectorKey ChannelsAt(const std::vector<cScalarKey>* c, float t) {
    return {t, {EvalCurve(c[0].data(), c[0].size(), t), EvalCurve(c[1].data(), c[1].size(), t),
                EvalCurve(c[2].data(), c[2].size(), t)}};
}

} // namespace

template <class Key>
bool CheckKeys(int mode, const std::vector<Key>& keys, std::string& error) {
    for (size_t i = 0; i < keys.size(); ++i) {
        // This comes before the order check because a time that is not a number compares false
        // with everything and would pass it.
        if (!Finite(keys[i].time) || !Finite(keys[i].value)) {
            error = "key " + std::to_string(i) + " is not a finite number";
            return false;
        }
        // Equal times are allowed: they make a step in a single curve and form the pairs of a
        // two-curve list.
        if (i > 0 && keys[i].time < keys[i - 1].time) {
            error = "key " + std::to_string(i) + " goes back in time";
            return false;
        }
    }
    if (keys.size() < MinKeyCount(mode)) {
        error = "mode " + std::to_string(mode) + " needs at least " + std::to_string(MinKeyCount(mode)) + " keys";
        return false;
    }
    if (!IsTwoCurveMode(mode))
        return true;
    if (keys.size() % 2 != 0) {
        error = "two curves need an even key count";
        return false;
    }
    // The times must match exactly. With times 0, 0, 1, 1 and t = 0.5, EvalBlendedCurve stops at
    // index 2 and reads keys 0 to 3 as A, B, A, B; a time between two unequal keys of a pair could
    // stop it at an odd index and swap the curves.
    for (size_t i = 0; i < keys.size(); i += 2)
        if (keys[i].time != keys[i + 1].time) {
            error = "the keys of pair " + std::to_string(i / 2) + " differ in time";
            return false;
        }
    return true;
}

// The template's body is in this source file, so a new key type needs its own line here and among
// the class instantiations below.
template bool CheckKeys(int, const std::vector<cScalarKey>&, std::string&);
template bool CheckKeys(int, const std::vector<cVectorKey>&, std::string&);
template bool CheckKeys(int, const std::vector<cColorKey>&, std::string&);

template <class Key>
bool cKeyedParticleController<Key>::Load(cStream& stream, std::string& error) {
    // The old keys go first, so a failed Load leaves the list empty, whereas a failed direct call
    // of SetKeys keeps it.
    m_keys.clear();
    std::vector<Key> keys;
    return ReadKeyList(stream, keys, error) && SetKeys(std::move(keys), error);
}

template <class Key>
bool cKeyedParticleController<Key>::Save(cStream& stream) const {
    bool ok = StreamWriteUInt(stream, static_cast<uint32_t>(m_keys.size()));
    for (const Key& k : m_keys)
        ok = ok && WriteKey(stream, k);
    return ok;
}

template <class Key>
float cKeyedParticleController<Key>::GetLength() const {
    if (m_keys.empty())
        return 0.0f;
    // Starting from the first key and not from 0 lets keys at -2 and -1 give a length of -1.
    float length = m_keys[0].time;
    for (const Key& k : m_keys)
        length = std::max(length, k.time);
    return length;
}

template <class Key>
bool cKeyedParticleController<Key>::SetKeys(std::vector<Key> keys, std::string& error) {
    if (!CheckKeys(m_mode, keys, error))
        return false;
    m_keys = std::move(keys);
    return true;
}

template class cKeyedParticleController<cScalarKey>;
template class cKeyedParticleController<cVectorKey>;
template class cKeyedParticleController<cColorKey>;

bool cScalarParticleController::Import(cStream& stream, std::string& error) {
    m_keys.clear();
    std::vector<cScalarKey> keys;
    if (!ReadKeyList(stream, keys, error))
        return false;
    // Only Import converts: Save writes radians and Load takes them as they are. A value of 90 is
    // kept as about 1.5708.
    if (m_kind == kParamAngle || m_kind == kParamSpin || m_kind == kParamSpinAcceleration)
        for (cScalarKey& k : keys)
            k.value *= kDegreesToRadians;
    return SetKeys(std::move(keys), error);
}

bool cVectorParticleController::Import(cStream& stream, std::string& error) {
    m_keys.clear();
    std::vector<cScalarKey> channels[3];
    for (auto& channel : channels)
        if (!ReadKeyList(stream, channel, error))
            return false;
    // Every mode but the two single-curve ones is split, plain event lists included; there the
    // crossed key is the first of the two at its time, so curve A's value is used.
    const bool split = m_mode != kModeCurve && m_mode != kModeParticleCurve;
    std::vector<cVectorKey> keys;
    // Three empty channels leave the list empty, and SetKeys then accepts it for event modes only.
    // If just some are empty, CheckChannel refuses the import.
    if (!channels[0].empty() || !channels[1].empty() || !channels[2].empty()) {
        for (const auto& channel : channels)
            if (!CheckChannel(channel, split, error))
                return false;
        std::vector<cScalarKey> a[3], b[3];
        for (int c = 0; c < 3; ++c)
            SplitKeyPairs(channels[c], a[c], b[c]);
        // With x keys (0, 0) and (1, 4), one y key at 0.5 and one z key at 0, the unsplit result
        // has keys at 0, 0.5 and 1 with x = 0, 2 and 4. When split, both keys of a pair get the
        // same t, which meets the exact match CheckKeys asks for.
        for (float t : UniqueKeyTimes(channels)) {
            keys.push_back(ChannelsAt(split ? a : channels, t));
            if (split)
                keys.push_back(ChannelsAt(b, t));
        }
    }
    return SetKeys(std::move(keys), error);
}

bool cColorParticleController::Import(cStream& stream, std::string& error) {
    m_keys.clear();
    std::vector<cColorKey> keys;
    auto readPacked = [](cStream& s, cColorKey& k) {
        uint32_t argb = 0;
        if (!StreamReadFloat(s, k.time) || !StreamReadUInt(s, argb))
            return false;
        k.value = UnpackColorArgb(argb);
        return true;
    };
    // A packed key takes 8 bytes in the stream against 20 in memory; passing sizeof(cColorKey)
    // would make the count check refuse good lists.
    return ReadKeyList<cColorKey>(stream, 8, keys, error, readPacked) && SetKeys(std::move(keys), error);
}
