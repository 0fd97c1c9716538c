/*
 * Stores a three-level table of texts as one binary block and reads it back. Each level is a count
 * followed by its entries, and each entry starts with its name; chapters hold sections, sections
 * hold phrases, and a phrase's name is followed by its text. Writer and reader must keep to the
 * same order, since nothing in the data marks where a level begins. Reading checks every count and
 * length against the bytes that remain before it relies on them.
 */
#include "engine/text/PackedTexts.h"

#include <cstdint>

#include "engine/core/Stream.h"

namespace {

// Smallest packed size of one entry at each level: a name length and a count
// (or a text length).
constexpr uint64_t kMinEntry = 8;

// The bytes are written low one first by shifting, so the data does not depend on the machine's
// byte order.
void WriteU32(cStream& stream, uint32_t value) {
    const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    stream.Write(bytes, 4);
}

void WriteName(cStream& stream, const std::string& name) {
    WriteU32(stream, static_cast<uint32_t>(name.size()));
    if (!name.empty())
        stream.Write(name.data(), static_cast<uint32_t>(name.size()));
}

void WriteText(cStream& stream, const wstring16& text) {
    // The length counts 16-bit units, not bytes: a text of 3 units stores 3 and then 6 bytes.
    WriteU32(stream, static_cast<uint32_t>(text.size()));
    std::string bytes(text.size() * 2, '\0');
    for (size_t i = 0; i < text.size(); ++i) {
        bytes[2 * i] = static_cast<char>(text[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<char>(text[i] >> 8);
    }
    if (!bytes.empty())
        stream.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// Reads the basic items and keeps the message of the first failure. After any method returns false
// the stream may stand in the middle of an item, so reading must stop.
class Reader {
public:
    explicit Reader(cStream& stream) : m_stream(stream) {}

    bool Fail(const char* what) {
        if (m_error.empty())
            m_error = what;
        return false;
    }
    const std::string& Error() const { return m_error; }

    bool U32(uint32_t& out) {
        uint8_t bytes[4];
        if (m_stream.GetRemaining() < 4 || m_stream.Read(bytes, 4) != 4)
            return Fail("the data ends inside a count or length");
        out = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
              static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
        return true;
    }

    // A count of entries that each need at least kMinEntry more bytes.
    bool Count(uint32_t& out) {
        if (!U32(out))
            return false;
        // With 100 bytes left, a count of 1000 would need at least 8000 and is refused before any
        // loop runs on it. The 64-bit product cannot wrap.
        if (static_cast<uint64_t>(out) * kMinEntry > m_stream.GetRemaining())
            return Fail("a count is larger than the data that remains");
        return true;
    }

    bool Name(std::string& out) {
        uint32_t length = 0;
        if (!U32(length))
            return false;
        // Checked before the resize, so a damaged length cannot ask for up to 4 GB of memory.
        if (length > m_stream.GetRemaining())
            return Fail("a name is longer than the data that remains");
        out.resize(length);
        if (length && m_stream.Read(out.data(), length) != length)
            return Fail("a name could not be read");
        return true;
    }

    bool Text(wstring16& out) {
        uint32_t units = 0;
        if (!U32(units))
            return false;
        const uint64_t bytes = static_cast<uint64_t>(units) * 2;
        if (bytes > m_stream.GetRemaining())
            return Fail("a text is longer than the data that remains");
        std::string raw(static_cast<size_t>(bytes), '\0');
        if (bytes && m_stream.Read(raw.data(), static_cast<uint32_t>(bytes)) != bytes)
            return Fail("a text could not be read");
        out.resize(units);
        // The casts to uint8_t matter: where char is signed, a low byte of 0x80 or more would
        // otherwise set all the upper bits of the unit.
        for (uint32_t i = 0; i < units; ++i)
            out[i] = static_cast<char16_t>(static_cast<uint8_t>(raw[2 * i]) |
                                           static_cast<uint8_t>(raw[2 * i + 1]) << 8);
        return true;
    }

private:
    cStream& m_stream;
    std::string m_error;
};

bool ReadTable(Reader& in, cTextTable& table) {
    uint32_t chapters = 0;
    if (!in.Count(chapters))
        return false;
    // One string serves for the names of all three levels; each is used as a key before the next
    // read overwrites it.
    std::string name;
    for (uint32_t c = 0; c < chapters; ++c) {
        if (!in.Name(name))
            return false;
        cTextSections& sections = table[name];
        // A chapter name that occurs twice keeps only its last contents. Sections are cleared
        // likewise, and a repeated phrase takes the later text.
        sections.clear();
        uint32_t sectionCount = 0;
        if (!in.Count(sectionCount))
            return false;
        for (uint32_t s = 0; s < sectionCount; ++s) {
            if (!in.Name(name))
                return false;
            cTextPhrases& phrases = sections[name];
            phrases.clear();
            uint32_t phraseCount = 0;
            if (!in.Count(phraseCount))
                return false;
            for (uint32_t p = 0; p < phraseCount; ++p) {
                if (!in.Name(name))
                    return false;
                wstring16 text;
                if (!in.Text(text))
                    return false;
                phrases[name] = std::move(text);
            }
        }
    }
    return true;
}

} // namespace

// An empty table is just four zero bytes. One chapter, section and phrase with one-letter names
// and a text of 2 units take 4 + 5 + 4 + 5 + 4 + 5 + 8 = 35 bytes.
void WritePackedTexts(cStream& stream, const cTextTable& table) {
    WriteU32(stream, static_cast<uint32_t>(table.size()));
    for (const auto& [chapter, sections] : table) {
        WriteName(stream, chapter);
        WriteU32(stream, static_cast<uint32_t>(sections.size()));
        for (const auto& [section, phrases] : sections) {
            WriteName(stream, section);
            WriteU32(stream, static_cast<uint32_t>(phrases.size()));
            for (const auto& [name, text] : phrases) {
                WriteName(stream, name);
                WriteText(stream, text);
            }
        }
    }
}

// Reads from the stream's current position and leaves whatever follows the table unread. The old
// contents of the table are lost even on failure.
bool ReadPackedTexts(cStream& stream, cTextTable& table, std::string* error) {
    table.clear();
    Reader in(stream);
    if (ReadTable(in, table))
        return true;
    // Drops the entries read before the failure, so the caller gets a whole table or an empty one.
    table.clear();
    if (error)
        *error = in.Error();
    return false;
}
