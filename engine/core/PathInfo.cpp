/*
 * Splits a path once, in the constructor: "data/Tree.MDL" gives folder "data", base name "Tree",
 * extension "mdl" and "data\Tree" as folder and base.
 */
#include "engine/core/PathInfo.h"

#include "engine/core/StringUtils.h"

cPathInfo::cPathInfo(const std::string& path) : m_path(path) {
    const size_t sep = path.find_last_of("\\/");
    if (sep == std::string::npos) {
        m_name = path;
    } else {
        m_folder = path.substr(0, sep);
        m_name = path.substr(sep + 1);
    }
    // Searched in the name only, so a dot in a folder is no extension.
    const size_t dot = m_name.rfind('.');
    if (dot == std::string::npos) {
        m_baseName = m_name;
    } else {
        m_baseName = m_name.substr(0, dot);
        m_extension = ToLower(m_name.substr(dot + 1));
    }
    m_folderAndBase = m_folder + "\\" + m_baseName;
}
