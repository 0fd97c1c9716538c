#pragma once
#include <string>
#include <vector>

#include "engine/resources/ResourceType.h"

class cStream;
class cXmlNode;

// One timed line over a movie; its text is looked up by key in the
// localised texts when the entry is read (empty for a missing key).
struct cSubtitleEntry {
    float start = 0.0f;
    float end = 0.0f;
    std::u16string text;
};

// Subtitles in SRT-style text ("srt" files): blocks of an index line, a
// timing line "hh:mm:ss,mmm --> hh:mm:ss,mmm", text-key lines and a blank
// line. Parsed once on load; the entries stay after an unload.
class cSubtitleResource : public cResourceType<cSubtitleResource> {
public:
    static constexpr const char* kTypeName = "subtilte";

    using cResourceType::cResourceType;

    bool Load() override;
    bool Unload() override { return true; }

    // Replaces the entries by those of the text; a blank line where an index
    // or a first text line belongs ends the parse (what was read stays).
    void Parse(cStream& stream);
    const std::vector<cSubtitleEntry>& GetEntries() const { return m_entries; }

private:
    std::vector<cSubtitleEntry> m_entries;
};

// The entries of an XML subtitle document: every child element of its root
// element is one entry with the attributes "start", "end" (seconds) and
// "title" (a text key).
std::vector<cSubtitleEntry> ReadXmlSubtitles(const cXmlNode& root);

// Seconds of one side of an SRT timing ("hh:mm:ss,mmm"); missing parts count 0.
float ParseSubtitleTime(const std::string& text, bool startSide);

// The entry shown at movie time t (the first in order that covers it, or
// null) and its opacity: fading in over the first half second, out over the
// last.
struct cSubtitleChoice {
    const cSubtitleEntry* entry = nullptr;
    float opacity = 1.0f;
};
cSubtitleChoice SelectSubtitle(const std::vector<cSubtitleEntry>& entries, float t);

void RegisterSubtitleResourceType();
