#pragma once
#include <string>
#include <vector>

#include "engine/core/PathInfo.h"

// One listing of a folder by a wildcard pattern such as "*data*" or
// "data\*.xml": the folder part names the folder (the current directory when
// there is none), the last part is matched with the Windows wildcard rules,
// ignoring case. "." and ".." never appear; there is no recursion. Both lists
// are sorted by name, ignoring case, so listings do not depend on the disk.
class cFileSearch {
public:
    explicit cFileSearch(const std::string& pattern, bool absolute = false);

    // Empties both lists and lists the pattern again.
    void Refresh();
    bool IsEmpty() const { return m_folders.empty() && m_files.empty(); }

    std::string m_pattern;
    // Names of the matching folders.
    std::vector<std::string> m_folders;
    // The matching files. Each path is the found name alone, or with
    // absolute set the current directory, "/" and the name; the folder part
    // of the pattern is never added.
    std::vector<cPathInfo> m_files;
    bool m_absolute;
};

// The Windows rules: "*" any run; "?" one character other than ".", or none
// at a "." or the end; "*." before a dot stops at the name's last "."; a "."
// before "*", "?" or the end also matches the end of a name. So "*.*" matches
// every name, with or without a dot, and "*." the names without one.
bool MatchWildcard(const std::string& pattern, const std::string& name);
