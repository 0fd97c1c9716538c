/*
 * Lists one folder and keeps the entries whose names fit a wildcard mask. Refresh splits the
 * pattern at its last separator, reads and sorts the folder, and tests the names with
 * MatchWildcard, which turns the mask into tokens and follows them through the name. The
 * constructor already runs Refresh, so the lists are filled from the start.
 */
#include "engine/core/FileSearch.h"

#include <algorithm>

#include "engine/core/StringUtils.h"
#include "platform/system/SystemFile.h"

namespace {

// The kDos kinds stand for a wildcard or dot whose meaning depends on its neighbour in the mask or
// on the dots of the name.
enum eToken { kLiteral, kStar, kDosStar, kDosQuestion, kDosDot };

struct sToken {
    eToken kind;
    char c;
};

char Fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Picks each kind by looking one character ahead: "*.*" becomes kDosStar, kDosDot, kStar, while in
// "a.xml" the dot is followed by a letter and stays literal.
std::vector<sToken> Translate(const std::string& pattern) {
    std::vector<sToken> tokens;
    tokens.reserve(pattern.size());
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        const char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
        const bool last = i + 1 == pattern.size();
        if (c == '*')
            tokens.push_back({next == '.' ? kDosStar : kStar, c});
        else if (c == '?')
            tokens.push_back({kDosQuestion, c});
        else if (c == '.' && (last || next == '*' || next == '?'))
            tokens.push_back({kDosDot, c});
        else
            tokens.push_back({kLiteral, Fold(c)});
    }
    return tokens;
}

// Names equal but for case fall back to the exact comparison, so "A" and "a" still have a fixed
// order.
bool LessIgnoringCase(const std::string& a, const std::string& b) {
    const std::string la = ToLower(a), lb = ToLower(b);
    return la != lb ? la < lb : a < b;
}

} // namespace

// Keeps the whole set of reachable positions instead of backtracking, so a mask with many stars
// costs at most the token count times the name length squared.
bool MatchWildcard(const std::string& pattern, const std::string& name) {
    const std::vector<sToken> tokens = Translate(pattern);
    const size_t n = name.size();
    const size_t lastDot = name.rfind('.');
    // reach[j]: the first j characters of the name are matched by the tokens so far.
    std::vector<char> reach(n + 1, 0), next(n + 1, 0);
    reach[0] = 1;
    for (const sToken& t : tokens) {
        std::fill(next.begin(), next.end(), 0);
        bool any = false;
        for (size_t j = 0; j <= n; ++j) {
            if (!reach[j])
                continue;
            switch (t.kind) {
            case kLiteral:
                if (j < n && Fold(name[j]) == t.c)
                    next[j + 1] = 1;
                break;
            case kStar:
                for (size_t k = j; k <= n; ++k)
                    next[k] = 1;
                break;
            case kDosStar: {
                // For "a.b.c" a star before a dot may stop at positions 0 to 3, leaving the last
                // dot to the next token; starting past the last dot, it may run to the end.
                const size_t limit = (lastDot != std::string::npos && lastDot >= j) ? lastDot : n;
                for (size_t k = j; k <= limit; ++k)
                    next[k] = 1;
                break;
            }
            case kDosQuestion:
                if (j == n || name[j] == '.')
                    next[j] = 1;
                else
                    next[j + 1] = 1;
                break;
            case kDosDot:
                if (j == n)
                    next[j] = 1;
                else if (name[j] == '.')
                    next[j + 1] = 1;
                break;
            }
        }
        reach.swap(next);
        for (char r : reach)
            any = any || r;
        // No position survived, so later tokens cannot match either.
        if (!any)
            return false;
    }
    return reach[n] != 0;
}

cFileSearch::cFileSearch(const std::string& pattern, bool absolute) : m_pattern(pattern), m_absolute(absolute) {
    Refresh();
}

void cFileSearch::Refresh() {
    m_folders.clear();
    m_files.clear();
    const size_t sep = m_pattern.find_last_of("\\/");
    std::string folder;
    std::string mask = m_pattern;
    if (sep != std::string::npos) {
        folder = sep == 0 ? std::string("/") : m_pattern.substr(0, sep);
        mask = m_pattern.substr(sep + 1);
    }
    // A pattern ending in a separator has no mask and leaves both lists empty.
    if (mask.empty())
        return;
    std::vector<platform::sDirEntry> entries;
    if (!platform::ListDirectory(folder, entries))
        return;
    std::sort(entries.begin(), entries.end(),
              [](const platform::sDirEntry& a, const platform::sDirEntry& b) { return LessIgnoringCase(a.name, b.name); });
    std::string prefix;
    if (m_absolute) {
        prefix = platform::GetWorkingDirectory();
        if (prefix.empty() || (prefix.back() != '/' && prefix.back() != '\\'))
            prefix += '/';
    }
    for (const auto& e : entries) {
        if (e.name == "." || e.name == "..")
            continue;
        if (!MatchWildcard(mask, e.name))
            continue;
        if (e.isDirectory)
            m_folders.push_back(e.name);
        else
            m_files.emplace_back(prefix + e.name);
    }
}
