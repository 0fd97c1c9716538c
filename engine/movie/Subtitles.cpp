/*
 * Turns timed text, from SRT-style files or from XML, into entries and picks the one to show at a
 * given time. Both readers look the text up by its key while reading and store a copy in the
 * entry, so selection needs only times. Entries keep their file order, and that order decides
 * between overlapping lines.
 */
#include "engine/movie/Subtitles.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/core/MemoryStream.h"
#include "engine/core/XmlNode.h"
#include "engine/resources/ResourceManager.h"
#include "engine/text/TextManager.h"

namespace {

// A line up to "\n" without its "\r"s; false when the stream had nothing left.
bool ReadSubtitleLine(cStream& stream, std::string& line) {
    line.clear();
    char c = 0;
    // Tells a blank line, which had at least its newline, from the end of the stream; both leave
    // the line empty.
    bool any = false;
    while (stream.Read(&c, 1) == 1) {
        any = true;
        if (c == '\n')
            break;
        if (c != '\r')
            line.push_back(c);
    }
    return any;
}

bool AtEnd(cStream& stream) { return stream.GetPosition() >= stream.GetSize(); }

// A timing field as written, kept within a day's worth of any unit, so a
// field of any length reads without overflow.
int BoundedNumber(const std::string& text) {
    // strtol saturates on overflow and gives 0 for text without a number, so the clamp has a
    // defined value to work on.
    const long value = std::strtol(text.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp(value, -86400000L, 86400000L));
}

// The number in the text from 'pos' up to 'separator'; a missing separator gives 0
// and leaves 'pos' alone, a found one moves 'pos' behind it.
int TakeNumber(const std::string& text, size_t& pos, const std::string& separator) {
    const size_t found = text.find(separator, pos);
    if (found == std::string::npos)
        return 0;
    const int value = BoundedNumber(text.substr(pos, found - pos));
    pos = found + separator.size();
    return value;
}

const std::u16string& LocalisedText(const std::string& key) { return TextManager::Instance()->GetText(key); }

} // namespace

float ParseSubtitleTime(const std::string& text, bool startSide) {
    size_t pos = 0;
    const int hours = TakeNumber(text, pos, ":");
    const int minutes = TakeNumber(text, pos, ":");
    const int seconds = TakeNumber(text, pos, ",");
    // The start side ends at the arrow, the end side at the end of the text. "00:01:02,500 --> "
    // on the start side gives 60 + 2 + 0.5 = 62.5 seconds.
    const int millis = startSide ? TakeNumber(text, pos, " --> ") : BoundedNumber(text.substr(pos));
    return static_cast<float>(hours * 3600.0 + minutes * 60.0 + seconds + millis / 1000.0);
}

bool cSubtitleResource::Load() {
    cMemoryStream memory;
    if (!GetSource().ReadTo(memory)) {
        LOG_ERR("Subtitles \"%s\": the file cannot be read", GetName().c_str());
        return false;
    }
    Parse(memory);
    return true;
}

void cSubtitleResource::Parse(cStream& stream) {
    m_entries.clear();
    unsigned char bom[3] = {};
    // Text shorter than the three-byte UTF-8 mark cannot hold a whole block, so it leaves the
    // entries empty.
    if (stream.Read(bom, 3) < 3)
        return;
    // Without the mark these bytes belong to the first index line and must be read again.
    if (!(bom[0] == 0xEF && bom[1] == 0xBB && bom[2] == 0xBF))
        stream.Seek(0, 0);
    std::string index, timing, line;
    while (!AtEnd(stream)) {
        ReadSubtitleLine(stream, index);
        // The index is only checked for being there; its number is not used, so misnumbered blocks
        // still load in file order.
        if (index.empty())
            return;
        ReadSubtitleLine(stream, timing);
        if (timing.empty())
            return;
        ReadSubtitleLine(stream, line);
        if (line.empty())
            return;
        std::string key = line;
        // Several text lines form one key: "a" and "b" are looked up as "a\nb". A blank line or
        // the end of the stream closes the block.
        while (ReadSubtitleLine(stream, line) && !line.empty())
            key += "\n" + line;
        const size_t arrow = timing.find(" --> ");
        cSubtitleEntry entry;
        entry.start = ParseSubtitleTime(timing, true);
        // The arrow with its spaces is five characters long. Without it the end is 0, so an entry
        // starting later than 0 is never selected.
        entry.end = arrow == std::string::npos ? 0.0f : ParseSubtitleTime(timing.substr(arrow + 5), false);
        entry.text = LocalisedText(key);
        m_entries.push_back(std::move(entry));
    }
}

std::vector<cSubtitleEntry> ReadXmlSubtitles(const cXmlNode& root) {
    std::vector<cSubtitleEntry> entries;
    std::string start, end, title;
    for (const cXmlNode* child = root.GetFirstChild(); child; child = child->GetNext()) {
        GetXmlAttribute(start, child, "start", "0");
        GetXmlAttribute(end, child, "end", "0");
        GetXmlAttribute(title, child, "title", "");
        const float from = cXmlNode::ParseFloat(start);
        const float to = cXmlNode::ParseFloat(end);
        // "inf" or "nan" would keep a line up for ever, or never match.
        if (!std::isfinite(from) || !std::isfinite(to)) {
            LOG_ERR("Subtitles: \"%s\" from \"%s\" to \"%s\" is not at a time; left out", title.c_str(), start.c_str(),
                    end.c_str());
            continue;
        }
        entries.push_back({from, to, LocalisedText(title)});
    }
    return entries;
}

cSubtitleChoice SelectSubtitle(const std::vector<cSubtitleEntry>& entries, float t) {
    cSubtitleChoice choice;
    for (const cSubtitleEntry& entry : entries) {
        // Both ends count as covered, so where one entry ends exactly as the next begins, the
        // earlier one wins. The pointer stored below refers into the caller's vector and lasts
        // only while that vector is unchanged.
        if (entry.start <= t && t <= entry.end) {
            choice.entry = &entry;
            // For an entry from 2 to 5 s, t = 2.25 gives opacity 0.5 and t = 4.75 gives 0.5 again;
            // between the fades it keeps its default of 1. An entry no longer than half a second
            // takes only this first branch.
            if (t - entry.start <= 0.5f)
                choice.opacity = (t - entry.start) * 2.0f;
            else if (entry.end - t <= 0.5f)
                choice.opacity = (entry.end - t) * 2.0f;
            choice.opacity = std::clamp(choice.opacity, 0.0f, 1.0f);
            break;
        }
    }
    return choice;
}

void RegisterSubtitleResourceType() { cResourceManager::Instance()->RegisterType<cSubtitleResource>({"srt"}); }
