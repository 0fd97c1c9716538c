#pragma once
// The game folder the benchmarks that start the whole game run in, laid out
// as run.sh lays out the player's: the repository's data/ with everything
// the build made from text merged in (meshes, pictures, sounds, the baked
// fonts, the movie, the people and their effects), and a per-user folder of
// its own. A folder with less in it would measure a game that logs missing
// content and skips its work.
#include <filesystem>
#include <set>
#include <string>
#include <system_error>

namespace bench {

// Makes root/data from sourceData and the build's generated content, and an
// empty root/user; false when a copy failed. The folders only the build
// fills (PELLORIN_BUILT_DATA_FOLDERS, comma-separated, from the build) come
// from the build alone: what an older build placed in the repository's
// data/ is not the game now.
inline bool MakeSampleGameFolder(const std::filesystem::path& root, const std::filesystem::path& sourceData,
                                 const std::filesystem::path& generated) {
    namespace fs = std::filesystem;
    std::set<std::string> built;
    for (std::string list = PELLORIN_BUILT_DATA_FOLDERS; !list.empty();) {
        const size_t comma = list.find(',');
        built.insert(list.substr(0, comma));
        list = comma == std::string::npos ? std::string() : list.substr(comma + 1);
    }
    std::error_code ec;
    fs::remove_all(root, ec);
    fs::create_directories(root / "user", ec);
    fs::create_directories(root / "data", ec);
    for (auto it = fs::directory_iterator(sourceData, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (it->is_directory() && built.count(name))
            continue;
        fs::copy(it->path(), root / "data" / name, fs::copy_options::recursive, ec);
    }
    if (!ec)
        fs::copy(generated, root / "data", fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    return !ec;
}

// The first line of a game's log that reports a warning, an error or an
// abort (a normal run logs none); empty when there is none.
inline std::string FirstProblemLine(const std::string& log) {
    size_t begin = 0;
    while (begin < log.size()) {
        size_t end = log.find('\n', begin);
        if (end == std::string::npos)
            end = log.size();
        const std::string line = log.substr(begin, end - begin);
        if (line.find("> Warning: ") != std::string::npos || line.find(": Error: ") != std::string::npos ||
            line.find("PROGRAM ABORTING") != std::string::npos)
            return line;
        begin = end + 1;
    }
    return {};
}

} // namespace bench
