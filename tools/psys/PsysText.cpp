/*
 * Turns line-based effect descriptions into cParticleSystemDef objects and file bytes, and prints
 * definitions back as text. BuildFromText hands the words of a line to ReadStatement, which fills
 * in one part of the definition; the first bad statement ends the run. WriteFromText chains that
 * with WriteDef, which serialises through a cMemoryStream. Reading and Describe share the table in
 * FieldStatements, so the plain float fields keep the same names and order both ways.
 */
#include "tools/psys/PsysText.h"

#include <sstream>
#include <vector>

#include "engine/core/MemoryStream.h"

namespace psysfix {

namespace {

// A statement that sets fields of the head: its name and the fields its
// numbers go to, in order.
struct sFieldStatement {
    const char* name;
    std::vector<float cParticleSystemFixed::*> floats;
};

// Built once, on the first call. A row added here is both read and printed without further code,
// but it may name at most two fields, because ReadStatement reads into an array of two. Gravity
// stays outside since a pointer to member cannot name one element of an array.
const std::vector<sFieldStatement>& FieldStatements() {
    using F = cParticleSystemFixed;
    static const std::vector<sFieldStatement> table = {
        {"interval", {&F::m_interval}},
        {"window", {&F::m_windowStart, &F::m_windowLength}},
        {"life", {&F::m_life, &F::m_lifeSpread}},
        {"speed", {&F::m_speed, &F::m_speedSpread}},
        {"size", {&F::m_size, &F::m_sizeSpread}},
        {"spin_scale", {&F::m_spinScale}},
        {"angle", {&F::m_angle, &F::m_angleSpread}},
        {"polar", {&F::m_polar, &F::m_polarSpread}},
        {"azimuth", {&F::m_azimuth, &F::m_azimuthSpread}},
        {"grow", {&F::m_growTime}},
        {"shrink", {&F::m_shrinkTime}},
    };
    return table;
}

bool Fail(std::string* error, int line, const std::string& reason) {
    if (error)
        *error = "line " + std::to_string(line) + ": " + reason;
    return false;
}

// Reads exactly the numbers asked for and nothing after them.
template <class... T>
bool ReadAll(std::istringstream& words, T&... values) {
    // The fold stops at the first value that fails, and the extra word must then be absent. For
    // two values "1.6 0.3" passes, while "1.6" and "1.6 0.3 7" both fail.
    std::string extra;
    return ((words >> values) && ...) && !(words >> extra);
}

// "" when the statement was taken, else what is wrong with it.
std::string ReadStatement(const std::string& what, std::istringstream& words, cParticleSystemDef& def) {
    for (const sFieldStatement& s : FieldStatements()) {
        if (what != s.name)
            continue;
        // The numbers land here first, so a refused statement leaves the definition's fields as
        // they were.
        float values[2] = {};
        const bool ok = s.floats.size() == 1 ? ReadAll(words, values[0]) : ReadAll(words, values[0], values[1]);
        if (!ok)
            return "\"" + what + "\" takes " + std::to_string(s.floats.size()) + " number(s)";
        for (size_t i = 0; i < s.floats.size(); ++i)
            def.*(s.floats[i]) = values[i];
        return "";
    }
    if (what == "count")
        return ReadAll(words, def.m_count) ? "" : "\"count\" takes a whole number";
    if (what == "spin_period")
        return ReadAll(words, def.m_spinPeriod, def.m_spinPeriodSpread) ? "" : "\"spin_period\" takes N SPREAD";
    if (what == "gravity")
        return ReadAll(words, def.m_gravity[0], def.m_gravity[1], def.m_gravity[2]) ? "" : "\"gravity\" takes X Y Z";
    if (what == "texture")
        return ReadAll(words, def.m_texture) ? "" : "\"texture\" takes one name";
    if (what == "key") {
        cParticleColorKey k;
        if (!ReadAll(words, k.time, k.r, k.g, k.b, k.a))
            return "\"key\" takes TIME R G B A";
        // Keys are appended in text order and not sorted; a repeated "key" adds another one,
        // whereas a repeated "life" overwrites the first.
        def.m_keys.push_back(k);
        return "";
    }
    if (what == "mode") {
        cParticleMode m;
        std::string flag;
        if (!(words >> m.name >> m.duration))
            return "\"mode\" takes NAME SECONDS [loop]";
        if (words >> flag && flag != "loop")
            return "the word after a mode's seconds can only be \"loop\"";
        // With no third word the flag stays empty, which makes the mode a non-looping one.
        m.loop = flag == "loop";
        def.m_modes.push_back(m);
        return "";
    }
    return "unknown statement \"" + what + "\"";
}

} // namespace

// The definition is reset first, so nothing from an earlier use survives. After a failure it still
// holds the statements taken before the bad line.
bool BuildFromText(const std::string& text, cParticleSystemDef& def, std::string* error) {
    def = cParticleSystemDef();
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        // Without a "#" find gives npos and substr keeps the whole line. Blank and comment-only
        // lines yield no word and are skipped, but they still count in the line number.
        std::istringstream words(line.substr(0, line.find('#')));
        std::string what;
        if (!(words >> what))
            continue;
        const std::string reason = ReadStatement(what, words, def);
        if (!reason.empty())
            return Fail(error, number, reason);
    }
    return true;
}

std::string WriteDef(const cParticleSystemDef& def) {
    cMemoryStream stream;
    if (!def.Write(stream))
        return std::string();
    return std::string(reinterpret_cast<const char*>(stream.GetData()), stream.GetSize());
}

bool WriteFromText(const std::string& text, std::string& bytes, std::string* error) {
    cParticleSystemDef def;
    if (!BuildFromText(text, def, error))
        return false;
    // An empty result is WriteDef's failure sign, so it becomes the error here.
    bytes = WriteDef(def);
    if (bytes.empty() && error)
        *error = "the description does not make a file that can be written";
    return !bytes.empty();
}

std::string Describe(const cParticleSystemDef& def) {
    std::ostringstream out;
    // Nine significant digits are enough for a float to read back to the same value; 0.1f prints
    // as 0.100000001.
    out.precision(9);
    out << "count " << def.m_count << "\n";
    for (const sFieldStatement& s : FieldStatements()) {
        out << s.name;
        for (auto field : s.floats)
            out << ' ' << def.*field;
        out << "\n";
    }
    out << "spin_period " << def.m_spinPeriod << ' ' << def.m_spinPeriodSpread << "\n";
    out << "gravity " << def.m_gravity[0] << ' ' << def.m_gravity[1] << ' ' << def.m_gravity[2] << "\n";
    // An empty name is left out because "texture" with no word after it would be refused on
    // reading.
    if (!def.m_texture.empty())
        out << "texture " << def.m_texture << "\n";
    for (const cParticleColorKey& k : def.m_keys)
        out << "key " << k.time << ' ' << k.r << ' ' << k.g << ' ' << k.b << ' ' << k.a << "\n";
    for (const cParticleMode& m : def.m_modes)
        out << "mode " << m.name << ' ' << m.duration << (m.loop ? " loop" : "") << "\n";
    return out.str();
}

} // namespace psysfix
