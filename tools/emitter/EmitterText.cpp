/*
 * Turns a text description into emitter data and file bytes, and lists loaded data as text.
 * WriteFromText goes through BuildFromText, where a cTextReader splits each line into words and
 * applies it to the data at once; a controller joins the layer begun last. Kinds and modes travel
 * as numbers, and the two name tables translate them in both directions. Describe gives key counts
 * and lengths rather than the keys themselves, so its output cannot be fed back to BuildFromText.
 */
#include "tools/emitter/EmitterText.h"

#include <cstdlib>
#include <memory>
#include <sstream>
#include <vector>

#include "engine/core/MemoryStream.h"
#include "engine/particles/ParticleControllerFamilies.h"
#include "engine/particles/ParticleControllerRegistry.h"

namespace emitterfix {

namespace {

// A name's position is its kind number, so "size" is 7 and "emit_extent" is 20. Reordering the
// table changes which controller a description creates, and a table shorter than the count would
// end in null pointers that IndexOf compares against.
const char* const kKindNames[kParticleKindCount] = {
    "offset",     "velocity",   "acceleration", "angle",          "spin",           "spin_acceleration",
    "acceleration_scale",       "size",         "color",          "emit_rate",      "life",
    "offset_x",   "offset_y",   "offset_z",     "velocity_x",     "velocity_y",     "velocity_z",
    "acceleration_x",           "acceleration_y", "acceleration_z", "emit_extent"};
const char* const kModeNames[kParticleModeCount] = {
    "curve", "curve_pair_persistent", "curve_pair_fresh", "event", "event_pair_persistent", "event_pair_fresh",
    "particle_curve", "particle_curve_pair_persistent", "particle_curve_pair_fresh"};

// Tries the names first, then a plain decimal number, so "size" and "7" both give kind 7. Trailing
// characters as in "7x", or a number outside the table such as 21 for a kind, give -1.
int IndexOf(const std::string& word, const char* const* names, int count) {
    for (int i = 0; i < count; ++i)
        if (word == names[i])
            return i;
    char* end = nullptr;
    const long n = std::strtol(word.c_str(), &end, 10);
    return !word.empty() && *end == '\0' && n >= 0 && n < count ? static_cast<int>(n) : -1;
}

// Groups the numbers into keys of the family's width and hands them to the controller.
template <class Key, class Fill>
bool SetKeys(cParticleController& controller, const std::vector<float>& numbers, size_t width, Fill fill,
             std::string& error) {
    // Each key takes its time plus width values. With a width of 4, ten numbers make two keys and
    // nine are refused. No numbers at all pass this test, which leaves the empty list to the
    // controller's own SetKeys.
    if (numbers.size() % (width + 1) != 0) {
        error = "keys need a time and " + std::to_string(width) + " value(s) each";
        return false;
    }
    std::vector<Key> keys;
    for (size_t i = 0; i < numbers.size(); i += width + 1)
        keys.push_back(fill(numbers[i], &numbers[i + 1]));
    // Key has to match the controller's family: a reference cast that fails throws std::bad_cast
    // instead of returning false.
    return dynamic_cast<cKeyedParticleController<Key>&>(controller).SetKeys(std::move(keys), error);
}

// Chooses the key type from the controller's class: four values for color, three for vectors, and
// one for everything else. The time always comes first in the text, although cColorKey stores it
// after the value.
bool KeysFrom(cParticleController& c, const std::vector<float>& n, std::string& error) {
    if (dynamic_cast<cColorParticleController*>(&c))
        return SetKeys<cColorKey>(c, n, 4, [](float t, const float* v) {
            return cColorKey{{v[0], v[1], v[2], v[3]}, t};
        }, error);
    if (dynamic_cast<cVectorParticleController*>(&c))
        return SetKeys<cVectorKey>(c, n, 3, [](float t, const float* v) {
            return cVectorKey{t, {v[0], v[1], v[2]}};
        }, error);
    return SetKeys<cScalarKey>(c, n, 1, [](float t, const float* v) { return cScalarKey{t, v[0]}; }, error);
}

// Applies a description to data it only refers to, so the data must outlive the reader. m_words
// holds the current line's words and m_error the reason of the last failure.
class cTextReader {
public:
    explicit cTextReader(cEmitterData& data) : m_data(data) {}

    // Stops at the first bad line. Statements before it have already changed the data, so after a
    // failure the data is only partly filled.
    bool Run(const std::string& text, std::string* error) {
        std::istringstream lines(text);
        std::string line;
        for (int number = 1; std::getline(lines, line); ++number) {
            // Without a "#" the find gives npos, and substr then keeps the whole line. Lines left
            // with no words are skipped but still counted, so the reported number matches the
            // text.
            const size_t hash = line.find('#');
            std::istringstream words(line.substr(0, hash));
            m_words.clear();
            for (std::string w; words >> w;)
                m_words.push_back(w);
            if (!m_words.empty() && !Statement()) {
                if (error)
                    *error = "line " + std::to_string(number) + ": " + m_error;
                return false;
            }
        }
        // Indexing waits until every line is read, because a layer can gain controllers up to the
        // last statement.
        for (auto& layer : m_data.m_layers)
            layer->BuildIndex();
        return true;
    }

private:
    bool Fail(const std::string& reason) {
        m_error = reason;
        return false;
    }

