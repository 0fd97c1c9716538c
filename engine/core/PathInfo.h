#pragma once
#include <string>

// A path taken apart at its last separator ("\" or "/") and its name's last ".".
class cPathInfo {
public:
    cPathInfo() = default;
    explicit cPathInfo(const std::string& path);

    std::string m_name;          // file name with extension
    std::string m_path;          // the whole path as given
    std::string m_extension;     // after the name's last ".", lower-cased; empty without one
    std::string m_folder;        // before the last separator; empty without one
    std::string m_baseName;      // file name without its extension
    std::string m_folderAndBase; // m_folder + "\" + m_baseName (the "\" also when the folder is empty)
};