    bool Statement() {
        const std::string& w = m_words[0];
        if (w == "texture" || w == "clip") {
            if (m_words.size() != 2)
                return Fail("\"" + w + "\" takes one name");
            (w == "texture" ? m_data.m_textureName : m_data.m_clipName) = m_words[1];
            return true;
        }
        // The assignment's value, true, doubles as the success result. "loop" or "layer" followed
        // by more words matches neither test and ends as an unknown statement.
        if (w == "loop" && m_words.size() == 1)
            return m_data.m_loop = true;
        if (w == "layer" && m_words.size() == 1) {
            m_data.m_layers.push_back(std::make_unique<cEmitterLayer>());
            return true;
        }
        if (w == "emitter" || w == "particle")
            return Controller(w == "particle");
        return Fail("unknown statement \"" + w + "\"");
    }

    bool Controller(bool perParticle) {
        if (m_data.m_layers.empty())
            return Fail("a controller outside a layer");
        if (m_words.size() < 3)
            return Fail("a controller needs a kind and a mode");
        const int kind = IndexOf(m_words[1], kKindNames, kParticleKindCount);
        const int mode = IndexOf(m_words[2], kModeNames, kParticleModeCount);
        if (kind < 0 || mode < 0)
            return Fail("unknown kind \"" + m_words[1] + "\" or mode \"" + m_words[2] + "\"");
        size_t next = 3;
        // The optional word sits right after the mode. In "particle velocity_x particle_curve
        // variant 0 -6 1 -12" the numbers therefore start at word 4 instead of 3.
        const bool variant = next < m_words.size() && m_words[next] == "variant";
        next += variant ? 1 : 0;
        std::vector<float> numbers;
        for (; next < m_words.size(); ++next) {
            char* end = nullptr;
            numbers.push_back(std::strtof(m_words[next].c_str(), &end));
            // Words are never empty here, so reaching the terminator means that the whole word was
            // read as a number.
            if (*end != '\0')
                return Fail("\"" + m_words[next] + "\" is not a number");
        }
        // The mode comes before the kind, the reverse of the text's order. Both are ints, so
        // swapping them would still compile.
        std::unique_ptr<cParticleController> c(cParticleControllerRegistry::Instance()->Create(mode, kind, variant));
        std::string why;
        // Keys are set before the layer takes ownership; a controller whose keys are refused is
        // freed here and never joins the layer.
        if (!KeysFrom(*c, numbers, why))
            return Fail(why);
        cEmitterLayer& layer = *m_data.m_layers.back();
        perParticle ? layer.AddParticleController(std::move(c)) : layer.AddEmitterController(std::move(c));
        return true;
    }

    cEmitterData& m_data;
    std::vector<std::string> m_words;
    std::string m_error;
};

} // namespace

const char* KindName(int kind) { return kind >= 0 && kind < kParticleKindCount ? kKindNames[kind] : "?"; }
const char* ModeName(int mode) { return mode >= 0 && mode < kParticleModeCount ? kModeNames[mode] : "?"; }

// The data is not cleared first: layers are appended to those it already holds.
bool BuildFromText(const std::string& text, cEmitterData& data, std::string* error) {
    return cTextReader(data).Run(text, error);
}

// On failure bytes keeps its former content, and error may be null.
bool WriteFromText(const std::string& text, std::string& bytes, std::string* error) {
    cEmitterData data;
    if (!BuildFromText(text, data, error))
        return false;
    cMemoryStream stream;
    if (!data.Write(stream)) {
        if (error)
            *error = "the file cannot be written";
        return false;
    }
    bytes.assign(reinterpret_cast<const char*>(stream.GetData()), stream.GetSize());
    return true;
}

std::string Describe(const cEmitterData& data) {
    std::ostringstream out;
    out << "texture \"" << data.m_textureName << "\" clip \"" << data.m_clipName << "\"" << (data.m_loop ? " loop" : "")
        << "\n";
    for (size_t i = 0; i < data.m_layers.size(); ++i) {
        const cEmitterLayer& layer = *data.m_layers[i];
        out << "layer " << i << ": length " << layer.GetLength() << "\n";
        // Both lists have the same type, so the loop can walk pointers to them and tell by address
        // which one it is printing.
        for (const auto* list : {&layer.GetEmitterControllers(), &layer.GetParticleControllers()})
            for (const auto& c : *list)
                out << "  " << (list == &layer.GetEmitterControllers() ? "emitter " : "particle ")
                    << KindName(c->GetKind()) << " " << ModeName(c->GetMode()) << (c->IsVariant() ? " variant" : "")
                    << ": " << c->GetKeyCount() << " keys, until " << c->GetLength() << "\n";
    }
    return out.str();
}

} // namespace emitterfix
